#pragma once

// Mutations of sample inputs for the bounded fuzz loops: deterministic for a
// seed, so a failure names the input that caused it and can be replayed.

#include <QByteArray>
#include <QList>

#include <random>

class Mutator
{
public:
    Mutator(QList<QByteArray> samples, QList<QByteArray> tokens, unsigned seed)
        : m_samples(std::move(samples))
        , m_tokens(std::move(tokens))
        , m_random(seed)
    {
    }

    QByteArray next()
    {
        QByteArray input = m_samples.at(pick(m_samples.size()));
        const int steps = 1 + pick(6);
        for (int step = 0; step < steps; ++step)
            mutate(input);
        return input.left(kLargest);
    }

private:
    static constexpr qsizetype kLargest = 64 * 1024;

    int pick(qsizetype below) { return below <= 0 ? 0 : int(std::uniform_int_distribution<qsizetype>(0, below - 1)(m_random)); }

    void mutate(QByteArray &input)
    {
        const qsizetype at = pick(input.size() + 1);
        // Cutting the input short leaves little to read: it comes least often.
        const int kind = pick(11);
        switch (kind == 10 ? 5 : kind / 2) {
        case 0:   // a byte of any value
            if (!input.isEmpty())
                input[pick(input.size())] = char(pick(256));
            break;
        case 1:   // a token the reader cares about
            input.insert(at, m_tokens.at(pick(m_tokens.size())));
            break;
        case 2:   // a piece cut out
            input.remove(at, pick(64));
            break;
        case 3: {   // a piece repeated
            const QByteArray piece = input.mid(at, pick(256));
            for (int n = pick(8); n > 0 && input.size() < kLargest; --n)
                input.insert(at, piece);
            break;
        }
        case 4: {   // a number made enormous or negative
            const qsizetype digit = input.indexOf(QByteArray::number(pick(10)), at);
            if (digit >= 0)
                input.insert(digit, pick(2) ? QByteArray("99999999999999999999") : QByteArray("-"));
            break;
        }
        default:   // the input cut short
            input.truncate(at);
            break;
        }
    }

    QList<QByteArray> m_samples;
    QList<QByteArray> m_tokens;
    std::mt19937 m_random;
};
