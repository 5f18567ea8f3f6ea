/*
 * Turns a password into a salted hash text and checks an entry against it. Both functions start
 * libsodium first and upper-case the entry the same way, which is what makes the check ignore
 * letter case.
 */
#include "Password.h"

#include <sodium.h>

#include <QByteArray>

#include "base/GavError.h"

namespace {

void ensureSodium() {
    // The static runs the start once; if it failed, each later call raises the error too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw GavError(Err::DiskFull, QStringLiteral("The password library could not start."));
}

// Wipes the clear text's bytes once the hash work is done.
struct WipedBytes {
    QByteArray bytes;
    ~WipedBytes() {
        // sodium_memzero is used because a plain memset before destruction may be optimized away.
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    }
};

}  // namespace

QString HashPassword(const QString& clear) {
    ensureSodium();
    WipedBytes pw{clear.toUpper().toUtf8()};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(
            out, pw.bytes.constData(), static_cast<unsigned long long>(pw.bytes.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw GavError(Err::DiskFull);
    // The text carries its own random salt and cost settings, so hashing one password twice gives
    // different texts and only the verify call can compare them.
    return QString::fromLatin1(out);
}

bool CheckPassword(const QString& clear, const QString& stored) {
    if (stored.isEmpty())
        return false;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    // A valid text is shorter than this size, which includes the closing zero.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    WipedBytes pw{clear.toUpper().toUtf8()};
    return crypto_pwhash_str_verify(hash.constData(), pw.bytes.constData(),
                                    static_cast<unsigned long long>(pw.bytes.size())) == 0;
}
