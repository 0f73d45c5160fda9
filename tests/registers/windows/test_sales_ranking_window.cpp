/*
 * Drives the ranking window through its widgets against a bed seeded by addRankingSales, with the
 * clock fixed so date defaults can be predicted. Each test picks a category in "lb", puts a count
 * in "mc", presses "BitBtn1" and reads the chart back through bars(). bars() gives one
 * "name=value" text per bar from the first series. Refused input is checked in two ways: by the
 * recorded message boxes, and by comparing the bars before and after the refused run. The save and
 * print buttons are checked through the path the window's callback returns and a timer that closes
 * the print preview.
 */
#include "support/WindowControls.h"
#include "support/WindowTestBed.h"

#include "registers/StatisticsLines.h"
#include "registers/windows/SalesRankingWindow.h"
#include "values/AppClock.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// What a refused input leaves for the test to set up: the places, the date
// option, its date text and the category.
struct Input
{
    QString top;
    QString dateOption;
    QString dayText;
    // Index set on "lb". The value -1 leaves no category chosen, which the "no category" row uses.
    int category = 0;
};

}

// Registers Input so addColumn<Input> and QFETCH can carry it through the data table.
Q_DECLARE_METATYPE(Input)

class TestSalesRankingWindow : public QObject, private WindowTestBed
{
    Q_OBJECT

private:
    // Made in init and destroyed in cleanup, so each test starts from a freshly loaded window.
    std::unique_ptr<SalesRankingWindow> m_window;
    // The callback given to the window returns this member as it stands when called, so a test can
    // change it to send the next save elsewhere.
    QString m_imagePath;

    QWidget &window() { return *m_window; }
    QLineEdit *edit(const char *name) { return control<QLineEdit>(window(), name); }
    QChart *chart() { return control<QChartView>(window(), "DBChart1")->chart(); }
    QBarSeries *series()
    {
        // Null when the chart holds no series, and bars() then returns an empty list.
        const QList<QAbstractSeries *> shown = chart()->series();
        return shown.isEmpty() ? nullptr : qobject_cast<QBarSeries *>(shown.first());
    }
    // "name=value" per bar, left to right.
    QStringList bars()
    {
        QStringList texts;
        QBarSeries *shown = series();
        if (!shown)
            return texts;
        // Pairs category i of the first attached axis with value i of the first bar set, so the
        // texts follow the bars from left to right.
        const auto *names = qobject_cast<QBarCategoryAxis *>(shown->attachedAxes().first());
        const QBarSet *values = shown->barSets().first();
        for (int i = 0; i < values->count(); ++i)
            texts << names->at(i) + QLatin1Char('=') + QString::number(values->at(i));
        return texts;
    }
    void chooseDateOption(const QString &caption)
    {
        // Clicks each radio button in "RQ" whose caption matches. A caption that matches none
        // clicks nothing and keeps the current option.
        for (QRadioButton *option : control<QGroupBox>(window(), "RQ")->findChildren<QRadioButton *>())
            if (option->text() == caption)
                option->click();
    }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    void init()
    {
        // Set before the window loads, which is why "BRQ" shows 2024-02-29 later without being
        // typed.
        AppClock::alignTo(QDateTime(QDate(2024, 2, 29), QTime(12, 0)));
        openBed(QStringLiteral("rankw"));
        addRankingSales(db());
        m_imagePath = m_home.filePath(QStringLiteral("排行.png"));
        // The callback ignores its widget argument and only hands back m_imagePath.
        m_window = std::make_unique<SalesRankingWindow>(db(), nullptr, [this](QWidget *) { return m_imagePath; });
        m_window->load();
        m_window->show();
    }
    void cleanup()
    {
        // The window goes first, so it is gone before closeBed closes the database it was built
        // on.
        m_window.reset();
        closeBed();
    }

    void showsTheTopGoodsInDescendingOrder()
    {
        QCOMPARE(chart()->title(), QStringLiteral("销售量排行榜"));
        auto *category = control<QComboBox>(window(), "lb");
        // Loading leaves no category chosen; index 0 is the entry that covers all goods.
        QCOMPARE(category->currentIndex(), -1);
        QCOMPARE(category->placeholderText(), QStringLiteral("商品类别"));
        QCOMPARE(category->itemText(0), QStringLiteral("所有商品"));
        category->setCurrentIndex(0);
        QTest::keyClicks(edit("mc"), "3");

        click(window(), "BitBtn1");
        QVERIFY(m_messages->boxes.isEmpty());
        // Three places by quantity, highest first. The seeded goods number more than three (D本 and
        // E尺 appear later), so the list is cut at the top three.
        QCOMPARE(bars(), (QStringList{"B笔=9", "A纸=7", "C夹=5"}));
        QVERIFY(series()->isLabelsVisible());
        QCOMPARE(series()->objectName(), QStringLiteral("Series1"));

        // The title changes as soon as "xse" is clicked, before any new run. The next run ranks by
        // amount, so C夹 moves from last to first.
        control<QRadioButton>(window(), "xse")->click();
        QCOMPARE(chart()->title(), QStringLiteral("销售额排行榜"));
        click(window(), "BitBtn1");
        QCOMPARE(bars(), (QStringList{"C夹=100.05", "A纸=70.3", "B笔=9"}));

        // One category, more places than it has goods.
        category->setCurrentText(QStringLiteral("纸品"));
        edit("mc")->setText(QStringLiteral("10"));
        click(window(), "BitBtn1");
        // Ten places are asked, but the category has only two goods with sales, so two bars show.
        QCOMPARE(bars(), (QStringList{"A纸=70.3", "D本=0.3"}));
    }

