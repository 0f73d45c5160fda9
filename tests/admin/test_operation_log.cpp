/*
 * Checks the operation log kept in table CZ_RZB. Each logged change must write exactly one row
 * naming the operator, workstation, action, table, key and detail, and each refused or undone
 * change must write none. The listing must filter by days, operator and action, and the stockctl
 * log command must print the log. The change tests are table-driven: loggedPaths and refusedPaths
 * map a data-row name to a LoggedPath, whose prepare builds the scene and whose change then acts
 * as kOperator. Each test function gets a fresh scratch account set from init, so its log starts
 * with only the set's creation row.
 */
#include "support/Stockctl.h"
#include "support/TempProgramFolder.h"
#include "support/TestBackend.h"

#include "admin/BackupService.h"
#include "app/Permissions.h"
#include "app/UserService.h"
#include "config/DataConfig.h"
#include "documents/DocumentAuditService.h"
#include "finance/MonthEndClosing.h"
#include "oplog/OperationLog.h"
#include "registers/RegisterLines.h"
#include "registers/RegisterService.h"
#include "stock/PriceAdjustmentService.h"
#include "stock/RecordCorrectionService.h"
#include "stock/StockLedger.h"
#include "stock/StockRows.h"

#include <QHash>
#include <QTest>

#include <functional>

