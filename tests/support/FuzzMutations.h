#pragma once

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

// Mutated inputs for the bounded fuzz loops of the file readers. The seed is
// fixed, so a failing input comes back on every run; STOCKDESK_FUZZ_SEED and
// STOCKDESK_FUZZ_RUNS change the seed and the number of inputs by hand.
namespace FuzzMutations {

inline quint32 seed()
{
    bool given = false;
    const quint32 value = qEnvironmentVariable("STOCKDESK_FUZZ_SEED").toUInt(&given);
    return given ? value : 20261213u;
}

inline int runs(int standard)
{
    bool given = false;
    const int value = qEnvironmentVariable("STOCKDESK_FUZZ_RUNS").toInt(&given);
    return given && value > 0 ? value : standard;
}

template<typename T>
const T &pick(QRandomGenerator &random, const QList<T> &from)
{
    return from.at(random.bounded(int(from.size())));
}

// `seed` with one to four changes: bits flipped, bytes overwritten, cut,
// removed, repeated, or one of `tokens` (or a few random bytes) inserted.
inline QByteArray mutated(QRandomGenerator &random, const QByteArray &seed, const QList<QByteArray> &tokens = {})
{
    QByteArray bytes = seed;
    const int changes = 1 + random.bounded(4);
    for (int i = 0; i < changes; ++i) {
        const int size = int(bytes.size());
        const int at = size > 0 ? random.bounded(size) : 0;
        const int span = size > at ? 1 + random.bounded(qMin(16, size - at)) : 0;
        switch (random.bounded(7)) {
        case 0:
            if (size > 0)
                bytes[at] = char(bytes.at(at) ^ (1 << random.bounded(8)));
            break;
        case 1:
            for (int k = 0; k < span; ++k)
                bytes[at + k] = char(random.bounded(256));
            break;
        case 2:
            bytes.truncate(at);
            break;
        case 3:
            bytes.remove(at, span);
            break;
        case 4:
            bytes.insert(at, bytes.mid(at, span));
            break;
        case 5:
            if (!tokens.isEmpty()) {
                bytes.insert(at, pick(random, tokens));
                break;
            }
            [[fallthrough]];
        default: {
            QByteArray noise;
            for (int k = 0; k < 1 + random.bounded(4); ++k)
                noise += char(random.bounded(256));
            bytes.insert(at, noise);
            break;
        }
        }
    }
    return bytes;
}

}
