#pragma once

#include "admin/AccountSetService.h"
#include "db/ConnectionSettings.h"
#include "db/Database.h"
#include "schema/AccountSetTemplate.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

// The backend a database test runs on: CTest runs every database test twice,
// with STOCKDESK_TEST_BACKEND=sqlite and =postgresql (the latter against the
// throwaway cluster that scripts/test.sh starts, named in STOCKDESK_TEST_PG).
class TestBackend
{
public:
    static bool isPostgres()
    {
        return qEnvironmentVariable("STOCKDESK_TEST_BACKEND") == QLatin1String("postgresql");
    }

    // Empty when the backend cannot be used in this run (the test skips).
    static QString unavailableReason()
    {
        if (isPostgres() && qEnvironmentVariableIsEmpty("STOCKDESK_TEST_PG"))
            return QStringLiteral("STOCKDESK_TEST_PG is not set: run the tests through scripts/test.sh");
        return {};
    }

    // SQLite data files go into `folder`.
    static ConnectionSettings settings(const QString &folder)
    {
        if (isPostgres())
            return ConnectionSettings::parse(qEnvironmentVariable("STOCKDESK_TEST_PG"));
        ConnectionSettings s;
        s.address = folder;
        return s;
    }

    // The test cluster's role that must give its password, as {role, password}
    // from STOCKDESK_TEST_PG_PASSWORD_ROLE ("role:password"); empty names off
    // PostgreSQL or when the cluster has no such role.
    static std::pair<QString, QString> passwordRole()
    {
        const QString both = qEnvironmentVariable("STOCKDESK_TEST_PG_PASSWORD_ROLE");
        if (!isPostgres() || both.isEmpty())
            return {};
        return {both.section(QLatin1Char(':'), 0, 0), both.section(QLatin1Char(':'), 1)};
    }

    // A code no other test run uses at the same time.
    static QString uniqueCode(const QString &stem)
    {
        static QAtomicInt counter;
        return QStringLiteral("t_%1_%2_%3").arg(stem).arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
    }
};

// A throwaway account set created from the template and dropped afterwards.
class ScratchAccountSet
{
public:
    explicit ScratchAccountSet(const QString &stem = QStringLiteral("db"))
        : m_settings(TestBackend::settings(m_dir.path()))
        , m_code(TestBackend::uniqueCode(stem))
    {
        AccountSetService::build(m_settings, m_code, false, QStringLiteral("1"));
        m_db = std::make_unique<Database>(m_settings, m_code);
    }
    ~ScratchAccountSet()
    {
        m_db.reset();
        try {
            SqlDriver::create(m_settings)->dropStorage(m_code);
        } catch (const DbError &) {
        }
    }

    Database &db() { return *m_db; }
    const ConnectionSettings &settings() const { return m_settings; }
    const QString &code() const { return m_code; }
    // A second, independent connection: another workstation.
    std::unique_ptr<Database> connectAgain() const { return std::make_unique<Database>(m_settings, m_code); }

private:
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
    QString m_code;
    std::unique_ptr<Database> m_db;
};

#define SKIP_IF_BACKEND_UNAVAILABLE()                                                                  \
    do {                                                                                               \
        if (const QString reason = TestBackend::unavailableReason(); !reason.isEmpty())                \
            QSKIP(qPrintable(reason));                                                                 \
    } while (false)
