/*
 * Shared building blocks for the document entry windows. These are named widgets for titles,
 * lists, dates, quantities and grids, a save wrapper that reports the new document number, the
 * parameters passed to printing, and the column layout used for spreadsheet export. The helpers
 * keep no state between calls. Each widget is created through named() with the caller's object
 * name.
 */
#include "documents/windows/DocumentEntryParts.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/Messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {
// Nine digits keep any quantity times any price inside the money range.
constexpr int kQuantityDigits = 9;
}

QLabel *titleLabel(const char *name, const QString &text)
{
    auto *label = named(new QLabel(text), name);
    QFont font = label->font();
    // The title uses twice the label's current point size and is bold.
    font.setPointSize(font.pointSize() * 2);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QComboBox *editableList(const char *name)
{
    auto *box = named(new QComboBox, name);
    box->setEditable(true);
    // NoInsert keeps typed text out of the list, so the items stay exactly those given to
    // fillList.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

void fillList(QComboBox *box, const QStringList &values)
{
    box->clear();
    box->addItems(values);
    // After a refill nothing is selected and the edit text is blank. Without these two calls the
    // box would show its first value as if the user had picked it.
    box->setCurrentIndex(-1);
    box->clearEditText();
}

QDateEdit *dateField(const char *name, const QDate &date)
{
    auto *field = named(new QDateEdit(date), name);
    field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    field->setCalendarPopup(true);
    return field;
}

QLineEdit *quantityField(const char *name)
{
    auto *field = quantityOnly(named(new QLineEdit, name));
    // The length limit is applied on top of quantityOnly's own restriction, so at most nine
    // characters can be entered.
    field->setMaxLength(kQuantityDigits);
    return field;
}

QHBoxLayout *toolRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    for (QWidget *button : buttons)
        row->addWidget(button);
    row->addStretch();
    return row;
}

QHBoxLayout *withButton(QWidget *field, QWidget *button)
{
    auto *row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

QTableView *lineGrid(const char *name, const QStringList &titles, QWidget *parent)
{
    // The grid's model is owned by parent, like the view itself.
    return listView(name, new StringGridModel(titles, parent), parent);
}

bool saveDocument(QWidget *window, DocumentService &service, DocumentKind kind, const DocumentHeader &header,
                  const QList<DocumentLine> &lines)
{
    QString number;
    // When refusableSave reports failure the function returns false and shows no success message.
    // Only a completed save shows the number that service.save returned.
    if (!refusableSave(window, [&] { number = service.save(kind, header, lines); }))
        return false;
    Messages::information(window, QStringLiteral("提示"), QStringLiteral("信息保存成功，单号为：") + number);
    return true;
}

QHash<QString, QString> printParameters(const Session &session, DocumentKind kind, const QString &person,
                                        const QString &partner, const QString &numberCaption,
                                        const QString &number)
{
    const DocumentKindInfo &info = documentKind(kind);
    // This overload only looks up the kind's name and purchase flag and passes them on to the
    // overload below.
    return printParameters(session, info.name, info.purchase, person, partner, numberCaption, number);
}

QHash<QString, QString> printParameters(const Session &session, const QString &kindName, bool purchase,
                                        const QString &person, const QString &partner, const QString &numberCaption,
                                        const QString &number)
{
    // The keys are the names used by the print layout. The partner label reads as supplier for
    // purchases and as customer for sales.
    return {{QStringLiteral("czy"), QStringLiteral("操作员：") + session.userName},
            {QStringLiteral("jbr"), QStringLiteral("经办人：") + person},
            {QStringLiteral("blx"), kindName},
            {QStringLiteral("gys"), (purchase ? QStringLiteral("供应商：") : QStringLiteral("客户：")) + partner},
            {QStringLiteral("DDH"), numberCaption + number}};
}

SpreadsheetLayout documentSheet(const QString &sheetName, const QString &personTitle, const QStringList &headerCells,
                                const QString &status)
{
    SpreadsheetLayout layout;
    layout.sheetName = sheetName;
    layout.caption = sheetName;
    layout.titles = QStringList{QStringLiteral("订单号"), QStringLiteral("供应商/客户"), personTitle,
                                QStringLiteral("单据日期"), QStringLiteral("商品条码"), QStringLiteral("商品编号"),
                                QStringLiteral("商品名称"), QStringLiteral("商品简码"), QStringLiteral("商品分类"),
                                QStringLiteral("商品规格"), QStringLiteral("商品单位"), QStringLiteral("商品单价"),
                                QStringLiteral("数量"), QStringLiteral("总额"), QStringLiteral("状态")};
    // The header cells become fixed text repeated on every exported row. With four header cells,
    // these sources plus the ten line columns and the status give fifteen entries, which line up
    // one to one with the fifteen titles.
    for (const QString &cell : headerCells)
        layout.columns << CellSource::text(cell);
    // Grid columns 1 to 10 are taken, so column 0 of the grid is not exported.
    for (int column = 1; column <= 10; ++column)
        layout.columns << CellSource::column(column);
    // The status is a fixed text and is the same on every exported row.
    layout.columns << CellSource::text(status);
    return layout;
}
