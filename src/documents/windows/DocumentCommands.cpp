/*
 * Binds main-window command IDs to functions that open entry, return and management windows. Each
 * factory lambda captures the workspace by reference and the kind by value, and returns a handler.
 * At call time the handler reads the main window, both databases and the session afresh. The
 * workspace must therefore outlive the main window's handlers.
 */
#include "documents/windows/DocumentCommands.h"

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
#include "documents/windows/DocumentEntryWindow.h"
#include "documents/windows/DocumentManagementWindow.h"
#include "documents/windows/OrderEntryWindow.h"
#include "documents/windows/ReturnWindow.h"

void wireDocumentCommands(Workspace &workspace)
{
    MainWindow &main = workspace.mainWindow();
    // The factory returns a new lambda for each kind. Every registered command therefore keeps its
    // own DocumentKind and opens that kind only.
    const auto order = [&workspace](DocumentKind kind) {
        return [&workspace, kind] {
            OrderEntryWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase(),
                                   workspace.mainWindow().session(), kind);
        };
    };
    const auto document = [&workspace](DocumentKind kind) {
        return [&workspace, kind] {
            DocumentEntryWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase(),
                                      workspace.mainWindow().session(), kind);
        };
    };
    const auto returns = [&workspace](ReturnKind kind) {
        return [&workspace, kind] {
            ReturnWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase(),
                               workspace.mainWindow().session(), kind);
        };
    };
    // The IDs are passed exactly as written, including the lower-case "m15". Any lookup by ID has
    // to use the same spelling.
    main.setCommandHandler(QStringLiteral("M14"), order(DocumentKind::PurchaseOrder));
    main.setCommandHandler(QStringLiteral("M24"), order(DocumentKind::SalesOrder));
    main.setCommandHandler(QStringLiteral("m15"), document(DocumentKind::PurchaseReceipt));
    main.setCommandHandler(QStringLiteral("M25"), document(DocumentKind::SalesDelivery));
    main.setCommandHandler(QStringLiteral("M18"), returns(ReturnKind::Purchase));
    main.setCommandHandler(QStringLiteral("M29"), returns(ReturnKind::Sales));

    // 单据管理
    const auto manage = [&workspace](ManagedKind kind) {
        return [&workspace, kind] {
            DocumentManagementWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase(),
                                           workspace.mainWindow().session(), kind);
        };
    };
    main.setCommandHandler(QStringLiteral("M35"), manage(ManagedKind::PurchaseOrder));
    main.setCommandHandler(QStringLiteral("M36"), manage(ManagedKind::SalesOrder));
    main.setCommandHandler(QStringLiteral("M37"), manage(ManagedKind::DistributionOrder));
    main.setCommandHandler(QStringLiteral("M38"), manage(ManagedKind::PurchaseReturn));
    main.setCommandHandler(QStringLiteral("M39"), manage(ManagedKind::PurchaseReceipt));
    main.setCommandHandler(QStringLiteral("M40"), manage(ManagedKind::SalesDelivery));
    main.setCommandHandler(QStringLiteral("M41"), manage(ManagedKind::SalesReturn));
}
