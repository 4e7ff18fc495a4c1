#pragma once

// A release signing key made in the test, the way the release tooling signs archives, so
// the checks run against real Ed25519 signatures and no private key lives in the tree.

#include "cloud/updates/release_signature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QByteArray>

#include <memory>
#include <stdexcept>

namespace frambolt::test {

class ReleaseTestKey {
public:
    ReleaseTestKey()
    {
        EVP_PKEY* key = nullptr;
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
            EVP_PKEY_keygen(context.get(), &key) != 1)
            throw std::runtime_error("Ed25519 key generation failed");
        m_key.reset(key);
    }

    ReleasePublicKey publicKey() const
    {
        QByteArray raw(32, '\0');
        std::size_t size = 32;
        EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(raw.data()),
                                    &size);
        return raw;
    }

    QByteArray sign(const QByteArray& message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        &EVP_MD_CTX_free);
        QByteArray signature(64, '\0');
        std::size_t size = 64;
        if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1 ||
            EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                           reinterpret_cast<const unsigned char*>(message.constData()),
                           std::size_t(message.size())) != 1)
            throw std::runtime_error("Ed25519 signing failed");
        return signature;
    }

    // The private key as "openssl genpkey -algorithm ed25519" writes it.
    QByteArray privatePem() const
    {
        std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_PrivateKey(out.get(), m_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        const long size = BIO_get_mem_data(out.get(), &data);
        return QByteArray(data, size);
    }

    // Signs the release as published: its signature field holds the base64 signature.
    void signRelease(FramboltAppRelease& release) const
    {
        release.signature = QString::fromLatin1(sign(signedReleaseMessage(release)).toBase64());
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key{nullptr, &EVP_PKEY_free};
};

} // namespace frambolt::test
