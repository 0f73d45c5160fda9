#pragma once

#include "config/DataConfig.h"
#include "db/ConnectionSettings.h"
#include "tools/dbconfig/DataConnectionSetup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

struct Credentials
{
    QString accountSet;
    QString user;
    QString password;
    QString role;
};

// Fills the login window as an operator would and presses "登录".
inline void fillAndLogIn(QWidget *login, const Credentials &c)
{
    auto *sets = login->findChild<QComboBox *>(QStringLiteral("ztxz"));
    const int index = sets->findText(c.accountSet);
    if (index >= 0) {
        sets->setCurrentIndex(index);
        emit sets->activated(index);
    }
    login->findChild<QComboBox *>(QStringLiteral("YHM"))->setEditText(c.user);
    login->findChild<QLineEdit *>(QStringLiteral("PwD"))->setText(c.password);
    auto *roles = login->findChild<QComboBox *>(QStringLiteral("QX"));
    roles->setCurrentIndex(roles->findText(c.role));
    QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
}

// Points the test's program folder at the backend under test, as dbconfig
// would, and returns the settings the program then reads back.
inline ConnectionSettings configureDataConnection(const ConnectionSettings &target)
{
    DataConnectionSetup(target).save();
    return ConnectionSettings::fromDataConfig();
}
