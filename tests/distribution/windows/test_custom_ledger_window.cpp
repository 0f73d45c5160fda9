/*
 * Drives CustomLedgerWindow through its widgets in each of its three modes (inbound, distribution
 * and audit). Each test checks what the grids, labels and message boxes show, and what ends up in
 * zdyps. WindowTestBed provides the database, the recorded message boxes in m_messages, and
 * helpers such as control, click and pressKeys. init opens the bed and seeds staff, and cleanup
 * destroys the window before closing the bed. Tests open a fresh window through open, which
 * replaces any earlier one, and scan types codes key by key before Enter. Exports are caught by a
 * file URL handler and read back with readBack.
 */
#include "support/OpenedUrls.h"
#include "support/TestWorkspace.h"
#include "support/WindowControls.h"
#include "support/WindowTestBed.h"
#include "support/WorkbookReader.h"

#include "distribution/windows/CustomLedgerWindow.h"
#include "distribution/windows/DistributionCommands.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

namespace {

using Mode = CustomLedgerWindow::Mode;

// The window's duplicate message, which has no "条码 X：" prefix, unlike the service's UserError
// text.
const QString kTwice = QStringLiteral("商品信息已经存在，请勿重复输入");

}

class TestCustomLedgerWindow : public QObject, private WindowTestBed
{
    Q_OBJECT

private:
    // Owned here so that cleanup can destroy the window before closeBed; each call to open
    // replaces it.
    std::unique_ptr<CustomLedgerWindow> m_window;

    QWidget &window() { return *m_window; }

    // Every window gets the same two salespeople, so the salesperson combo holds indexes 0 and 1
    // in that order.
    CustomLedgerWindow &open(Mode mode)
    {
        m_window = std::make_unique<CustomLedgerWindow>(db(), mode);
        m_window->setSalespeople({QStringLiteral("李四"), QStringLiteral("王五")});
        m_window->show();
        return *m_window;
    }

    // Unlike the service test's helper, this one fixes quantity 2, remark "原说明" and hand-over date
    // 2024-03-02, which is why grid rows and exports show those values.
    void addRecord(const QString &barcode, const QString &status, const QString &salesperson = {},
                   const QString &receivedOn = QStringLiteral("2024-03-01"))
    {
        db().exec(QStringLiteral("INSERT INTO zdyps (tm, sl, je, rq, zt, bz, jbr, psrq) "
                                 "VALUES (:tm, 2, 12.50, :rq, :zt, '原说明', :jbr, '2024-03-02')"),
                  {{":tm", barcode}, {":rq", receivedOn}, {":zt", status}, {":jbr", salesperson}});
    }
    QString status(const QString &barcode)
    {
        return db().scalar(QStringLiteral("SELECT zt FROM zdyps WHERE tm = :tm"), {{":tm", barcode}}).toString();
    }

    QLineEdit *field(const char *name) { return control<QLineEdit>(window(), name); }
    QTableView *grid(const char *name) { return control<QTableView>(window(), name); }
    // Reads display text straight from the view's model, so it shows what the grid shows.
    QString cell(const char *gridName, int row, int column)
    {
        return grid(gridName)->model()->index(row, column).data().toString();
    }
    QStringList line(const char *gridName, int row)
    {
        QStringList cells;
        const QAbstractItemModel *model = grid(gridName)->model();
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        return cells;
    }
    int lines(const char *gridName) { return grid(gridName)->model()->rowCount(); }
    // Makes column 1 of the row current; the window's buttons act on the current row.
    void select(const char *gridName, int row)
    {
        QTableView *view = grid(gridName);
        view->setCurrentIndex(view->model()->index(row, 1));
    }

