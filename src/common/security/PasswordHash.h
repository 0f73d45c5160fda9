#pragma once

#include <QString>

// Passwords are kept only as Argon2id hashes (libsodium's string format,
// which carries its own salt and cost parameters).
namespace PasswordHash {

QString hash(const QString &password);
bool verify(const QString &storedHash, const QString &password);

}
