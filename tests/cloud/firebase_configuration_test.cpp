/*
 * Checks how the cloud settings are put together from two sources, a map of environment variables
 * and a JSON object read from a file. Most tests take a complete environment, change the few
 * entries they are about and pass both sources to one load call, which returns either a
 * configuration or an error worded for the user. The tests set no variables of the process itself,
 * so they do not affect one another. The last one also reads real files, to cover the step that
 * produces the JSON object.
 */
#include "cloud/firebase_configuration.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/atomic_file.h"
#include "support/auth_emulator.h"

namespace frambolt {
namespace {

// Returned by value, so each test can remove or replace entries in its own copy. The project ID
// begins with `demo-`, which affects the functions address, and the app ID is of the web form,
// which loading rewrites.
CloudEnvironment fullEnvironment()
{
    return {
        {"FRAMBOLT_FIREBASE_API_KEY", "key-1"},
        {"FRAMBOLT_FIREBASE_AUTH_DOMAIN", "demo.example.test"},
        {"FRAMBOLT_FIREBASE_PROJECT_ID", "demo-frambolt"},
        {"FRAMBOLT_FIREBASE_STORAGE_BUCKET", "demo-frambolt.appspot.test"},
        {"FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "1234"},
        {"FRAMBOLT_FIREBASE_APP_ID", "1:1234:web:abc"},
    };
}

TEST(FirebaseConfiguration, LoadsEveryFieldFromTheEnvironment)
{
    auto config =
        FramboltFirebaseConfiguration::load(CloudInfoDictionary::object(), fullEnvironment());
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->apiKey, "key-1");
    EXPECT_EQ(config->projectID, "demo-frambolt");
    // The environment holds `1:1234:web:abc`; loading replaces the `web` part with `ios` and keeps
    // the rest.
    EXPECT_EQ(config->appID, "1:1234:ios:abc");
    // A demo project lives only in local emulators: no functions base unless configured.
    EXPECT_FALSE(config->functionsBaseURL);
    // The Google client IDs are optional: loading succeeds without them and leaves them unset.
    EXPECT_FALSE(config->googleClientID);
    EXPECT_FALSE(config->googleServerClientID);
    EXPECT_FALSE(config->reversedGoogleClientID);
}

// One lookup of the project ID. The changes are applied to a fresh full environment, and the file
// contents are passed as they stand.
struct LookupCase {
    const char* name;
    CloudEnvironment env;       // added to / replacing the full environment
    std::vector<QString> unset; // removed from the full environment
    CloudInfoDictionary info;
    QString expectedProjectID;
};

TEST(FirebaseConfiguration, LookupOrderAcrossNamesAndSources)
{
    // Names are tried in a fixed order, and for each name the environment is asked before the
    // file. With `VITE_FIREBASE_PROJECT_ID` in the environment and `FRAMBOLT_FIREBASE_PROJECT_ID`
    // in the file, the file wins because its name comes first; against `FramboltFirebaseProjectID`
    // in the file, the environment wins. A blank or non-text value does not end the search, which
    // goes on to the next name.
    const std::vector<LookupCase> cases{
        {"environment beats the file under the same name",
         {{"FRAMBOLT_FIREBASE_PROJECT_ID", "from-env"}},
         {},
         {{"FRAMBOLT_FIREBASE_PROJECT_ID", "from-file"}},
         "from-env"},
        {"earlier name in the file beats a later name in the environment",
         {{"VITE_FIREBASE_PROJECT_ID", "vite-env"}},
         {"FRAMBOLT_FIREBASE_PROJECT_ID"},
         {{"FRAMBOLT_FIREBASE_PROJECT_ID", "frambolt-file"}},
         "frambolt-file"},
        {"earlier name in the environment beats a later name in the file",
         {{"VITE_FIREBASE_PROJECT_ID", "vite-env"}},
         {"FRAMBOLT_FIREBASE_PROJECT_ID"},
         {{"FramboltFirebaseProjectID", "plist-name"}},
         "vite-env"},
        {"blanks and newlines count as missing",
         {{"FRAMBOLT_FIREBASE_PROJECT_ID", " \n\t "}, {"VITE_FIREBASE_PROJECT_ID", "next-one"}},
         {},
         CloudInfoDictionary::object(),
         "next-one"},
        {"surrounding blanks are trimmed",
         {{"FRAMBOLT_FIREBASE_PROJECT_ID", "  padded \n"}},
         {},
         CloudInfoDictionary::object(),
         "padded"},
        {"non-text file values are ignored",
         {},
         {"FRAMBOLT_FIREBASE_PROJECT_ID"},
         {{"FRAMBOLT_FIREBASE_PROJECT_ID", 42}, {"FramboltFirebaseProjectID", "text-one"}},
         "text-one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloudEnvironment env = fullEnvironment();
        // Removal comes before the additions, so a key listed in both would end up set.
        for (const auto& key : c.unset)
            env.erase(key);
        for (const auto& [k, v] : c.env)
            env[k] = v;
        auto config = FramboltFirebaseConfiguration::load(c.info, env);
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->projectID, c.expectedProjectID);
    }
}

TEST(FirebaseConfiguration, MissingSettingsAreSaidInTheUsersWords)
{
    CloudEnvironment env = fullEnvironment();
    env.erase("FRAMBOLT_FIREBASE_APP_ID");
    // A value of blanks counts as missing, just like the erased app ID, so the message has to name
    // both settings.
    env["FRAMBOLT_FIREBASE_API_KEY"] = "   ";
    auto config = FramboltFirebaseConfiguration::load(CloudInfoDictionary::object(), env);
    ASSERT_FALSE(config.has_value());
    EXPECT_EQ(config.error().description(),
              "Sign-in is not available: the cloud project set up for Frambolt is incomplete (it "
              "lacks the API key and app ID). Complete its settings as the README's \"Accounts "
              "and the cloud\" says, or remove them to sign in with local accounts.");

    // A number under the App ID key counts as missing too.
    env["FRAMBOLT_FIREBASE_API_KEY"] = "key";
    // The same environment is used again. The API key is back but the app ID is still erased, so
    // the only app ID on offer is the number in the file, and the message names that one setting
    // alone.
    config = FramboltFirebaseConfiguration::load({{"FramboltFirebaseAppID", 7}}, env);
    ASSERT_FALSE(config.has_value());
    EXPECT_TRUE(config.error().message.contains("(it lacks the app ID)"));

    // Nothing configured: the local sign-in service did not come with this start.
    config = FramboltFirebaseConfiguration::load(CloudInfoDictionary::object(), {});
    ASSERT_FALSE(config.has_value());
    EXPECT_EQ(config.error().message,
              "Sign-in is not available: Frambolt was started without its local sign-in service, "
              "and no cloud project is set up. Quit Frambolt and start it again from its menu "
              "entry or with the frambolt command.");
    // With no setting at all the user gets a different message from the one for an incomplete
    // project, and it must not mention a service the user never chose.
    EXPECT_FALSE(config.error().message.contains("Firebase"));
}

TEST(FirebaseConfiguration, AppIDAndFunctionsURLRules)
{
    // An empty `functions` leaves the variable out of the environment, and an empty
    // `expectedFunctions` means that no address may be set.
    struct Case {
        QString projectID;
        QString appID;
        std::optional<QString> functions;
        QString expectedAppID;
        std::optional<QString> expectedFunctions;
    };
    // Each `web` part of an app ID is replaced, not just the first: `1:web:2:web:3` becomes
    // `1:ios:2:ios:3`. A functions address ends in exactly one slash, because resolving a name
    // against `/api` would replace `api`, whereas `/api/` keeps it. Text that is no address is
    // treated like none: an ordinary project falls back to the address built from its ID, a demo
    // project to nothing.
    const std::vector<Case> cases{
        {"frambolt-prod", "1:web:2:web:3", std::nullopt, "1:ios:2:ios:3",
         "https://us-central1-frambolt-prod.cloudfunctions.net/"},
        {"frambolt-prod", "1:ios:x", "https://fn.example.test/api", "1:ios:x",
         "https://fn.example.test/api/"},
        {"frambolt-prod", "1:ios:x", "https://fn.example.test/api/", "1:ios:x",
         "https://fn.example.test/api/"},
        {"frambolt-prod", "1:ios:x", "not a url at all", "1:ios:x",
         "https://us-central1-frambolt-prod.cloudfunctions.net/"},
        // What the local accounts mode gives: a demo project and no functions URL.
        {"demo-frambolt", "1:ios:x", std::nullopt, "1:ios:x", std::nullopt},
        {"demo-frambolt", "1:ios:x", "not a url at all", "1:ios:x", std::nullopt},
        {"demo-frambolt", "1:ios:x", "http://127.0.0.1:5001/demo-frambolt/us-central1", "1:ios:x",
         "http://127.0.0.1:5001/demo-frambolt/us-central1/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.projectID + " " + c.functions.value_or("-")).toStdString());
        CloudEnvironment env = fullEnvironment();
        env["FRAMBOLT_FIREBASE_PROJECT_ID"] = c.projectID;
        env["FRAMBOLT_FIREBASE_APP_ID"] = c.appID;
        if (c.functions)
            env["FRAMBOLT_FIREBASE_FUNCTIONS_URL"] = *c.functions;
        auto config = FramboltFirebaseConfiguration::load(CloudInfoDictionary::object(), env);
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->appID, c.expectedAppID);
        // This stops the test when only one side has an address, so the comparison below never
        // reads an empty optional.
        ASSERT_EQ(config->functionsBaseURL.has_value(), c.expectedFunctions.has_value());
        if (c.expectedFunctions) {
            EXPECT_EQ(config->functionsBaseURL->toString(), *c.expectedFunctions);
        }
    }
}

TEST(FirebaseConfiguration, GoogleClientIDsAreReadNeverDerived)
{
    // The client ID comes from the environment, the server ID and the secret from the file, so a
    // single load mixes both sources. The secret is trimmed like other values, from ` s3 ` to
    // `s3`.
    CloudEnvironment env = fullEnvironment();
    env["FRAMBOLT_GOOGLE_CLIENT_ID"] = "client.apps.example";
    auto config = FramboltFirebaseConfiguration::load(
        {{"FramboltGoogleServerClientID", "server-id"}, {"FramboltGoogleClientSecret", " s3 "}},
        env);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->googleClientID, "client.apps.example");
    EXPECT_EQ(config->googleServerClientID, "server-id");
    EXPECT_EQ(config->googleClientSecret, "s3");
    // The reversed ID could be worked out from the client ID, which is set here, yet it stays
    // empty unless it is configured itself.
    EXPECT_FALSE(config->reversedGoogleClientID);
}

TEST(FirebaseConfiguration, ShippedFileHoldsNoValuesAndIsOverriddenByTheEnvironment)
{
    const QString path = test::AuthEmulator::sourceDir() + "/resources/cloud_config.json";
    const CloudInfoDictionary shipped = loadCloudInfoDictionary(path);
    ASSERT_TRUE(shipped.is_object());
    // An empty object would let the loop below pass without comparing anything.
    ASSERT_FALSE(shipped.empty());
    for (const auto& [key, value] : shipped.items())
        EXPECT_EQ(value, "") << key;

    auto config = FramboltFirebaseConfiguration::load(shipped, fullEnvironment());
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->apiKey, "key-1");

    QTemporaryDir dir;
    // The array is never closed, so the file is not valid JSON. Both a damaged file and an absent
    // one load as an empty object, and the caller can go on with the environment alone.
    ASSERT_TRUE(writeFileAtomically(dir.filePath("bad.json"), "[1, 2").has_value());
    EXPECT_EQ(loadCloudInfoDictionary(dir.filePath("bad.json")), CloudInfoDictionary::object());
    EXPECT_EQ(loadCloudInfoDictionary(dir.filePath("missing.json")), CloudInfoDictionary::object());
}

} // namespace
} // namespace frambolt
