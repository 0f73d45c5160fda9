#pragma once

#include "registers/SalesRankingService.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QCalendarWidget;
class QChart;
class QChartView;
class QComboBox;
class QLineEdit;

// 销售排行 (M28): the goods sold most, by quantity or amount, as a bar chart
// that can be printed or saved as a picture.
class SalesRankingWindow : public QDialog
{
    Q_OBJECT

public:
    // Asks where to save the chart's picture; empty when the user cancels.
    using ImagePathChooser = std::function<QString(QWidget *parent)>;

    SalesRankingWindow(Database &db, QWidget *parent = nullptr, ImagePathChooser chooseImagePath = {});

    static void open(QWidget *parent, Database &db);

    // Fills the category list; call before showing.
    void load();
    void showRanking();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<RankingQuery> readQuery();
    void chooseMeasure(RankingMeasure measure);
    void draw(const QList<RankedGoods> &ranking, RankingMeasure measure);
    void pickDate(const QDate &date);
    void print();
    void saveImage();

    SalesRankingService m_service;
    ImagePathChooser m_chooseImagePath;
    QButtonGroup *m_measures;
    QLineEdit *m_top;
    QComboBox *m_category;
    QButtonGroup *m_periods;
    QLineEdit *m_day;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QCalendarWidget *m_calendar;
    QLineEdit *m_dateTarget = nullptr;
    QChart *m_chart;
    QChartView *m_chartView;
};
