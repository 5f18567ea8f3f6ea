/*
 * Counts wrong passwords by address and by player and turns the counts into a waiting time. The
 * caller asks Wait before checking a password and reports the result with Failed or Succeeded.
 * Each call takes m_mutex for itself, so nothing stays locked while the password is checked.
 */
#include "LoginThrottle.h"

#include <algorithm>

#include "web/Sessions.h"

using std::chrono::seconds;

// The third miss gives 2 seconds, the fourth 4, the seventh 32, and the eighth 64, cut to 60.
// Stopping at 10 doublings keeps the shift from overflowing.
seconds LoginThrottle::WaitOf(const Misses& m, Clock::time_point now) {
    if (m.count < kFreeTries)
        return seconds(0);
    const int doublings = std::min(m.count - kFreeTries, 10);
    const seconds wait = std::min(kFirstWait * (1 << doublings), kLongestWait);
    // Rounded down to whole seconds, so the remaining wait stays at least 1 until the full time
    // has passed.
    const auto passed = std::chrono::duration_cast<seconds>(now - m.last);
    return passed >= wait ? seconds(0) : wait - passed;
}

seconds LoginThrottle::Wait(const QString& address, qint32 playerId, const QString& device) {
    const std::lock_guard lock(m_mutex);
    const auto now = Now();
    seconds wait = WaitOf(m_byAddress.value(address), now);
    const bool known = !device.isEmpty() && m_devices.value(device, 0) == playerId;
    if (!known)
        wait = std::max(wait, WaitOf(m_byPlayer.value(playerId), now));
    return wait;
}

void LoginThrottle::Failed(const QString& address, qint32 playerId) {
    const std::lock_guard lock(m_mutex);
    const auto now = Now();
    if (m_byAddress.size() >= kMaxDevices)
        m_byAddress.removeIf([&](const auto& it) { return now - it.value().last > kForget; });
    // The [] operator adds an entry with count 0 on a first miss. The two pointers lead into
    // different maps, so the second insertion cannot invalidate the first.
    for (Misses* m : {&m_byAddress[address], &m_byPlayer[playerId]}) {
        ++m->count;
        m->last = now;
    }
}

QString LoginThrottle::Succeeded(const QString& address, qint32 playerId) {
    const QString token = Sessions::RandomToken();
    const std::lock_guard lock(m_mutex);
    m_byAddress.remove(address);
    m_byPlayer.remove(playerId);
    if (m_devices.size() >= kMaxDevices)
        m_devices.clear();  // a bound on memory: those browsers merely lose their exemption
    m_devices.insert(token, playerId);
    return token;
}

void LoginThrottle::Advance(seconds by) {
    const std::lock_guard lock(m_mutex);
    m_offset += by;
}
