/*
 * Draws whole numbers and fractions from one generator, holding a mutex for each draw or reseeding
 * so that threads cannot disturb its state.
 */
#include "Random.h"

#include <QDateTime>

Random::Random() : m_generator(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch())) {}

void Random::Seed(quint32 seed) {
    const std::lock_guard lock(m_mutex);
    m_generator.seed(seed);
}

double Random::Rnd() {
    const std::lock_guard lock(m_mutex);
    return m_generator.generateDouble();
}

int Random::Between(int lo, int hi) {
    if (hi <= lo)
        return lo;
    const std::lock_guard lock(m_mutex);
    // bounded() leaves out its upper end, hence hi + 1, taken in 64 bits so that the largest int
    // cannot overflow.
    return static_cast<int>(
        m_generator.bounded(static_cast<qint64>(lo), static_cast<qint64>(hi) + 1));
}

Random& Rng() {
    static Random source;
    return source;
}
