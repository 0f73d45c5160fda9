#pragma once

#include <QString>

// libpq's password file of the user running the program: where a PostgreSQL
// password lives instead of a settings file. Lines read
// host:port:database:user:password with ':' and '\' escaped by '\'; libpq
// takes the first line that matches and ignores the file unless only its
// owner may read it.
class PasswordFile
{
public:
    // PGPASSFILE when set, otherwise ~/.pgpass.
    static QString path();

    // Keeps the password of `user` on host:port for every database, in front
    // of the other lines so nothing older shadows it; earlier lines for the
    // same host, port and user go. An empty host is libpq's local socket,
    // which the file names "localhost"; an empty user stands for any user.
    // The file is written whole and left readable by its owner only; false
    // when it cannot be written.
    static bool store(const QString &host, int port, const QString &user, const QString &password);

    static QString escaped(const QString &field);
};
