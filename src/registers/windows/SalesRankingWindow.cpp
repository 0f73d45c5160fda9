/*
 * Draws a bar chart of the best-selling goods of one category, ranked by quantity or by amount,
 * with print preview and PNG export. The constructor builds the option panel and the chart, and
 * open() calls load() to fill the categories before showing the dialog. On Show, readQuery() turns
 * the radio buttons, top count, date fields and category into a RankingQuery and stops at the
 * first bad input with a message. SalesRankingService::rank() then supplies the ranking, and
 * draw() replaces the chart's series and axes. Double-clicking a date field opens one shared
 * calendar, whose pick is written back through m_dateTarget.
 */
#include "registers/windows/SalesRankingWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "common/windows/WindowSizing.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These values are the ids of the date radio buttons in m_periods; readQuery() casts the checked
// id back.
enum class DateOption { AllDates, OneDay, DateRange };

QString measureCaption(RankingMeasure measure)
{
    return measure == RankingMeasure::Quantity ? QStringLiteral("销售量排行榜") : QStringLiteral("销售额排行榜");
}

QString askImagePath(QWidget *parent)
{
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("保存图片"),
                                                QStringLiteral("销售排行.png"), QStringLiteral("PNG 图片 (*.png)"));
    // A name without the extension gets .png added, so "chart" saves as "chart.png", while "A.PNG"
    // is kept because the check ignores case. Cancelling returns an empty path, which saveImage()
    // treats as no save.
    if (!path.isEmpty() && !path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    return path;
}

QLineEdit *dateText(const char *name)
{
    // The field starts with today's date in DateText::day's format, the same format readQuery()
    // parses back.
    auto *field = asciiOnly(named(new QLineEdit(DateText::day(AppClock::today())), name));
    field->setToolTip(QStringLiteral("双击选择日期"));
    return field;
}

// Room above the tallest bar for its value.
constexpr double kHeadroom = 1.15;

}

// A caller may pass its own image-path chooser; an empty one falls back to the save-file dialog.
SalesRankingWindow::SalesRankingWindow(Database &db, QWidget *parent, ImagePathChooser chooseImagePath)
    : QDialog(parent)
    , m_service(db)
    , m_chooseImagePath(chooseImagePath ? std::move(chooseImagePath) : ImagePathChooser(askImagePath))
    , m_measures(new QButtonGroup(this))
    , m_top(digitsOnly(named(new QLineEdit, "mc")))
    , m_category(named(new QComboBox, "lb"))
    , m_periods(new QButtonGroup(this))
    , m_day(dateText("ZDRQ"))
    , m_from(dateText("BRQ"))
    , m_to(dateText("ERQ"))
    , m_calendar(named(new QCalendarWidget, "RQDT"))
    , m_chart(new QChart)
    , m_chartView(named(new QChartView(m_chart), "DBChart1"))
{
    setObjectName(QStringLiteral("TForm18"));
    setWindowTitle(QStringLiteral("销售统计图表"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    LockTimer::watch(this);

    auto *options = new QGroupBox(QStringLiteral("操作选项"));
    auto *form = new QVBoxLayout(options);
    // Each button's id is its RankingMeasure value, so checkedId() casts straight back to the
    // measure.
    for (auto [measure, name] : {std::pair{RankingMeasure::Quantity, "xsl"}, std::pair{RankingMeasure::Amount, "xse"}}) {
        auto *choice = named(new QRadioButton(measureCaption(measure)), name);
        m_measures->addButton(choice, int(measure));
        form->addWidget(choice);
    }
    form->addWidget(new QLabel(QStringLiteral("名次（如前十名则输入10）")));
    form->addWidget(m_top);
    form->addWidget(new QLabel(QStringLiteral("请选择商品类别")));
    m_category->setPlaceholderText(QStringLiteral("商品类别"));
    form->addWidget(m_category);

    auto *dates = named(new QGroupBox(QStringLiteral("日期选项")), "RQ");
    auto *dateRows = new QVBoxLayout(dates);
    for (auto [option, caption] : {std::pair{DateOption::AllDates, "所有日期"}, std::pair{DateOption::OneDay, "指定日期"},
                                   std::pair{DateOption::DateRange, "跨时间段"}}) {
        auto *choice = new QRadioButton(QString::fromUtf8(caption));
        m_periods->addButton(choice, int(option));
        dateRows->addWidget(choice);
    }
    // All dates starts checked, so checkedId() always names one of the three options.
    m_periods->button(int(DateOption::AllDates))->setChecked(true);
    form->addWidget(dates);

    auto *dateFields = new QFormLayout;
    dateFields->addRow(QStringLiteral("请选择指定日期"), m_day);
    dateFields->addRow(QStringLiteral("从"), m_from);
    dateFields->addRow(QStringLiteral("到"), m_to);
    form->addLayout(dateFields);
    // The filter reacts only to double-clicks on these three fields.
    for (QLineEdit *field : {m_day, m_from, m_to})
        field->installEventFilter(this);
    // One calendar serves all three fields and stays hidden until a double-click.
    m_calendar->hide();
    form->addWidget(m_calendar);

    auto *showButton = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("显示"), this, true);
    auto *printButton = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("打印"), this);
    auto *saveButton = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("保存图片"), this);
    auto *back = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("返回"), this);
    for (QPushButton *button : {showButton, printButton, saveButton, back})
        form->addWidget(button);
    form->addStretch();

    m_chart->legend()->hide();
    m_chartView->setRenderHint(QPainter::Antialiasing);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_chartView, 1);
    layout->addWidget(options);

    connect(m_measures, &QButtonGroup::idClicked, this, [this](int id) { chooseMeasure(RankingMeasure(id)); });
    connect(m_calendar, &QCalendarWidget::activated, this, &SalesRankingWindow::pickDate);
    connect(showButton, &QPushButton::clicked, this, &SalesRankingWindow::showRanking);
    connect(printButton, &QPushButton::clicked, this, &SalesRankingWindow::print);
    connect(saveButton, &QPushButton::clicked, this, &SalesRankingWindow::saveImage);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    // Checks the quantity button and titles the chart before any query, so readQuery() always
    // finds a measure chosen.
    chooseMeasure(RankingMeasure::Quantity);
}

