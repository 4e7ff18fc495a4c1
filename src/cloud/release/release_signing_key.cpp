#include "cloud/release/release_signing_key.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace frambolt {

void ReleaseSigningKey::Deleter::operator()(evp_pkey_st* key) const
{
    EVP_PKEY_free(key);
}

std::expected<ReleaseSigningKey, QString> ReleaseSigningKey::fromPem(const QByteArray& pem)
{
    const std::unique_ptr<BIO, decltype(&BIO_free)> input(
        BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    if (!input)
        return std::unexpected(QStringLiteral("The signing key could not be read."));
    // An empty passphrase callback: an encrypted key fails instead of prompting on a terminal.
    EVP_PKEY* key = PEM_read_bio_PrivateKey(
        input.get(), nullptr, [](char*, int, int, void*) { return 0; }, nullptr);
    if (!key)
        return std::unexpected(
            QStringLiteral("The signing key is not an unencrypted PEM private key."));
    std::shared_ptr<evp_pkey_st> owned(key, Deleter{});
    if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519)
        return std::unexpected(QStringLiteral("The signing key is not an Ed25519 key."));
    return ReleaseSigningKey(std::move(owned));
}

ReleasePublicKey ReleaseSigningKey::publicKey() const
{
    QByteArray raw(32, '\0');
    std::size_t size = 32;
    if (EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(raw.data()),
                                    &size) != 1 ||
        size != 32)
        return {};
    return raw;
}

QByteArray ReleaseSigningKey::sign(const QByteArray& message) const
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    std::size_t size = 64;
    if (!context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       std::size_t(message.size())) != 1 ||
        size != 64)
        return {};
    return signature;
}

std::expected<void, UpdateServiceError>
signReleaseForTrustedKeys(FramboltAppRelease& release, const ReleaseSigningKey& key,
                          const std::vector<ReleasePublicKey>& trustedKeys)
{
    const QByteArray message = signedReleaseMessage(release);
    const QByteArray signature = message.isEmpty() ? QByteArray() : key.sign(message);
    if (signature.isEmpty())
        return std::unexpected(
            UpdateServiceError{UpdateServiceError::Kind::signingKeyMissing,
                               QStringLiteral("The release could not be signed.")});
    release.signature = QString::fromLatin1(signature.toBase64());
    if (!isReleaseSignatureValid(release, trustedKeys)) {
        release.signature.reset();
        return std::unexpected(UpdateServiceError{UpdateServiceError::Kind::untrustedSigningKey});
    }
    return {};
}

} // namespace frambolt
