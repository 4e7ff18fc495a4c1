#pragma once

// Ed25519 signatures of release archives, checked with OpenSSL's libcrypto. A release is
// trusted only when its signature over `signedReleaseMessage` verifies with one of the
// public keys the application was built with; tests hand in their own key. Pure functions;
// any thread.

#include "cloud/app_version.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace frambolt {

// A raw 32-byte Ed25519 public key.
using ReleasePublicKey = QByteArray;

// "frambolt-release\nlinux\n<arch>\n<version>\n<build>\n<sha256>\n<fileSizeBytes>\n", or an
// empty array when the release lacks its architecture, checksum or size.
QByteArray signedReleaseMessage(const FramboltAppRelease& release);

// Whether `signature` (64 raw bytes) signs `message` under `publicKey`.
bool verifyEd25519(const ReleasePublicKey& publicKey, const QByteArray& message,
                   const QByteArray& signature);

// Whether the release's base64 signature verifies over its signed message with one of the
// keys. A release without architecture, checksum, size or signature never verifies.
bool isReleaseSignatureValid(const FramboltAppRelease& release,
                             const std::vector<ReleasePublicKey>& trustedKeys);

// The keys this build trusts: the base64 raw keys listed under "releaseSigningPublicKeys" in
// the shipped cloud configuration (resources/cloud_config.json); the environment cannot add
// one. Empty when none is configured, and then no update installs.
std::vector<ReleasePublicKey> shippedReleasePublicKeys(const QString& cloudConfigPath);

} // namespace frambolt
