/*
 * Feeds bytes into an OpenSSL digest context that each object owns, then finalises it once into
 * hexadecimal text.
 */
#include "core/sha256.h"

#include <openssl/evp.h>

#include <new>

namespace frambolt {

void Sha256::ContextDeleter::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    // Only a lack of memory makes these fail.
    if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

Sha256::~Sha256() = default;

void Sha256::addData(QByteArrayView bytes)
{
    // An empty view may carry a null pointer; skipping it leaves the digest unchanged.
    if (!bytes.isEmpty())
        EVP_DigestUpdate(m_context.get(), bytes.data(), static_cast<std::size_t>(bytes.size()));
}

QString Sha256::hexDigest()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context.get(), digest, &length);
    // fromRawData only borrows the stack buffer; toHex makes its own copy before that buffer goes.
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QString Sha256::hexDigestOf(QByteArrayView bytes)
{
    Sha256 hash;
    hash.addData(bytes);
    return hash.hexDigest();
}

} // namespace frambolt
