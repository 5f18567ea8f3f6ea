#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <chrono>
#include <mutex>
#include <optional>

// The logged-in browsers of a server. A session id and its form token are 256 random bits each
// (libsodium), written as hex; a session ends at logout and after it has been idle too long.
class Sessions {
  public:
    using Clock = std::chrono::steady_clock;

    struct Session {
        QString id;
        QString csrf;  // the token every state-changing request of the session must carry
        qint32 playerId = 0;
        Clock::time_point lastSeen;
    };

    explicit Sessions(std::chrono::seconds idleLimit = std::chrono::minutes(30))
        : m_idleLimit(idleLimit) {}

    // A new session for playerId.
    Session Start(qint32 playerId);
    // The live session with that id, its idle time restarted; nothing when there is none or it
    // has been idle too long (it then ends).
    std::optional<Session> Find(const QString& id);
    void End(const QString& id);
    int Count() const;

    // Moves this store's clock on (tests), so that idle sessions expire without waiting.
    void Advance(std::chrono::seconds by);

    // 256 random bits as 64 hex digits.
    static QString RandomToken();
    // Compares two tokens in constant time.
    static bool SameToken(const QString& a, const QString& b);

  private:
    Clock::time_point Now() const { return Clock::now() + m_offset; }
    void DropIdle(Clock::time_point now);

    mutable std::mutex m_mutex;
    std::chrono::seconds m_idleLimit;
    Clock::duration m_offset{};
    QHash<QString, Session> m_sessions;
};