namespace {

// The working day passed to audits, corrections and closings; the closing scenes use its month,
// 2024-03, as the expected key.
const QDate kToday(2024, 3, 5);
// The operator every change acts as; eachChangeWritesOneRow expects it in the CZY column of the
// new row.
const QString kOperator = QStringLiteral("YH0009");

// Every column of every log row, in the order written.
QList<QStringList> logRows(Database &db)
{
    // ORDER BY ID keeps rows in write order, so two snapshots taken with nothing written in
    // between compare equal. The columns are read in this order: index 1 is the time, 2 the
    // operator, 3 the workstation, and 4 to 7 the action, table, key and detail.
    QSqlQuery rows = db.exec(QStringLiteral("SELECT ID, SJ, CZY, GZZ, CZLX, BM, GJZ, NR FROM CZ_RZB ORDER BY ID"));
    QList<QStringList> all;
    while (rows.next()) {
        QStringList cells;
        for (int i = 0; i < 8; ++i)
            cells << rows.value(i).toString();
        all << cells;
    }
    return all;
}

// Rows of `after` that `before` does not hold (an initialisation empties the
// log, so row keys alone do not tell).
QList<QStringList> added(const QList<QStringList> &before, const QList<QStringList> &after)
{
    // Compares whole rows, ID included, so a row counts as old only if an identical row is in
    // before; rows that vanished from after are not reported at all.
    QList<QStringList> rows;
    for (const QStringList &row : after)
        if (!before.contains(row))
            rows << row;
    return rows;
}

// One line of an unaudited order or receipt, as the entry windows save it.
void addDocumentLine(Database &db, const QString &number, const QString &kind, const QString &barcode,
                     const QString &status = DocumentAuditService::NotAudited)
{
    // Writes one line with status :zt and fixed goods data: 10 packs at 10.30 with a total of 103,
    // that is 10 × 10.30.
    db.exec(QStringLiteral("INSERT INTO SP_DDB (PS_DDH, LX, DDZT, DDRQ, GK, JBR, JSFS, CZY, BZ, SP_TM, SP_BH, SP_MC, "
                           "SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, SP_LSJ, SP_SL, ZJE) VALUES (:n, :lx, :zt, '2024-03-05', "
                           "'华东纸业', '张三', '现金', 'YH0001', '', :tm, 'SP1', '复印纸', 'FYZ', '纸品', 'A4', '包', "
                           "10.30, 12, 10, 103)"),
            {{QStringLiteral(":n"), number}, {QStringLiteral(":lx"), kind}, {QStringLiteral(":zt"), status},
             {QStringLiteral(":tm"), barcode}});
}

// Only the id, name and role vary; sex, ID type, ID number and telephone are fixed. So the "user
// changed" scene shows a telephone difference only because it sets the telephone itself.
UserRecord person(const QString &id, const QString &name, const QString &role = Session::OrdinaryRole)
{
    return {id, role, name, QStringLiteral("男"), QStringLiteral("身份证"), QStringLiteral("110101"), QStringLiteral("13800138000")};
}

Session administrator()
{
    // An administrator session with kOperator's id, used to save permissions.
    return {kOperator, Session::AdminRole, QStringLiteral("管理员甲"), QStringLiteral("一号店"), QStringLiteral("shop")};
}

// A change the log should record: `prepare` sets the scene up and returns
// the key the row names (and the detail, when it depends on the scene);
// `change` makes the change as kOperator.
struct Scene
{
    // The value the new log row's key column must hold.
    QString key;
    QString detail;   // empty: the data row's detail
    // Set only by the restore scene, to the backup file its change restores.
    QString file;
};

struct LoggedPath
{
    // Runs before the test takes its log snapshot, so rows written while setting up are not
    // counted against the change. The folder argument is the test's temporary program folder.
    std::function<Scene(Database &, const QString &folder)> prepare;
    // A QCOMPARE or QVERIFY inside this lambda returns only from the lambda, so callers must check
    // QTest::currentTestFailed afterwards.
    std::function<void(Database &, const Scene &)> change;
};

// The correction window's round trip: what load() gave, edited and saved.
void correct(Database &db, const CorrectionKey &key, const std::function<void(CorrectionRecord &)> &edit)
{
    RecordCorrectionService service(db);
    // load()'s result is dereferenced unchecked, so the key must name an existing row.
    const CorrectionRecord loaded = *service.load(key);
    CorrectionRecord edited = loaded;
    edit(edited);
    // save receives the record as loaded as well as the edited copy. The "changed meanwhile"
    // refused scene relies on this by altering the stored row inside the edit callback, between
    // load and save.
    service.save(key, loaded, edited, kOperator, kToday);
}

// A receipt line of 10 at 10.30, its month closed or open.
Scene receiptLine(Database &db, const QString &closed = QStringLiteral("0"))
{
    // insertPurchaseLine's returned id becomes the scene key as text, and correctQuantity turns it
    // back into a number. Correcting the quantity to 7 at 10.30 gives the expected recomputed
    // amount 7 × 10.30 = 72.10.
    return {QString::number(insertPurchaseLine(db, QStringLiteral("RK0001"), QStringLiteral("6901"), 10,
                                               QStringLiteral("10.30"), closed))};
}

void correctQuantity(Database &db, const Scene &line, const QString &quantity)
{
    // The lambda captures quantity by reference; it is called inside correct() while quantity is
    // still alive.
    correct(db, CorrectionKey::line(CorrectionTable::Purchases, line.key.toLongLong()),
            [&quantity](CorrectionRecord &r) { r.quantity = quantity; });
}

// Five packs at 2.00, sold at 3.00.
Scene stockRow(Database &db)
{
    // With quantity cut to 4 and retail raised to 3.50, the expected detail recomputes the amount
    // from the 2.00 cost: 4 × 2.00 = 8.00.
    insertStock(db, {QStringLiteral("6901"), QStringLiteral("SP1"), QStringLiteral("复印纸"), QStringLiteral("纸品"), 5,
                     QStringLiteral("2.00"), QStringLiteral("3.00")});
    return {QStringLiteral("6901")};
}

// Adds a purchase register line for the given document number and returns its id. Passing closed
// "1" gives a closed line, which the refused deletion scene uses.
qint64 purchaseLine(Database &db, const QString &number, const QString &closed = QStringLiteral("0"))
{
    RegisterLineRow row{number, QStringLiteral("复印纸"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-02")};
    row.closed = closed;
    return addRegisterLine(db, RegisterKind::Purchases, row);
}

// A document saved unaudited, then audited.
LoggedPath audited(const QString &number, const QString &kind, ManagedKind managed)
{
    // number and kind are captured by value because the static hash keeps these lambdas after this
    // call returns.
    return {[number, kind](Database &db, const QString &) {
                addDocumentLine(db, number, kind, QStringLiteral("6901"));
                return Scene{number};
            },
            [managed](Database &db, const Scene &scene) {
                // The audit must report Audited; the row it writes must show the status going from
                // 未审核 to 已审核.
                QCOMPARE(DocumentAuditService(db).audit(managed, scene.key, kOperator, kToday), AuditOutcome::Audited);
            }};
}

const QHash<QString, LoggedPath> &loggedPaths()
{
    // Built once, on first use. The path column of eachChangeWritesOneRow_data looks entries up by
    // these exact strings, so a renamed key must be renamed there too.
    static const QHash<QString, LoggedPath> paths{
        {QStringLiteral("audit"), audited(QStringLiteral("CD0001"), QStringLiteral("采购订单"), ManagedKind::PurchaseOrder)},
        {QStringLiteral("receipt audit"),
         audited(QStringLiteral("CG0001"), QStringLiteral("采购入库单"), ManagedKind::PurchaseReceipt)},
        {QStringLiteral("cancel"),
         {[](Database &db, const QString &) {
              addDocumentLine(db, QStringLiteral("XD0001"), QStringLiteral("销售订单"), QStringLiteral("6901"));
              return Scene{QStringLiteral("XD0001")};
          },
          [](Database &db, const Scene &scene) {
              // The remark 客户取消 passed to cancel reappears in the expected detail, after the
              // status change.
              QCOMPARE(DocumentAuditService(db).cancel(ManagedKind::SalesOrder, scene.key, QStringLiteral("客户取消"), kOperator),
                       CancelOutcome::Cancelled);
          }}},
        {QStringLiteral("line correction"),
         {[](Database &db, const QString &) { return receiptLine(db); },
          [](Database &db, const Scene &scene) { correctQuantity(db, scene, QStringLiteral("7")); }}},
        {QStringLiteral("stock edit"),
         {[](Database &db, const QString &) { return stockRow(db); },
          [](Database &db, const Scene &scene) {
              correct(db, CorrectionKey::stock(scene.key), [](CorrectionRecord &r) {
                  // 350 fen is 3.50, the retail change 3.00 → 3.50 in the expected detail.
                  r.retail = Money::fromFen(350);
                  r.quantity = QStringLiteral("4");
              });
          }}},
        {QStringLiteral("deletion"),
         {[](Database &db, const QString &) { return Scene{QString::number(purchaseLine(db, QStringLiteral("RK0002")))}; },
          [](Database &db, const Scene &scene) {
              // remove returns true when it deleted the line; the expected detail shows the line's
              // quantity 4 and amount ￥9.40 before deletion.
              QVERIFY(RegisterService(db).remove(RegisterKind::Purchases, scene.key.toLongLong(), kOperator));
          }}},
        {QStringLiteral("price adjustment"),
         {[](Database &db, const QString &) {
              // The expected detail shows retail going from 12.00 to 13.50, so the "13.5" passed
              // to adjust is logged with two decimals.
              insertCatalogue(db, QStringLiteral("SP1"), QStringLiteral("10"), QStringLiteral("12"));
              return Scene{QStringLiteral("SP1")};
          },
          [](Database &db, const Scene &scene) {
              PriceAdjustmentService(db).adjust(scene.key, PriceKind::Retail, QStringLiteral("13.5"), kOperator);
          }}},
        {QStringLiteral("register closing"),
         {[](Database &db, const QString &) {
              RegisterLineRow row{QStringLiteral("RK0003"), QStringLiteral("复印纸"), QStringLiteral("2024-03-01"),
                                  QStringLiteral("2024-03-04")};
              addRegisterLine(db, RegisterKind::Purchases, row);
              // The line's dates lie in March 2024, the month of kToday, and the closing row is
              // keyed by that month.
              return Scene{QStringLiteral("2024-03")};
          },
          [](Database &db, const Scene &) {
              // The month's register total, 940 fen, appears as 合计 9.40 in the expected detail.
              QCOMPARE(MonthEndClosing(db).closeRegister(ClosingKind::Purchases, kToday, kOperator), Money::fromFen(940));
          }}},
        {QStringLiteral("finance closing"),
         {[](Database &, const QString &) { return Scene{QStringLiteral("2024-03")}; },
          [](Database &db, const Scene &) { MonthEndClosing(db).closeFinance(kToday, kOperator); }}},
        {QStringLiteral("restore"),
         {[](Database &db, const QString &folder) {
              // The backup goes into the test folder. The expected detail is built here because it
              // holds the backup's own creation time, read back from the file with second
              // precision.
              const QString file = folder + QStringLiteral("/shop.bak");
              BackupService(db).backup(file);
              return Scene{db.accountSet(),
                           QStringLiteral("备份文件 %1（备份于 %2）")
                               .arg(file, BackupService::createdAt(file).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
                           file};
          },
          [](Database &db, const Scene &scene) { BackupService(db).restore(scene.file, kOperator); }}},
        {QStringLiteral("initialisation"),
         {[](Database &db, const QString &) { return Scene{db.accountSet()}; },
          [](Database &db, const Scene &) { BackupService(db).initialise(QStringLiteral("1"), kOperator); }}},
        {QStringLiteral("user created"),
         {[](Database &, const QString &) { return Scene{QStringLiteral("YH0002")}; },
          [](Database &db, const Scene &scene) {
              // The id returned by create must equal the id requested.
              QCOMPARE(UserService(db).create(person(scene.key, QStringLiteral("王五")), kOperator).userId, scene.key);
          }}},
        {QStringLiteral("user changed"),
         {[](Database &db, const QString &) {
              // Created with an empty operator; since prepare runs before the snapshot, any row
              // this writes does not count.
              return Scene{UserService(db).create(person(QStringLiteral("YH0002"), QStringLiteral("王五")), QString()).userId};
          },
          [](Database &db, const Scene &scene) {
              // The name and role change through person(), and the telephone is set by hand: the
              // three differences the expected detail lists in that order.
              UserRecord changed = person(scene.key, QStringLiteral("王大五"), Session::AdminRole);
              changed.telephone = QStringLiteral("13900139000");
              UserService(db).update(changed, kOperator);
          }}},
        {QStringLiteral("user deleted"),
         {[](Database &db, const QString &) {
              return Scene{UserService(db).create(person(QStringLiteral("YH0002"), QStringLiteral("王五")), QString()).userId};
          },
          [](Database &db, const Scene &scene) { UserService(db).remove(kOperator, scene.key); }}},
        {QStringLiteral("password changed"),
         {[](Database &db, const QString &) {
              // The user gets kOperator's own id, so the password change is made by the same user
              // the log row names.
              return Scene{UserService(db).create(person(kOperator, QStringLiteral("王五")), QString()).userId};
          },
          [](Database &db, const Scene &scene) {
              // The expected detail is only 密码已更改; no password text may reach the log.
              UserService(db).changePassword(scene.key, QStringLiteral("1"), QStringLiteral("secret"), QStringLiteral("secret"));
          }}},
        {QStringLiteral("permissions changed"),
         {[](Database &db, const QString &) {
              return Scene{UserService(db).create(person(QStringLiteral("YH0002"), QStringLiteral("王五")), QString()).userId};
          },
          [](Database &db, const Scene &scene) {
              UserService users(db);
              // The flags are dereferenced unchecked; prepare created the user, so the lookup
              // finds them.
              QList<bool> flags = *users.permissions(scene.key);
              flags[0] = true;    // an ordinary user starts without line 0 ...
              flags[1] = false;   // ... and with line 1
              // The expected detail names editorNames() at index 0 as switched on and at index 1
              // as switched off.
              QVERIFY(users.savePermissions(administrator(), scene.key, flags));
          }}},
    };
    return paths;
}

// Changes that are refused or undone: each throws UserError or reports
// that nothing changed.
const QHash<QString, LoggedPath> &refusedPaths()
{
    // Every entry must leave the log exactly as it was, whether it throws UserError, which
    // refusedChangesWriteNoRow catches, or returns a refusal.
    static const QHash<QString, LoggedPath> paths{
        {QStringLiteral("audit of a cancelled order"),
         {[](Database &db, const QString &) {
              // A purchase order already cancelled, so the audit must answer NotAuditable.
              addDocumentLine(db, QStringLiteral("CD0001"), QStringLiteral("采购订单"), QStringLiteral("6901"),
                              DocumentAuditService::Cancelled);
              return Scene{QStringLiteral("CD0001")};
          },
          [](Database &db, const Scene &scene) {
              QCOMPARE(DocumentAuditService(db).audit(ManagedKind::PurchaseOrder, scene.key, kOperator, kToday),
                       AuditOutcome::NotAuditable);
          }}},
        // The status had changed already when the line was refused: the
        // transaction undoes it and the log row with it.
        {QStringLiteral("audit undone for a line without a barcode"),
         {[](Database &db, const QString &) {
              // The receipt line has an empty barcode, which makes the audit throw.
              addDocumentLine(db, QStringLiteral("CG0001"), QStringLiteral("采购入库单"), QString());
              return Scene{QStringLiteral("CG0001")};
          },
          [](Database &db, const Scene &scene) {
              DocumentAuditService audit(db);
              QVERIFY_THROWS_EXCEPTION(UserError, audit.audit(ManagedKind::PurchaseReceipt, scene.key, kOperator, kToday));
              // After the throw the status is back to unaudited, so the status change was rolled
              // back together with its log row.
              QCOMPARE(audit.status(ManagedKind::PurchaseReceipt, scene.key), DocumentAuditService::NotAudited);
          }}},
        {QStringLiteral("cancel of an audited order"),
         {[](Database &db, const QString &) {
              // The order is already audited, so cancelling it, even with an empty remark, must
              // answer NotCancellable.
              addDocumentLine(db, QStringLiteral("XD0001"), QStringLiteral("销售订单"), QStringLiteral("6901"),
                              DocumentAuditService::Audited);
              return Scene{QStringLiteral("XD0001")};
          },
          [](Database &db, const Scene &scene) {
              QCOMPARE(DocumentAuditService(db).cancel(ManagedKind::SalesOrder, scene.key, QString(), kOperator),
                       CancelOutcome::NotCancellable);
          }}},
        {QStringLiteral("correction of a closed line"),
         {[](Database &db, const QString &) { return receiptLine(db, QStringLiteral("1")); },
          [](Database &db, const Scene &scene) { correctQuantity(db, scene, QStringLiteral("7")); }}},
        {QStringLiteral("correction to no quantity"),
         {[](Database &db, const QString &) { return receiptLine(db); },
          [](Database &db, const Scene &scene) { correctQuantity(db, scene, QStringLiteral("0")); }}},
        {QStringLiteral("stock edit of a row changed meanwhile"),
         {[](Database &db, const QString &) { return stockRow(db); },
          [](Database &db, const Scene &scene) {
              // The UPDATE runs inside the edit callback, after load() and before save(), so the
              // stored quantity no longer matches the loaded record when save runs.
              correct(db, CorrectionKey::stock(scene.key), [&db](CorrectionRecord &r) {
                  db.exec(QStringLiteral("UPDATE SP_XXB SET SP_GJSL = 2"));
                  r.retail = Money::fromFen(350);
              });
          }}},
        {QStringLiteral("deletion of a closed line"),
         {[](Database &db, const QString &) {
              // A closed register line, which must not be deleted.
              return Scene{QString::number(purchaseLine(db, QStringLiteral("RK0002"), QStringLiteral("1")))};
          },
          [](Database &db, const Scene &scene) {
              // The result is not checked here; the test only checks that the log stays unchanged.
              RegisterService(db).remove(RegisterKind::Purchases, scene.key.toLongLong(), kOperator);
          }}},
        {QStringLiteral("deletion of a line gone meanwhile"),
         {[](Database &, const QString &) { return Scene{QStringLiteral("4711")}; },
          [](Database &db, const Scene &scene) {
              // prepare created no line, so no line with this id exists and remove must return
              // false.
              QVERIFY(!RegisterService(db).remove(RegisterKind::Purchases, scene.key.toLongLong(), kOperator));
          }}},
        {QStringLiteral("price of goods that are gone"),
         {[](Database &, const QString &) { return Scene{QStringLiteral("SP9")}; },
          [](Database &db, const Scene &scene) {
              // No catalogue entry SP9 was created, so there are no goods to reprice.
              PriceAdjustmentService(db).adjust(scene.key, PriceKind::Cost, QStringLiteral("3"), kOperator);
          }}},
        {QStringLiteral("restore of a file that is no backup"),
         {[](Database &, const QString &folder) {
              // A plain text file in the test folder; its file name is the scene key that restore
              // is given.
              QFile file(folder + QStringLiteral("/note.bak"));
              if (file.open(QIODevice::WriteOnly))
                  file.write("no backup");
              return Scene{file.fileName()};
          },
          [](Database &db, const Scene &scene) { BackupService(db).restore(scene.key, kOperator); }}},
        {QStringLiteral("change of a user that is gone"),
         {[](Database &, const QString &) { return Scene{QStringLiteral("YH0404")}; },
          [](Database &db, const Scene &scene) { UserService(db).update(person(scene.key, QStringLiteral("王五")), kOperator); }}},
        {QStringLiteral("deletion of the last administrator"),
         {[](Database &, const QString &) { return Scene{AccountSetTemplate::AdminUserId}; },
          [](Database &db, const Scene &scene) { UserService(db).remove(kOperator, scene.key); }}},
        {QStringLiteral("wrong old password"),
         {[](Database &, const QString &) { return Scene{AccountSetTemplate::AdminUserId}; },
          [](Database &db, const Scene &scene) {
              UserService(db).changePassword(scene.key, QStringLiteral("wrong"), QStringLiteral("x"), QStringLiteral("x"));
          }}},
        {QStringLiteral("permissions of a user without a row"),
         {[](Database &, const QString &) { return Scene{QStringLiteral("YH0404")}; },
          [](Database &db, const Scene &scene) {
              // All Permissions::Count flags set to true, for an id that has no permission row;
              // savePermissions must return false.
              QVERIFY(!UserService(db).savePermissions(administrator(), scene.key, QList<bool>(Permissions::Count, true)));
          }}},
        {QStringLiteral("user saved unchanged"),
         {[](Database &db, const QString &) {
              // The update repeats exactly the data the user was created with, so nothing differs
              // and no row may be written.
              return Scene{UserService(db).create(person(QStringLiteral("YH0002"), QStringLiteral("王五")), QString()).userId};
          },
          [](Database &db, const Scene &scene) { UserService(db).update(person(scene.key, QStringLiteral("王五")), kOperator); }}},
        {QStringLiteral("permissions saved unchanged"),
         {[](Database &, const QString &) { return Scene{AccountSetTemplate::AdminUserId}; },
          [](Database &db, const Scene &scene) {
              UserService users(db);
              // Saves the flags exactly as loaded; savePermissions returns true, yet no log row is
              // expected.
              QVERIFY(users.savePermissions(administrator(), scene.key, *users.permissions(scene.key)));
          }}},
    };
    return paths;
}

}

// Each test function runs on a fresh ScratchAccountSet made in init and released in cleanup.
// m_folder is the temporary program folder that backups and stockctl use.
class TestOperationLog : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;
    std::unique_ptr<ScratchAccountSet> m_set;

    // Valid only between init and cleanup, while m_set holds a set.
    Database &db() { return m_set->db(); }

    // A program folder whose datacfg.ini points stockctl at the backend under test.
    void pointStockctlAtTheBackend()
    {
        // The driver kind follows the backend the suite runs on; the address and main connection
        // come from the scratch set's own settings.
        QVERIFY(DataConfig::setKind(TestBackend::isPostgres() ? DataConfig::PostgresKind : DataConfig::SqliteKind));
        QVERIFY(DataConfig::setAddress(m_set->settings().address));
        QVERIFY(DataConfig::setMainConnection(m_set->settings().toConnectionString(DataConfig::SystemAccountSet)));
    }

    // Writes a log row directly with the given time, operator, action and key. The workstation
    // 'pc1', table SP_DDB and audit detail are fixed, which lets the stockctl test expect the full
    // printed line for key C.
    void addRow(const QString &time, const QString &user, const QString &action, const QString &key)
    {
        db().exec(QStringLiteral("INSERT INTO CZ_RZB (SJ, CZY, GZZ, CZLX, BM, GJZ, NR) "
                                 "VALUES (:sj, :czy, 'pc1', :cz, 'SP_DDB', :key, '未审核 → 已审核')"),
                  {{QStringLiteral(":sj"), time}, {QStringLiteral(":czy"), user}, {QStringLiteral(":cz"), action},
                   {QStringLiteral(":key"), key}});
    }

private slots:
    void init()
    {
        // Skips every test function when the backend is unreachable, before any set is built.
        SKIP_IF_BACKEND_UNAVAILABLE();
        QVERIFY(m_folder.renew());
        // One new set per test function, so each log starts with the creation row alone.
        m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("oplog"));
    }

    void cleanup() { m_set.reset(); }

    void newAccountSetLogStartsWithItsCreation()
    {
        const QList<QStringList> rows = logRows(db());
        QCOMPARE(rows.size(), 1);
        // The last four columns: action, table ZTXXB, the set's own code as key, and the creation
        // detail.
        QCOMPARE(rows.first().mid(4), (QStringList{LoggedAction::AccountSetCreated, "ZTXXB", m_set->code(), "→ 新帐套"}));
    }

    void eachChangeWritesOneRow_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("detail");
        QTest::newRow("audit") << "audit" << LoggedAction::Audit << "SP_DDB" << "未审核 → 已审核";
        QTest::newRow("receipt audit") << "receipt audit" << LoggedAction::Audit << "SP_DDB" << "未审核 → 已审核";
        QTest::newRow("cancel") << "cancel" << LoggedAction::Cancel << "SP_DDB" << "未审核 → 已撤销；备注 客户取消";
        QTest::newRow("line correction") << "line correction" << LoggedAction::Correction << "SP_CGB"
                                         << "RK0001 复印纸：数量 10 → 7；金额重算为 72.10";
        QTest::newRow("stock edit") << "stock edit" << LoggedAction::StockEdit << "SP_XXB"
                                    << "复印纸：数量 5 → 4；金额重算为 8.00；零售价 3.00 → 3.50";
        QTest::newRow("deletion") << "deletion" << LoggedAction::Deletion << "SP_CGB"
                                  << "RK0002 复印纸 数量 4 金额 ￥9.40 → 已删除";
        QTest::newRow("price adjustment") << "price adjustment" << LoggedAction::PriceAdjustment << "SP_JCXXB"
                                          << "零售价 12.00 → 13.50";
        QTest::newRow("register closing") << "register closing" << LoggedAction::MonthEndClosing << "SP_CGB"
                                          << "采购月结 未结账 → 已结账，合计 9.40";
        QTest::newRow("finance closing") << "finance closing" << LoggedAction::MonthEndClosing << "CZ_SZB"
                                         << "财务月结 未结账 → 已结账，收款合计 0.00，付款合计 0.00";
        QTest::newRow("restore") << "restore" << LoggedAction::Restore << "" << "";
        QTest::newRow("initialisation") << "initialisation" << LoggedAction::Initialisation << ""
                                        << "原有数据 → 全部清空，管理员 YH0001";
        QTest::newRow("user created") << "user created" << LoggedAction::UserCreated << "USER_XX" << "→ 王五 普通用户";
        QTest::newRow("user changed") << "user changed" << LoggedAction::UserChanged << "USER_XX"
                                      << "姓名 王五 → 王大五；权限 普通用户 → 管理员；电话 13800138000 → 13900139000";
        QTest::newRow("user deleted") << "user deleted" << LoggedAction::UserDeleted << "USER_XX" << "王五 普通用户 → 已删除";
        QTest::newRow("password changed") << "password changed" << LoggedAction::PasswordChanged << "USER_XX"
                                          << "密码已更改";
        // The names come from Permissions::editorNames() at run time, at the same indexes the
        // scene switches.
        QTest::newRow("permissions changed")
            << "permissions changed" << LoggedAction::PermissionsChanged << "QSLB"
            << QStringLiteral("开启：%1；关闭：%2").arg(Permissions::editorNames().at(0), Permissions::editorNames().at(1));
    }

