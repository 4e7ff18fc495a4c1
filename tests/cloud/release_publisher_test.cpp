/*
 * Publishes releases to document and storage servers on loopback and follows them from typed form
 * values to an installed program. The first tests cover the conversions alone: versions, build
 * numbers, file names and document fields. The fixture then makes a release tree, a package and a
 * signing key and wires a publisher to the servers; its tests adjust a request, publish, wait, and
 * compare the result with what the servers stored. Failures are set up on the servers before the
 * publication they should hit. Two tests go on as an installed copy would, reading the feed,
 * downloading, verifying and replacing an older installation.
 */
#include "cloud/release/release_publisher.h"

#include "cloud/release/release_assets.h"
#include "cloud/release/release_signing_key.h"
#include "cloud/updates/release_feed.h"
#include "cloud/updates/release_manifest.h"
#include "cloud/updates/update_archive.h"
#include "cloud/updates/update_installation.h"
#include "cloud/updates/update_installer.h"
#include "cloud_test_support.h"
#include "release_test_keys.h"
#include "support/fake_document_server.h"
#include "support/fake_upload_servers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace frambolt {
namespace {

using test::Await;
using ErrorKind = UpdateServiceError::Kind;

// The storage client and the public download addresses must name the same bucket, or the feed and
// the archives would not be found where they were uploaded.
const QString bucket = QStringLiteral("demo-frambolt.appspot.com");

TEST(ReleaseValues, VersionsBuildNumbersAndDocumentIDs)
{
    // Surrounding spaces are dropped, but the version keeps its two parts: "1.2" is not filled up
    // to "1.2.0", so its document ID is "linux-1-2".
    EXPECT_EQ(normalizedReleaseVersion(" 1.2 ").value(), "1.2");
    EXPECT_EQ(releaseDocumentID("1.2"), "linux-1-2");
    EXPECT_EQ(releaseDocumentID("1.10.2"), "linux-1-10-2");
    // Two or three numeric parts are accepted, four or one are not. The last entry uses full-width
    // digits, which Unicode-aware digit tests accept, so the check has to ask for ASCII digits.
    for (const char* typed : {"1.2.3.4", "1", "v1.2", "1..2", "", "1.2.", "１.２"})
        EXPECT_EQ(normalizedReleaseVersion(typed).error().kind, ErrorKind::invalidVersion) << typed;

    EXPECT_EQ(parsedReleaseBuildNumber("+7").value(), 7);
    EXPECT_EQ(parsedReleaseBuildNumber(" 42\n").value(), 42);
    // The last value does not fit in 64 bits; it must be refused as well, not wrapped or cut to
    // some other number.
    for (const char* typed : {"0", "-3", "7a", "", " ", "99999999999999999999"})
        EXPECT_EQ(parsedReleaseBuildNumber(typed).error().kind, ErrorKind::invalidBuildNumber)
            << typed;
}

TEST(ReleaseValues, ArtifactNamesAndByteSizes)
{
    const auto named = releaseVersionFromArtifactName("Frambolt-1.4.2-b37-linux-x86_64.tar.gz");
    ASSERT_TRUE(named);
    EXPECT_EQ(*named, (FramboltAppVersion{"1.4.2", 37}));
    // The build is taken from the last "-b": "-beta" also starts with those characters, but
    // belongs to the version, which gives "2.0-beta" and 3.
    EXPECT_EQ(releaseVersionFromArtifactName("Frambolt-2.0-beta-b3.tar.gz"),
              (FramboltAppVersion{"2.0-beta", 3}));
    // In turn: no build part, a lower-case prefix, build zero, and nothing between the prefix and
    // the build.
    for (const char* name : {"Frambolt-1.4.2.tar.gz", "frambolt-1.4.2-b3.tar.gz",
                             "Frambolt-1.4.2-b0.tar.gz", "Frambolt--b3.tar.gz"})
        EXPECT_FALSE(releaseVersionFromArtifactName(name)) << name;

    // A sparse file occupies far fewer blocks than its length: the byte count is what a
    // download must match.
    QTemporaryDir dir;
    QFile file(dir.filePath("archive.tar.gz"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(1'234'567));
    file.close();
    EXPECT_EQ(releaseFileSize(file.fileName()), 1'234'567);
    // A missing file and a folder both give 0 rather than an error, so a caller has to treat 0 as
    // having no usable file.
    EXPECT_EQ(releaseFileSize(dir.filePath("missing")), 0);
    EXPECT_EQ(releaseFileSize(dir.path()), 0);
}

TEST(ReleaseDocumentReading, FieldsFallBackWithoutInvalidatingTheRelease)
{
    using namespace docvalue;
    // Apart from the version and the address, each field is off in its own way: a build stored as
    // text, a size that is no number, a blank title, and a date stored as an integer instead of a
    // timestamp.
    Fields fields = {
        {"version", text(" 1.4.2 ")}, {"downloadURL", text("https://example.test/a.tar.gz")},
        {"build", text("42")},        {"fileSize", text("big")},
        {"title", text("   ")},       {"publishedAt", integer(1700000000)}};
    auto release = releaseFromDocument(fields, "linux-1-4-2");
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, "1.4.2");
    // Text holding a number is still read as one, while the unusable fields below become empty and
    // leave the release valid.
    EXPECT_EQ(release->buildNumber, 42);
    EXPECT_FALSE(release->fileSizeBytes);
    EXPECT_FALSE(release->title);
    EXPECT_FALSE(release->publishedAt);

    // 42.9 is cut to 42; rounding would give 43.
    fields["build"] = number(42.9);
    // The platform is compared without regard to case or surrounding spaces. The first read had no
    // platform field at all and was accepted too.
    fields["platform"] = text(" Linux ");
    EXPECT_EQ(releaseFromDocument(fields, "x")->buildNumber, 42);
    // Each entry spoils one field in a copy of fields that were just accepted, so the refusal can
    // only come from that field. An absent platform passes, but an empty one does not.
    for (const auto& [key, value] :
         std::vector<std::pair<const char*, Value>>{{"platform", text("windows")},
                                                    {"platform", text("")},
                                                    {"version", text(" ")},
                                                    {"downloadURL", text("not a url")}}) {
        Fields broken = fields;
        broken[key] = value;
        EXPECT_FALSE(releaseFromDocument(broken, "x")) << key;
    }
}

TEST(ReleaseDocumentWriting, ThePublisherNameFallsBackToTheOverrideOfAListedAddress)
{
    struct Case {
        std::optional<QString> name;
        std::optional<QString> email;
        docvalue::Value stored;
    };
    // A name that is not blank wins after trimming. Otherwise the address is looked up, trimmed
    // and without regard to case, and an address with no override leaves the name null.
    const std::vector<Case> cases{
        {" Ada ", "releases@frambolt.app", docvalue::text("Ada")},
        {"  ", " RELEASES@Frambolt.app ", docvalue::text("Frambolt Team")},
        {std::nullopt, "releases@frambolt.app", docvalue::text("Frambolt Team")},
        // The address itself is stored beside the name, never as it.
        {" ", "ada@example.test", docvalue::null()},
        {std::nullopt, std::nullopt, docvalue::null()},
    };
    FramboltAppRelease release{"linux-1-0", "1.0", 1, {}};
    release.downloadURL = QUrl(QStringLiteral("https://example.test/a.tar.gz"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email.value_or("(none)").toStdString());
        // The identity takes the address before the name, the reverse of the order in Case; both
        // are optional strings, so swapping them would still compile.
        const docvalue::Fields fields =
            releaseDocumentFields(release, ReleasePublisherIdentity{"uid-1", c.email, c.name});
        EXPECT_EQ(fields.at("publishedByName"), c.stored);
    }
}

// A publication against the loopback document and storage servers, with a release tree made
// in the test and a throwaway signing key the "installed copies" of the test trust.
class ReleasePublisherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asset copies go to a temporary folder of this test's own, so the checks that none
        // is left behind see only this test's files, whatever runs beside it.
        ASSERT_TRUE(privateTemp.isValid());
        // Saved before it is overwritten, so TearDown can put it back. The fixture's own folders
        // already exist by now, since members are constructed before SetUp runs.
        if (qEnvironmentVariableIsSet("TMPDIR"))
            previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", privateTemp.path().toUtf8());
        tree = makeTree("1.4.2", 37);
        package = temp.filePath("frambolt_1.4.2-37_amd64.deb");
        // The file is closed when this object goes out of scope at the end of SetUp, so the bytes
        // are on disk before a test publishes them.
        QFile deb(package);
        ASSERT_TRUE(deb.open(QIODevice::WriteOnly));
        deb.write("!<arch>\ndebian-binary\n");
    }

    // The variable belongs to the whole process; without this, later tests would look for
    // temporary files in a folder that is deleted with this fixture.
    void TearDown() override
    {
        if (previousTemp)
            qputenv("TMPDIR", *previousTemp);
        else
            qunsetenv("TMPDIR");
    }

    QTemporaryDir privateTemp;
    // Empty when the variable was not set, which differs from being set to an empty value.
    std::optional<QByteArray> previousTemp;

    // Lays out a small installation: a program, its update helper, a resources folder and a
    // VERSION file. The folder is named after the version and build, so trees of different builds
    // can stand side by side in temp.
    QString makeTree(const QString& version, int build)
    {
        const QString root = temp.filePath(QStringLiteral("tree-%1-%2").arg(version).arg(build));
        QDir().mkpath(root + "/bin");
        QDir().mkpath(root + "/share/frambolt/resources");
        QFile program(root + "/bin/frambolt");
        program.open(QIODevice::WriteOnly);
        // When started, the script creates the file named by the environment variable. The install
        // test runs the update helper on this tree and expects it to report success.
        program.write("#!/bin/sh\ntouch \"$FRAMBOLT_UPDATE_HEALTH_MARK\"\n");
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        program.close();
        QFile helper(root + "/bin/frambolt-update-helper");
        helper.open(QIODevice::WriteOnly);
        helper.write("helper");
        QFile stamp(root + "/VERSION");
        stamp.open(QIODevice::WriteOnly);
        // The stamp is the version, a space and the build, for example "1.4.2 37"; the tests write
        // the stamps of their older installations in the same form.
        stamp.write(QStringLiteral("%1 %2\n").arg(version).arg(build).toUtf8());
        return root;
    }

    // The defaults make a request that publishes, so a test changes just what it is about. The
    // blank title, the spaces around the name and address and the final newline of the changelog
    // are deliberate: the stored fields show how each is treated. The archive path is a folder
    // here, which the publisher has to pack first.
    ReleasePublishRequest request(const QString& version = "1.4.2", const QString& build = "37")
    {
        ReleasePublishRequest r;
        r.version = version;
        r.buildNumber = build;
        r.title = "  ";
        r.changelog = "- Keep zoom when trimming.\n- Faster export.\n";
        r.archivePath = tree;
        r.packagePath = package;
        r.publisher = {"admin-1", QStringLiteral("Admin@Example.test "), QStringLiteral(" Ada ")};
        r.signingKeyPem = key.privatePem();
        return r;
    }

    // Waits for the publication to finish before returning, so the caller can look at the servers
    // straight away. A test that needs two publications at once calls the publisher directly.
    ReleasePublishResult publish(ReleasePublishRequest r)
    {
        Await<ReleasePublishResult> done;
        publisher.publish(std::move(r), done.callback());
        return done.wait(30'000);
    }

    std::string storedPath(const std::string& path) { return documents.fields(path)->dump(); }
    // A missing document or field comes back as JSON null, so a comparison fails with a readable
    // message instead of dereferencing an empty optional.
    nlohmann::json field(const std::string& document, const char* name)
    {
        const auto fields = documents.fields(document);
        return fields && fields->contains(name) ? (*fields)[name] : nlohmann::json();
    }

    // The order of these members matters: they are constructed from top to bottom and destroyed in
    // reverse, so the servers and the HTTP client exist before the clients built on them, and the
    // publisher goes first.
    QTemporaryDir temp;
    QString tree;
    QString package;
    test::ReleaseTestKey key;
    test::FakeDocumentServer documents;
    test::FakeStorageServer storage;
    HttpClient http;
    DocumentClient documentClient{http, "demo-frambolt", documents.host()};
    StorageClient storageClient{http, "demo-frambolt", bucket, storage.host(),
                                UploadRetryPolicy{{0}}};
    // The token function passes a fixed token on at once, without a sign-in, and this test's own
    // key is the only one trusted.
    ReleasePublisher publisher{{documentClient,
                                storageClient,
                                bucket,
                                QUrl(storage.baseUrl()),
                                [](auto use) { use(QStringLiteral("admin-token")); },
                                {key.publicKey()}}};
};

