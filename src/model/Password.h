#pragma once

#include <QString>

// Player passwords are kept as Argon2id hashes (libsodium's crypto_pwhash_str format) of the
// upper-cased password, so checks ignore letter case and the stored text cannot be turned back
// into the password.

// The stored form of a new password. Raises GavError 3035 when the hash cannot be computed (out
// of memory).
QString HashPassword(const QString& clear);

// True when clear (in any letter case) is the password whose hash is stored. An empty or
// malformed stored text never matches. The comparison runs in constant time.
bool CheckPassword(const QString& clear, const QString& stored);
