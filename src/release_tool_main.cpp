// frambolt-release: publishes a packaged release the way the updates window's administrator
// section does, through the same publisher.
//
// frambolt-release publish --archive <Frambolt-…​.tar.gz> [--deb <frambolt_….deb>]
//     --notes <file> [--title <text>] [--version <v> --build <n>] [--config <cloud_config.json>]
//     [--signing-key-file <pem>]
// frambolt-release import-key <pem file>
//
// The administrator's ID token comes from FRAMBOLT_RELEASE_ID_TOKEN (the server refuses
// everyone else); the signing key from the Secret Service item "Frambolt release signing
// key" unless a file is named (throwaway keys of tests). Neither is ever printed.

#include "cloud/release/release_assets.h"
#include "cloud/release/release_publisher.h"
#include "cloud/release/release_publishing_setup.h"
#include "cloud/release/release_signing_key.h"
#include "platform/secret_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace frambolt;

// Returns the exit status of a failure, so main and importKey can report and leave in one
// statement.
int fail(const QString& message)
{
    QTextStream(stderr) << "frambolt-release: " << message << '\n';
    return 1;
}

// An empty result stands for an empty file as well as for one that cannot be opened; callers
// cannot tell the two apart.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The publisher named by the token's claims; the server checks the token itself.
ReleasePublisherIdentity publisherOf(const QString& idToken)
{
    // An ID token is a JWT of three parts joined by dots, whose middle part holds the claims as
    // base64url JSON. With another number of parts the payload stays empty, the claims become an
    // empty object and the uid an empty string.
    const QStringList parts = idToken.split(QLatin1Char('.'));
    const QByteArray payload =
        parts.size() == 3
            ? QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding)
            : QByteArray();
    const QJsonObject claims = QJsonDocument::fromJson(payload).object();
    ReleasePublisherIdentity publisher;
    // The "sub" claim steps in when "user_id" is missing or is not a string.
    publisher.uid = claims.value(QStringLiteral("user_id"))
                        .toString(claims.value(QStringLiteral("sub")).toString());
    // Email and name are set only when the token has them; otherwise the fields keep their initial
    // state.
    if (const QString email = claims.value(QStringLiteral("email")).toString(); !email.isEmpty())
        publisher.email = email;
    if (const QString name = claims.value(QStringLiteral("name")).toString(); !name.isEmpty())
        publisher.displayName = name;
    return publisher;
}

int importKey(const QString& path)
{
    const QByteArray pem = readFile(path);
    // The key is parsed before anything is stored, so text that does not parse cannot replace a
    // key stored earlier.
    if (const auto key = ReleaseSigningKey::fromPem(pem); !key)
        return fail(key.error());
    auto store = LibsecretSecretStore::connect();
    // Latin-1 maps each byte to one character, and publish converts back with toLatin1(), so the
    // PEM text survives the round trip unchanged.
    if (!store || !store->write(releaseSigningKeySecretName, QString::fromLatin1(pem)))
        return fail(QStringLiteral("The Secret Service did not store the key."));
    QTextStream(stdout) << "Stored the signing key in \"" << releaseSigningKeySecretName << "\".\n";
    return 0;
}

} // namespace

