/*
 * Hashes and checks passwords with libsodium's Argon2 string format, which stores the salt and
 * cost settings inside the hash text. Both functions first call ensureSodium, whose static runs
 * sodium_init once and throws if it failed.
 */
#include "security/PasswordHash.h"

#include <QByteArray>

#include <sodium.h>

#include <stdexcept>

namespace {
void ensureSodium()
{
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}
}

namespace PasswordHash {

QString hash(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits keep a login hash quick; a nonzero return is reported as out of memory.
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verify(const QString &storedHash, const QString &password)
{
    ensureSodium();
    const QByteArray stored = storedHash.toLatin1();
    // Text not in Argon2 form is refused here without reaching libsodium.
    if (!stored.startsWith("$argon2"))
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

}
