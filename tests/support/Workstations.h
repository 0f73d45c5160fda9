#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>

// Several workstations at the same moment: copies of the running test
// executable, each its own process with its own connection. Each says "ready"
// and waits at a barrier (a file created once all are ready), so none can
// finish before the others start.
namespace Workstations {

// Runs `count` copies with `arguments` plus the barrier file's path as the
// last argument; returns each one's standard output once all have ended, or
// an empty list when one did not start, answer or end in time.
inline QStringList run(int count, const QStringList &arguments, int timeoutMs = 300000)
{
    QTemporaryDir barrier;
    const QString go = barrier.filePath(QStringLiteral("go"));
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < count; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(), QStringList(arguments) << go);
        processes.push_back(std::move(process));
    }
    for (auto &p : processes) {
        while (!p->canReadLine())
            if (!p->waitForReadyRead(timeoutMs))
                return {};
        if (p->readLine().trimmed() != "ready")
            return {};
    }
    QFile(go).open(QIODevice::WriteOnly);
    QStringList outputs;
    for (auto &p : processes) {
        if (!p->waitForFinished(timeoutMs) || p->exitCode() != 0)
            return {};
        outputs << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
    }
    return outputs;
}

// In a workstation copy: says "ready", then waits for the barrier file.
inline void waitAtBarrier(const QString &goFile)
{
    std::printf("ready\n");
    std::fflush(stdout);
    while (!QFile::exists(goFile))
        QThread::usleep(200);
}

}
