#pragma once

#include "support/TestBackend.h"

#include "db/Database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

// Another program on the same account set that takes locks and keeps them:
// a copy of the running test executable, started with --hold. It runs its
// statements in order; at "WAIT" it says "waiting" and blocks until told to
// go on (letGo() or release()), at "SLEEP n" it sleeps n ms. It ends with
// whatever its statements leave open rolled back.
//
// A test's main() hands its arguments to LockHolder::serve() first.
class LockHolder
{
public:
    LockHolder(const ConnectionSettings &settings, const QString &code, const QStringList &statements)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        QStringList{QStringLiteral("--hold"), settings.address, code} + statements);
        awaitWaiting();
    }
    ~LockHolder() { release(); }

    // The write lock of the whole account set on either backend: SQLite's
    // file lock, or on PostgreSQL every table in `tables` locked against writers.
    static QStringList writeLock(const QStringList &tables)
    {
        if (!TestBackend::isPostgres())
            return {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("WAIT")};
        QStringList statements{QStringLiteral("BEGIN")};
        for (const QString &table : tables)
            statements << QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table);
        return statements << QStringLiteral("WAIT");
    }

    // True once the holder reached its (next) WAIT with its locks taken.
    bool isHolding() const { return m_holding; }
    // Lets the holder go on without waiting for it.
    void letGo()
    {
        tell();
        m_holding = false;
    }
    // Waits until the holder reached its next WAIT.
    bool awaitWaiting()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(60000))
                return false;
        m_holding = m_process.readLine().trimmed() == "waiting";
        return m_holding;
    }
    // Lets the holder go on to its end; true when it ended well.
    bool release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        tell();
        m_holding = false;
        return m_process.waitForFinished(60000) && m_process.exitCode() == 0;
    }

    // In the copy: true when the arguments asked for a holder (it has run then,
    // and `exitCode` is set).
    static bool serve(int argc, char *argv[], int &exitCode)
    {
        if (argc < 4 || std::strcmp(argv[1], "--hold") != 0)
            return false;
        QCoreApplication app(argc, argv);
        exitCode = 1;
        try {
            Database db(TestBackend::settings(QString::fromLocal8Bit(argv[2])), QString::fromLocal8Bit(argv[3]));
            for (int i = 4; i < argc; ++i) {
                const QString statement = QString::fromLocal8Bit(argv[i]);
                if (statement == QLatin1String("WAIT")) {
                    std::printf("waiting\n");
                    std::fflush(stdout);
                    char line[16];
                    if (!std::fgets(line, sizeof line, stdin))
                        break;
                } else if (statement.startsWith(QLatin1String("SLEEP "))) {
                    QThread::msleep(statement.mid(6).toULong());
                } else {
                    db.exec(statement);
                }
            }
            QSqlQuery(db.connection()).exec(QStringLiteral("ROLLBACK"));
            exitCode = 0;
        } catch (const DbError &error) {
            std::fprintf(stderr, "lock holder: %s\n", qPrintable(error.message()));
        }
        return true;
    }

private:
    void tell()
    {
        m_process.write("go\n");
        m_process.waitForBytesWritten(10000);
    }

    QProcess m_process;
    bool m_holding = false;
};

// Shorter lock waits for one test, and what the wait told its observer.
// Made before the account set, since a connection takes the limit when it opens.
class ObservedLockWait
{
public:
    explicit ObservedLockWait(std::chrono::milliseconds limit)
        : m_before(LockWait::limit())
    {
        LockWait::setLimit(limit);
        LockWait::setObserver([this](LockWait::Event event) {
            events << event;
            if (onStillWaiting && event == LockWait::Event::StillWaiting)
                std::exchange(onStillWaiting, nullptr)();
        });
    }
    ~ObservedLockWait()
    {
        LockWait::setObserver(nullptr);
        LockWait::setLimit(m_before);
    }
    // Started first, Ended last, and nothing after the end.
    bool toldWholeWait() const
    {
        return events.size() >= 2 && events.first() == LockWait::Event::Started
               && events.last() == LockWait::Event::Ended && events.count(LockWait::Event::Ended) == 1;
    }

    QList<LockWait::Event> events;
    // Runs once, while the write is known to be waiting.
    std::function<void()> onStillWaiting;

private:
    std::chrono::milliseconds m_before;
};