TEST_F(ReleasePublisherTest, RefusedInputSendsNothing)
{
    struct Case {
        QString version, build, changelog;
        ErrorKind kind;
    };
    // Each row has one bad value and is otherwise good, so the expected kind names the check that
    // stopped it. The changelog in the last row is only whitespace, which counts as missing.
    for (const Case& c : std::vector<Case>{{"1.2.3.4", "37", "- a", ErrorKind::invalidVersion},
                                           {"v1.2", "37", "- a", ErrorKind::invalidVersion},
                                           {"1.2", "0", "- a", ErrorKind::invalidBuildNumber},
                                           {"1.2", "-3", "- a", ErrorKind::invalidBuildNumber},
                                           {"1.2", "7a", "- a", ErrorKind::invalidBuildNumber},
                                           {"1.2", "", "- a", ErrorKind::invalidBuildNumber},
                                           {"1.2", "7", " \n ", ErrorKind::missingChangelog}}) {
        ReleasePublishRequest r = request(c.version, c.build);
        r.changelog = c.changelog;
        const auto result = publish(r);
        ASSERT_FALSE(result);
        ASSERT_TRUE(result.error().serviceError);
        EXPECT_EQ(result.error().serviceError->kind, c.kind) << c.version.toStdString();
    }
    // A key the installed copies do not trust stops the publication before any upload.
    test::ReleaseTestKey stranger;
    ReleasePublishRequest untrusted = request();
    // The key itself is well formed and differs only in not being among the publisher's trusted
    // keys.
    untrusted.signingKeyPem = stranger.privatePem();
    const auto refused = publish(untrusted);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description, "This signing key is not trusted by Frambolt builds.");
    // So does an archive of another build than the one typed.
    const auto mismatched = publish(request("1.4.2", "38"));
    ASSERT_FALSE(mismatched);
    EXPECT_EQ(mismatched.error().description,
              "The archive holds Frambolt v1.4.2 (37), not v1.4.2 (38).");

    // The servers are new for each test, so empty request lists here cover every refusal above,
    // not just the last one.
    EXPECT_TRUE(documents.requests().empty());
    EXPECT_TRUE(storage.requests().empty());
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"FramboltReleaseAsset-*"}).isEmpty());
}

