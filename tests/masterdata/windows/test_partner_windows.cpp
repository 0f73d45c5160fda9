/*
 * Exercises the customer and supplier record window (object name TForm3) and the partner list
 * window (TForm4) against a scratch account set, a print database in a temporary HOME, and a
 * message recorder, all rebuilt for each test. Data-driven tests run once per kind and reach the
 * differing controls through a Page of object names chosen by pageOf. Windows opened directly are
 * kept in m_record and m_list. Checks on windows opened through openRecord or
 * PartnerListWindow::open are queued beforehand with inspectAndCloseNextModal and run once that
 * window is the active modal one.
 */
#include "support/MessageRecorder.h"
#include "support/OpenedUrls.h"
#include "support/TestBackend.h"
#include "support/WindowControls.h"
#include "support/WorkbookReader.h"

#include "ProgramFolder.h"
#include "common/windows/LockTimer.h"
#include "masterdata/windows/PartnerListWindow.h"
#include "masterdata/windows/PartnerRecordWindow.h"
#include "reports/PrintDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

using Mode = PartnerRecordWindow::Mode;

// Expected texts of the refusal box for empty required fields and of the success box after saving.
const QString kIncomplete = QStringLiteral("打\"*\"号为必填项,不能为空,请核对");
const QString kDone = QStringLiteral("信息操作成功");

// The controls that differ between the customer and the supplier page.
struct Page
{
    // Every field after kind is the object name of one control on that kind's page, so a single
    // test body can check either page.
    PartnerKind kind;
    const char *group;
    const char *title;
    const char *save;
    const char *cancel;
    const char *code;
    const char *name;
    const char *shortCode;
    const char *contact;
    const char *phone;
    const char *kindBox;
    const char *bank;
};

const Page kCustomerPage{PartnerKind::Customer, "kh", "lb", "BitBtn3", "BitBtn4", "KHBH", "KHMC",
                         "khjm", "KHLXR", "KHLXDH", "KHLX", "KHKHYH"};
const Page kSupplierPage{PartnerKind::Supplier, "gys", "Label1", "BitBtn1", "BitBtn2", "bh", "mc",
                         "gysjm", "lxr", "LXDH", "gyslx", "KHYH"};

// Any kind other than Customer gets the supplier page.
const Page &pageOf(PartnerKind kind)
{
    return kind == PartnerKind::Customer ? kCustomerPage : kSupplierPage;
}

// Builds a complete record whose name is 单位 plus the code, so every name differs. Phone
// 13800000000, postcode 200000 and fax 021555 are fixed, and the print and export tests read them
// back.
PartnerRecord partner(const QString &code, const QString &contact = QStringLiteral("王五"))
{
    PartnerRecord p;
    p[PartnerField::Code] = code;
    p[PartnerField::Name] = QStringLiteral("单位") + code;
    p[PartnerField::Contact] = contact;
    p[PartnerField::Phone] = QStringLiteral("13800000000");
    p[PartnerField::Postcode] = QStringLiteral("200000");
    p[PartnerField::Fax] = QStringLiteral("021555");
    return p;
}

// Texts of column c in every model row. An empty model gives an empty list, so a grid that shows
// one blank row compares equal to {""}.
QStringList column(const QAbstractItemModel *model, int c)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, c).data().toString();
    return texts;
}

// Runs `check` on the modal window of that name as soon as it is shown, then closes it.
void inspectAndCloseNextModal(const char *name, std::function<void(QDialog &)> check)
{
    // The zero timer fires only when an event loop runs, which happens inside the window's own
    // loop once it is shown. name and check are copied because the lambda runs after this function
    // has returned.
    QTimer::singleShot(0, [name, check] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QLatin1String(name));
        check(*dialog);
        // check may already have closed the dialog by clicking save or cancel; otherwise it is
        // rejected so it does not stay open.
        if (dialog->isVisible())
            dialog->reject();
    });
}

}

