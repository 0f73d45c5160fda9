/*
 * Drives the staff maintenance window end to end against a scratch account set. Each test starts
 * from a fresh set seeded with two staff members through StaffService, a MessageRecorder that
 * captures message boxes and can answer them, and a reloaded, shown StaffWindow. Helpers find
 * child widgets by object name through control<>, read one grid column from the view's model, and
 * replay a search through the lx combo, the gjz edit and BitBtn6. Tests click the named buttons,
 * then check read-only states, button enabling, grid contents, recorded messages and the rows
 * StaffService reads back. cleanup resets the members in reverse order, so the window goes before
 * the recorder and the database it was built on.
 */
#include "support/MessageRecorder.h"
#include "support/TestBackend.h"
#include "support/WindowControls.h"

#include "common/windows/LockTimer.h"
#include "masterdata/StaffService.h"
#include "masterdata/windows/StaffWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QTimer>

namespace {

// Department is the same for every member built here, which is why the department search in
// search_data finds both seeded rows.
StaffRecord member(const QString &code, const QString &name, const QString &email = {})
{
    StaffRecord m;
    m[StaffField::Code] = code;
    m[StaffField::Name] = name;
    m[StaffField::Department] = QStringLiteral("销售部");
    m[StaffField::Email] = email;
    return m;
}

}

class TestStaffWindow : public QObject
{
    Q_OBJECT

private:
    // Recreated in init for every test, so no test sees rows another one saved.
    std::unique_ptr<ScratchAccountSet> m_set;
    // Besides recording boxes, it holds the answer a confirmation box returns, as the delete test
    // sets with answer().
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<StaffWindow> m_window;

    Database &db() { return m_set->db(); }
    StaffWindow &window() { return *m_window; }

    QLineEdit *edit(const char *name) { return control<QLineEdit>(window(), name); }
    QAbstractItemModel *grid() { return control<QTableView>(window(), "DBGrid1")->model(); }

    // Uses the StaffField value as the column index, so these checks hold only while the grid's
    // column order follows the enum.
    QStringList gridColumn(StaffField field)
    {
        QStringList texts;
        for (int r = 0; r < grid()->rowCount(); ++r)
            texts << grid()->index(r, int(field)).data().toString();
        return texts;
    }

    void doubleClickRow(int row)
    {
        auto *view = control<QTableView>(window(), "DBGrid1");
        // Aims at the centre of the row's column 1 cell.
        const QPoint at = view->visualRect(view->model()->index(row, 1)).center();
        // A plain click makes the row current before the double click; after it the edits show
        // that row, as changeSavesOverTheSameCode checks through bh.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    void searchFor(const QString &column, const QString &keyword)
    {
        // setEditText rather than picking an item, so a column outside the list, as in the typed
        // column row, reaches the window exactly as typed.
        control<QComboBox>(window(), "lx")->setEditText(column);
        typeText(edit("gjz"), keyword);
        click(window(), "BitBtn6");
    }

    bool enabled(const char *button) { return control<QPushButton>(window(), button)->isEnabled(); }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void init()
    {
        m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("form20"));
        StaffService staff(db());
        staff.save(member(QStringLiteral("ZY0001"), QStringLiteral("张三"), QStringLiteral("z@example.com")));
        staff.save(member(QStringLiteral("ZY0002"), QStringLiteral("O'Brien")));
        m_messages = std::make_unique<MessageRecorder>();
        m_window = std::make_unique<StaffWindow>(db());
        // Reloading before show fills the grid, so every test starts with both seeded rows listed.
        m_window->reload();
        m_window->show();
    }

    void cleanup()
    {
        m_window.reset();
        m_messages.reset();
        m_set.reset();
    }

