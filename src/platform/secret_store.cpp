/*
 * Keeps named secrets in the Secret Service, in process memory, or in a combination of the two.
 * The combined store tries the persistent backend first on a write and falls back to the shared
 * memory store, while reads look in memory first; writes and removals keep the two from
 * contradicting each other. Failures of libsecret are logged and come back as false or none. Qt's
 * `signals` macro is set aside around the libsecret header, since GLib's headers use that word as
 * an ordinary name.
 */
#include "platform/secret_store.h"

#include "platform/platform_log.h"

#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace frambolt {

namespace {

// The attribute names here must match those passed to the lookup, store and clear calls below, or
// libsecret rejects the call. The entry with a null name ends the list. The schema is static, so
// the returned pointer stays valid for the whole process.
const SecretSchema* framboltSchema()
{
    static const SecretSchema schema = {"org.frambolt.Secret",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// Logs the libsecret failure (never the secret) and releases it.
void logError(const char* what, GError* raw)
{
    // Ownership is taken before the test, so the error is freed on every way out; a null error
    // logs nothing.
    ErrorPtr error(raw);
    if (error)
        qCWarning(lcPlatform, "%s failed: %s", what, error->message);
}

} // namespace

std::optional<QString> MemorySecretStore::read(const QString& key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

bool MemorySecretStore::write(const QString& key, const QString& secret)
{
    std::lock_guard lock(m_mutex);
    m_values[key] = secret;
    return true;
}

// Erasing a key that is not there is no failure: nothing is stored afterwards either way, so the
// answer is true.
bool MemorySecretStore::remove(const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_values.erase(key);
    return true;
}

// The static is built once, on first use, even when threads race for it. Sharing it lets a secret
// kept by one SessionSecretStore be read through another.
std::shared_ptr<MemorySecretStore> MemorySecretStore::session()
{
    static const auto store = std::make_shared<MemorySecretStore>();
    return store;
}

std::unique_ptr<LibsecretSecretStore> LibsecretSecretStore::connect()
{
    GError* error = nullptr;
    // This call only probes whether a service answers and opens its session early. The reference
    // is dropped below because the secret_password functions used later take no service object.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        logError("Connecting to the Secret Service", error);
        return nullptr;
    }
    g_object_unref(service);
    return std::unique_ptr<LibsecretSecretStore>(new LibsecretSecretStore());
}

std::optional<QString> LibsecretSecretStore::read(const QString& key)
{
    GError* error = nullptr;
    const QByteArray name = key.toUtf8();
    // `name` is a local so that its bytes outlive the call, and the final nullptr ends the
    // attribute list. A null result without an error means that no item matches, which is not
    // logged.
    gchar* value = secret_password_lookup_sync(framboltSchema(), nullptr, &error, "application",
                                               "frambolt", "key", name.constData(), nullptr);
    if (error) {
        logError("Reading a secret", error);
        return std::nullopt;
    }
    if (!value)
        return std::nullopt;
    QString result = QString::fromUtf8(value);
    // The text must be copied into the QString before this, as secret_password_free wipes and
    // releases libsecret's buffer.
    secret_password_free(value);
    return result;
}

bool LibsecretSecretStore::write(const QString& key, const QString& secret)
{
    GError* error = nullptr;
    const QByteArray name = key.toUtf8();
    // The label is what a keyring manager shows, so it carries the key name and not the secret:
    // "openAIAPIKey" gives "Frambolt openAIAPIKey". Items are found by their attributes, and
    // storing again with the same ones replaces the item.
    const QByteArray label = QStringLiteral("Frambolt %1").arg(key).toUtf8();
    const QByteArray value = secret.toUtf8();
    const gboolean stored = secret_password_store_sync(
        framboltSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), value.constData(), nullptr,
        &error, "application", "frambolt", "key", name.constData(), nullptr);
    if (!stored) {
        logError("Storing a secret", error);
        return false;
    }
    return true;
}

bool LibsecretSecretStore::remove(const QString& key)
{
    GError* error = nullptr;
    const QByteArray name = key.toUtf8();
    // The returned flag is also false when no item matched, so it is not used: only a set error
    // counts as a failure, and removing an absent key succeeds.
    secret_password_clear_sync(framboltSchema(), nullptr, &error, "application", "frambolt", "key",
                               name.constData(), nullptr);
    if (error) {
        logError("Removing a secret", error);
        return false;
    }
    return true;
}

// A null result from connect() is a valid argument here: it selects memory only.
SessionSecretStore::SessionSecretStore() : SessionSecretStore(LibsecretSecretStore::connect()) {}

SessionSecretStore::SessionSecretStore(std::unique_ptr<SecretStore> persistent)
    : m_persistent(std::move(persistent)), m_memory(MemorySecretStore::session())
{
    if (!m_persistent)
        qCInfo(lcPlatform,
               "No Secret Service reachable; secrets are kept in memory for this session");
}

std::optional<QString> SessionSecretStore::read(const QString& key)
{
    // A value that the Secret Service refused earlier in this session lives in memory.
    if (auto value = m_memory->read(key))
        return value;
    return m_persistent ? m_persistent->read(key) : std::nullopt;
}

bool SessionSecretStore::write(const QString& key, const QString& secret)
{
    if (m_persistent && m_persistent->write(key, secret)) {
        // Reads look in memory first, so an older value left there would hide the new one. If "a"
        // was refused and kept in memory and "b" is then accepted, read() would still return "a"
        // without this.
        m_memory->remove(key);
        return true;
    }
    return m_memory->write(key, secret);
}

bool SessionSecretStore::remove(const QString& key)
{
    // Both places are cleared, or a value held in only one of them would come back on the next
    // read. The memory side cannot fail, so the persistent store alone decides the result.
    m_memory->remove(key);
    return m_persistent ? m_persistent->remove(key) : true;
}

QString SessionSecretStore::backendName() const
{
    return m_persistent ? m_persistent->backendName() : m_memory->backendName();
}

} // namespace frambolt