    void eachChangeWritesOneRow()
    {
        QFETCH(QString, path);
        QFETCH(QString, action);
        QFETCH(QString, table);
        QFETCH(QString, detail);
        // value() gives a default LoggedPath for an unknown name, and calling its empty
        // std::function throws, so every data row must name a key of loggedPaths.
        const LoggedPath &logged = loggedPaths().value(path);
        const Scene scene = logged.prepare(db(), m_folder.filePath(QString()));
        // The snapshot follows prepare, so only rows the change writes are compared.
        const QList<QStringList> before = logRows(db());
        logged.change(db(), scene);
        // An assertion that fails inside change returns only from the lambda; stopping here keeps
        // the log checks from running on a failed scene.
        if (QTest::currentTestFailed())
            return;
        // Uses added rather than comparing row counts because an initialisation empties the log,
        // so the count can fall even though one row is written.
        const QList<QStringList> rows = added(before, logRows(db()));
        QCOMPARE(rows.size(), 1);
        const QStringList &row = rows.first();
        QCOMPARE(row.at(2), kOperator);
        QCOMPARE(row.at(3), StockLedger::workstation());
        // For restore the scene supplies the detail, since it holds the backup's time; in every
        // other scene scene.detail is empty and the data column applies.
        QCOMPARE(row.mid(4), (QStringList{action, table, scene.key, scene.detail.isEmpty() ? detail : scene.detail}));
        // The exact time is not fixed, so the test checks only that it parses in this format.
        QVERIFY2(QDateTime::fromString(row.at(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid(), qPrintable(row.at(1)));
    }

    void refusedChangesWriteNoRow_data()
    {
        QTest::addColumn<QString>("path");
        // One data row per refused path, named by its key.
        for (auto it = refusedPaths().cbegin(); it != refusedPaths().cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }

    void refusedChangesWriteNoRow()
    {
        QFETCH(QString, path);
        const LoggedPath &refused = refusedPaths().value(path);
        const Scene scene = refused.prepare(db(), m_folder.filePath(QString()));
        const QList<QStringList> before = logRows(db());
        // Some refused paths throw UserError; the exception is swallowed so the log comparison
        // below still runs.
        try {
            refused.change(db(), scene);
        } catch (const UserError &) {
        }
        // The whole log, every column of every row, must equal the snapshot.
        QCOMPARE(logRows(db()), before);
    }

    void listingFiltersByDaysUserAndAction_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("keys");
        // The day runs from 00:00:00 to 23:59:59 inclusive: B and D at its edges are in, while A,
        // one second earlier, and E, the next morning, are out.
        QTest::newRow("one day, to its last second") << QDate(2024, 3, 5) << QDate(2024, 3, 5) << "" << ""
                                                     << QStringList{"B", "C", "D"};
        QTest::newRow("several days") << QDate(2024, 3, 4) << QDate(2024, 3, 6) << "" << ""
                                      << QStringList{"A", "B", "C", "D", "E"};
        QTest::newRow("one operator") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << "YH0003" << ""
                                      << QStringList{"C", "E"};
        QTest::newRow("one action") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << "" << LoggedAction::Cancel
                                    << QStringList{"D"};
        QTest::newRow("operator and action") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << "YH0003"
                                             << LoggedAction::Audit << QStringList{"C", "E"};
        QTest::newRow("nothing") << QDate(2024, 3, 7) << QDate(2024, 3, 31) << "" << "" << QStringList{};
        // Invalid dates leave the range open, so only the user filter applies: A, B and D, all by
        // YH0002.
        QTest::newRow("open range") << QDate() << QDate() << "YH0002" << "" << QStringList{"A", "B", "D"};
    }

    void listingFiltersByDaysUserAndAction()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, user);
        QFETCH(QString, action);
        QFETCH(QStringList, keys);
        // Five rows placed around day boundaries: A one second before 5 March, B at its first
        // second, C at noon, D at its last second, and E the next morning. C and E are by YH0003,
        // and D is the only cancel.
        addRow(QStringLiteral("2024-03-04 23:59:59"), QStringLiteral("YH0002"), LoggedAction::Audit, QStringLiteral("A"));
        addRow(QStringLiteral("2024-03-05 00:00:00"), QStringLiteral("YH0002"), LoggedAction::Audit, QStringLiteral("B"));
        addRow(QStringLiteral("2024-03-05 12:00:00"), QStringLiteral("YH0003"), LoggedAction::Audit, QStringLiteral("C"));
        addRow(QStringLiteral("2024-03-05 23:59:59"), QStringLiteral("YH0002"), LoggedAction::Cancel, QStringLiteral("D"));
        addRow(QStringLiteral("2024-03-06 08:00:00"), QStringLiteral("YH0003"), LoggedAction::Audit, QStringLiteral("E"));
        OperationLog log(db());
        const std::unique_ptr<RowPager> pager = log.list({from, to, user, action});
        QStringList listed;
        // Only SP_DDB rows are kept, which drops the scratch set's creation row from the
        // comparison.
        for (const QStringList &row : pager->rows(0, -1))
            if (row.at(LogColumn::Table) == QLatin1String("SP_DDB"))
                listed << row.at(LogColumn::Key);
        QCOMPARE(listed, keys);
        // count() also covers the creation row; the extra one is added only when neither a start
        // date nor a user narrows the listing.
        QCOMPARE(pager->count(), keys.size() + (from.isValid() || !user.isEmpty() ? 0 : 1));
        // The operator list is the same whatever filter the listing used.
        QCOMPARE(log.users(), (QStringList{"YH0002", "YH0003"}));
    }

