#include "documents/windows/DocumentCommands.h"

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
#include "documents/windows/DocumentEntryWindow.h"
#include "documents/windows/OrderEntryWindow.h"

void wireDocumentCommands(Workspace &workspace)
{
    MainWindow &main = workspace.mainWindow();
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
    main.setCommandHandler(QStringLiteral("M14"), order(DocumentKind::PurchaseOrder));
    main.setCommandHandler(QStringLiteral("M24"), order(DocumentKind::SalesOrder));
    main.setCommandHandler(QStringLiteral("m15"), document(DocumentKind::PurchaseReceipt));
    main.setCommandHandler(QStringLiteral("M25"), document(DocumentKind::SalesDelivery));
}