// Exit status 0 means published with the feed regenerated, 2 published without that, and 1 any
// failure reported here.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("publish or import-key"));
    // The value name makes each option take an argument.
    for (const char* name :
         {"archive", "deb", "notes", "title", "version", "build", "config", "signing-key-file"})
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("value")});
    // process() ends the program itself for --help and for an unknown option, so the code below
    // sees only arguments that parsed.
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    // value(0) gives an empty string when there is no argument, so no length check is needed
    // first. An import-key with a wrong number of arguments falls through to the usage message.
    if (positional.value(0) == QLatin1String("import-key") && positional.size() == 2)
        return importKey(positional[1]);
    if (positional.value(0) != QLatin1String("publish"))
        return fail(QStringLiteral("usage: frambolt-release publish --archive <file> … | "
                                   "import-key <pem file>"));

    const QString archive = parser.value(QStringLiteral("archive"));
    if (archive.isEmpty() || !parser.isSet(QStringLiteral("notes")))
        return fail(QStringLiteral("publish needs --archive and --notes."));
    // Version and build are settled separately, each from its option first and then from the
    // archive's file name. With --version 2.0 and a name that carries build 41, the result is 2.0
    // and 41. The 0 set here is only a filler and is never used as the build.
    std::optional<FramboltAppVersion> version;
    if (parser.isSet(QStringLiteral("version")))
        version = FramboltAppVersion{parser.value(QStringLiteral("version")), 0};
    const auto named = releaseVersionFromArtifactName(QFileInfo(archive).fileName());
    const QString versionText = version ? version->shortVersion
                                : named ? named->shortVersion
                                        : QString();
    const QString buildText = parser.isSet(QStringLiteral("build"))
                                  ? parser.value(QStringLiteral("build"))
                              : named ? QString::number(named->buildNumber)
                                      : QString();

    // Trimming drops a line break that came along when the variable was filled from a file.
    const QByteArray idToken = qgetenv("FRAMBOLT_RELEASE_ID_TOKEN").trimmed();
    if (idToken.isEmpty())
        return fail(
            QStringLiteral("Set FRAMBOLT_RELEASE_ID_TOKEN to an administrator's ID token."));
    QByteArray pem;
    // A named key file wins, and the Secret Service is then not contacted at all. If no source
    // yields a key, pem stays empty and goes into the request like that.
    if (parser.isSet(QStringLiteral("signing-key-file"))) {
        pem = readFile(parser.value(QStringLiteral("signing-key-file")));
    } else if (auto store = LibsecretSecretStore::connect()) {
        pem = store->read(releaseSigningKeySecretName).value_or(QString()).toLatin1();
    }

    // The default path starts at the program's own directory, not the working directory, so the
    // tool can be started from anywhere. The same file later supplies the public keys.
    const QString config =
        parser.isSet(QStringLiteral("config"))
            ? parser.value(QStringLiteral("config"))
            : QDir(QCoreApplication::applicationDirPath())
                  .filePath(QStringLiteral("../share/frambolt/resources/cloud_config.json"));
    const CloudInfoDictionary info = loadCloudInfoDictionary(config);
    const CloudEnvironment environment = currentProcessEnvironment();
    const auto endpoints = releasePublishingEndpoints(info, environment);
    if (!endpoints)
        return fail(
            UpdateServiceError{UpdateServiceError::Kind::firebaseUnavailable}.description());

    HttpClient http;
    // The lambda holds its own copy of the token and hands it over at once, in the callback form
    // that the clients and the publisher take.
    const auto tokens = [token = QString::fromLatin1(idToken)](auto use) { use(token); };
    DocumentClient documents(http, endpoints->projectID, endpoints->databaseEmulatorHost, tokens);
    StorageClient storage(http, endpoints->projectID, endpoints->bucket,
                          endpoints->storageEmulatorHost);
    // Locals are destroyed in reverse order, so the publisher goes before the clients, and those
    // before the HttpClient they were built with.
    ReleasePublisher publisher({documents, storage, endpoints->bucket, endpoints->downloadOrigin,
                                tokens, shippedReleasePublicKeys(config)});

    ReleasePublishRequest request;
    request.version = versionText;
    request.buildNumber = buildText;
    request.title = parser.value(QStringLiteral("title"));
    request.changelog = QString::fromUtf8(readFile(parser.value(QStringLiteral("notes"))));
    request.archivePath = archive;
    if (parser.isSet(QStringLiteral("deb")))
        request.packagePath = parser.value(QStringLiteral("deb"));
    request.publisher = publisherOf(QString::fromLatin1(idToken));
    request.signingKeyPem = pem;
    pem.fill('\0');

    // Starts as failure, so a path that never reaches the success branch cannot exit with 0.
    int status = 1;
    // The callback holds references to status and app, so it has to run while main is still
    // waiting below.
    publisher.publish(std::move(request), [&status, &app](ReleasePublishResult result) {
        if (!result) {
            fail(result.error().description);
        } else {
            const FramboltAppRelease& release = result->release;
            QTextStream out(stdout);
            // A warning takes the place of the success line, but the document and links are still
            // printed because the release exists.
            if (result->warning)
                out << *result->warning << '\n';
            else
                out << "Published v" << release.version << " (" << release.buildNumber << ")\n";
            out << "  document  " << releaseCollection << '/' << release.id << '\n'
                << "  archive   " << release.downloadURL.toString() << '\n';
            if (release.diskImageDownloadURL)
                out << "  package   " << release.diskImageDownloadURL->toString() << '\n';
            status = result->feedRegenerated ? 0 : 2;
        }
        app.quit();
    });
    // publish() may have called back before it returned. quit() has no effect before exec(), so
    // entering the event loop then would wait forever.
    if (publisher.isPublishing())
        app.exec();
    return status;
}
