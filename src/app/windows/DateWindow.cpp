/*
 * Lets the operator set the date and time the program works with after login. "调整时间" moves the
 * program's clock and closes, "直接进入" closes without moving it, and every close passes through
 * done(), which sends the status-bar date line.
 */
#include "app/windows/DateWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/Messages.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DateWindow::DateWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_chosen(new QDateTimeEdit(AppClock::now(), this))
{
    setObjectName(QStringLiteral("TForm25"));
    setWindowTitle(QStringLiteral("时间设置"));

    auto *today = new QLineEdit(DateText::day(AppClock::today()), this);
    today->setObjectName(QStringLiteral("xtd"));
    today->setReadOnly(true);
    m_chosen->setObjectName(QStringLiteral("nd"));
    m_chosen->setCalendarPopup(true);
    m_chosen->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("当前系统时间为:"), today);
    form->addRow(QStringLiteral("设置时间:"), m_chosen);

    auto *adjust = namedButton(QStringLiteral("tz"), QStringLiteral("调整时间"), this);
    auto *enter = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("直接进入"), this, true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({adjust, enter}));

    connect(adjust, &QPushButton::clicked, this, &DateWindow::adjust);
    connect(enter, &QPushButton::clicked, this, &QDialog::accept);
}

// Only the program's clock moves; the workstation's clock stays as it is.
void DateWindow::adjust()
{
    AppClock::alignTo(m_chosen->dateTime());
    Messages::information(this, QStringLiteral("提示"), QStringLiteral("设置完成"));
    // accept() ends in done(), so the banner is built from the date just set.
    accept();
}

void DateWindow::done(int result)
{
    // accept and reject both pass through done, so closing with Escape sends the banner too; it is
    // read from AppClock after any adjustment.
    emit todayBannerReady(DateText::todayBanner(AppClock::today()));
    QDialog::done(result);
}