    void stockctlPrintsTheLog_data()
    {
        QTest::addColumn<QStringList>("range");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("notPrinted");
        // 5–6 March prints C's full tab-separated row, E's time and a count of 2. A, on the 4th,
        // and the creation row are not printed.
        QTest::newRow("days in range") << QStringList{"2024-03-05", "2024-03-06"} << 0
                                       << QStringList{"2024-03-05 12:00:00\tYH0003\tpc1\t审核\tSP_DDB\tC\t未审核 → 已审核",
                                                      "2024-03-06 08:00:00", "共 2 条记录"}
                                       << QStringList{"2024-03-04", "帐套创建"};
        // With no dates everything is printed under a header: 4 records, namely A, C, E and the
        // creation row.
        QTest::newRow("all of it") << QStringList{} << 0
                                   << QStringList{"时间\t操作员\t工作站\t操作\t表\t关键字\t内容", "2024-03-04", "帐套创建",
                                                  "共 4 条记录"}
                                   << QStringList{};
        // An unparsable date ends with exit code 2 and the usage text, and no row is printed.
        QTest::newRow("no date") << QStringList{"2024-03-05", "morgen"} << 2 << QStringList{"用法"} << QStringList{"审核"};
        // A start date after the end date also ends with code 2, with its own message.
        QTest::newRow("range backwards") << QStringList{"2024-03-06", "2024-03-05"} << 2
                                         << QStringList{"开始日期不能晚于结束日期"} << QStringList{"审核"};
    }

    void stockctlPrintsTheLog()
    {
        QFETCH(QStringList, range);
        QFETCH(int, exitCode);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, notPrinted);
        // Must come before runStockctl, so that stockctl reads a datacfg.ini pointing at this
        // backend and set.
        pointStockctlAtTheBackend();
        addRow(QStringLiteral("2024-03-04 10:00:00"), QStringLiteral("YH0002"), LoggedAction::Audit, QStringLiteral("A"));
        addRow(QStringLiteral("2024-03-05 12:00:00"), QStringLiteral("YH0003"), LoggedAction::Audit, QStringLiteral("C"));
        addRow(QStringLiteral("2024-03-06 08:00:00"), QStringLiteral("YH0003"), LoggedAction::Audit, QStringLiteral("E"));
        const auto [code, output] =
            runStockctl(m_folder.filePath(QString()), QStringList{QStringLiteral("log"), m_set->code()} + range);
        QCOMPARE(code, exitCode);
        for (const QString &text : printed)
            QVERIFY2(output.contains(text), qPrintable(output));
        for (const QString &text : notPrinted)
            QVERIFY2(!output.contains(text), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestOperationLog)
#include "test_operation_log.moc"