TEST_F(ReleasePublisherTest, PublishesTheSignedReleaseItsFeedAndAnInstallableArchive)
{
    // The spaces and the plus sign must not reach the stored values: the ID, version and build
    // below are those of a plain "1.4.2" and "37".
    const auto result = publish(request(" 1.4.2 ", "+37"));
    ASSERT_TRUE(result) << result.error().description.toStdString();
    EXPECT_TRUE(result->feedRegenerated);
    EXPECT_FALSE(result->warning);
    const FramboltAppRelease& release = result->release;
    EXPECT_EQ(release.id, "linux-1-4-2");
    EXPECT_EQ(release.version, "1.4.2");
    EXPECT_EQ(release.buildNumber, 37);
    EXPECT_TRUE(release.publishedAt);
    EXPECT_TRUE(isReleaseSignatureValid(release, {key.publicKey()}));

    const std::string doc = "appReleases/linux-1-4-2";
    EXPECT_EQ(field(doc, "platform"), docvalue::text("linux"));
    EXPECT_EQ(field(doc, "build"), docvalue::integer(37));
    // The expected number is 1 × 10^12 + 4 × 10^9 + 2 × 10^6 + 37, with the version parts ahead of
    // the build. By the same sum 1.4.3 build 1 gives 1004003000001, which ranks higher although
    // its build is lower.
    EXPECT_EQ(field(doc, "releaseRank"), docvalue::integer(1'004'002'000'037));
    // The request's title was two spaces; it is stored as null rather than as blank text.
    EXPECT_TRUE(docvalue::isNull(field(doc, "title")));
    EXPECT_EQ(field(doc, "changelog"),
              docvalue::text("- Keep zoom when trimming.\n- Faster export."));
    EXPECT_EQ(field(doc, "publishedByUID"), docvalue::text("admin-1"));
    EXPECT_EQ(field(doc, "publishedByName"), docvalue::text("Ada"));
    // Stored exactly as given, with its trailing space, while the name above was trimmed.
    EXPECT_EQ(field(doc, "publishedByEmail"), docvalue::text("Admin@Example.test "));
    for (const char* stamp : {"publishedAt", "updatedAt", "createdAt"})
        EXPECT_TRUE(field(doc, stamp).contains("timestampValue")) << stamp;

    // The archive: the tree archived under one top folder, its byte count and checksum.
    const std::string archivePath = release.storagePath->toStdString();
    // Only the start is compared, because the rest of the path differs between publications, even
    // of the same version and build.
    EXPECT_TRUE(archivePath.starts_with("app-releases/Frambolt-1.4.2-37-"));
    const auto archive = storage.object(archivePath);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->contentType, "application/gzip");
    // The request named a folder, so the size has to be that of the packed archive the server
    // received.
    EXPECT_EQ(release.fileSizeBytes, std::int64_t(archive->bytes.size()));
    EXPECT_EQ(release.assetFileName, "Frambolt-1.4.2-b37-linux-x86_64.tar.gz");
    // The package: its fixed name, type and download disposition.
    EXPECT_EQ(release.diskImageStoragePath, "app-releases/Frambolt-1.4.2-37-amd64.deb");
    const auto deb = storage.object("app-releases/Frambolt-1.4.2-37-amd64.deb");
    ASSERT_TRUE(deb);
    EXPECT_EQ(deb->contentType, "application/vnd.debian.binary-package");
    EXPECT_EQ(deb->contentDisposition, "attachment; filename=\"Frambolt-1.4.2-37-amd64.deb\"");
    EXPECT_EQ(deb->metadata["artifactKind"], "debian-package");
    // The copies made for the upload must be gone after a success as well.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"FramboltReleaseAsset-*"}).isEmpty());

    // An installed copy reads the feed, downloads the archive and installs it.
    Await<ReleaseListResult> feed;
    // The reader gets nothing but the public address, as an installed copy would; it knows neither
    // the publisher nor its result.
    ReleaseFeed reader(
        http, publicStorageDownloadURL(QUrl(storage.baseUrl()), bucket, releaseManifestPath));
    reader.fetchReleases(12, feed.callback());
    ASSERT_TRUE(feed.wait());
    ASSERT_EQ(feed.wait()->size(), 1u);
    // From here on the release comes from the feed, so its address, checksum and signature have
    // been through the manifest's encoding and back.
    const FramboltAppRelease listed = feed.wait()->front();
    EXPECT_EQ(listed.sha256, release.sha256);
    Await<HttpResult> download;
    http.send(HttpRequest{.url = listed.downloadURL}, download.callback());
    ASSERT_TRUE(download.wait() && download.wait()->isSuccess());
    const QByteArray bytes = download.wait()->body;

    QTemporaryDir home;
    const QString target = home.filePath(".local/opt/frambolt");
    QDir().mkpath(target + "/bin");
    // An older installation, 1.4.1 build 30, gives the update something to replace and makes the
    // change of version visible afterwards.
    QFile old(target + "/VERSION");
    old.open(QIODevice::WriteOnly);
    old.write("1.4.1 30\n");
    old.close();
    // Verifies the bytes against the listed release and unpacks them; the folder it returns is
    // what the helper then puts in place of the target.
    const auto staged = stageDownloadedArchive(listed, bytes, target, {key.publicKey()});
    ASSERT_TRUE(staged) << staged.error().description().toStdString();
    HelperPlan plan{
        target, *staged, home.filePath("health"), home.filePath("failed.json"), {"1.4.2", 37}};
    EXPECT_EQ(runUpdateHelper(plan, home.path()), HelperOutcome::installed);
    EXPECT_EQ(installedTreeVersion(target), (FramboltAppVersion{"1.4.2", 37}));

    // A tampered object is refused.
    QByteArray tampered = bytes;
    // Flips one bit in the middle and keeps the length, so comparing sizes would not notice; the
    // checksum has to.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x20);
    // Stored under the same path, so the address in the release already listed now delivers the
    // altered bytes while its signature stays genuine.
    storage.putObject(archivePath, {tampered.toStdString(), "application/gzip", {}, {}});
    Await<HttpResult> again;
    http.send(HttpRequest{.url = listed.downloadURL}, again.callback());
    ASSERT_TRUE(again.wait());
    const auto refused =
        stageDownloadedArchive(listed, again.wait()->body, target, {key.publicKey()});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::verificationFailed);
}

