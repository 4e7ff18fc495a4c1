#pragma once

// The deployment configuration of the cloud backend, read on demand from the process
// environment and the information dictionary shipped with the application
// (resources/cloud_config.json). Nothing of it is compiled in; the environment overrides
// the shipped file. Pure functions; any thread.

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <expected>
#include <map>
#include <optional>

namespace frambolt {

// Values of any JSON type under text keys; only text values count for configuration.
using CloudInfoDictionary = nlohmann::json;
using CloudEnvironment = std::map<QString, QString>;

struct FramboltFirebaseConfigurationError {
    QString message; // in the user's words: what is missing and what to do

    QString description() const { return message; }
    bool operator==(const FramboltFirebaseConfigurationError&) const = default;
};

struct FramboltFirebaseConfiguration {
    QString apiKey;
    QString authDomain;
    QString projectID;
    QString storageBucket;
    QString messagingSenderID;
    QString appID; // every ":web:" replaced by ":ios:"
    // The backend functions' base, its text always ending with "/". A demo project ("demo-…")
    // lives only in local emulators and has none unless one is configured explicitly.
    std::optional<QUrl> functionsBaseURL;
    std::optional<QString> googleClientID;
    std::optional<QString> googleServerClientID;
    std::optional<QString> reversedGoogleClientID;
    // The desktop OAuth client's secret, sent only in the code exchange (Google's desktop
    // clients require it; it is not confidential there, but is never logged).
    std::optional<QString> googleClientSecret;

    bool operator==(const FramboltFirebaseConfiguration&) const = default;

    // Fails with the text of FRAMBOLT_LOCAL_ACCOUNTS_PROBLEM when the environment holds one:
    // the local accounts could not start (see local_sign_in_service.h).
    static std::expected<FramboltFirebaseConfiguration, FramboltFirebaseConfigurationError>
    load(const CloudInfoDictionary& infoDictionary, const CloudEnvironment& environment);
};

// The process environment as a map.
CloudEnvironment currentProcessEnvironment();

// Whether a service of the project can be reached: a demo project ("demo-…") lives only in
// local emulators, so it reaches a service only through that service's emulator host and
// never sends anything to the real one.
bool projectReachesService(const QString& projectID, const QString& emulatorHost);

// Reads the information dictionary from a JSON file holding one object. A missing or
// unreadable file, or one that is not an object, gives an empty dictionary.
CloudInfoDictionary loadCloudInfoDictionary(const QString& path);

// Text value of a key in the information dictionary, absent for any other type.
std::optional<QString> infoDictionaryText(const CloudInfoDictionary& info, const QString& key);

} // namespace frambolt
