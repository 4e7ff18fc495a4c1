#pragma once

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace frambolt {

// A store of named secrets (provider API keys, access tokens). Secrets never go to a
// settings file; a backend keeps each one as its own item under a short key name such as
// "openAIAPIKey".
//
// Thread contract: every call may block briefly (a D-Bus round trip for the Secret
// Service); the model calls them on the main thread only when a value changes.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The stored secret, or none when the key holds nothing.
    virtual std::optional<QString> read(const QString& key) = 0;
    // Stores or replaces the secret; false when the backend refused it.
    virtual bool write(const QString& key, const QString& secret) = 0;
    // Removes the secret; true when nothing is stored afterwards.
    virtual bool remove(const QString& key) = 0;
    // A short name of the backend for diagnostics ("secret-service", "memory").
    virtual QString backendName() const = 0;
};

// Secrets kept in process memory only. `session()` is the one store shared by the whole
// process, used when no Secret Service is reachable: its values last until the process ends.
// Thread contract: guarded by m_mutex; any thread.
class MemorySecretStore final : public SecretStore {
public:
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;
    QString backendName() const override { return QStringLiteral("memory"); }

    static std::shared_ptr<MemorySecretStore> session();

private:
    std::mutex m_mutex;
    std::map<QString, QString> m_values;
};

// The freedesktop Secret Service through libsecret: one item per key with the attributes
// application = "frambolt" and key = <key name>, in the default collection.
class LibsecretSecretStore final : public SecretStore {
public:
    // A store bound to the session bus's Secret Service, or none when no service answers.
    static std::unique_ptr<LibsecretSecretStore> connect();

    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;
    QString backendName() const override { return QStringLiteral("secret-service"); }

private:
    LibsecretSecretStore() = default;
};

// The Secret Service when one is reachable, else the process's memory store. A secret that
// the Secret Service refuses to store is kept in memory for the session instead.
class SessionSecretStore final : public SecretStore {
public:
    SessionSecretStore();
    explicit SessionSecretStore(std::unique_ptr<SecretStore> persistent);

    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;
    QString backendName() const override;

    bool isPersistent() const { return m_persistent != nullptr; }

private:
    std::unique_ptr<SecretStore> m_persistent;
    std::shared_ptr<MemorySecretStore> m_memory;
};

} // namespace frambolt
