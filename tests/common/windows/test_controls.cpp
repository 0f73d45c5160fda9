#include "support/MessageRecorder.h"
#include "support/WindowControls.h"

#include "common/windows/Controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

namespace {

enum class Field { Ascii, Digits, DigitsAndPoints };
enum class Entry { Keys, InputMethod, Paste };

QLineEdit *filtered(Field field, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    switch (field) {
    case Field::Ascii: return asciiOnly(edit);
    case Field::Digits: return digitsOnly(edit);
    case Field::DigitsAndPoints: return digitsAndPoints(edit);
    }
    return edit;
}

void enter(QLineEdit *edit, Entry entry, const QString &text)
{
    switch (entry) {
    case Entry::Keys:
        pressKeys(edit, text);
        break;
    case Entry::InputMethod:
        typeText(edit, text);
        break;
    case Entry::Paste:
        QGuiApplication::clipboard()->setText(text);
        edit->paste();
        break;
    }
}

}

Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Entry)

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    // Whichever way full-width text arrives, the box holds its ASCII form.
    // What the box does not take is refused as it would be in ASCII: typed
    // key by key, the refused character is dropped; committed or pasted at
    // once, the whole text is.
    void fullWidthInputIsReadAsAscii_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("held");
        struct Accepted
        {
            const char *name;
            Field field;
            const char *entered;
            const char *held;
        };
        const Accepted accepted[] = {
            {"barcode", Field::Ascii, "６９０１２３４５６７８９０", "6901234567890"},
            {"code with letters, minus and space", Field::Ascii, "ＳＰ－０１　ａ", "SP-01 a"},
            {"other text stays", Field::Ascii, "六号电池·Ａ", "六号电池·A"},
            {"digits", Field::Digits, "０５３１", "0531"},
            {"price", Field::DigitsAndPoints, "５．５", "5.5"},
            {"mixed widths", Field::DigitsAndPoints, "1２.５", "12.5"},
        };
        const std::pair<Entry, const char *> entries[] = {
            {Entry::Keys, "typed"}, {Entry::InputMethod, "committed"}, {Entry::Paste, "pasted"}};
        for (const Accepted &row : accepted)
            for (const auto &[entry, way] : entries)
                QTest::addRow("%s %s", row.name, way) << row.field << entry << QString::fromUtf8(row.entered)
                                                      << QString::fromUtf8(row.held);
        QTest::newRow("letter typed into digits") << Field::Digits << Entry::Keys << "１ａ２" << "12";
        QTest::newRow("point typed into digits") << Field::Digits << Entry::Keys << "１．２" << "12";
        QTest::newRow("letter committed into a price") << Field::DigitsAndPoints << Entry::InputMethod << "５ｘ" << "";
        QTest::newRow("minus pasted into a price") << Field::DigitsAndPoints << Entry::Paste << "－５" << "";
    }
    void fullWidthInputIsReadAsAscii()
    {
        QFETCH(Field, field);
        QFETCH(Entry, entry);
        QFETCH(QString, entered);
        QFETCH(QString, held);
        QWidget window;
        QLineEdit *edit = filtered(field, &window);
        window.show();
        edit->setFocus();
        enter(edit, entry, entered);
        QCOMPARE(edit->text(), held);
    }

    // A quantity box refuses a decimal point with a message, however it
    // arrives, rather than dropping it. Typed key by key (each key handled
    // and its box answered before the next, as at the keyboard), the digits
    // before the point stand selected after the message, so 2.5 gives 5,
    // never 25; committed or pasted at once, the whole text is refused.
    void pointInAQuantityIsRefused_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("refused");
        QTest::newRow("2.5 typed") << Entry::Keys << "2.5" << "5" << true;
        QTest::newRow("2．5 typed") << Entry::Keys << "2．5" << "5" << true;
        QTest::newRow("2。5 typed") << Entry::Keys << "2。5" << "5" << true;
        QTest::newRow("12 typed") << Entry::Keys << "12" << "12" << false;
        QTest::newRow("１２ typed") << Entry::Keys << "１２" << "12" << false;
        QTest::newRow("2.5 committed") << Entry::InputMethod << "2.5" << "" << true;
        QTest::newRow("2．5 pasted") << Entry::Paste << "2．5" << "" << true;
        QTest::newRow("letter typed") << Entry::Keys << "1a2" << "12" << false;
    }
    void pointInAQuantityIsRefused()
    {
        QFETCH(Entry, entry);
        QFETCH(QString, entered);
        QFETCH(QString, held);
        QFETCH(bool, refused);
        MessageRecorder messages;
        QWidget window;
        QLineEdit *edit = quantityOnly(new QLineEdit(&window));
        window.show();
        edit->setFocus();
        if (entry == Entry::Keys) {
            for (const QChar key : entered) {
                pressKeys(edit, QString(key));
                QCoreApplication::processEvents();
            }
        } else {
            enter(edit, entry, entered);
            QCoreApplication::processEvents();
        }
        QCOMPARE(edit->text(), held);
        QCOMPARE(messages.texts(), refused ? QStringList{"数量必须是整数，不能输入小数点"} : QStringList());
    }
};

QTEST_MAIN(TestControls)
#include "test_controls.moc"
