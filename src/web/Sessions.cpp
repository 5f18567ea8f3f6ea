/*
 * Keeps the login sessions in memory under random ids and ends them after a time without use.
 * Start drops the idle ones before adding a new one, and Find renews the time of the session it
 * returns. Access to m_sessions and m_offset goes through m_mutex.
 */
#include "Sessions.h"

#include <sodium.h>

Sessions::Session Sessions::Start(qint32 playerId) {
    Session s;
    s.id = RandomToken();
    s.csrf = RandomToken();
    s.playerId = playerId;
    const std::lock_guard lock(m_mutex);
    s.lastSeen = Now();
    DropIdle(s.lastSeen);
    m_sessions.insert(s.id, s);
    return s;
}

std::optional<Sessions::Session> Sessions::Find(const QString& id) {
    if (id.isEmpty())
        return std::nullopt;
    const std::lock_guard lock(m_mutex);
    const auto now = Now();
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return std::nullopt;
    if (now - it->lastSeen > m_idleLimit) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    it->lastSeen = now;
    // A copy, so the caller can use it after the lock is released; changes to it do not reach the
    // stored session.
    return *it;
}

void Sessions::End(const QString& id) {
    const std::lock_guard lock(m_mutex);
    m_sessions.remove(id);
}

int Sessions::Count() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_sessions.size());
}

void Sessions::Advance(std::chrono::seconds by) {
    const std::lock_guard lock(m_mutex);
    m_offset += by;
}

// The caller must hold m_mutex, as Start does. erase returns the next entry, so the loop steps on
// only when nothing was erased.
void Sessions::DropIdle(Clock::time_point now) {
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = now - it->lastSeen > m_idleLimit ? m_sessions.erase(it) : std::next(it);
}

// sodium_init may be called repeatedly; only a negative result is a failure. The 32 random bytes
// become 64 hex characters, the length LoginGet tests for.
QString Sessions::RandomToken() {
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

// Two empty tokens do not match. The sizes must agree before sodium_memcmp, which takes one length
// for both and whose running time does not show where they differ.
bool Sessions::SameToken(const QString& a, const QString& b) {
    const QByteArray x = a.toLatin1(), y = b.toLatin1();
    if (x.isEmpty() || x.size() != y.size())
        return false;
    return sodium_memcmp(x.constData(), y.constData(), static_cast<size_t>(x.size())) == 0;
}
