#pragma once

// For tests whose target defines STOCKCTL_PATH.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

// Runs stockctl on the program folder `folder`; its exit code and all it printed.
inline std::pair<int, QString> runStockctl(const QString &folder, const QStringList &args)
{
    QProcess ctl;
    ctl.start(QStringLiteral(STOCKCTL_PATH), QStringList{QStringLiteral("--folder"), folder} + args);
    if (!ctl.waitForFinished(120000))
        qFatal("stockctl hangs");
    return {ctl.exitCode(), QString::fromUtf8(ctl.readAllStandardOutput() + ctl.readAllStandardError())};
}