TEST_F(ReleasePublisherTest, RepublishingReplacesObjectsAndDuplicatesButKeepsCreatedAt)
{
    ASSERT_TRUE(publish(request()));
    // Copied before the second publication, which writes to the same document, so that the old
    // creation time and archive path can still be compared.
    const auto first = documents.fields("appReleases/linux-1-4-2");
    const std::string oldArchive = (*first)["storagePath"]["stringValue"];
    // An older writer left a second document of the version with objects of its own.
    storage.putObject("app-releases/old-duplicate.tar.gz", {"x", "application/gzip", {}, {}});
    // The ID is not the one derived from "1.4.2", so this document can only be found by its
    // version. One of its objects is its own, and the other is the package path that the new
    // publication uses as well.
    documents.put(
        "appReleases/linux-1.4.2-old",
        {{"platform", docvalue::text("linux")},
         {"version", docvalue::text("1.4.2")},
         {"storagePath", docvalue::text("app-releases/old-duplicate.tar.gz")},
         {"diskImageStoragePath", docvalue::text("app-releases/Frambolt-1.4.2-37-amd64.deb")}});

    const auto second = publish(request());
    ASSERT_TRUE(second) << second.error().description.toStdString();
    EXPECT_EQ(field("appReleases/linux-1-4-2", "createdAt"), (*first)["createdAt"]);
    // A new path for each archive means that the second upload does not overwrite the first, which
    // is deleted separately.
    EXPECT_NE(second->release.storagePath->toStdString(), oldArchive);
    const auto deleted = storage.deletedObjects();
    EXPECT_NE(std::ranges::find(deleted, oldArchive), deleted.end());
    EXPECT_NE(std::ranges::find(deleted, "app-releases/old-duplicate.tar.gz"), deleted.end());
    // The package path is the new one too, so it stays.
    EXPECT_TRUE(storage.object("app-releases/Frambolt-1.4.2-37-amd64.deb"));
    // The document under the derived ID is the only one of the two that remains.
    EXPECT_FALSE(documents.fields("appReleases/linux-1.4.2-old"));
}