    // On opening every edit is read-only and all four buttons are enabled; lx starts on the code
    // column and column 7 has width 172.
    void opensWithTheWholeListAndReadOnlyFields()
    {
        QCOMPARE(window().objectName(), QStringLiteral("TForm20"));
        QCOMPARE(window().windowTitle(), QStringLiteral("职员维护"));
        QCOMPARE(gridColumn(StaffField::Name), (QStringList{"张三", "O'Brien"}));
        QCOMPARE(grid()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("联系电话"));
        QCOMPARE(control<QTableView>(window(), "DBGrid1")->columnWidth(7), 172);
        QCOMPARE(control<QComboBox>(window(), "lx")->currentText(), QStringLiteral("职员编号"));
        for (const char *name : {"bh", "nm", "jm", "bm", "zw", "tel", "email", "bz"})
            QVERIFY2(edit(name)->isReadOnly(), name);
        for (const char *button : {"tj", "xg", "sc", "bc"})
            QVERIFY2(enabled(button), button);
    }

    void addDrawsTheNextCodeAndSaves()
    {
        click(window(), "tj");
        // The code drawn is one past the highest seeded code, ZY0002 giving ZY0003.
        QCOMPARE(edit("bh")->text(), QStringLiteral("ZY0003"));
        QVERIFY(!enabled("tj") && !enabled("xg") && !enabled("sc") && enabled("bc"));
        QVERIFY(!edit("email")->isReadOnly());
        typeText(edit("nm"), QStringLiteral("李四"));
        // jm is filled from the name as it is typed, here LS, without the test touching jm.
        QCOMPARE(edit("jm")->text(), QStringLiteral("LS"));
        typeText(edit("email"), QStringLiteral("li@example.com"));
        click(window(), "bc");
        // Exactly one box is expected, an information box with the saved text.
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("信息已保存")});
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
        QCOMPARE(m_messages->last().icon, QMessageBox::Information);
        QCOMPARE(gridColumn(StaffField::Code), (QStringList{"ZY0001", "ZY0002", "ZY0003"}));
        QCOMPARE(StaffService(db()).all().last()[StaffField::Email], QStringLiteral("li@example.com"));
        // After saving, bh keeps the new code while nm is emptied and locked again, and the
        // buttons return to the browsing state.
        QCOMPARE(edit("bh")->text(), QStringLiteral("ZY0003"));
        QVERIFY(edit("nm")->text().isEmpty());
        QVERIFY(edit("nm")->isReadOnly());
        QVERIFY(enabled("tj") && enabled("xg") && enabled("sc") && !enabled("bc"));
    }

    // With an empty name the save shows no box and adds no row; bc stays enabled so the entry can
    // still be completed.
    void saveWithoutANameDoesNothing()
    {
        click(window(), "tj");
        click(window(), "bc");
        QVERIFY(m_messages->boxes.isEmpty());
        QCOMPARE(StaffService(db()).all().size(), 2);
        QVERIFY(enabled("bc"));
    }

    // A changed staff member keeps the row of the code.
    void changeSavesOverTheSameCode()
    {
        // Row 0 is ZY0001 because the grid lists members in seeded order, as the first test shows.
        doubleClickRow(0);
        QCOMPARE(edit("bh")->text(), QStringLiteral("ZY0001"));
        QCOMPARE(edit("email")->text(), QStringLiteral("z@example.com"));
        QCOMPARE(edit("jm")->text(), QStringLiteral("ZS"));
        click(window(), "xg");
        QVERIFY(!edit("nm")->isReadOnly());
        // In change mode email stays read-only while nm becomes editable, so the email check after
        // saving proves the stored value survives a change.
        QVERIFY(edit("email")->isReadOnly());
        // Cleared first so nm holds only the new name when it is saved.
        edit("nm")->clear();
        typeText(edit("nm"), QStringLiteral("张三丰"));
        click(window(), "bc");
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("信息已保存")});
        const QList<StaffRecord> staff = StaffService(db()).all();
        QCOMPARE(staff.size(), 2);
        QCOMPARE(staff.first()[StaffField::Name], QStringLiteral("张三丰"));
        // The short code is derived again from the changed name, giving ZSF.
        QCOMPARE(staff.first()[StaffField::ShortCode], QStringLiteral("ZSF"));
        QCOMPARE(staff.first()[StaffField::Email], QStringLiteral("z@example.com"));
    }

    // A null message means no box is expected; when nothing matches or the column is not allowed,
    // the grid keeps both rows and one box explains why.
    void search_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        QTest::newRow("quote") << "姓名" << "O'B" << QStringList{"O'Brien"} << QString();
        QTest::newRow("department") << "部门" << "销售" << QStringList{"张三", "O'Brien"} << QString();
        QTest::newRow("nothing keeps the list") << "姓名" << "王" << QStringList{"张三", "O'Brien"}
                                                << QStringLiteral("没有找到相关信息");
        QTest::newRow("typed column") << "备注" << "x" << QStringList{"张三", "O'Brien"}
                                      << QStringLiteral("查询类别只能选择：职员编号、姓名、简码、部门、职位");
    }
    void search()
    {
        QFETCH(QString, column);
        QFETCH(QString, keyword);
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        searchFor(column, keyword);
        QCOMPARE(gridColumn(StaffField::Name), names);
        // isNull tells a row's QString() apart from a message, so no-box rows expect an empty
        // list.
        QCOMPARE(m_messages->texts(), message.isNull() ? QStringList{} : QStringList{message});
    }

    void deleteAsksAndRemovesTheCursorRow()
    {
        // Puts the cursor on row 1, ZY0002, and queues a Yes answer before the click so the
        // confirmation box returns it.
        control<QTableView>(window(), "DBGrid1")->setCurrentIndex(grid()->index(1, 0));
        m_messages->answer(QMessageBox::Yes);
        click(window(), "sc");
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("您确定要删除该记录吗")});
        QCOMPARE(m_messages->last().caption, QStringLiteral("警告"));
        QCOMPARE(gridColumn(StaffField::Code), QStringList{"ZY0001"});
    }

    void openingRestartsTheLockCountdownAndF2Locks()
    {
        int restarts = 0;
        int locks = 0;
        // Replaces the lock timer hooks with counters; the scope guard installs empty hooks again
        // even when a check returns early, so no later code calls lambdas bound to this test's
        // locals.
        LockTimer::install([&] { ++restarts; }, [&] { ++locks; });
        const auto detach = qScopeGuard([] { LockTimer::install({}, {}); });
        StaffWindow another(db());
        // Constructing the window alone restarts the countdown exactly once, before it is shown.
        QCOMPARE(restarts, 1);
        another.show();
        another.activateWindow();
        // F2 is only sent once the window is active, so the key press reaches it.
        QVERIFY(QTest::qWaitForWindowActive(&another));
        QTest::keyClick(&another, Qt::Key_F2);
        QCOMPARE(locks, 1);
    }

    void opensMaximised()
    {
        bool seen = false;
        // open shows the window modally and returns only when it closes, so the checks are queued
        // to run inside its event loop and then close it.
        QTimer::singleShot(0, this, [&] {
            auto *shown = QApplication::activeModalWidget();
            QVERIFY(shown);
            seen = true;
            QCOMPARE(shown->objectName(), QStringLiteral("TForm20"));
            QVERIFY(shown->windowState().testFlag(Qt::WindowMaximized));
            // Also without a window manager, as the main window.
            const QSize screen = shown->screen()->availableGeometry().size();
            // The frame must cover at least the screen's available size.
            QVERIFY(shown->frameGeometry().width() >= screen.width() && shown->frameGeometry().height() >= screen.height());
            shown->close();
        });
        StaffWindow::open(nullptr, db());
        // Proves the queued body ran; a failed check inside the lambda only leaves the lambda.
        QVERIFY(seen);
    }
};

QTEST_MAIN(TestStaffWindow)
#include "test_staff_window.moc"
