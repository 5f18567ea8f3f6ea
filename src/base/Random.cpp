/*
 * Wraps one QRandomGenerator and shares a single instance through Rng().
 */
#include "Random.h"

#include <QDateTime>

RandomSource::RandomSource()
    : m_generator(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch())) {}

void RandomSource::Seed(quint32 seed) {
    m_generator.seed(seed);
}

double RandomSource::Rnd() {
    return m_generator.generateDouble();
}

int RandomSource::Between(int lo, int hi) {
    if (hi <= lo)
        return lo;
    // bounded excludes its upper end, hence hi + 1; 64-bit values keep that from overflowing when
    // hi is the largest int.
    return static_cast<int>(
        m_generator.bounded(static_cast<qint64>(lo), static_cast<qint64>(hi) + 1));
}

RandomSource& Rng() {
    static RandomSource source;
    return source;
}
