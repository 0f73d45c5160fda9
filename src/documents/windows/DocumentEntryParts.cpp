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
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

void fillList(QComboBox *box, const QStringList &values)
{
    box->clear();
    box->addItems(values);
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
    auto *field = digitsOnly(named(new QLineEdit, name));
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
    return listView(name, new StringGridModel(titles, parent), parent);
}

bool saveDocument(QWidget *window, DocumentService &service, DocumentKind kind, const DocumentHeader &header,
                  const QList<DocumentLine> &lines)
{
    QString number;
    try {
        number = service.save(kind, header, lines);
    } catch (const DocumentRefusal &refusal) {
        Messages::show(window, QMessageBox::Information, refusal.caption(), refusal.message());
        return false;
    } catch (const UserError &error) {
        Messages::error(window, error.caption(), error.message());
        return false;
    }
    Messages::information(window, QStringLiteral("提示"), QStringLiteral("信息保存成功，单号为：") + number);
    return true;
}

QHash<QString, QString> printParameters(const Session &session, DocumentKind kind, const QString &person,
                                        const QString &partner, const QString &numberCaption,
                                        const QString &number)
{
    const DocumentKindInfo &info = documentKind(kind);
    return {{QStringLiteral("czy"), QStringLiteral("操作员：") + session.userName},
            {QStringLiteral("jbr"), QStringLiteral("经办人：") + person},
            {QStringLiteral("blx"), info.name},
            {QStringLiteral("gys"), (info.purchase ? QStringLiteral("供应商：") : QStringLiteral("客户：")) + partner},
            {QStringLiteral("DDH"), numberCaption + number}};
}