TEST_F(ReleasePublisherTest, RefusedWritesStoreNothingAndASecondPublicationWaits)
{
    // The storage's rules refuse a caller who is no administrator.
    storage.failStartWith(403, R"({"error":{"code":403,"message":"Permission denied."}})");
    const auto refusedUpload = publish(request());
    ASSERT_FALSE(refusedUpload);
    EXPECT_EQ(refusedUpload.error().storageStatus, 403);
    // The document is not written when an upload fails, so no release can point at objects that
    // are not there.
    EXPECT_FALSE(documents.fields("appReleases/linux-1-4-2"));

    // The database refuses the write: the objects just uploaded are removed again.
    test::FakeStorageServer open;
    // The refusal set above belongs to the other storage server. With a server of its own this
    // part gets its uploads through, and the failure comes from the database alone.
    StorageClient openStorage{http, "demo-frambolt", bucket, open.host(), UploadRetryPolicy{{0}}};
    ReleasePublisher refusing{{documentClient,
                               openStorage,
                               bucket,
                               QUrl(open.baseUrl()),
                               [](auto use) { use(QStringLiteral("admin-token")); },
                               {key.publicKey()}}};
    documents.failNextCommits(1, 403, "PERMISSION_DENIED");
    Await<ReleasePublishResult> denied;
    // Returns before the publication is done; it moves on only while the event loop runs. Nothing
    // waits between the two calls, so the first is still under way when the second starts.
    refusing.publish(request(), denied.callback());
    // A second publication while one runs is refused at once.
    Await<ReleasePublishResult> second;
    refusing.publish(request(), second.callback());
    // The second result is waited for first, and the refusal must not disturb the running
    // publication, which still ends with its own error below.
    ASSERT_FALSE(second.wait());
    EXPECT_EQ(second.wait().error().serviceError->kind, ErrorKind::publishInProgress);
    ASSERT_FALSE(denied.wait(30'000));
    EXPECT_EQ(denied.wait().error().documentStatusCode, DocumentError::permissionDenied);
    // The archive and the package had been uploaded before the write was refused, so an empty
    // server shows that both were taken back.
    EXPECT_TRUE(open.objectNames().empty());
    EXPECT_FALSE(documents.fields("appReleases/linux-1-4-2"));
}

TEST_F(ReleasePublisherTest, AFeedThatCannotBeRegeneratedStillReportsThePublication)
{
    // The version lookup fails too (a new version then) and so does the feed's query.
    documents.failNextQueries(2);
    // The release is stored before the list is rebuilt, so a failure in the last step leaves a
    // valid publication and is reported as a warning, not an error.
    const auto result = publish(request());
    ASSERT_TRUE(result) << result.error().description.toStdString();
    EXPECT_FALSE(result->feedRegenerated);
    EXPECT_EQ(result->warning,
              "Published v1.4.2 (37), but the release list could not be refreshed.");
    EXPECT_TRUE(documents.fields("appReleases/linux-1-4-2"));
    // No manifest at all is left, rather than an empty or partial one that installed copies would
    // read as the current list.
    EXPECT_FALSE(storage.object(releaseManifestPath.toStdString()));

    Await<ReleaseFeedResult> regenerated;
    // Both failures are used up by now. The list is rebuilt from the stored documents, so the
    // release does not have to be published again.
    publisher.regenerateFeed(regenerated.callback());
    ASSERT_TRUE(regenerated.wait());
    EXPECT_EQ(regenerated.wait()->size(), 1u);
    const auto manifest = storage.object(releaseManifestPath.toStdString());
    ASSERT_TRUE(manifest);
    // Decoded from the stored bytes, so the check covers what an installed copy would download and
    // not just the publisher's own count.
    const auto decoded = decodeReleaseManifest(QByteArray::fromStdString(manifest->bytes));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->releases.front().id, "linux-1-4-2");
}

// The dist files a Release build's scripts/release wrote (tests/release runs this with them;
// skipped otherwise): published on the loopback servers, read from the feed, verified,
// unpacked beside a temporary home's installation and swapped in.
TEST(ReleaseDistPublish, PublishedDistFilesInstall)
{
    const QString archivePath = qEnvironmentVariable("FRAMBOLT_RELEASE_DIST_ARCHIVE");
    const QString debPath = qEnvironmentVariable("FRAMBOLT_RELEASE_DIST_DEB");
    // Both files are needed; with just one of them the test is skipped, not failed.
    if (archivePath.isEmpty() || debPath.isEmpty())
        GTEST_SKIP() << "no dist files given";
    // The version and build come from the file name and are sent as the typed values, so the
    // publication also fails if the name disagrees with the archive's contents.
    const auto version = releaseVersionFromArtifactName(QFileInfo(archivePath).fileName());
    ASSERT_TRUE(version);

    test::ReleaseTestKey key;
    test::FakeDocumentServer documents;
    test::FakeStorageServer storage;
    HttpClient http;
    DocumentClient documentClient{http, "demo-frambolt", documents.host()};
    StorageClient storageClient{http, "demo-frambolt", bucket, storage.host()};
    ReleasePublisher publisher{
        {documentClient, storageClient, bucket, QUrl(storage.baseUrl()), {}, {key.publicKey()}}};
    ReleasePublishRequest request;
    request.version = version->shortVersion;
    request.buildNumber = QString::number(version->buildNumber);
    request.changelog = "- Packaged by scripts/release.";
    // A finished archive this time, not a folder as in the fixture.
    request.archivePath = archivePath;
    request.packagePath = debPath;
    request.publisher = {"admin-1", {}, {}};
    request.signingKeyPem = key.privatePem();
    Await<ReleasePublishResult> published;
    publisher.publish(request, published.callback());
    // The limit is higher than the fixture's 30'000, since real dist files are far larger than its
    // small tree.
    ASSERT_TRUE(published.wait(120'000)) << published.wait().error().description.toStdString();
    // Equal to the size on disk, as a ready-made archive is not packed again.
    EXPECT_EQ(published.wait()->release.fileSizeBytes, QFileInfo(archivePath).size());

    Await<ReleaseListResult> feed;
    ReleaseFeed reader(
        http, publicStorageDownloadURL(QUrl(storage.baseUrl()), bucket, releaseManifestPath));
    reader.fetchReleases(12, feed.callback());
    ASSERT_TRUE(feed.wait() && feed.wait()->size() == 1u);
    Await<HttpResult> download;
    http.send(HttpRequest{.url = feed.wait()->front().downloadURL}, download.callback());
    ASSERT_TRUE(download.wait(120'000) && download.wait()->isSuccess());

    QTemporaryDir home;
    const QString target = home.filePath(".local/opt/frambolt");
    QDir().mkpath(target + "/bin");
    QFile old(target + "/VERSION");
    old.open(QIODevice::WriteOnly);
    // A version low enough that the dist files count as newer.
    old.write("0.0.1 1\n");
    old.close();
    const auto staged = stageDownloadedArchive(feed.wait()->front(), download.wait()->body, target,
                                               {key.publicKey()});
    ASSERT_TRUE(staged) << staged.error().description().toStdString();
    // Swaps the two folders directly instead of going through the update helper, so the test does
    // not start the packaged program. Afterwards the staged path holds the old installation.
    ASSERT_TRUE(exchangeFolders(target, *staged));
    EXPECT_EQ(installedTreeVersion(target), version);
    // The execute permissions have to survive packing, upload and unpacking; without them the
    // installed program and its helper could not be started.
    EXPECT_TRUE(QFileInfo(target + "/bin/frambolt").isExecutable());
    EXPECT_TRUE(QFileInfo(target + "/bin/frambolt-update-helper").isExecutable());
}

} // namespace
} // namespace frambolt
