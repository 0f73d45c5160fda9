/*
 * Connects the main window's finance command ids to the entry, summary and cost accounting windows
 * and to the month-end closing prompts. Each handler is a lambda that reads the main window,
 * databases and session from the workspace only when it runs, so it uses whatever session is
 * current then. Every lambda holds the workspace by reference, so the workspace must outlive the
 * main window's handlers.
 */
#include "finance/windows/FinanceCommands.h"

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
#include "finance/windows/CostAccountingWindow.h"
#include "finance/windows/FinanceEntryWindow.h"
#include "finance/windows/FinanceSummaryWindow.h"
#include "finance/windows/MonthEndClosingPrompts.h"

void wireFinanceCommands(Workspace &workspace)
{
    MainWindow &main = workspace.mainWindow();
    // Builds one entry handler per kind. The kind is copied into the handler, so the four commands
    // differ only in the kind they pass.
    const auto entry = [&workspace](FinanceKind kind) {
        return [&workspace, kind] {
            FinanceEntryWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase(),
                                     workspace.mainWindow().session(), kind);
        };
    };
    main.setCommandHandler(QStringLiteral("M43"), entry(FinanceKind::SalesReceipt));
    main.setCommandHandler(QStringLiteral("M44"), entry(FinanceKind::PurchasePayment));
    main.setCommandHandler(QStringLiteral("M45"), entry(FinanceKind::OtherIncome));
    main.setCommandHandler(QStringLiteral("M46"), entry(FinanceKind::OtherExpense));
    main.setCommandHandler(QStringLiteral("M47"), [&workspace] {
        FinanceSummaryWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase());
    });
    main.setCommandHandler(QStringLiteral("m48"), [&workspace] {
        CostAccountingWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase(),
                                   workspace.mainWindow().session());
    });

    // Works like the entry factory: one closing handler per register, each passing the current
    // user's ID.
    const auto closeRegister = [&workspace](ClosingKind kind) {
        return [&workspace, kind] {
            MonthEndClosingPrompts::closeRegister(&workspace.mainWindow(), workspace.database(), kind,
                                                  workspace.mainWindow().session().userId);
        };
    };
    main.setCommandHandler(QStringLiteral("N27"), closeRegister(ClosingKind::Purchases));
    main.setCommandHandler(QStringLiteral("N28"), closeRegister(ClosingKind::Sales));
    main.setCommandHandler(QStringLiteral("N31"), closeRegister(ClosingKind::PurchaseReturns));
    main.setCommandHandler(QStringLiteral("N32"), closeRegister(ClosingKind::SalesReturns));
    // N29 closes all finance kinds at once, since closeFinance loops over every kind itself.
    main.setCommandHandler(QStringLiteral("N29"), [&workspace] {
        MonthEndClosingPrompts::closeFinance(&workspace.mainWindow(), workspace.database(),
                                             workspace.mainWindow().session().userId);
    });
}