    // Keys as a scanner sends them, then Enter.
    void scan(const char *fieldName, const QString &code)
    {
        QLineEdit *edit = field(fieldName);
        // Focus first, so the keys reach the field the same way a scanner's would.
        edit->setFocus();
        pressKeys(edit, code);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Checks only the last recorded box, then clears the record, so later checks and isEmpty tests
    // see only boxes that come after.
    void expectBox(const QString &text, const QString &caption = QStringLiteral("提示"),
                   QMessageBox::Icon icon = QMessageBox::Information)
    {
        QVERIFY2(!m_messages->boxes.isEmpty(), qPrintable(QStringLiteral("no box, expected ") + text));
        QCOMPARE(m_messages->last().text, text);
        QCOMPARE(m_messages->last().caption, caption);
        QCOMPARE(m_messages->last().icon, icon);
        m_messages->clear();
    }

private slots:
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        // QStandardPaths test mode sends standard locations to test folders, keeping exported
        // files out of the user's own.
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        openBed(QStringLiteral("customledger"));
        // Three staff rows with only two distinct names. The window opened by the menu command
        // later lists two entries.
        db().exec(QStringLiteral("INSERT INTO RY_XXB (职员编号, 姓名) VALUES ('ZY0001', '李四'), ('ZY0002', '王五'), "
                                 "('ZY0003', '李四')"));
    }
    void cleanup()
    {
        m_window.reset();
        closeBed();
    }