void SalesRankingWindow::open(QWidget *parent, Database &db)
{
    SalesRankingWindow window(db, parent);
    window.load();
    openMaximised(&window);
    window.exec();
}

void SalesRankingWindow::load()
{
    // If this read fails, the box stays empty and every query is then refused for want of a
    // category.
    Messages::attempt(this, [this] {
        m_category->clear();
        m_category->addItems(m_service.categories());
        m_category->setCurrentIndex(-1);
    });
}

void SalesRankingWindow::chooseMeasure(RankingMeasure measure)
{
    m_measures->button(int(measure))->setChecked(true);
    m_chart->setTitle(measureCaption(measure));
}

bool SalesRankingWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The filter is installed only on the three date fields, so the cast yields one of them;
        // pickDate() writes into it.
        m_dateTarget = qobject_cast<QLineEdit *>(watched);
        const QDate typed = DateText::parseDay(m_dateTarget->text().trimmed());
        // A date that does not parse opens the calendar on today.
        m_calendar->setSelectedDate(typed.isValid() ? typed : AppClock::today());
        m_calendar->show();
        // Consuming the event keeps the line edit from also selecting a word.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SalesRankingWindow::pickDate(const QDate &date)
{
    if (m_dateTarget)
        m_dateTarget->setText(DateText::day(date));
    m_calendar->hide();
}

