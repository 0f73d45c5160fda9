#include "common/windows/Controls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTableView>

#include <algorithm>

QPushButton *namedButton(const QString &name, const QString &caption, QWidget *parent, bool isDefault)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    return button;
}

QPushButton *pickerButton(const QString &name, const QString &caption, QWidget *parent)
{
    QPushButton *button = namedButton(name, caption, parent);
    // The skin's padding of ordinary buttons leaves no room for a caption
    // in a button this narrow.
    constexpr int kSidePadding = 2;
    button->setStyleSheet(QStringLiteral("QPushButton { padding-left: %1px; padding-right: %1px; }").arg(kSidePadding));
    const int frame = 2 * (button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) + kSidePadding);
    button->setFixedWidth(std::max(32, button->fontMetrics().horizontalAdvance(caption) + frame + 8));
    return button;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *button : buttons)
        row->addWidget(button);
    return row;
}

namespace {
QLineEdit *acceptOnly(QLineEdit *edit, const QString &pattern)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    return edit;
}
}

QLineEdit *digitsOnly(QLineEdit *edit)
{
    return acceptOnly(edit, QStringLiteral("[0-9]*"));
}

QLineEdit *digitsAndPoints(QLineEdit *edit)
{
    return acceptOnly(edit, QStringLiteral("[0-9.]*"));
}

QTableView *listView(const char *name, QAbstractItemModel *model, QWidget *parent)
{
    auto *view = named(new QTableView(parent), name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    return view;
}

int cursorRow(const QTableView *view)
{
    return view->currentIndex().isValid() ? view->currentIndex().row() : 0;
}

void maskPassword(QLineEdit *edit, QChar mask)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(mask.unicode()));
    // Under the application's skin the box keeps its style object, so it is
    // not told that its style changed and would keep the default mask; told
    // before its first polish, it would not see its own rule yet.
    edit->ensurePolished();
    QEvent styleChanged(QEvent::StyleChange);
    QCoreApplication::sendEvent(edit, &styleChanged);
}
