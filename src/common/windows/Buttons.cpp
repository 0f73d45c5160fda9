/*
 * Builds named push buttons and right-aligned rows of them; the returned row has no parent, so the
 * caller adds it to a layout.
 */
#include "common/windows/Buttons.h"

#include <QHBoxLayout>
#include <QPushButton>

QPushButton *namedButton(const QString &name, const QString &caption, QWidget *parent, bool isDefault)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Turning autoDefault off keeps a focused button from taking Enter.
    button->setAutoDefault(false);
    button->setDefault(isDefault);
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
