#include "common/windows/Controls.h"

#include "common/grid/PagedGridModel.h"
#include "common/windows/Messages.h"
#include "common/windows/WindowSizing.h"
#include "values/AsciiForms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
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

// A line edit keeps the text its validator hands back, so turning the
// full-width forms into ASCII here covers typing, input-method commits and
// pasting alike, before any pattern sees the text.
class AsciiFormsValidator : public QRegularExpressionValidator
{
public:
    AsciiFormsValidator(const QString &pattern, QObject *parent)
        : QRegularExpressionValidator(QRegularExpression(pattern), parent)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        input = toAsciiForms(input);
        return QRegularExpressionValidator::validate(input, pos);
    }
};

QLineEdit *acceptOnly(QLineEdit *edit, const QString &pattern)
{
    edit->setValidator(new AsciiFormsValidator(pattern, edit));
    return edit;
}

// Quantities are whole numbers: a point is refused out loud, since dropping
// it quietly would join the digits on both sides into another number.
class WholeNumberValidator : public AsciiFormsValidator
{
public:
    WholeNumberValidator(const QString &pattern, QLineEdit *edit)
        : AsciiFormsValidator(pattern, edit)
        , m_edit(edit)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        static const QChar kIdeographicFullStop(0x3002);   // 。
        if (input.contains(kIdeographicFullStop) || toAsciiForms(input).contains(QLatin1Char('.'))) {
            refusePoint();
            return Invalid;
        }
        return AsciiFormsValidator::validate(input, pos);
    }

private:
    void refusePoint() const
    {
        if (m_refusing)
            return;
        m_refusing = true;
        QPointer<QLineEdit> edit = m_edit;
        // The message waits until the box has handled its key: the box may be a
        // grid cell's editor, closed when the message takes the focus.
        Messages::showAfterEvent(m_edit->window(), QMessageBox::Information, QStringLiteral("提示"),
                                 QStringLiteral("数量必须是整数，不能输入小数点"), [this, edit] {
                                     if (!edit)
                                         return;
                                     m_refusing = false;
                                     edit->selectAll();
                                 });
    }

    QLineEdit *m_edit;
    mutable bool m_refusing = false;
};

QLineEdit *acceptWholeNumbers(QLineEdit *edit, const QString &pattern)
{
    edit->setValidator(new WholeNumberValidator(pattern, edit));
    return edit;
}

}

QLineEdit *asciiOnly(QLineEdit *edit)
{
    return acceptOnly(edit, QStringLiteral(".*"));
}

QLineEdit *digitsOnly(QLineEdit *edit)
{
    return acceptOnly(edit, QStringLiteral("[0-9]*"));
}

QLineEdit *quantityOnly(QLineEdit *edit)
{
    return acceptWholeNumbers(edit, QStringLiteral("[0-9]*"));
}

QLineEdit *asciiQuantity(QLineEdit *edit)
{
    return acceptWholeNumbers(edit, QStringLiteral(".*"));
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
    fitColumnsToContent(view);
    if (auto *paged = qobject_cast<PagedGridModel *>(model))
        showReadFailures(paged, view);
    return view;
}

void showReadFailures(PagedGridModel *model, QWidget *parent)
{
    QObject::connect(model, &PagedGridModel::readFailed, parent,
                     [parent](const QString &caption, const QString &message) {
                         Messages::error(parent, caption, message);
                     });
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

QList<QLabel *> statusPanels(QStatusBar *bar, int count)
{
    bar->setSizeGripEnabled(false);
    QList<QLabel *> panels;
    for (int i = 0; i < count; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("panel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(panel, 1);
        panels << panel;
    }
    return panels;
}
