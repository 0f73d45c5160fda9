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
    // Whichever way full-width text arrives, the box holds its ASCII form;
    // what the box does not take is refused as it would be in ASCII.
    void fullWidthInputIsReadAsAscii_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("held");
        QTest::newRow("barcode") << Field::Ascii << "６９０１２３４５６７８９０" << "6901234567890";
        QTest::newRow("code with letters, minus and space") << Field::Ascii << "ＳＰ－０１　ａ" << "SP-01 a";
        QTest::newRow("other text stays") << Field::Ascii << "六号电池·Ａ" << "六号电池·A";
        QTest::newRow("digits") << Field::Digits << "０５３１" << "0531";
        QTest::newRow("price") << Field::DigitsAndPoints << "５．５" << "5.5";
        QTest::newRow("mixed widths") << Field::DigitsAndPoints << "1２.５" << "12.5";
    }
    void fullWidthInputIsReadAsAscii()
    {
        QFETCH(Field, field);
        QFETCH(QString, entered);
        QFETCH(QString, held);
        for (const Entry entry : {Entry::Keys, Entry::InputMethod, Entry::Paste}) {
            QWidget window;
            QLineEdit *edit = filtered(field, &window);
            window.show();
            edit->setFocus();
            enter(edit, entry, entered);
            QCOMPARE(edit->text(), held);
        }
    }

    // Typed key by key, a refused character is dropped and the rest stays;
    // committed or pasted at once, text that does not fit is refused whole.
    void refusedFullWidthCharacters_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("held");
        QTest::newRow("letter typed into digits") << Field::Digits << Entry::Keys << "１ａ２" << "12";
        QTest::newRow("point typed into digits") << Field::Digits << Entry::Keys << "１．２" << "12";
        QTest::newRow("letter committed into a price") << Field::DigitsAndPoints << Entry::InputMethod << "５ｘ" << "";
        QTest::newRow("minus pasted into a price") << Field::DigitsAndPoints << Entry::Paste << "－５" << "";
    }
    void refusedFullWidthCharacters()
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
};

QTEST_MAIN(TestControls)
#include "test_controls.moc"