class TestPartnerWindows : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::unique_ptr<ScratchAccountSet> m_set;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<PrintDatabase> m_print;
    // openNew and openList replace these, which destroys any window opened earlier in the same
    // test.
    std::unique_ptr<PartnerRecordWindow> m_record;
    std::unique_ptr<PartnerListWindow> m_list;

    Database &db() { return m_set->db(); }

    // Each proposeCode call sees the partners added so far, so two customer calls give KH0001 and
    // KH0002.
    void addPartners(PartnerKind kind, int count)
    {
        PartnerService partners(db(), kind);
        for (int i = 0; i < count; ++i)
            partners.add(partner(partners.proposeCode()));
    }

    // prepareNew runs before show; newPartnerPage expects the proposed code to be in the read-only
    // code field by then.
    PartnerRecordWindow &openNew(PartnerKind kind)
    {
        m_record = std::make_unique<PartnerRecordWindow>(db(), kind, Mode::Add);
        m_record->prepareNew();
        m_record->show();
        return *m_record;
    }

    // With listAll false the grid is not reloaded, so it starts without stored partners even when
    // some exist.
    PartnerListWindow &openList(PartnerKind kind, bool listAll = true)
    {
        m_list = std::make_unique<PartnerListWindow>(db(), *m_print, kind);
        if (listAll)
            m_list->reload();
        m_list->show();
        return *m_list;
    }

    QAbstractItemModel *listModel() { return control<QTableView>(*m_list, "stgd")->model(); }

    // Makes column 0 of that row current; BitBtn2 and BitBtn3 act on that row.
    void selectRow(int row)
    {
        auto *grid = control<QTableView>(*m_list, "stgd");
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }

    // Clicks the radio button in group CXFS whose text equals choice, and fails the test if none
    // does.
    void chooseSearch(const QString &choice)
    {
        for (QRadioButton *button : control<QGroupBox>(*m_list, "CXFS")->findChildren<QRadioButton *>()) {
            if (button->text() == choice) {
                button->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no search choice ") + choice));
    }

    // Keeps only the requested ID column from each row of that print table.
    QStringList printedCodes(const QString &table)
    {
        const auto rows = m_print->rows(table, {QStringLiteral("ID")});
        QStringList codes;
        for (const QStringList &row : rows.value())
            codes << row.first();
        return codes;
    }

private slots:
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        // QStandardPaths test mode and a HOME inside m_home keep the paths resolved during the
        // tests inside the temporary folder. ProgramFolder points at the install folder fixed at
        // build time and is cleared in cleanupTestCase.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        ProgramFolder::setPath(STOCK_INSTALL_DIR);
    }
    void cleanupTestCase() { ProgramFolder::setPath({}); }

    void init()
    {
        m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("form3"));
        m_messages = std::make_unique<MessageRecorder>();
        // The print database file sits in the temporary HOME and must open before the test body
        // runs.
        m_print = std::make_unique<PrintDatabase>(m_home.filePath(QStringLiteral("pttmp.db")));
        QVERIFY(m_print->open());
    }

    void cleanup()
    {
        // The windows go first, since they were built on the print database and account set that
        // are destroyed after them. Removing pttmp.db lets the next test start without earlier
        // printed rows.
        m_record.reset();
        m_list.reset();
        m_print.reset();
        QFile::remove(m_home.filePath(QStringLiteral("pttmp.db")));
        m_messages.reset();
        m_set.reset();
    }

    // ---- record window ----

    void newPartnerPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("aKind");
        // Each kind brings its add title, first proposed code, and one entry its kind box must
        // offer.
        QTest::newRow("customer") << int(PartnerKind::Customer) << QStringLiteral("【新客户信息添加】") << "KH0001"
                                  << QStringLiteral("批发客户");
        QTest::newRow("supplier") << int(PartnerKind::Supplier) << QStringLiteral("【供应商信息添加】") << "GYS0001"
                                  << QStringLiteral("生产厂家");
    }
    void newPartnerPage()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, code);
        QFETCH(QString, aKind);
        const Page &page = pageOf(PartnerKind(kind));
        PartnerRecordWindow &window = openNew(PartnerKind(kind));
        QCOMPARE(window.objectName(), QStringLiteral("TForm3"));
        QVERIFY(control<QGroupBox>(window, page.group)->isVisible());
        QCOMPARE(control<QLabel>(window, page.title)->text(), title);
        QCOMPARE(control<QLineEdit>(window, page.code)->text(), code);
        QVERIFY(control<QLineEdit>(window, page.code)->isReadOnly());
        QCOMPARE(control<QPushButton>(window, page.save)->text(), QStringLiteral("添加"));
        QCOMPARE(control<QPushButton>(window, page.cancel)->text(), QStringLiteral("放弃"));
        auto *tabs = window.findChild<QTabWidget *>();
        QCOMPARE(tabs->tabText(0), QStringLiteral("基本信息"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("其他信息"));
        QVERIFY(control<QComboBox>(window, page.kindBox)->findText(aKind) >= 0);
        QVERIFY(control<QComboBox>(window, page.bank)->findText(QStringLiteral("中国银行")) >= 0);
        // The kind box offers aKind but starts with nothing chosen.
        QVERIFY(control<QComboBox>(window, page.kindBox)->currentText().isEmpty());
        QVERIFY(m_messages->boxes.isEmpty());
        // Cancelling hides the window without storing anything or showing a message.
        click(window, page.cancel);
        QVERIFY(!window.isVisible());
        QVERIFY(PartnerService(db(), PartnerKind(kind)).all().isEmpty());
    }

    void customerWithoutContactIsRefused()
    {
        PartnerRecordWindow &window = openNew(PartnerKind::Customer);
        // Name and phone are filled but contact is not, so saving must be refused with one
        // Critical 错误 box, the window stays open, and nothing is stored.
        typeText(control<QLineEdit>(window, "KHMC"), QStringLiteral("华东纸业"));
        QTest::keyClicks(control<QLineEdit>(window, "KHLXDH"), "13800000000");
        click(window, "BitBtn3");
        QCOMPARE(m_messages->texts(), QStringList{kIncomplete});
        QCOMPARE(m_messages->last().caption, QStringLiteral("错误"));
        QCOMPARE(m_messages->last().icon, QMessageBox::Critical);
        QVERIFY(window.isVisible());
        QVERIFY(PartnerService(db(), PartnerKind::Customer).all().isEmpty());
    }

    void kindAndFaxAreOptional()
    {
        // Kind and fax stay empty, yet saving succeeds. The first customer is stored as KH0001
        // with the short code HDZY for the typed name, and the dialog is accepted.
        PartnerRecordWindow &window = openNew(PartnerKind::Customer);
        typeText(control<QLineEdit>(window, "KHMC"), QStringLiteral("华东纸业"));
        typeText(control<QLineEdit>(window, "KHLXR"), QStringLiteral("王五"));
        QTest::keyClicks(control<QLineEdit>(window, "KHLXDH"), "13800000000");
        click(window, "BitBtn3");
        QCOMPARE(m_messages->texts(), QStringList{kDone});
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
        QCOMPARE(m_messages->last().icon, QMessageBox::Information);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        const PartnerRecord saved = PartnerService(db(), PartnerKind::Customer).record(QStringLiteral("KH0001"));
        QCOMPARE(saved[PartnerField::Name], QStringLiteral("华东纸业"));
        QCOMPARE(saved[PartnerField::ShortCode], QStringLiteral("HDZY"));
        QVERIFY(saved[PartnerField::Kind].isEmpty());
        QVERIFY(saved[PartnerField::Fax].isEmpty());
    }

    void digitFieldsTakeDigitsOnly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        // The customer and supplier fields have different object names, so each kind gets its own
        // three rows.
        for (const char *name : {"KHLXDH", "KHYB", "KHCZ"})
            QTest::newRow(name) << int(PartnerKind::Customer) << name;
        for (const char *name : {"LXDH", "YB", "CZ"})
            QTest::newRow(name) << int(PartnerKind::Supplier) << name;
    }
    void digitFieldsTakeDigitsOnly()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        PartnerRecordWindow &window = openNew(PartnerKind(kind));
        auto *edit = control<QLineEdit>(window, qPrintable(field));
        // Typing 021-ab 55x keeps only its digits, 02155, and Backspace still removes the last
        // one.
        QTest::keyClicks(edit, "021-ab 55x");
        QCOMPARE(edit->text(), QStringLiteral("02155"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("0215"));
    }

    // Committed by an input method in full-width mode: numbers are kept in
    // ASCII, names as typed.
    void numberFieldsReadFullWidthAsAscii_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("held");
        const int customer = int(PartnerKind::Customer);
        const int supplier = int(PartnerKind::Supplier);
        // Full-width digits, letters, hyphen and ideographic space become ASCII in phone, account,
        // tax and postcode fields, so ６２２２－０２ is held as 6222-02. Unlike the digit-only fields,
        // the account and tax fields keep the hyphen, space and letters. The name field KHMC keeps
        // full-width text as typed.
        QTest::newRow("customer phone") << customer << "KHLXDH" << "０５３１８８" << "053188";
        QTest::newRow("customer account") << customer << "KHYHZH" << "６２２２－０２" << "6222-02";
        QTest::newRow("customer tax number") << customer << "KHSH" << "９１３７ＡＢ" << "9137AB";
        QTest::newRow("supplier postcode") << supplier << "YB" << "２５００００" << "250000";
        QTest::newRow("supplier account") << supplier << "yhzh" << "６２２２　０２" << "6222 02";
        QTest::newRow("customer name stays") << customer << "KHMC" << "ＡＢ商贸" << "ＡＢ商贸";
    }
    void numberFieldsReadFullWidthAsAscii()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, held);
        PartnerRecordWindow &window = openNew(PartnerKind(kind));
        auto *edit = control<QLineEdit>(window, qPrintable(field));
        typeText(edit, typed);
        QCOMPARE(edit->text(), held);
    }

    void shortCodeFollowsTheName()
    {
        // Typing 苹果 gives the short code PG, and deleting the last character recomputes it to P.
        PartnerRecordWindow &window = openNew(PartnerKind::Supplier);
        auto *name = control<QLineEdit>(window, "mc");
        typeText(name, QStringLiteral("苹果"));
        QCOMPARE(control<QLineEdit>(window, "gysjm")->text(), QStringLiteral("PG"));
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(control<QLineEdit>(window, "gysjm")->text(), QStringLiteral("P"));
    }

    // A stored kind that is no longer in the definition list shows as well.
    void changeShowsTheStoredKindAndBankAndKeepsThem_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("storedKind");
        QTest::newRow("customer") << int(PartnerKind::Customer) << QStringLiteral("批发客户");
        QTest::newRow("customer, retired kind") << int(PartnerKind::Customer) << QStringLiteral("老客户");
        QTest::newRow("supplier") << int(PartnerKind::Supplier) << QStringLiteral("生产厂家");
    }
    void changeShowsTheStoredKindAndBankAndKeepsThem()
    {
        QFETCH(int, kind);
        QFETCH(QString, storedKind);
        const Page &page = pageOf(PartnerKind(kind));
        PartnerService partners(db(), PartnerKind(kind));
        // The stored record carries a kind, a bank, and a short code DW set directly rather than
        // taken from its name.
        PartnerRecord stored = partner(partners.proposeCode());
        stored[PartnerField::Kind] = storedKind;
        stored[PartnerField::Bank] = QStringLiteral("中国银行");
        stored[PartnerField::ShortCode] = QStringLiteral("DW");   // as an older program derived it
        const QString code = partners.add(stored);

        // Queued before openRecord so the checks run on the change window it opens. They expect
        // the stored kind, bank and short code on screen, then save without edits.
        inspectAndCloseNextModal("TForm3", [&](QDialog &window) {
            QCOMPARE(control<QLabel>(window, page.title)->text(),
                     PartnerService::kindWord(PartnerKind(kind)) + QStringLiteral("信息修改"));
            QCOMPARE(control<QPushButton>(window, page.save)->text(), QStringLiteral("保存"));
            QCOMPARE(control<QComboBox>(window, page.kindBox)->currentText(), storedKind);
            QCOMPARE(control<QComboBox>(window, page.bank)->currentText(), QStringLiteral("中国银行"));
            QCOMPARE(control<QLineEdit>(window, page.shortCode)->text(), QStringLiteral("DW"));
            click(window, page.save);
        });
        // openRecord returns the record after a save. Both it and the stored row must equal the
        // record as added, so saving keeps a retired kind and the old short code DW.
        const auto saved = PartnerRecordWindow::openRecord(nullptr, db(), PartnerKind(kind), code, Mode::Change);
        QCOMPARE(m_messages->texts(), QStringList{kDone});
        QVERIFY(saved);
        QCOMPARE(saved->texts, stored.texts);
        QCOMPARE(partners.record(code).texts, stored.texts);
    }

    void viewSavesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        // The view titles end in a space.
        QTest::newRow("customer") << int(PartnerKind::Customer) << QStringLiteral("客户信息 ");
        QTest::newRow("supplier") << int(PartnerKind::Supplier) << QStringLiteral("供应商信息 ");
    }
    void viewSavesNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        const Page &page = pageOf(PartnerKind(kind));
        addPartners(PartnerKind(kind), 1);
        const QString code = PartnerService(db(), PartnerKind(kind)).all().first()[PartnerField::Code];
        inspectAndCloseNextModal("TForm3", [&](QDialog &window) {
            QCOMPARE(control<QLabel>(window, page.title)->text(), title);
            QCOMPARE(control<QLineEdit>(window, page.code)->text(), code);
            QVERIFY(!control<QPushButton>(window, page.save)->isEnabled());
            QCOMPARE(control<QPushButton>(window, page.cancel)->text(), QStringLiteral("退出"));
            QVERIFY(control<QLineEdit>(window, page.contact)->isReadOnly());
            click(window, page.cancel);
        });
        // Leaving the view window through cancel, which reads 退出 there, returns nothing and shows
        // no message.
        QVERIFY(!PartnerRecordWindow::openRecord(nullptr, db(), PartnerKind(kind), code, Mode::View));
        QVERIFY(m_messages->boxes.isEmpty());
    }

    void goneRecordOpensNothing()
    {
        // KH0009 was never stored, so opening it for change returns nothing after one Critical
        // box.
        QVERIFY(!PartnerRecordWindow::openRecord(nullptr, db(), PartnerKind::Customer, "KH0009", Mode::Change));
        QCOMPARE(m_messages->boxes.size(), 1);
        QCOMPARE(m_messages->last().icon, QMessageBox::Critical);
    }

    // ---- list window ----

    void listOpening_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("opening");
        QTest::addColumn<QStringList>("codes");
        // Row names are only labels. ListAll shows both stored partners, while Empty shows one
        // blank row, compared as {""}.
        QTest::newRow("客户修改") << int(PartnerKind::Customer) << int(PartnerListWindow::Opening::ListAll)
                                  << QStringList{"KH0001", "KH0002"};
        QTest::newRow("客户删除") << int(PartnerKind::Customer) << int(PartnerListWindow::Opening::Empty)
                                  << QStringList{""};
        QTest::newRow("供应商修改") << int(PartnerKind::Supplier) << int(PartnerListWindow::Opening::ListAll)
                                    << QStringList{"GYS0001", "GYS0002"};
    }
    void listOpening()
    {
        QFETCH(int, kind);
        QFETCH(int, opening);
        QFETCH(QStringList, codes);
        addPartners(PartnerKind(kind), 2);
        const QString word = PartnerService::kindWord(PartnerKind(kind));
        // Expects 14 columns whose headers pad the kind word with five spaces (four for 备注),
        // column 5 at 140 wide, the customer button ticked only for customers and disabled, and rl
        // holding the prompt text. BitBtn5 then lists both partners, whatever the opening.
        inspectAndCloseNextModal("TForm4", [&](QDialog &window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("客户/供应商资料管理"));
            auto *grid = control<QTableView>(window, "stgd");
            QCOMPARE(column(grid->model(), 0), codes);
            QCOMPARE(grid->model()->columnCount(), 14);
            QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), "     " + word + "编号");
            QCOMPARE(grid->model()->headerData(9, Qt::Horizontal).toString(), "     " + word + "银行帐号");
            QCOMPARE(grid->model()->headerData(13, Qt::Horizontal).toString(), "    " + word + "备注");
            QCOMPARE(grid->horizontalHeader()->sectionSize(5), 140);
            auto *customers = control<QRadioButton>(window, "RadioButton1");
            QCOMPARE(customers->isChecked(), PartnerKind(kind) == PartnerKind::Customer);
            QVERIFY(!customers->isEnabled());
            QCOMPARE(control<QLineEdit>(window, "rl")->text(), QStringLiteral("请输入查询内容"));
            click(window, "BitBtn5");
            QCOMPARE(column(grid->model(), 0).size(), 2);
        });
        PartnerListWindow::open(nullptr, db(), *m_print, PartnerKind(kind), PartnerListWindow::Opening(opening));
    }

    void search_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<QStringList>("codes");
        // The stored contacts of KH0001 to KH0004 are a name, an empty string, NULL and O'Neil. A
        // fuzzy empty search keeps only non-empty contacts, while an exact empty one keeps both
        // the empty and the NULL contact.
        QTest::newRow("fuzzy empty: rows with a contact") << QStringLiteral("联系人查询") << "" << true
                                                          << QStringList{"KH0001", "KH0004"};
        QTest::newRow("exact empty: rows without") << QStringLiteral("联系人查询") << "" << false
                                                   << QStringList{"KH0002", "KH0003"};
        QTest::newRow("exact code") << QStringLiteral("编号查询") << "KH0004" << false << QStringList{"KH0004"};
        // No match leaves one blank row; the quote row shows that a quote in the text is searched
        // as typed, with no message.
        QTest::newRow("nothing found") << QStringLiteral("名称查询") << "无此单位" << true << QStringList{""};
        QTest::newRow("quote") << QStringLiteral("联系人查询") << "O'N" << true << QStringList{"KH0004"};
    }
    void search()
    {
        QFETCH(QString, choice);
        QFETCH(QString, text);
        QFETCH(bool, fuzzy);
        QFETCH(QStringList, codes);
        const QVariant contacts[] = {QStringLiteral("张三"), QStringLiteral(""), QVariant(), QStringLiteral("O'Neil")};
        // Inserted straight into KH_XXB so that an empty string and a NULL contact can both be
        // stored.
        for (int i = 0; i < 4; ++i)
            db().exec(QStringLiteral("INSERT INTO KH_XXB (KH_ID, KH_NM, KH_LXR) VALUES (:id, 'x', :lxr)"),
                      {{":id", QStringLiteral("KH000%1").arg(i + 1)}, {":lxr", contacts[i]}});
        // Opened without listing, so only the search fills the grid.
        PartnerListWindow &window = openList(PartnerKind::Customer, false);
        auto *rl = control<QLineEdit>(window, "rl");
        // Choosing a search must leave rl empty, so the typed text becomes the whole query.
        chooseSearch(QStringLiteral("名称查询"));
        QVERIFY(rl->text().isEmpty());
        chooseSearch(choice);
        typeText(rl, text);
        control<QCheckBox>(window, "MH")->setChecked(fuzzy);
        click(window, "BitBtn8");
        QCOMPARE(column(listModel(), 0), codes);
        QVERIFY(m_messages->boxes.isEmpty());
    }

    void printsAddUpUntilTheWindowCloses()
    {
        addPartners(PartnerKind::Customer, 2);
        PartnerListWindow &window = openList(PartnerKind::Customer);
        int previews = 0;
        // A repeating timer rejects and counts each print preview that becomes the active modal
        // window, covering both clicks of BitBtn6.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
                ++previews;
                dialog->reject();
            }
        });
        closer.start(20);
        click(window, "BitBtn6");
        click(window, "BitBtn6");
        QCOMPARE(previews, 2);
        // Each print appends the listed rows to table KH again, so two prints leave KH0001, KH0002
        // twice. The first row's DH, YX and CZ carry the phone, postcode and fax set by partner().
        QCOMPARE(printedCodes(QStringLiteral("KH")), (QStringList{"KH0001", "KH0002", "KH0001", "KH0002"}));
        const auto rows = m_print->rows(QStringLiteral("KH"), {QStringLiteral("DH"), QStringLiteral("YX"),
                                                               QStringLiteral("CZ")});
        QCOMPARE(rows->first(), (QStringList{"13800000000", "200000", "021555"}));
        // Closing through BitBtn7 hides the window and empties KH, all without a message.
        click(window, "BitBtn7");
        QVERIFY(!window.isVisible());
        QVERIFY(printedCodes(QStringLiteral("KH")).isEmpty());
        QVERIFY(m_messages->boxes.isEmpty());
    }

    void exportOfThreePartners()
    {
        addPartners(PartnerKind::Supplier, 3);
        PartnerListWindow &window = openList(PartnerKind::Supplier);
        // The file handler records the exported workbook's URL, and the guard removes the handler
        // even when a check fails early.
        OpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
        click(window, "BitBtn4");
        QCOMPARE(opened.urls.size(), 1);
        // Expects one sheet and a title, both 供应商信息表, column A about 15 wide, and a title row plus
        // one row per supplier. The last row is GYS0003, with partner()'s contact in its fourth
        // cell.
        const QJsonObject book = readBack(opened.urls.first().toLocalFile());
        QCOMPARE(book["sheets"].toArray(), QJsonArray{"供应商信息表"});
        QCOMPARE(book["title"].toString(), QStringLiteral("供应商信息表"));
        QVERIFY(qAbs(book["widthA"].toDouble() - 15) < 1);
        const QJsonArray rows = book["rows"].toArray();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(texts(rows[0].toArray()),
                 (QStringList{"供应商编号", "供应商名称", "供应商类型", "联系人", "电话", "联系地址", "邮编",
                              "传真", "开户银行", "银行帐号", "网址", "EMAIL", "税号", "备注"}));
        QCOMPARE(texts(rows[3].toArray()).first(), QStringLiteral("GYS0003"));
        QCOMPARE(texts(rows[3].toArray()).at(3), QStringLiteral("王五"));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        // Row 1 is KH0002, so only Yes removes it and leaves KH0001. The answer is set on the
        // recorder before the click so the confirmation gets it.
        QTest::newRow("no") << int(QMessageBox::No) << QStringList{"KH0001", "KH0002"};
        QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList{"KH0001"};
    }
    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        addPartners(PartnerKind::Customer, 2);
        PartnerListWindow &window = openList(PartnerKind::Customer);
        selectRow(1);
        m_messages->answer(QMessageBox::StandardButton(answer));
        click(window, "BitBtn3");
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("您确定要删除该项记录吗")});
        QCOMPARE(m_messages->last().caption, QStringLiteral("警告"));
        QCOMPARE(m_messages->last().icon, QMessageBox::Warning);
        QCOMPARE(column(listModel(), 0), left);
        QCOMPARE(PartnerService(db(), PartnerKind::Customer).all().size(), left.size());
    }

    // Nothing to act on: a prompt, no record window, nothing deleted.
    void changeAndDeleteOnAnEmptyList_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("修改记录") << "BitBtn2";
        QTest::newRow("删除记录") << "BitBtn3";
    }
    void changeAndDeleteOnAnEmptyList()
    {
        QFETCH(QString, button);
        // One customer is stored but the list is not loaded, so there is no row to act on. One
        // Information box appears and the customer survives.
        addPartners(PartnerKind::Customer, 1);
        PartnerListWindow &window = openList(PartnerKind::Customer, false);
        click(window, qPrintable(button));
        QCOMPARE(m_messages->boxes.size(), 1);
        QCOMPARE(m_messages->last().icon, QMessageBox::Information);
        QCOMPARE(PartnerService(db(), PartnerKind::Customer).all().size(), 1);
    }

    void changeFromTheListShowsTheSavedRow()
    {
        addPartners(PartnerKind::Customer, 2);
        PartnerListWindow &window = openList(PartnerKind::Customer);
        selectRow(1);
        // The window opened from row 1 must show KH0002; its contact is replaced and saved. The
        // list must then show the new contact in row 1, read from the column numbered by the
        // field's enum value.
        inspectAndCloseNextModal("TForm3", [](QDialog &record) {
            QCOMPARE(control<QLineEdit>(record, "KHBH")->text(), QStringLiteral("KH0002"));
            control<QLineEdit>(record, "KHLXR")->clear();
            typeText(control<QLineEdit>(record, "KHLXR"), QStringLiteral("赵六"));
            click(record, "BitBtn3");
        });
        click(window, "BitBtn2");
        QCOMPARE(column(listModel(), int(PartnerField::Contact)), (QStringList{"王五", "赵六"}));
    }

    void openingRestartsTheLockCountdownAndF2Locks_data()
    {
        QTest::addColumn<bool>("list");
        QTest::newRow("TForm3") << false;
        QTest::newRow("TForm4") << true;
    }
    void openingRestartsTheLockCountdownAndF2Locks()
    {
        QFETCH(bool, list);
        int restarts = 0;
        int locks = 0;
        // LockTimer's restart and lock hooks are counted here and removed by the guard after the
        // test. Opening either window restarts the countdown once, and F2 on the active window
        // locks once.
        LockTimer::install([&] { ++restarts; }, [&] { ++locks; });
        const auto detach = qScopeGuard([] { LockTimer::install({}, {}); });
        QDialog &window = list ? static_cast<QDialog &>(openList(PartnerKind::Supplier))
                               : static_cast<QDialog &>(openNew(PartnerKind::Supplier));
        QCOMPARE(restarts, 1);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_F2);
        QCOMPARE(locks, 1);
    }
};

QTEST_MAIN(TestPartnerWindows)
#include "test_partner_windows.moc"
