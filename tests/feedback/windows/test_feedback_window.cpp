/*
 * Drives FeedbackWindow the way a user would: controls are found by object name, filled in, and
 * the submit button is clicked. MessageRecorder captures every message box the window raises, so
 * tests can check texts, captions and icons without blocking. Each test starts in a renewed
 * TempProgramFolder, so no card file or sent flag exists beforehand. The tests cover the window's
 * first state, the contact caption that follows the chosen kind, refusal of incomplete cards, a
 * failed save, and a save that accepts and closes the dialog. They also cover multi-line opinions
 * and the modal openCard entry point.
 */
#include "config/AppConfig.h"
#include "config/IniFile.h"
#include "feedback/FeedbackService.h"
#include "feedback/windows/FeedbackWindow.h"
#include "support/MessageRecorder.h"
#include "support/TempProgramFolder.h"
#include "support/WindowControls.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The warning text expected when a required field is left empty.
const QString IncompleteText = QStringLiteral("所填信息不完整，请认真填写");

// Wraps one window and finds its controls by object name; if a control is renamed, its lookup
// yields null.
struct Card
{
    FeedbackWindow window;

    QLineEdit *edit(const char *name) { return window.findChild<QLineEdit *>(QLatin1String(name)); }
    QComboBox *contactKind() { return window.findChild<QComboBox *>(QStringLiteral("lxfs")); }
    QLabel *contactLabel() { return window.findChild<QLabel *>(QStringLiteral("lxxxLabel")); }
    QPlainTextEdit *opinion() { return window.findChild<QPlainTextEdit *>(QStringLiteral("yj")); }

    // Fills every field with valid values, and its text replaces the hint the opinion editor opens
    // with; tests then clear one field to check a single rule.
    void fill()
    {
        edit("qym")->setText(QStringLiteral("岚舟商贸"));
        edit("yhm")->setText(QStringLiteral("张三"));
        contactKind()->setCurrentText(QStringLiteral("QQ"));
        edit("lxxx")->setText(QStringLiteral("10001"));
        edit("sf")->setText(QStringLiteral("山东"));
        edit("sq")->setText(QStringLiteral("济南"));
        opinion()->setPlainText(QStringLiteral("很好用"));
    }
    // Clicks the button named Button1, which submits the card.
    void submit() { QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton); }
};

}

class TestFeedbackWindow : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;

