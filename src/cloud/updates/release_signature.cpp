/*
 * Decides whether a release was signed by one of the given keys. The release's fields are put into
 * a fixed text, its base64 signature is decoded, and OpenSSL checks the pair against each key in
 * turn. Whatever is missing or malformed on the way counts as not signed.
 */
#include "cloud/updates/release_signature.h"

#include "cloud/firebase_configuration.h"
#include "cloud/updates/release_manifest.h"

#include <openssl/evp.h>

#include <memory>

namespace frambolt {

// Signer and verifier must build the same bytes, so changing a line, its order or the final
// newline invalidates existing signatures. The platform line comes from releasePlatformName, not
// from the release's own field.
QByteArray signedReleaseMessage(const FramboltAppRelease& release)
{
    if (!release.arch || !release.sha256 || !release.fileSizeBytes)
        return {};
    return QStringLiteral("frambolt-release\n%1\n%2\n%3\n%4\n%5\n%6\n")
        .arg(QLatin1String(releasePlatformName), *release.arch, release.version)
        .arg(release.buildNumber)
        .arg(*release.sha256)
        .arg(*release.fileSizeBytes)
        .toUtf8();
}

bool verifyEd25519(const ReleasePublicKey& publicKey, const QByteArray& message,
                   const QByteArray& signature)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    std::size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest argument must stay null and the message is
    // verified in a single call.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match; a failure may be 0 or negative, and a negative value would pass as
    // true in a plain condition.
    return EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char*>(signature.constData()),
                            std::size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            std::size_t(message.size())) == 1;
}

bool isReleaseSignatureValid(const FramboltAppRelease& release,
                             const std::vector<ReleasePublicKey>& trustedKeys)
{
    const QByteArray message = signedReleaseMessage(release);
    if (message.isEmpty() || !release.signature)
        return false;
    // Without this option Qt skips characters that are not base64 and decodes the rest.
    const auto decoded = QByteArray::fromBase64Encoding(release.signature->toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    for (const ReleasePublicKey& key : trustedKeys)
        if (verifyEd25519(key, message, *decoded))
            return true;
    return false;
}

std::vector<ReleasePublicKey> shippedReleasePublicKeys(const QString& cloudConfigPath)
{
    std::vector<ReleasePublicKey> keys;
    const CloudInfoDictionary info = loadCloudInfoDictionary(cloudConfigPath);
    const auto listed = info.find("releaseSigningPublicKeys");
    if (listed == info.end() || !listed->is_array())
        return keys;
    for (const auto& entry : *listed) {
        if (!entry.is_string())
            continue;
        const auto decoded =
            QByteArray::fromBase64Encoding(QByteArray::fromStdString(entry.get<std::string>()),
                                           QByteArray::AbortOnBase64DecodingErrors);
        // An entry that is not base64 of exactly 32 bytes is skipped, and the remaining keys still
        // count.
        if (decoded && (*decoded).size() == 32)
            keys.push_back(*decoded);
    }
    return keys;
}

} // namespace frambolt
