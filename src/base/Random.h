#pragma once

#include <QRandomGenerator>
#include <mutex>

// The process-wide random source: quick picks, new player ids and the pauses of a sheet save's
// retries draw from it. Seeded once from the clock; tests seed it to get a fixed sequence. Safe to
// draw from several threads at once (a web server's workers make quick picks side by side).
class Random {
  public:
    Random();

    void Seed(quint32 seed);
    // Uniform in [0, 1).
    double Rnd();
    // Uniform whole number from lo to hi, both included (lo when hi < lo).
    int Between(int lo, int hi);

  private:
    std::mutex m_mutex;
    QRandomGenerator m_generator;
};

Random& Rng();