private slots:
    void init() { QVERIFY(m_folder.renew()); }

    void opensEmptyWithItsCaptions()
    {
        Card card;
        QCOMPARE(card.window.objectName(), QStringLiteral("TForm37"));
        QCOMPARE(card.window.windowTitle(), QStringLiteral("用户信息卡"));
        for (const char *name : {"qym", "yhm", "lxxx", "sf", "sq"}) {
            QVERIFY2(card.edit(name), name);
            QVERIFY(card.edit(name)->text().isEmpty());
        }
        // No contact kind is selected at the start, even though the list holds four kinds.
        QCOMPARE(card.contactKind()->currentText(), QString());
        QStringList kinds;
        for (int i = 0; i < card.contactKind()->count(); ++i)
            kinds << card.contactKind()->itemText(i);
        QCOMPARE(kinds, (QStringList{QStringLiteral("EMAIL"), QStringLiteral("QQ"), QStringLiteral("电话"),
                                     QStringLiteral("通信地址")}));
        QCOMPARE(card.contactLabel()->text(), QStringLiteral("联系信息"));
        // The opinion editor opens with a hint as real text, not as a placeholder, so toPlainText
        // returns it.
        QCOMPARE(card.opinion()->toPlainText(), QStringLiteral("意见/建议"));
        QStringList labels;
        for (const QLabel *label : card.window.findChildren<QLabel *>())
            labels << label->text();
        // Fixed captions are looked for among the texts of all labels, not by object name.
        for (const char *caption : {"企业名称：", "用户姓名：", "联系方式：", "所在地区", "省", "市"})
            QVERIFY2(labels.contains(QString::fromUtf8(caption)), caption);
    }

    // Each contact kind sets the caption of the information label; for the address kind the
    // caption is the same as the kind's own text.
    void contactKindRecaptionsTheInformation_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("email") << QStringLiteral("EMAIL") << QStringLiteral("电子邮箱");
        QTest::newRow("qq") << QStringLiteral("QQ") << QStringLiteral("QQ号码");
        QTest::newRow("phone") << QStringLiteral("电话") << QStringLiteral("电话号码");
        QTest::newRow("address") << QStringLiteral("通信地址") << QStringLiteral("通信地址");
    }
    void contactKindRecaptionsTheInformation()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        Card card;
        card.contactKind()->setCurrentText(kind);
        QCOMPARE(card.contactLabel()->text(), caption);
    }

    void incompleteCardStaysOpen_data()
    {
        QTest::addColumn<QString>("emptied");
        // City and opinion are left out because an empty one does not make the card incomplete.
        for (const char *name : {"qym", "yhm", "lxfs", "lxxx", "sf"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void incompleteCardStaysOpen()
    {
        QFETCH(QString, emptied);
        MessageRecorder boxes;
        Card card;
        card.window.show();
        card.fill();
        // The combo box has no text to clear, so index -1 removes the selection instead.
        if (emptied == QLatin1String("lxfs"))
            card.contactKind()->setCurrentIndex(-1);
        else
            card.edit(emptied.toLatin1().constData())->clear();
        card.submit();

        // Exactly one box is shown, the warning; no firewall notice comes before it, and nothing
        // is saved or flagged.
        QCOMPARE(boxes.texts(), QStringList{IncompleteText});
        QCOMPARE(boxes.last().caption, QStringLiteral("提示"));
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        // The window stays open so the user can finish the card.
        QVERIFY(card.window.isVisible());
        QVERIFY(!QFile::exists(FeedbackService::cardFile()));
        QVERIFY(!AppConfig::readStartup().feedbackSent());
    }

    void cardThatCannotBeKeptIsNotLostUnseen()
    {
        // A file where the card's folder should be: nothing can be written there.
        QFile blocker(ProgramFolder::file(QStringLiteral("res")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        MessageRecorder boxes;
        Card card;
        card.window.show();
        card.fill();
        card.submit();

        // Two boxes appear, and the last one must be the save error, so the failure is reported to
        // the user.
        QCOMPARE(boxes.boxes.size(), 2);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("无法保存用户信息文件")));
        QVERIFY(card.window.isVisible());
        // The card was not kept, so it must not be marked as sent.
        QVERIFY(!AppConfig::readStartup().feedbackSent());
        QFile::remove(blocker.fileName());
    }

    void submitSavesTheCardAndCloses()
    {
        MessageRecorder boxes;
        Card card;
        card.window.show();
        card.fill();
        // Clearing the city checks that an empty optional field still lets the save go through.
        card.edit("sq")->clear();   // the city may stay empty
        card.submit();

        // A single information box, the firewall notice, and no warning.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.last().icon, QMessageBox::Information);
        QCOMPARE(boxes.last().caption, QStringLiteral("提示"));
        QCOMPARE(boxes.last().text, QStringLiteral("在提交过程中可能会出现防火墙安全提示，请点击允许\n"
                                                   "我们只提交您所填的信息，不会对你的系统做任何修改,请放心使用"));
        QVERIFY(!card.window.isVisible());
        // The window is hidden and its result is Accepted, so the dialog closed through accept
        // rather than reject.
        QCOMPARE(card.window.result(), int(QDialog::Accepted));
        const IniFile saved(FeedbackService::cardFile());
        QCOMPARE(saved.readString(QStringLiteral("USERINFO"), QStringLiteral("联系方式")), QStringLiteral("QQ"));
        QCOMPARE(saved.readString(QStringLiteral("USERINFO"), QStringLiteral("联系信息")), QStringLiteral("10001"));
        QCOMPARE(saved.readString(QStringLiteral("USERINFO"), QStringLiteral("意见")), QStringLiteral("很好用"));
        QVERIFY(AppConfig::readStartup().feedbackSent());
    }

    // A second line that looks like a key stays part of the opinion.
    void twoLineOpinionReadsBackAsTwoLines()
    {
        MessageRecorder boxes;
        Card card;
        card.window.show();
        card.fill();
        card.opinion()->setFocus();
        card.opinion()->clear();
        // typeText and the Return key enter the opinion through key events, so the stored line
        // break is the one the editor produces for Return.
        typeText(card.opinion(), QStringLiteral("希望增加条码打印"));
        QTest::keyClick(card.opinion(), Qt::Key_Return);
        typeText(card.opinion(), QStringLiteral("省份=北京"));
        card.submit();

        const IniFile saved(FeedbackService::cardFile());
        // Reads back with a single LF between the lines, and the key-shaped second line does not
        // override the real province.
        QCOMPARE(saved.readString(QStringLiteral("USERINFO"), QStringLiteral("意见")),
                 QStringLiteral("希望增加条码打印\n省份=北京"));
        QCOMPARE(saved.readString(QStringLiteral("USERINFO"), QStringLiteral("省份")), QStringLiteral("山东"));
        QFile file(FeedbackService::cardFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count('\n'), 8);   // the section and its seven keys
    }

    void openCardShowsTheCardModally()
    {
        MessageRecorder boxes;
        QString shown;
        // The zero-delay timer fires inside openCard's modal loop, records which dialog is modal
        // and closes it, so openCard returns and the test can go on.
        QTimer::singleShot(0, [&shown] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = modal->objectName();
                modal->close();
            }
        });
        FeedbackWindow::openCard(nullptr);
        QCOMPARE(shown, QStringLiteral("TForm37"));
        // Merely opening and closing the card shows no message box.
        QVERIFY(boxes.boxes.isEmpty());
    }
};

// QTEST_MAIN provides the QApplication that the widgets need.
QTEST_MAIN(TestFeedbackWindow)
#include "test_feedback_window.moc"