    // Each command shows its own step's panel under its heading, dated today.
    void commandsOpenTheirStep_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QString>("quit");
        // Each row gives the menu command, the heading label text, the only panel that must be
        // visible, the date edits that must show today, and the button that closes the window.
        QTest::newRow("M23") << "M23" << "自定义入库" << "rk" << QStringList{"rq", "ksrq", "jsrq"} << "BitBtn2";
        QTest::newRow("M34") << "M34" << "自定义配送" << "ps" << QStringList{"psrq"} << "BitBtn9";
        QTest::newRow("M42") << "M42" << "自定义审核" << "sh" << QStringList{"brq", "erq"} << "BitBtn11";
    }
    void commandsOpenTheirStep()
    {
        QFETCH(QString, command);
        QFETCH(QString, heading);
        QFETCH(QString, panel);
        QFETCH(QStringList, dates);
        QFETCH(QString, quit);
        TestWorkspace workspace(db(), *m_printDb);
        wireDistributionCommands(workspace);
        bool shown = false;
        // The handler runs when the TForm36 window appears, checks it, and clicks the quit button
        // to close it. The shown flag proves it ran.
        whenShown(QStringLiteral("TForm36"), [&](QWidget *ledger) {
            shown = true;
            QCOMPARE(ledger->windowTitle(), QStringLiteral("自定义信息管理"));
            QCOMPARE(control<QLabel>(*ledger, "Label1")->text(), heading);
            for (const char *name : {"rk", "ps", "sh"})
                QCOMPARE(control<QWidget>(*ledger, name)->isVisible(), panel == QLatin1String(name));
            for (const QString &date : dates)
                QCOMPARE(control<QDateEdit>(*ledger, qPrintable(date))->date(), AppClock::today());
            auto *staff = control<QComboBox>(*ledger, "ywy");
            // Only distribution mode fills the salesperson combo, and no salesperson is
            // preselected there.
            QCOMPARE(staff->count(), command == QLatin1String("M34") ? 2 : 0);
            QCOMPARE(staff->currentText(), QString());
            click(*ledger, qPrintable(quit));
        });
        workspace.mainWindow().command(command)->trigger();
        QVERIFY(shown);
    }

    // 库存 → 未审核 → 已审核 through the three steps, as the operators do it.
    void recordPassesThroughTheThreeSteps()
    {
        open(Mode::Inbound);
        // The amount is set before scanning, because the scanned line takes the amount field's
        // current value.
        field("je")->setText(QStringLiteral("8.80"));
        scan("tm", QStringLiteral("ZD001"));
        click(window(), "BitBtn1");
        expectBox(QStringLiteral("保存成功"));
        // A successful save closes the inbound window.
        QVERIFY(!window().isVisible());
        QCOMPARE(status("ZD001"), QStringLiteral("库存"));

        open(Mode::Distribution);
        // Index 1 is the second of the two salespeople given in open.
        control<QComboBox>(window(), "ywy")->setCurrentIndex(1);
        control<QDateEdit>(window(), "psrq")->setDate(QDate(2024, 3, 6));
        scan("pstm", QStringLiteral("ZD001"));
        // Columns: line number, barcode, quantity, amount, hand-over date, status, salesperson and
        // remark. The status already reads "未审核" before the save.
        QCOMPARE(line("psbg", 0), (QStringList{"1", "ZD001", "1", "8.80", "2024-03-06", "未审核", "王五", ""}));
        click(window(), "BitBtn6");
        expectBox(QStringLiteral("自定义配送操作完成"));
        QCOMPARE(status("ZD001"), QStringLiteral("未审核"));
        // Concatenating jbr and psrq checks both columns with one scalar query.
        QCOMPARE(db().scalar(QStringLiteral("SELECT jbr || psrq FROM zdyps")).toString(), QStringLiteral("王五2024-03-06"));

        open(Mode::Audit);
        scan("shtm", QStringLiteral("ZD001"));
        // Column 5 of the audit grid is the status.
        QCOMPARE(cell("shbg", 0, 5), QStringLiteral("未审核"));
        select("shbg", 0);
        click(window(), "BitBtn10");
        expectBox(QStringLiteral("审核成功"));
        QCOMPARE(status("ZD001"), QStringLiteral("已审核"));
        QCOMPARE(cell("shbg", 0, 5), QStringLiteral("已审核"));
    }

    void inboundScanRefusesRepeatsAndKeepsTheValues()
    {
        addRecord(QStringLiteral("6900"), QStringLiteral("已审核"));
        open(Mode::Inbound);
        field("je")->setText(QStringLiteral("12.5"));
        field("bz")->setText(QStringLiteral("样品"));
        // The date formatted as the grid shows it.
        const QString today = DateText::day(AppClock::today());

        // A scanner behind a full-width input method.
        scan("tm", QStringLiteral("６９０１"));
        QVERIFY(m_messages->boxes.isEmpty());
        QCOMPARE(line("bg", 0), (QStringList{"1", "6901", "1", "12.50", today, "样品"}));
        QCOMPARE(control<QLabel>(window(), "TS")->text(), QStringLiteral("已经录入1条信息，当前正在录入第2条记录"));
        // An accepted scan clears the field; a refused one keeps the code and selects it, as the
        // next scan shows.
        QCOMPARE(field("tm")->text(), QString());

        scan("tm", QStringLiteral("6901"));
        expectBox(kTwice);
        QCOMPARE(field("tm")->selectedText(), QStringLiteral("6901"));
        // A click selects the code as well, for the next scan to replace.
        field("tm")->deselect();
        QTest::mouseClick(field("tm"), Qt::LeftButton);
        QCOMPARE(field("tm")->selectedText(), QStringLiteral("6901"));
        field("tm")->clear();
        scan("tm", QStringLiteral("6900"));
        // 6900 is seeded in the audited state, and a stored record of any status blocks a new
        // entry.
        expectBox(QStringLiteral("该条码库存中已经存在，无法录入"));
        field("tm")->clear();
        field("je")->setText(QStringLiteral("1.2.3"));
        scan("tm", QStringLiteral("6902"));
        // A malformed amount gets a Critical box captioned "错误", and no line is added.
        expectBox(QStringLiteral("输入金额错误，请重新输入"), QStringLiteral("错误"), QMessageBox::Critical);
        QCOMPARE(lines("bg"), 1);

        field("tm")->clear();
        field("je")->setText(QStringLiteral("3"));
        // The amount, quantity and remark fields keep their values between scans, so 6902 and 6903
        // both take 4 at 3.00 with the remark "样品".
        field("sl")->setText(QStringLiteral("4"));
        scan("tm", QStringLiteral("6902"));
        scan("tm", QStringLiteral("6903"));
        QCOMPARE(line("bg", 2), (QStringList{"3", "6903", "4", "3.00", today, "样品"}));
        QCOMPARE(control<QLabel>(window(), "TS")->text(), QStringLiteral("已经录入3条信息，当前正在录入第4条记录"));

        // The line numbers stay in order when a line goes.
        select("bg", 0);
        // Removes the current line, 6901, and the remaining lines are renumbered from 1.
        click(window(), "BitBtn5");
        QCOMPARE(lines("bg"), 2);
        QCOMPARE(line("bg", 0).mid(0, 2), (QStringList{"1", "6902"}));
        QCOMPARE(line("bg", 1).mid(0, 2), (QStringList{"2", "6903"}));

        click(window(), "BitBtn1");
        expectBox(QStringLiteral("保存成功"));
        // Leaves out the seeded 6900. 6901 was removed before saving, so exactly two rows follow.
        QSqlQuery rows = db().exec(QStringLiteral("SELECT tm, sl, je, rq, zt, bz FROM zdyps WHERE tm <> '6900' ORDER BY tm"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), QStringLiteral("6902"));
        QCOMPARE(rows.value(1).toInt(), 4);
        // The stored amount 3 reads back as 300 fen.
        QCOMPARE(moneyFromSql(rows.value(2)), Money::fromFen(300));
        QCOMPARE(rows.value(3).toString(), today);
        QCOMPARE(rows.value(4).toString(), QStringLiteral("库存"));
        QCOMPARE(rows.value(5).toString(), QStringLiteral("样品"));
        QVERIFY(rows.next());
        QVERIFY(!rows.next());
    }

    void emptyInboundListIsRefused()
    {
        open(Mode::Inbound);
        click(window(), "BitBtn1");
        expectBox(QStringLiteral("没有需要保存的入库信息，请先扫描商品条码"));
        // A refused save keeps the window open, unlike a successful one.
        QVERIFY(window().isVisible());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM zdyps")), 0);
    }

    // Browsing lists the stored records of any status by inbound date.
    void browsingListsStoredRecords()
    {
        addRecord(QStringLiteral("A"), QStringLiteral("库存"), {}, QStringLiteral("2024-03-01"));
        addRecord(QStringLiteral("B"), QStringLiteral("已审核"), {}, QStringLiteral("2024-03-03"));
        addRecord(QStringLiteral("C"), QStringLiteral("未审核"), {}, QStringLiteral("2024-03-05"));
        open(Mode::Inbound);
        // ck switches between entry controls and browse controls: when one group is enabled, the
        // other is disabled.
        const char *entry[] = {"BitBtn1", "BitBtn5", "tm"};
        const char *browse[] = {"ksrq", "jsrq", "syrq", "BitBtn4"};
        for (const char *name : browse)
            QVERIFY(!control<QWidget>(window(), name)->isEnabled());

        control<QCheckBox>(window(), "ck")->setChecked(true);
        for (const char *name : entry)
            QVERIFY(!control<QWidget>(window(), name)->isEnabled());
        for (const char *name : browse)
            QVERIFY(control<QWidget>(window(), name)->isEnabled());
        control<QDateEdit>(window(), "ksrq")->setDate(QDate(2024, 3, 2));
        control<QDateEdit>(window(), "jsrq")->setDate(QDate(2024, 3, 5));
        click(window(), "BitBtn4");
        QCOMPARE(lines("bg"), 2);
        // A March 2–5 range by received date finds B and C whatever their status, numbered from 1.
        QCOMPARE(line("bg", 0), (QStringList{"1", "B", "2", "12.50", "2024-03-03", "原说明"}));
        QCOMPARE(line("bg", 1).mid(0, 2), (QStringList{"2", "C"}));
        // syrq ignores the dates, so all three records are listed.
        control<QCheckBox>(window(), "syrq")->setChecked(true);
        click(window(), "BitBtn4");
        QCOMPARE(lines("bg"), 3);

        control<QCheckBox>(window(), "ck")->setChecked(false);
        // Going back to entry leaves a single empty line in the grid.
        QCOMPARE(lines("bg"), 1);
        QCOMPARE(cell("bg", 0, 1), QString());
        for (const char *name : entry)
            QVERIFY(control<QWidget>(window(), name)->isEnabled());
    }

    void handoverScanTakesOnlyRecordsInStock()
    {
        addRecord(QStringLiteral("IN1"), QStringLiteral("库存"));
        addRecord(QStringLiteral("IN2"), QStringLiteral("库存"));
        addRecord(QStringLiteral("OUT"), QStringLiteral("未审核"), QStringLiteral("王五"));
        addRecord(QStringLiteral("DONE"), QStringLiteral("已审核"), QStringLiteral("王五"));
        open(Mode::Distribution);

        // Nothing is taken before a salesperson is chosen.
        pressKeys(field("pstm"), QStringLiteral("I"));
        expectBox(QStringLiteral("请先选择业务员"));
        QCOMPARE(field("pstm")->text(), QString());
        field("pstm")->setText(QStringLiteral("IN1"));
        QTest::keyClick(field("pstm"), Qt::Key_Return);
        expectBox(QStringLiteral("请先选择业务员"));
        // The grid still holds only its single empty line.
        QCOMPARE(lines("psbg"), 1);
        QCOMPARE(cell("psbg", 0, 1), QString());

        // Opening the list selects what was typed, for the next scan to replace.
        auto *staff = control<QComboBox>(window(), "ywy");
        field("pstm")->setText(QStringLiteral("69"));
        // Opening the salesperson list selects what is in the field.
        staff->showPopup();
        QCOMPARE(field("pstm")->selectedText(), QStringLiteral("69"));
        staff->hidePopup();
        field("pstm")->clear();
        // Index 0 is the first salesperson given in open, whose name is then stored in jbr.
        staff->setCurrentIndex(0);
        scan("pstm", QStringLiteral("NONE"));
        // An unknown barcode gets the "错误" caption, but with the information icon.
        expectBox(QStringLiteral("没有相关的库存信息"), QStringLiteral("错误"));
        QCOMPARE(field("pstm")->text(), QString());
        const struct
        {
            const char *code;
            const char *status;
        } movedOn[] = {{"OUT", "未审核"}, {"DONE", "已审核"}};
        for (const auto &record : movedOn) {
            scan("pstm", QLatin1String(record.code));
            // The message names the record's current status in angle brackets.
            expectBox(QStringLiteral("该条码的状态为<%1>，只有库存中的信息才能配送").arg(QString::fromUtf8(record.status)));
            field("pstm")->clear();
        }

        scan("pstm", QStringLiteral("IN1"));
        QVERIFY(m_messages->boxes.isEmpty());
        QCOMPARE(control<QLabel>(window(), "psts")->text(), QStringLiteral("已经录入1条信息，当前正在录入第2条记录"));
        // Scanning the same barcode again is refused and leaves the code in the field, so it is
        // cleared before the next scan.
        scan("pstm", QStringLiteral("IN1"));
        expectBox(kTwice);
        field("pstm")->clear();
        scan("pstm", QStringLiteral("IN2"));
        QCOMPARE(lines("psbg"), 2);

        // Another workstation removes a record before the hand-over is completed.
        db().exec(QStringLiteral("DELETE FROM zdyps WHERE tm = 'IN2'"));
        click(window(), "BitBtn6");
        // The completion message lists the record that vanished, and the other records are still
        // handed over.
        expectBox(QStringLiteral("自定义配送操作完成\n以下条码没有库存信息，未配送：IN2"));
        QCOMPARE(status("IN1"), QStringLiteral("未审核"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT jbr FROM zdyps WHERE tm = 'IN1'")).toString(), QStringLiteral("李四"));
        QCOMPARE(status("DONE"), QStringLiteral("已审核"));
    }

    void auditRefusesWhatIsNotWaitingForIt()
    {
        addRecord(QStringLiteral("A"), QStringLiteral("库存"));
        addRecord(QStringLiteral("B"), QStringLiteral("未审核"), QStringLiteral("李四"));
        open(Mode::Audit);
        click(window(), "BitBtn13");
        // Searching with no column chosen is refused.
        expectBox(QStringLiteral("请选择查询条件"));

        auto *column = control<QComboBox>(window(), "cxtj");
        // No search column is preselected.
        QCOMPARE(column->currentIndex(), -1);
        column->setCurrentText(QStringLiteral("条码"));
        click(window(), "BitBtn13");
        // Under "条码" with the keyword field empty, every record is listed, whatever its status.
        QCOMPARE(lines("shbg"), 2);
        QCOMPARE(line("shbg", 0), (QStringList{"1", "A", "2", "12.50", "2024-03-01", "库存", "", "原说明"}));

        select("shbg", 0);
        click(window(), "BitBtn10");
        // A record in stock cannot be audited, and its status is not changed.
        expectBox(QStringLiteral("当前记录不正确，无法审核"));
        QCOMPARE(status("A"), QStringLiteral("库存"));

        // The remark typed into the line goes with the audit.
        select("shbg", 1);
        // Column 7, the remark, can be edited in the grid, and the edit becomes the stored bz.
        QVERIFY(grid("shbg")->model()->setData(grid("shbg")->model()->index(1, 7), QStringLiteral("已收货")));
        click(window(), "BitBtn10");
        expectBox(QStringLiteral("审核成功"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT bz FROM zdyps WHERE tm = 'B'")).toString(), QStringLiteral("已收货"));
        // Auditing the same line again is refused.
        click(window(), "BitBtn10");
        expectBox(QStringLiteral("当前记录已经审核，无需重复操作"));

        // A line listed before another workstation audited it.
        db().exec(QStringLiteral("UPDATE zdyps SET zt = '未审核' WHERE tm = 'A'"));
        // After BitBtn15, scanning A puts it in row 0 while it is still awaiting audit; it is then
        // audited behind the window's back.
        click(window(), "BitBtn15");
        scan("shtm", QStringLiteral("A"));
        db().exec(QStringLiteral("UPDATE zdyps SET zt = '已审核' WHERE tm = 'A'"));
        select("shbg", 0);
        click(window(), "BitBtn10");
        expectBox(QStringLiteral("当前记录已经审核，无需重复操作"));
        // The refused audit also updates the stale status cell to the stored one.
        QCOMPARE(cell("shbg", 0, 5), QStringLiteral("已审核"));
    }

    void auditScanAndDeleteKeepLineNumbers()
    {
        addRecord(QStringLiteral("A"), QStringLiteral("未审核"));
        addRecord(QStringLiteral("B"), QStringLiteral("库存"));
        addRecord(QStringLiteral("C"), QStringLiteral("未审核"));
        addRecord(QStringLiteral("D"), QStringLiteral("未审核"));
        open(Mode::Audit);

        // The full-width "Ａ" is accepted as A.
        scan("shtm", QStringLiteral("Ａ"));
        scan("shtm", QStringLiteral("B"));   // in stock: not waiting for audit
        // Unlike an accepted scan, the refused B stays in the field.
        QCOMPARE(field("shtm")->text(), QStringLiteral("B"));
        field("shtm")->clear();
        scan("shtm", QStringLiteral("C"));
        scan("shtm", QStringLiteral("D"));
        scan("shtm", QStringLiteral("C"));
        expectBox(kTwice);
        QCOMPARE(field("shtm")->text(), QString());
        QCOMPARE(lines("shbg"), 3);

        select("shbg", 0);
        // BitBtn16 removes the line from the grid only: A stays in the table, still awaiting
        // audit.
        click(window(), "BitBtn16");
        QCOMPARE(line("shbg", 0).mid(0, 2), (QStringList{"1", "C"}));
        QCOMPARE(line("shbg", 1).mid(0, 2), (QStringList{"2", "D"}));
        QCOMPARE(status("A"), QStringLiteral("未审核"));

        // 删除库存 asks first; No keeps everything.
        select("shbg", 1);
        // Gives No to the next confirmation question.
        m_messages->answer(QMessageBox::No);
        click(window(), "BitBtn17");
        expectBox(QStringLiteral("您确定要删除该记录吗？此操作将无法还原该记录"), QStringLiteral("警告"),
                  QMessageBox::Warning);
        QCOMPARE(lines("shbg"), 2);
        click(window(), "BitBtn17");
        // The second click was confirmed, so the No answer covered only the first question; the
        // two boxes are the question and the result.
        QCOMPARE(m_messages->boxes.size(), 2);
        expectBox(QStringLiteral("该记录已经删除"));
        QCOMPARE(lines("shbg"), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM zdyps WHERE tm = 'D'")), 0);

        // BitBtn14 audits the lines still listed, now only C; A, removed from the grid, stays as
        // it was.
        click(window(), "BitBtn14");
        expectBox(QStringLiteral("审核成功"));
        QCOMPARE(status("C"), QStringLiteral("已审核"));
        QCOMPARE(status("A"), QStringLiteral("未审核"));
        QCOMPARE(cell("shbg", 0, 5), QStringLiteral("已审核"));
    }

    void exportsWriteEachStepsSheet_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("firstLine");
        // Each mode's export button, sheet name, header row and first data row. Amounts are
        // exported as the number 12.5.
        QTest::newRow("inbound") << int(Mode::Inbound) << "BitBtn3" << "自定义入库表"
                                 << QStringList{"编号", "条码", "数量", "金额", "日期", "说明"}
                                 << QStringList{"1", "A", "2", "12.5", "2024-03-01", "原说明"};
        QTest::newRow("distribution") << int(Mode::Distribution) << "BitBtn8" << "自定义信息配送表"
                                      << QStringList{"编号", "商品条码", "数量", "金额", "日期", "状态", "业务员"}
                                      << QStringList{"1", "A", "1", "12.5", "2024-03-04", "未审核", "李四"};
        QTest::newRow("audit") << int(Mode::Audit) << "BitBtn12" << "Sheet1"
                               << QStringList{"编号", "商品条码", "数量", "金额", "日期", "状态", "业务员", "说明"}
                               << QStringList{"1", "A", "2", "12.5", "2024-03-01", "库存", "", "原说明"};
    }
    void exportsWriteEachStepsSheet()
    {
        QFETCH(int, mode);
        QFETCH(QString, button);
        QFETCH(QString, sheet);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, firstLine);
        addRecord(QStringLiteral("A"), QStringLiteral("库存"));
        open(Mode(mode));
        // Each mode needs a filled grid before exporting: inbound by browsing all dates,
        // distribution by scanning A on 2024-03-04, and audit by searching column index 2 for
        // "库存".
        switch (Mode(mode)) {
        case Mode::Inbound:
            control<QCheckBox>(window(), "ck")->setChecked(true);
            control<QCheckBox>(window(), "syrq")->setChecked(true);
            click(window(), "BitBtn4");
            break;
        case Mode::Distribution:
            control<QComboBox>(window(), "ywy")->setCurrentIndex(0);
            control<QDateEdit>(window(), "psrq")->setDate(QDate(2024, 3, 4));
            scan("pstm", QStringLiteral("A"));
            break;
        case Mode::Audit:
            control<QComboBox>(window(), "cxtj")->setCurrentIndex(2);
            field("tj")->setText(QStringLiteral("库存"));
            click(window(), "BitBtn13");
            break;
        }
        OpenedUrls opened;
        // The handler takes the open request the export makes instead of launching a viewer, and
        // the scope guard removes it even when a check returns early.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        const auto detach = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        click(window(), qPrintable(button));
        // The only message is the exported-file text naming the file that was opened.
        QCOMPARE(m_messages->texts(), QStringList{ReportOutput::exportedText(opened.urls.value(0).toLocalFile())});
        QCOMPARE(opened.urls.size(), 1);
        const QJsonObject book = readBack(opened.urls.first().toLocalFile());
        QCOMPARE(book["sheets"].toArray().first().toString(), sheet);
        QCOMPARE(book["title"].toString(), QStringLiteral("自定义信息管理表"));
        // Column A's width must be within 1 of 5.
        QVERIFY(qAbs(book["widthA"].toDouble() - 5) < 1);
        const QJsonArray rows = book["rows"].toArray();
        // A header row plus the one record.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(texts(rows[0].toArray()), titles);
        QCOMPARE(texts(rows[1].toArray()), firstLine);
    }
};

int main(int argc, char *argv[])
{
    // A QApplication, because these tests create and show widgets.
    QApplication app(argc, argv);
    TestCustomLedgerWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_custom_ledger_window.moc"
