#include "cloud/firebase_configuration.h"

#include "cloud/local_sign_in_service.h"
#include "core/atomic_file.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <array>
#include <initializer_list>

namespace frambolt {

namespace {

using Names = std::initializer_list<const char*>;

std::optional<QString> lookUp(const CloudInfoDictionary& info, const CloudEnvironment& env,
                              Names names)
{
    for (const char* name : names) {
        const QString key = QString::fromLatin1(name);
        if (auto it = env.find(key); it != env.end()) {
            const QString value = it->second.trimmed();
            if (!value.isEmpty())
                return value;
        }
        if (auto value = infoDictionaryText(info, key)) {
            const QString trimmed = value->trimmed();
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return std::nullopt;
}

// The project's HTTPS-functions host in the region "us-central1".
std::optional<QUrl> defaultFunctionsURL(const QString& projectID)
{
    QUrl url(QStringLiteral("https://us-central1-%1.cloudfunctions.net/").arg(projectID),
             QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> parseFunctionsURL(const QString& text)
{
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QString> infoDictionaryText(const CloudInfoDictionary& info, const QString& key)
{
    if (!info.is_object())
        return std::nullopt;
    auto it = info.find(key.toStdString());
    if (it == info.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::expected<FramboltFirebaseConfiguration, FramboltFirebaseConfigurationError>
FramboltFirebaseConfiguration::load(const CloudInfoDictionary& info, const CloudEnvironment& env)
{
    struct Required {
        const char* label;
        Names names;
        QString FramboltFirebaseConfiguration::*field;
    };
    const std::array<Required, 6> required{{
        {"API key",
         {"FRAMBOLT_FIREBASE_API_KEY", "VITE_FIREBASE_API_KEY", "FramboltFirebaseAPIKey"},
         &FramboltFirebaseConfiguration::apiKey},
        {"Auth domain",
         {"FRAMBOLT_FIREBASE_AUTH_DOMAIN", "VITE_FIREBASE_AUTH_DOMAIN",
          "FramboltFirebaseAuthDomain"},
         &FramboltFirebaseConfiguration::authDomain},
        {"Project ID",
         {"FRAMBOLT_FIREBASE_PROJECT_ID", "VITE_FIREBASE_PROJECT_ID", "FramboltFirebaseProjectID"},
         &FramboltFirebaseConfiguration::projectID},
        {"Storage bucket",
         {"FRAMBOLT_FIREBASE_STORAGE_BUCKET", "VITE_FIREBASE_STORAGE_BUCKET",
          "FramboltFirebaseStorageBucket"},
         &FramboltFirebaseConfiguration::storageBucket},
        {"Messaging sender ID",
         {"FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "VITE_FIREBASE_MESSAGING_SENDER_ID",
          "FramboltFirebaseMessagingSenderID"},
         &FramboltFirebaseConfiguration::messagingSenderID},
        {"App ID",
         {"FRAMBOLT_FIREBASE_APP_ID", "VITE_FIREBASE_APP_ID", "FramboltFirebaseAppID"},
         &FramboltFirebaseConfiguration::appID},
    }};

    // The local accounts' wrapper could not start them, and says why.
    if (auto it = env.find(QStringLiteral("FRAMBOLT_LOCAL_ACCOUNTS_PROBLEM")); it != env.end())
        if (auto problem = localServiceText(it->second))
            return std::unexpected(FramboltFirebaseConfigurationError{*problem});

    FramboltFirebaseConfiguration config;
    QStringList missing;
    for (const Required& r : required) {
        if (auto value = lookUp(info, env, r.names))
            config.*(r.field) = *value;
        else
            missing << QString::fromLatin1(r.label);
    }
    if (!missing.isEmpty()) {
        return std::unexpected(FramboltFirebaseConfigurationError{
            QStringLiteral("Firebase auth is not configured. Missing: %1.")
                .arg(missing.join(QStringLiteral(", ")))});
    }

    config.appID.replace(QStringLiteral(":web:"), QStringLiteral(":ios:"));

    std::optional<QUrl> functions;
    if (auto configured = lookUp(info, env,
                                 {"FRAMBOLT_FIREBASE_FUNCTIONS_URL", "VITE_FIREBASE_FUNCTIONS_URL",
                                  "FramboltFirebaseFunctionsURL"})) {
        QString text = *configured;
        if (!text.endsWith(QLatin1Char('/')))
            text += QLatin1Char('/');
        functions = parseFunctionsURL(text);
    }
    const bool demoProject = config.projectID.startsWith(QStringLiteral("demo-"));
    if (!functions && !demoProject)
        functions = defaultFunctionsURL(config.projectID);
    if (!functions && !demoProject) {
        // A project ID that cannot name a host is as good as none.
        return std::unexpected(FramboltFirebaseConfigurationError{
            QStringLiteral("Firebase auth is not configured. Missing: Project ID.")});
    }
    config.functionsBaseURL = functions;

    config.googleClientID =
        lookUp(info, env, {"FRAMBOLT_GOOGLE_CLIENT_ID", "GIDClientID", "FramboltGoogleClientID"});
    config.googleServerClientID = lookUp(
        info, env,
        {"FRAMBOLT_GOOGLE_SERVER_CLIENT_ID", "GIDServerClientID", "FramboltGoogleServerClientID"});
    config.reversedGoogleClientID =
        lookUp(info, env, {"FRAMBOLT_GOOGLE_REVERSED_CLIENT_ID", "FramboltGoogleReversedClientID"});
    config.googleClientSecret =
        lookUp(info, env, {"FRAMBOLT_GOOGLE_CLIENT_SECRET", "FramboltGoogleClientSecret"});
    return config;
}

bool projectReachesService(const QString& projectID, const QString& emulatorHost)
{
    return !emulatorHost.trimmed().isEmpty() || !projectID.startsWith(QStringLiteral("demo-"));
}

CloudEnvironment currentProcessEnvironment()
{
    CloudEnvironment env;
    const QProcessEnvironment process = QProcessEnvironment::systemEnvironment();
    for (const QString& key : process.keys())
        env.emplace(key, process.value(key));
    return env;
}

CloudInfoDictionary loadCloudInfoDictionary(const QString& path)
{
    auto bytes = readWholeFile(path);
    if (!bytes)
        return CloudInfoDictionary::object();
    auto parsed = CloudInfoDictionary::parse(bytes->constData(), bytes->constData() + bytes->size(),
                                             nullptr, false);
    if (!parsed.is_object())
        return CloudInfoDictionary::object();
    return parsed;
}

} // namespace frambolt