    void aPickedDayRanksThatDayOnly()
    {
        control<QComboBox>(window(), "lb")->setCurrentIndex(0);
        edit("mc")->setText(QStringLiteral("10"));
        chooseDateOption(QStringLiteral("指定日期"));

        auto *calendar = control<QCalendarWidget>(window(), "RQDT");
        // The calendar stays hidden until "ZDRQ" is double-clicked, and it hides again once a day
        // is activated.
        QVERIFY(!calendar->isVisible());
        QTest::mouseDClick(edit("ZDRQ"), Qt::LeftButton);
        QVERIFY(calendar->isVisible());
        // Emitting activated chooses a day as a user would. The window writes it into "ZDRQ" as
        // yyyy-MM-dd.
        emit calendar->activated(QDate(2024, 2, 10));
        QVERIFY(!calendar->isVisible());
        QCOMPARE(edit("ZDRQ")->text(), QStringLiteral("2024-02-10"));
        QCOMPARE(edit("BRQ")->text(), QStringLiteral("2024-02-29"));

        click(window(), "BitBtn1");
        // Only the sales of 2024-02-10 count, so A纸 and C夹 drop out.
        QCOMPARE(bars(), (QStringList{"B笔=9", "D本=3", "E尺=1"}));

        chooseDateOption(QStringLiteral("跨时间段"));
        // With the span option and "BRQ" moved to 2024-02-01, A纸's 7 joins the ranking.
        edit("BRQ")->setText(QStringLiteral("2024-02-01"));
        click(window(), "BitBtn1");
        QCOMPARE(bars(), (QStringList{"B笔=9", "A纸=7", "D本=3", "E尺=1"}));
        QVERIFY(m_messages->boxes.isEmpty());
    }

    void refusedInputKeepsTheChart_data()
    {
        QTest::addColumn<Input>("input");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        const int error = QMessageBox::Critical;
        QTest::newRow("no places") << Input{"", "所有日期", "", 0} << SalesRankingService::TopRefused << error;
        QTest::newRow("zero places") << Input{"0", "所有日期", "", 0} << SalesRankingService::TopRefused << error;
        // Eleven digits is more than an int holds. The count is refused with the same text as an
        // empty or zero count.
        QTest::newRow("places beyond a whole number")
            << Input{"99999999999", "所有日期", "", 0} << SalesRankingService::TopRefused << error;
        QTest::newRow("no such day") << Input{"3", "指定日期", "2024-02-30", 0} << SalesRankingService::DateRefused
                                     << error;
        QTest::newRow("not a date") << Input{"3", "跨时间段", "昨天", 0} << SalesRankingService::DateRefused << error;
        // The only row reported without an icon, so the icon column is compared as an int.
        QTest::newRow("no category") << Input{"3", "所有日期", "", -1} << SalesRankingService::CategoryRequired
                                     << int(QMessageBox::NoIcon);
    }
    void refusedInputKeepsTheChart()
    {
        QFETCH(Input, input);
        QFETCH(QString, message);
        QFETCH(int, icon);
        auto *category = control<QComboBox>(window(), "lb");
        category->setCurrentIndex(0);
        // A valid two-place run first, so there is a chart for the refused run to leave alone.
        edit("mc")->setText(QStringLiteral("2"));
        click(window(), "BitBtn1");
        const QStringList before = bars();
        QCOMPARE(before.size(), 2);

        edit("mc")->setText(input.top);
        chooseDateOption(input.dateOption);
        // The same text goes into both date edits, so the bad day is met whichever edit the chosen
        // option reads.
        edit("ZDRQ")->setText(input.dayText);
        edit("BRQ")->setText(input.dayText);
        category->setCurrentIndex(input.category);
        click(window(), "BitBtn1");
        // Exactly one message per row, each with the same caption.
        QCOMPARE(m_messages->texts(), QStringList{message});
        QCOMPARE(m_messages->last().caption, QStringLiteral("出错"));
        QCOMPARE(int(m_messages->last().icon), icon);
        QCOMPARE(bars(), before);
    }

    void theChartPrintsAndSavesAsAPicture()
    {
        control<QComboBox>(window(), "lb")->setCurrentIndex(0);
        edit("mc")->setText(QStringLiteral("3"));
        click(window(), "BitBtn1");

        click(window(), "BitBtn4");
        QVERIFY(m_messages->boxes.isEmpty());
        const QImage saved(m_imagePath);
        QVERIFY(!saved.isNull());
        // The saved picture has the pixel size of a grab of the chart view.
        QCOMPARE(saved.size(), control<QChartView>(window(), "DBChart1")->grab().size());

        bool previewed = false;
        // The preview is modal and runs its own event loop. This timer fires every 20 ms inside
        // that loop, rejects the dialog once it is the active modal widget, and records that it
        // was seen.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&previewed] {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
                previewed = true;
                dialog->reject();
            }
        });
        closer.start(20);
        click(window(), "BitBtn3");
        QVERIFY(previewed);
        QVERIFY(m_messages->boxes.isEmpty());

        // A place that cannot be written is said so.
        m_imagePath = m_home.filePath(QStringLiteral("no/such/folder/排行.png"));
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->boxes.size(), 1);
        QVERIFY(m_messages->last().text.endsWith(m_imagePath));
    }
};

int main(int argc, char *argv[])
{
    // The window, chart and dialogs need a widget application before qExec runs the slots.
    QApplication app(argc, argv);
    TestSalesRankingWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_sales_ranking_window.moc"
