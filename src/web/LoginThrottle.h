#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <chrono>
#include <mutex>

// Slows down password guessing. After a few wrong passwords from one address, or for one player,
// the next try must wait, twice as long after each further miss up to a ceiling; a right password
// clears the count. Nobody is locked out for good: the wait never exceeds the ceiling, and a
// browser that has logged in as the player before (it shows the token KnownDevice gave it) is
// held back only by its own address, so a stranger's guessing cannot keep the player out.
class LoginThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kFreeTries = 3;                     // misses before any wait
    static constexpr std::chrono::seconds kFirstWait{2};     // after the first miss beyond them
    static constexpr std::chrono::seconds kLongestWait{60};  // the ceiling
    static constexpr std::chrono::hours kForget{1};          // misses older than this may go
    static constexpr int kMaxDevices = 4096;

    // How long a try from address for player must still wait; zero when it may go ahead.
    std::chrono::seconds Wait(const QString& address, qint32 playerId, const QString& device);
    void Failed(const QString& address, qint32 playerId);
    // A right password: the counts of address and player start again; returns the token that
    // marks this browser as one that has logged in as the player.
    QString Succeeded(const QString& address, qint32 playerId);

    void Advance(std::chrono::seconds by);  // tests

  private:
    struct Misses {
        int count = 0;
        Clock::time_point last;
    };
    static std::chrono::seconds WaitOf(const Misses& m, Clock::time_point now);
    Clock::time_point Now() const { return Clock::now() + m_offset; }

    std::mutex m_mutex;
    Clock::duration m_offset{};
    QHash<QString, Misses> m_byAddress;
    QHash<qint32, Misses> m_byPlayer;
    QHash<QString, qint32> m_devices;  // token -> the player it logged in as
};
