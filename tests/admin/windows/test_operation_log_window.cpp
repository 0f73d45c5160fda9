/*
 * Qt Test cases that drive OperationLogWindow from the keyboard against the scratch database that
 * WindowTestBed opens. Each test function starts with four log rows in CZ_RZB: keys A to D, spread
 * over three days, two operators and two actions. Filter cases type a date range into the two date
 * fields, pick the operator and action entries, press 查询 and read the keys back from the grid.
 * Other cases check that a reversed range is refused, that export writes a workbook and opens it
 * through the file URL handler, and that the main window's command opens the log only for the
 * administrator role.
 */
#include "support/OpenedUrls.h"
#include "support/TestWorkspace.h"
#include "support/WindowControls.h"
#include "support/WindowTestBed.h"
#include "support/WorkbookReader.h"

#include "admin/windows/AdminCommands.h"
#include "admin/windows/OperationLogWindow.h"
#include "reports/windows/ReportOutput.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLabel>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>

namespace {

// Only the role varies between sessions; the account, name and shop stay fixed so the access test
// depends on the role alone.
Session sessionAs(const QString &role)
{
    return {QStringLiteral("YH0001"), role, QStringLiteral("系统帐户"), QStringLiteral("一号店"), QStringLiteral("shop")};
}

}

class TestOperationLogWindow : public QObject, private WindowTestBed
{
    Q_OBJECT

private:
    // Held by the fixture so the window outlives openWithDays; cleanup resets it before closeBed,
    // so the window goes before the database it was given.
    std::unique_ptr<OperationLogWindow> m_window;

    void addRow(const QString &time, const QString &user, const QString &action, const QString &key)
    {
        // Workstation, table and content are the same on every row, so the key (GJZ) is what tells
        // the rows apart after filtering.
        db().exec(QStringLiteral("INSERT INTO CZ_RZB (SJ, CZY, GZZ, CZLX, BM, GJZ, NR) "
                                 "VALUES (:sj, :czy, 'pc1', :cz, 'SP_DDB', :key, '未审核 → 已审核')"),
                  {{QStringLiteral(":sj"), time}, {QStringLiteral(":czy"), user}, {QStringLiteral(":cz"), action},
                   {QStringLiteral(":key"), key}});
    }

    // The keys the grid lists, in its order; none for its one empty row.
    static QStringList listedKeys(QWidget &window)
    {
        const QAbstractItemModel *model = control<QTableView>(window, "bg")->model();
        QStringList keys;
        // Rows whose Key cell is empty are skipped, so a query with no matches gives an empty list
        // rather than one blank entry.
        for (int row = 0; row < model->rowCount(); ++row)
            if (const QString key = model->index(row, LogColumn::Key).data().toString(); !key.isEmpty())
                keys << key;
        return keys;
    }

    // Types a day into a date field as the operator does: the year
    // selected, then the digits, each section passing on to the next when full.
    static void typeDay(QWidget &window, const char *field, const QString &day)
    {
        auto *edit = control<QDateEdit>(window, field);
        edit->setFocus();
        // Home moves to the year section and four Shift+Right presses select its four digits, so
        // typing replaces the year. For example, "2024-03-05" is typed as "20240305" and flows
        // into year, month and day in turn.
        QTest::keyClick(edit, Qt::Key_Home);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClicks(edit, QString(day).remove(QLatin1Char('-')));
        QCOMPARE(edit->date(), QDate::fromString(day, QStringLiteral("yyyy-MM-dd")));
    }

    // The window as it opens, with the days typed in; 查询 not pressed yet.
    OperationLogWindow &openWithDays(const QString &from, const QString &to)
    {
        // A new window for each call; assigning to m_window destroys any earlier one. load() runs
        // before show() so the fields exist when the days are typed.
        m_window = std::make_unique<OperationLogWindow>(db());
        m_window->load();
        m_window->show();
        typeDay(*m_window, "ksrq", from);
        typeDay(*m_window, "jsrq", to);
        return *m_window;
    }

    // Picks a filter entry with the arrow keys, as from the keyboard.
    static void pick(QWidget &window, const char *filter, const QString &entry)
    {
        auto *box = control<QComboBox>(window, filter);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        // Starts from the first entry and steps down at most count() times, stopping on a match;
        // the QCOMPARE fails the test when the entry is not in the box.
        for (int i = 0; i < box->count() && box->currentText() != entry; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), entry);
    }