std::optional<RankingQuery> SalesRankingWindow::readQuery()
{
    RankingQuery query;
    query.measure = RankingMeasure(m_measures->checkedId());
    bool whole = false;
    // The ok flag refuses blanks and text such as "10a"; "0" and negative numbers fail the range
    // check, so top is at least 1.
    query.top = m_top->text().toInt(&whole);
    if (!whole || query.top < 1) {
        Messages::error(this, SalesRankingService::ErrorCaption, SalesRankingService::TopRefused);
        return std::nullopt;
    }
    // Each bad date reports its error and moves focus to its own field.
    const auto date = [this](QLineEdit *field) -> std::optional<QDate> {
        const QDate day = DateText::parseDay(field->text().trimmed());
        if (!day.isValid()) {
            Messages::error(this, SalesRankingService::ErrorCaption, SalesRankingService::DateRefused);
            field->setFocus();
            return std::nullopt;
        }
        return day;
    };
    switch (DateOption(m_periods->checkedId())) {
    case DateOption::AllDates:
        query.period = RankingPeriod::AllDates;
        break;
    case DateOption::OneDay: {
        query.period = RankingPeriod::OneDay;
        const auto day = date(m_day);
        if (!day)
            return std::nullopt;
        query.day = *day;
        break;
    }
    case DateOption::DateRange: {
        query.period = RankingPeriod::DateRange;
        const auto from = date(m_from);
        // When the start date is bad, the end date is not checked, so only one message shows.
        const auto to = from ? date(m_to) : std::nullopt;
        if (!to)
            return std::nullopt;
        query.from = *from;
        query.to = *to;
        break;
    }
    }
    // The category is checked after the dates, so a bad date is reported first.
    if (m_category->currentIndex() < 0) {
        Messages::show(this, QMessageBox::NoIcon, SalesRankingService::ErrorCaption,
                       SalesRankingService::CategoryRequired);
        return std::nullopt;
    }
    query.category = m_category->currentText();
    return query;
}

void SalesRankingWindow::showRanking()
{
    const std::optional<RankingQuery> query = readQuery();
    if (!query)
        return;
    QList<RankedGoods> ranking;
    // A failed query leaves the last chart standing.
    if (Messages::attempt(this, [&] { ranking = m_service.rank(*query); }))
        draw(ranking, query->measure);
}

void SalesRankingWindow::draw(const QList<RankedGoods> &ranking, RankingMeasure measure)
{
    auto *bars = new QBarSet(measureCaption(measure));
    // The theme draws values in white, for inside the bars; above them they
    // stand on the chart's white ground.
    bars->setLabelColor(Qt::black);
    QStringList names;
    double highest = 0;
    // Bars keep the service's order; an amount of 12345 fen draws as 123.45.
    for (const RankedGoods &goods : ranking) {
        // Amounts are exact up to here; the chart only draws them.
        const double value = measure == RankingMeasure::Quantity ? double(goods.quantity) : goods.amount.fen() / 100.0;
        *bars << value;
        names << goods.name;
        highest = std::max(highest, value);
    }
    auto *series = new QBarSeries;
    series->setObjectName(QStringLiteral("Series1"));
    series->append(bars);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    // Bar labels use up to 15 significant digits, so a value such as 123.45 is not rounded.
    series->setLabelsPrecision(15);

    // removeAllSeries() deletes the old series with its set, but removeAxis() only detaches, so
    // each old axis is deleted here.
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_chart->addSeries(series);
    auto *nameAxis = new QBarCategoryAxis;
    nameAxis->append(names);
    m_chart->addAxis(nameAxis, Qt::AlignBottom);
    series->attachAxis(nameAxis);
    auto *values = new QValueAxis;
    // A tallest bar of 200 gives a range up to 230 before applyNiceNumbers() rounds it. An empty
    // or all-zero ranking gets 0 to 1, so the axis never has a zero range.
    values->setRange(0, highest > 0 ? highest * kHeadroom : 1);
    values->applyNiceNumbers();
    // Quantities are labelled as whole numbers and amounts with two decimals.
    values->setLabelFormat(measure == RankingMeasure::Quantity ? QStringLiteral("%d") : QStringLiteral("%.2f"));
    m_chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

void SalesRankingWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(m_chart->title());
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The preview calls this whenever it needs the pages; it draws the chart view scaled to the
    // printable area in printer pixels.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *target) {
        QPainter painter(target);
        m_chartView->render(&painter, QRect(QPoint(), target->pageLayout().paintRectPixels(target->resolution()).size()));
    });
    dialog.exec();
}

void SalesRankingWindow::saveImage()
{
    const QString path = m_chooseImagePath(this);
    if (path.isEmpty())
        return;
    // grab() captures the view at its current on-screen size, so the image matches the window.
    if (!m_chartView->grab().save(path, "PNG"))
        Messages::error(this, QStringLiteral("错误"), QStringLiteral("图片保存失败：") + path);
}
