#pragma once

// SHA-256 through OpenSSL's libcrypto, which uses the processor's hashing instructions where
// it has them: a whole project document hashes several times faster than with a portable
// implementation, and projects are hashed on every save.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

struct evp_md_ctx_st;

namespace frambolt {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView bytes);
    // The digest in lower-case hexadecimal; the hash takes no more data afterwards.
    QString hexDigest();

    static QString hexDigestOf(QByteArrayView bytes);

private:
    struct ContextDeleter {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextDeleter> m_context;
};

} // namespace frambolt
