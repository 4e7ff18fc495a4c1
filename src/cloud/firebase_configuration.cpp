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

// What the sign-in window says when Frambolt has neither a cloud project nor the local sign-in
// service, which its command and menu entry start beside it.
const QString kNoSignInService = QStringLiteral(
    "Sign-in is not available: Frambolt was started without its local sign-in service, and no "
    "cloud project is set up. Quit Frambolt and start it again from its menu entry or with the "
    "frambolt command.");

// A cloud project set up with some of its settings only: which ones it lacks, in words.
FramboltFirebaseConfigurationError incompleteProject(const QStringList& missing)
{
    QString names = missing.join(QStringLiteral(", "));
    if (missing.size() > 1)
        names.replace(names.lastIndexOf(QStringLiteral(", ")), 2, QStringLiteral(" and "));
    return {QStringLiteral("Sign-in is not available: the cloud project set up for Frambolt is "
                           "incomplete (it lacks the %1). Complete its settings as the README's "
                           "\"Accounts and the cloud\" says, or remove them to sign in with "
                           "local accounts.")
                .arg(names)};
}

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
        {"sign-in domain",
         {"FRAMBOLT_FIREBASE_AUTH_DOMAIN", "VITE_FIREBASE_AUTH_DOMAIN",
          "FramboltFirebaseAuthDomain"},
         &FramboltFirebaseConfiguration::authDomain},
        {"project ID",
         {"FRAMBOLT_FIREBASE_PROJECT_ID", "VITE_FIREBASE_PROJECT_ID", "FramboltFirebaseProjectID"},
         &FramboltFirebaseConfiguration::projectID},
        {"storage bucket",
         {"FRAMBOLT_FIREBASE_STORAGE_BUCKET", "VITE_FIREBASE_STORAGE_BUCKET",
          "FramboltFirebaseStorageBucket"},
         &FramboltFirebaseConfiguration::storageBucket},
        {"messaging sender ID",
         {"FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "VITE_FIREBASE_MESSAGING_SENDER_ID",
          "FramboltFirebaseMessagingSenderID"},
         &FramboltFirebaseConfiguration::messagingSenderID},
        {"app ID",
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
    if (missing.size() == static_cast<qsizetype>(required.size()))
        return std::unexpected(FramboltFirebaseConfigurationError{kNoSignInService});
    if (!missing.isEmpty())
        return std::unexpected(incompleteProject(missing));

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
        return std::unexpected(incompleteProject({QStringLiteral("project ID")}));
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