private slots:
    // Test mode sends QStandardPaths lookups to Qt's test locations rather than the user's own
    // folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        openBed(QStringLiteral("logwin"));
        addRow(QStringLiteral("2024-03-04 10:00:00"), QStringLiteral("YH0002"), LoggedAction::Audit, QStringLiteral("A"));
        addRow(QStringLiteral("2024-03-05 12:00:00"), QStringLiteral("YH0003"), LoggedAction::Audit, QStringLiteral("B"));
        addRow(QStringLiteral("2024-03-05 18:00:00"), QStringLiteral("YH0002"), LoggedAction::Cancel, QStringLiteral("C"));
        addRow(QStringLiteral("2024-03-06 08:00:00"), QStringLiteral("YH0003"), LoggedAction::Audit, QStringLiteral("D"));
    }

    void cleanup()
    {
        m_window.reset();
        closeBed();
    }

    void filtersByDaysOperatorAndAction_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("keys");
        // 03-05 to 03-06 drops A (03-04) and keeps B, C and D, so both end days are included.
        QTest::newRow("days") << "2024-03-05" << "2024-03-06" << "全部" << "全部" << QStringList{"B", "C", "D"};
        // With the same day at both ends, B at 12:00 and C at 18:00 are both listed, so the end
        // day counts up to its close and not just to midnight.
        QTest::newRow("one day") << "2024-03-05" << "2024-03-05" << "全部" << "全部" << QStringList{"B", "C"};
        QTest::newRow("operator") << "2024-03-01" << "2024-03-31" << "YH0002" << "全部" << QStringList{"A", "C"};
        QTest::newRow("action") << "2024-03-01" << "2024-03-31" << "全部" << LoggedAction::Cancel << QStringList{"C"};
        // YH0003 with audit keeps B and D; A is left out by operator and C by action.
        QTest::newRow("both") << "2024-03-01" << "2024-03-31" << "YH0003" << LoggedAction::Audit
                              << QStringList{"B", "D"};
    }

    void filtersByDaysOperatorAndAction()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, user);
        QFETCH(QString, action);
        QFETCH(QStringList, keys);
        OperationLogWindow &window = openWithDays(from, to);
        pick(window, "czy", user);
        pick(window, "czlx", action);
        click(window, "cx");
        QCOMPARE(listedKeys(window), keys);
        // The count label follows the listing, e.g. "共 3 条记录" for the "days" row.
        QCOMPARE(control<QLabel>(window, "zs")->text(), QStringLiteral("共 %1 条记录").arg(keys.size()));
        QVERIFY(m_messages->boxes.isEmpty());
    }

    void rangeBackwardsIsRefused()
    {
        // The start day is later than the end day; pressing 查询 must produce this one message only.
        click(openWithDays(QStringLiteral("2024-03-06"), QStringLiteral("2024-03-05")), "cx");
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("开始日期不能晚于结束日期")});
    }

    void exportsTheListing()
    {
        OperationLogWindow &window = openWithDays(QStringLiteral("2024-03-05"), QStringLiteral("2024-03-05"));
        click(window, "cx");

        OpenedUrls opened;
        // The export opens its file through QDesktopServices; this handler records the URL instead
        // of starting a viewer, and the scope guard removes it even when a QCOMPARE returns early.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        const auto detach = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        click(window, "dc");
        QCOMPARE(opened.urls.size(), 1);
        QCOMPARE(m_messages->texts(), QStringList{ReportOutput::exportedText(opened.urls.first().toLocalFile())});
        const QJsonObject book = readBack(opened.urls.first().toLocalFile());
        QCOMPARE(book["sheets"].toArray().first().toString(), QStringLiteral("操作日志"));
        const QJsonArray rows = book["rows"].toArray();
        // One title row plus B and C, the two rows that the 03-05 query listed.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(texts(rows[0].toArray()), OperationLog::titles());
        QCOMPARE(texts(rows[1].toArray()), (QStringList{"2024-03-05 12:00:00", "YH0003", "pc1", "审核", "SP_DDB", "B",
                                                         "未审核 → 已审核"}));
    }

    // Through the main window's command, as the operator opens it.
    void onlyAdministratorsOpenIt_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("opens");
        QTest::newRow("administrator") << Session::AdminRole << true;
        QTest::newRow("ordinary user") << Session::OrdinaryRole << false;
    }

    void onlyAdministratorsOpenIt()
    {
        QFETCH(QString, role);
        QFETCH(bool, opens);
        TestWorkspace workspace(db(), *m_printDb, sessionAs(role));
        wireAdminCommands(workspace);
        QStringList shown;
        // The callback records the Action column header and rejects the dialog so the trigger can
        // return; if the window never appears, shown stays empty.
        whenShown(QStringLiteral("OperationLogWindow"), [&shown](QWidget *window) {
            const QAbstractItemModel *model = control<QTableView>(*window, "bg")->model();
            shown << model->headerData(LogColumn::Action, Qt::Horizontal).toString();
            static_cast<QDialog *>(window)->reject();
        });
        workspace.mainWindow().command(QStringLiteral("czrz"))->trigger();
        QCOMPARE(shown, opens ? QStringList{QStringLiteral("操作")} : QStringList{});
        QCOMPARE(m_messages->texts(), opens ? QStringList{} : QStringList{QStringLiteral("只有管理员才能查看操作日志")});
    }
};

QTEST_MAIN(TestOperationLogWindow)
#include "test_operation_log_window.moc"
