#pragma once

// The private Ed25519 key that signs release archives. It is read from the PEM text that
// "openssl genpkey -algorithm ed25519" writes, kept in the Secret Service item named
// `releaseSigningKeySecretName`, and lives in memory only while a publication signs. It is
// never logged, written to disk or sent anywhere. Any thread.

#include "cloud/updates/release_signature.h"
#include "cloud/updates/update_service_error.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <memory>
#include <vector>

struct evp_pkey_st;

namespace frambolt {

inline const QString releaseSigningKeySecretName = QStringLiteral("Frambolt release signing key");

class ReleaseSigningKey {
public:
    // An Ed25519 private key in PEM form ("-----BEGIN PRIVATE KEY-----"); the error says why
    // the text is not one, and never repeats it.
    static std::expected<ReleaseSigningKey, QString> fromPem(const QByteArray& pem);

    ReleasePublicKey publicKey() const;
    // The 64-byte signature of `message`.
    QByteArray sign(const QByteArray& message) const;

private:
    struct Deleter {
        void operator()(evp_pkey_st* key) const;
    };
    explicit ReleaseSigningKey(std::shared_ptr<evp_pkey_st> key) : m_key(std::move(key)) {}
    std::shared_ptr<evp_pkey_st> m_key;
};

// Signs the release (its architecture, checksum and size already set) and checks the
// signature the way an installed copy will: only a key among `trustedKeys` may sign. Sets
// `release.signature`; `untrustedSigningKey` when no trusted key verifies it.
std::expected<void, UpdateServiceError>
signReleaseForTrustedKeys(FramboltAppRelease& release, const ReleaseSigningKey& key,
                          const std::vector<ReleasePublicKey>& trustedKeys);

} // namespace frambolt
