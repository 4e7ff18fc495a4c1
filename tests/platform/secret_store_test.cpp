/*
 * Checks the secret stores by writing, reading and removing values under one key.
 * MemorySecretStore is tried alone, SessionSecretStore without a persistent backend and with one
 * that refuses writes, and LibsecretSecretStore against a private Secret Service. What
 * SessionSecretStore keeps in memory outlives the single store object, so its tests use a random
 * key and remove it at the end.
 */
#include "platform/secret_store.h"

#include "support/private_secret_service.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// A persistent backend that refuses every write, as a locked or read-only keyring does.
// A stand-in: no real keyring can be made to refuse on demand here.
class RefusingStore final : public SecretStore {
public:
    // Finds nothing, so a value read back through a store built on this one can only have come
    // from the memory fallback.
    std::optional<QString> read(const QString&) override { return std::nullopt; }
    bool write(const QString&, const QString&) override { return false; }
    bool remove(const QString&) override { return true; }
    QString backendName() const override { return QStringLiteral("refusing"); }
};

TEST(SecretStoreTest, MemoryStoreRoundTripsAndRemoves)
{
    MemorySecretStore store;
    EXPECT_EQ(store.read("openAIAPIKey"), std::nullopt);
    EXPECT_TRUE(store.write("openAIAPIKey", "sk-1"));
    // Writing an existing key replaces its value: the read below must give sk-2, not sk-1.
    EXPECT_TRUE(store.write("openAIAPIKey", "sk-2"));
    EXPECT_EQ(store.read("openAIAPIKey"), "sk-2");
    EXPECT_TRUE(store.remove("openAIAPIKey"));
    EXPECT_EQ(store.read("openAIAPIKey"), std::nullopt);
}

TEST(SecretStoreTest, WithoutAServiceSecretsLastForTheSessionAcrossStoreInstances)
{
    const QString key =
        QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The null pointer stands for a machine without a service. Braces are needed, because with
        // parentheses this line would declare a function.
        SessionSecretStore first{std::unique_ptr<SecretStore>()};
        EXPECT_FALSE(first.isPersistent());
        EXPECT_EQ(first.backendName(), "memory");
        first.write(key, "value");
    }
    // The first store is already destroyed here, so the value must be held somewhere that both
    // objects share.
    SessionSecretStore second{std::unique_ptr<SecretStore>()};
    EXPECT_EQ(second.read(key), "value");
    second.remove(key);
    EXPECT_EQ(second.read(key), std::nullopt);
}

TEST(SecretStoreTest, ASecretTheServiceRefusesIsKeptInMemory)
{
    const QString key =
        QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SessionSecretStore store{std::make_unique<RefusingStore>()};
    // Reports success although the backend returned false, since the secret was still kept for the
    // session.
    EXPECT_TRUE(store.write(key, "kept"));
    EXPECT_EQ(store.read(key), "kept");
    store.remove(key);
}

// Runs against gnome-keyring's Secret Service on a session bus of the test's own.
TEST(SecretStoreTest, SecretServiceRoundTrip)
{
    // Has to be running before connect() looks for a service.
    test::PrivateSecretService secretService;
    ASSERT_TRUE(secretService.isRunning()) << secretService.error().toStdString();
    auto service = LibsecretSecretStore::connect();
    ASSERT_TRUE(service) << "the Secret Service is not reachable on the private session bus";
    const QString key =
        QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(service->write(key, "secret-value"));
    EXPECT_EQ(service->read(key), "secret-value");
    // A second connection reads the same value, which shows that it reached the service and is not
    // just remembered by the first object.
    EXPECT_EQ(LibsecretSecretStore::connect()->read(key), "secret-value");
    EXPECT_TRUE(service->remove(key));
    EXPECT_EQ(service->read(key), std::nullopt);
}

} // namespace
} // namespace frambolt
