// Installing the offered update from the running application. The download, the checks and
// the swap run for real in the cloud tests (update_archive_test, update_installation_test);
// here the staging step is a stand-in that answers as UpdateInstaller does, so the test can
// see what the application does with each answer.

#include "app/model/app_model.h"
#include "app/flows/updates/feed_release_service.h"
#include "app/flows/updates/update_install_flow.h"
#include "cloud/updates/update_installation.h"

#include "app/support/app_model_test_support.h"
#include "support/fixtures.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::modelOptions;

// Drives UpdateInstallFlow against a real AppModel and UpdateCheck in a temporary home, with the
// staging, process start and quit steps replaced by callbacks that record their calls. A test
// publishes a release, requests the install, and then completes the staging itself through the
// stored callback, so it can inspect the flow both during and after the wait. The dialogs object
// is shared with the model, so a test can change the user's answer between two requests. The later
// tests query the desktop's own tools about the menu entry the flow writes, and the last one
// checks the feed address without the fixture.
class ConfirmingDialogs final : public AppModelDialogs {
public:
    std::optional<QUrl> runOpenPanel(const OpenPanelRequest&) override { return std::nullopt; }
    std::optional<int> runSourcePicker(const QString&, const QString&,
                                       const std::vector<MediaSourceOption>&, int) override
    {
        return std::nullopt;
    }
    // The title is recorded before the answer is given, so a refused question counts in asked as
    // well as an accepted one.
    bool runConfirmation(const QString& title, const QString&, const QString&) override
    {
        asked << title;
        return agree;
    }
    void openFolder(const QUrl&) override {}
    void revealFile(const QUrl&) override {}
    void openWithDefaultApplication(const QUrl&) override {}
    // Agreeing is the default, so a test mentions the question only when a refusal matters to it.
    bool agree = true;
    QStringList asked;
};

// The parent folders are made first, because QFile creates the file but not its folders. The bytes
// are on disk on return, since the QFile closes as it leaves scope. A failed ASSERT here leaves
// this function but not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class UpdateInstallFlowTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        test::TempHomeTest::SetUp();
        installation = home.filePath(QStringLiteral("apps/frambolt"));
        // Version and build match the infoDictionary below. The presence of this file also decides
        // the target: with it the update goes to this folder, and tests that remove it get the
        // copy in the home.
        writeFile(installation + "/VERSION", "0.2.4 12\n");
        writeFile(installation + "/bin/frambolt-update-helper", "#!/bin/sh\n");
        // A newly written file has no execute permission, so the owner's is set explicitly. The
        // script itself is not run: the start callback below just notes its path.
        QFile::setPermissions(installation + "/bin/frambolt-update-helper",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppModelOptions options = modelOptions(std::make_shared<MemorySecretStore>());
        options.infoDictionary = {{"CFBundleShortVersionString", "0.2.4"},
                                  {"CFBundleVersion", "12"}};
        options.dialogs = dialogs;
        model = std::make_unique<AppModel>(options);
        // The model comes first, then the check, then the flow, because each is built from the
        // ones before it.
        check = std::make_unique<UpdateCheck>(
            UpdateCheck::Collaborators{model->appUpdates(), service, auth, model->appLog(), {}},
            false);
        UpdateInstallFlow::Collaborators collaborators{
            model->appUpdates(), *check,
            [this](const FramboltAppRelease& release, const QString& target,
                   std::function<void(UpdateInstaller::StageResult)> done) {
                staged << release.id;
                stagedTarget = target;
                // The completion is kept, not called, so the flow stays in its installing state
                // until the test calls answer(). Returning true tells the flow that staging has
                // begun.
                pending = std::move(done);
                return true;
            },
            [this](const QString& program, const QStringList& arguments) {
                // Nothing is launched. Returning true reports a successful start, which is what
                // lets the flow go on to quit.
                startedProgram = program;
                startedArguments = arguments;
                return true;
            },
            [this] { ++quits; }};
        flow = std::make_unique<UpdateInstallFlow>(
            collaborators,
            UpdateInstallFlow::Paths{installation + "/bin", home.path(),
                                     home.filePath(QStringLiteral("state/update-failure"))});
    }
    void TearDown() override
    {
        // The reverse of the building order: the flow was handed the check and the model's
        // updates, so it goes before both, and the base class cleans up last.
        flow.reset();
        check.reset();
        model.reset();
        test::TempHomeTest::TearDown();
    }
    // Publishes 0.3.0 (20) to a model that runs 0.2.4 (12), and checks that it counts as an
    // available update. Without one, the install requests that follow would have nothing to act
    // on.
    void offer()
    {
        FramboltAppRelease release{"linux-0-3-0", "0.3.0", 20};
        model->appUpdates().applyObservedAppReleases({release});
        ASSERT_TRUE(model->appUpdates().availableUpdateRelease());
    }
    // Finishes the staging that is waiting, with success or an error. The callback is moved out
    // and pending cleared before the call, so anything stored during the call survives, and a
    // second answer without a new request fails the assertion. The explicit nullptr is needed
    // because a moved-from std::function has an unspecified state.
    void answer(UpdateInstaller::StageResult result)
    {
        ASSERT_TRUE(pending);
        auto done = std::move(pending);
        pending = nullptr;
        done(std::move(result));
    }

    std::shared_ptr<ConfirmingDialogs> dialogs = std::make_shared<ConfirmingDialogs>();
    ReleaseObservation service;
    SilentAuthStateSource auth;
    QString installation;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UpdateCheck> check;
    std::unique_ptr<UpdateInstallFlow> flow;
    QStringList staged;
    QString stagedTarget;
    // Empty unless a staging request is waiting for its answer.
    std::function<void(UpdateInstaller::StageResult)> pending;
    QString startedProgram;
    QStringList startedArguments;
    int quits = 0;
};

TEST_F(UpdateInstallFlowTest, AVerifiedStagingHandsTheSwapToTheRunningHelperAndQuits)
{
    offer();
    dialogs->agree = false;
    flow->installAvailableUpdateRelease();
    // The question names the version and, in brackets, the build: "0.3.0" and 20 give "v0.3.0
    // (20)".
    EXPECT_EQ(dialogs->asked, QStringList{"Install Frambolt v0.3.0 (20)?"});
    EXPECT_TRUE(staged.isEmpty());

    dialogs->agree = true;
    flow->installAvailableUpdateRelease();
    ASSERT_EQ(staged, QStringList{"linux-0-3-0"});
    // The flow was given the bin folder, and the target is the folder above it.
    EXPECT_EQ(stagedTarget, QDir::cleanPath(installation));
    EXPECT_TRUE(flow->isInstallingUpdate());
    // A second request while one runs is ignored, without asking again.
    flow->installAvailableUpdateRelease();
    // Three requests so far: one refused, one accepted, one ignored. That makes two questions and
    // one staging.
    EXPECT_EQ(staged.size(), 1);
    EXPECT_EQ(dialogs->asked.size(), 2);

    const QString tree = home.filePath(QStringLiteral("apps/.frambolt.update-x/tree"));
    // A plain path is the successful result, the staged tree; a failure is passed as
    // std::unexpected instead.
    answer(tree);
    EXPECT_EQ(startedProgram, installation + "/bin/frambolt-update-helper");
    // Returns the argument that follows an option, or an empty string when the option is absent or
    // comes last, so a missing option shows as a failed comparison and not as a read past the end.
    const auto value = [&](const char* option) {
        const qsizetype at = startedArguments.indexOf(QString::fromLatin1(option));
        return at >= 0 && at + 1 < startedArguments.size() ? startedArguments.at(at + 1)
                                                           : QString();
    };
    EXPECT_EQ(value("--pid"), QString::number(QCoreApplication::applicationPid()));
    EXPECT_EQ(value("--target"), QDir::cleanPath(installation));
    EXPECT_EQ(value("--tree"), tree);
    EXPECT_EQ(value("--failure-record"), home.filePath(QStringLiteral("state/update-failure")));
    EXPECT_EQ(value("--version"), "0.3.0");
    EXPECT_EQ(value("--build"), "20");
    EXPECT_FALSE(value("--health-mark").isEmpty());
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(check->statusIsError());
}

TEST_F(UpdateInstallFlowTest, APackagedInstallationIsLeftToThePackageManager)
{
    // dpkg's list of the package's files names the running program.
    const QString dpkgInfo = home.filePath(QStringLiteral("dpkg-info"));
    // One path per line, as dpkg writes its lists. The last line is the one that matches this
    // installation; /usr/bin/frambolt lies outside it.
    writeFile(
        dpkgInfo + "/frambolt.list",
        ("/.\n/usr/bin/frambolt\n" + QDir::cleanPath(installation) + "/bin/frambolt\n").toUtf8());
    // The fixture's flow has no dpkg folder among its paths, so it is replaced by one that does.
    // The staging callback drops its completion, because this test expects no staging and checks
    // just that staged stays empty.
    flow = std::make_unique<UpdateInstallFlow>(
        UpdateInstallFlow::Collaborators{model->appUpdates(), *check,
                                         [this](const FramboltAppRelease& release, const QString&,
                                                std::function<void(UpdateInstaller::StageResult)>) {
                                             staged << release.id;
                                             return true;
                                         },
                                         [](const QString&, const QStringList&) { return true; },
                                         [this] { ++quits; }},
        UpdateInstallFlow::Paths{installation + "/bin", home.path(),
                                 home.filePath(QStringLiteral("state/update-failure")), dpkgInfo});
    // The release is built here and not by offer(), since the message needs a download address.
    // The file name in the apt command is the last part of that address.
    FramboltAppRelease release{"linux-0-3-0", "0.3.0", 20};
    release.diskImageDownloadURL = QUrl("https://example.test/frambolt_0.3.0-20_amd64.deb");
    model->appUpdates().applyObservedAppReleases({release});
    flow->installAvailableUpdateRelease();
    // Not even the question is asked: the user gets a status message that is not an error.
    EXPECT_TRUE(dialogs->asked.isEmpty());
    EXPECT_TRUE(staged.isEmpty());
    EXPECT_FALSE(flow->isInstallingUpdate());
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(check->statusIsError());
    EXPECT_EQ(check->statusMessage(),
              "Frambolt v0.3.0 (20) is out. This copy was installed from its Debian package, so "
              "your package manager updates it: download the new package from "
              "https://example.test/frambolt_0.3.0-20_amd64.deb and install it with \"sudo apt "
              "install ./frambolt_0.3.0-20_amd64.deb\".");
    // Nor does the update helper replace it, or a user's copy hide its menu entry.
    EXPECT_TRUE(isPackageManagedInstallation(installation, dpkgInfo));
    // The listed program lies deeper inside this folder, at apps/frambolt/bin/frambolt, but that
    // does not make the parent folder a packaged installation.
    EXPECT_FALSE(isPackageManagedInstallation(home.filePath(QStringLiteral("apps")), dpkgInfo));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral(".local/share/applications"))));
}

TEST_F(UpdateInstallFlowTest, AFailedVerificationInstallsNothingAndSaysSo)
{
    offer();
    flow->installAvailableUpdateRelease();
    answer(std::unexpected(UpdateServiceError(UpdateServiceError::Kind::verificationFailed)));
    EXPECT_FALSE(flow->isInstallingUpdate());
    EXPECT_TRUE(startedProgram.isEmpty());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(check->statusIsError());
    EXPECT_EQ(check->statusMessage(),
              "Frambolt could not verify the downloaded update. Nothing was installed.");

    // Without a helper in the running installation nothing is started either.
    QFile::remove(installation + "/bin/frambolt-update-helper");
    // This request is accepted because the failure above ended the installing state. answer()
    // needs a waiting staging, so the missing helper stops the update after the staging, not
    // before it.
    flow->installAvailableUpdateRelease();
    answer(home.filePath(QStringLiteral("apps/.frambolt.update-y")));
    EXPECT_TRUE(startedProgram.isEmpty());
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(flow->isInstallingUpdate());
    EXPECT_TRUE(check->statusIsError());
}

TEST_F(UpdateInstallFlowTest, TheTargetIsTheRunningInstallationOrTheUsersOwnCopy)
{
    EXPECT_EQ(updateInstallTarget(installation + "/bin", home.path()),
              QDir::cleanPath(installation));
    // A build without VERSION (a package's files spread over /usr) updates a copy in the home.
    QFile::remove(installation + "/VERSION");
    EXPECT_EQ(updateInstallTarget(installation + "/bin", home.path()),
              home.filePath(QStringLiteral(".local/opt/frambolt")));
    // The folder above /bin is the file system's root, which is not taken for an installation.
    EXPECT_EQ(updateInstallTarget(QStringLiteral("/bin"), home.path()),
              home.filePath(QStringLiteral(".local/opt/frambolt")));

    // Installing there gives the copy its folder and its own menu entry.
    offer();
    flow->installAvailableUpdateRelease();
    EXPECT_EQ(stagedTarget, home.filePath(QStringLiteral(".local/opt/frambolt")));
    // Checked before the staging is answered. The staging callback writes nothing, so the flow
    // itself has prepared the folder by then.
    EXPECT_TRUE(QFileInfo::exists(stagedTarget + "/VERSION"));
    answer(home.filePath(QStringLiteral(".local/opt/.frambolt.update-z")));
    EXPECT_EQ(quits, 1);
    QFile entry(home.filePath(QStringLiteral(".local/share/applications/frambolt.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The entry starts the copy by its full path, and %F is where the desktop puts the files to
    // open.
    EXPECT_TRUE(entry.readAll().contains(("Exec=" + stagedTarget + "/bin/frambolt %F").toUtf8()));
}

// The desktop's answer to "which application opens a project file", from a tool of its own.
QString defaultHandler(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Also reached when the program cannot be started, so the caller's comparison fails with
    // readable text.
    if (!process.waitForFinished(20000))
        return QStringLiteral("(no answer)");
    // Error output is included so that a failed assertion prints the tool's complaint. Trimming
    // drops the final newline, which would break an exact comparison.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())
        .trimmed();
}

// The keys of a desktop entry's main group.
QSettings::SettingsMap desktopEntry(const QString& path)
{
    QFile file(path);
    QSettings::SettingsMap keys;
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Skips blank lines and headers such as [Desktop Entry]. The cut is at the first equals
        // sign, so a value may contain more of them: "Exec=frambolt %F" gives the key Exec and the
        // value "frambolt %F".
        if (equals > 0)
            keys.insert(QString::fromUtf8(line.left(equals)),
                        QString::fromUtf8(line.mid(equals + 1)));
    }
    return keys;
}

// After an update into the user's own copy, whose menu entry hides the package's (same name),
// project files still open in Frambolt, with the package entry's icon.
TEST_F(UpdateInstallFlowTest, TheUsersOwnCopyStaysTheApplicationForProjectFiles)
{
    for (const char* tool : {"gio", "xdg-mime", "update-mime-database", "update-desktop-database"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    // The package's files where a system's data folder would hold them, made known as its
    // postinst does; desktops list only entries whose program is found.
    const QString system = home.filePath(QStringLiteral("system-share"));
    // Replaces the whole list, so entries in the machine's own data folders do not influence the
    // answers.
    qputenv("XDG_DATA_DIRS", system.toUtf8());
    QFile templateFile(test::sourceTreePath("packaging/linux/frambolt.desktop.in"));
    ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
    writeFile(system + "/applications/frambolt.desktop",
              templateFile.readAll().replace("@FRAMBOLT_DESKTOP_EXEC@", "frambolt"));
    QFile types(test::sourceTreePath("packaging/linux/frambolt-mime.xml"));
    ASSERT_TRUE(types.open(QIODevice::ReadOnly));
    writeFile(system + "/mime/packages/frambolt.xml", types.readAll());
    // The queries below rely on the databases these two tools build, so a failure here ends the
    // test.
    ASSERT_EQ(QProcess::execute("update-mime-database", {system + "/mime"}), 0);
    ASSERT_EQ(QProcess::execute("update-desktop-database", {system + "/applications"}), 0);
    const auto program = [](const QString& path) {
        writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    program(home.filePath(QStringLiteral("system-bin/frambolt")));
    const QByteArray path = qgetenv("PATH");
    // Runs on every way out of the test, including a failed ASSERT. The old value is captured by
    // copy before PATH changes.
    const auto restorePath = qScopeGuard([path] { qputenv("PATH", path); });
    // Put in front of the old value, not in its place, so gio and xdg-mime are still found.
    qputenv("PATH", home.filePath(QStringLiteral("system-bin")).toUtf8() + ':' + path);

    const QString type = QStringLiteral("application/x-frambolt-project");
    const auto gio = [&] { return defaultHandler("gio", {"mime", type}); };
    const auto xdg = [&] { return defaultHandler("xdg-mime", {"query", "default", type}); };
    const QString byPackage =
        QStringLiteral("Default application for \u201c%1\u201d: frambolt.desktop").arg(type);
    // The state before the update: the package's entry must already be the default, or the same
    // checks afterwards would prove nothing about the update.
    ASSERT_TRUE(gio().startsWith(byPackage)) << gio().toStdString();
    ASSERT_EQ(xdg(), "frambolt.desktop");

    // The running copy is the package's, which the user cannot write: the update goes into
    // the user's own copy.
    QFile::remove(installation + "/VERSION");
    offer();
    flow->installAvailableUpdateRelease();
    ASSERT_EQ(stagedTarget, home.filePath(QStringLiteral(".local/opt/frambolt")));
    // Written before the handlers are queried again, because the user's entry names this program
    // and the start callback puts no files in place.
    program(stagedTarget + "/bin/frambolt"); // what the helper's swap puts there
    answer(home.filePath(QStringLiteral(".local/opt/.frambolt.update-z")));
    const QString userEntry =
        home.filePath(QStringLiteral(".local/share/applications/frambolt.desktop"));
    ASSERT_TRUE(QFileInfo::exists(userEntry));

    EXPECT_TRUE(gio().startsWith(byPackage)) << gio().toStdString();
    EXPECT_EQ(xdg(), "frambolt.desktop");
    const QSettings::SettingsMap user = desktopEntry(userEntry);
    const QSettings::SettingsMap package = desktopEntry(system + "/applications/frambolt.desktop");
    // Exec is left out here because it has to differ: the package's entry runs a bare "frambolt",
    // the user's a full path.
    for (const char* key : {"MimeType", "Icon", "Name"})
        EXPECT_EQ(user.value(key), package.value(key)) << key;
    // A plain path stays bare: xdg-open without a desktop environment takes quotes for part of
    // the program's name.
    EXPECT_EQ(user.value("Exec").toString(), stagedTarget + "/bin/frambolt %F");
}

TEST_F(UpdateInstallFlowTest, ARolledBackInstallIsToldOnceAtTheNextStart)
{
    EXPECT_EQ(flow->takeFailedInstallMessage(), std::nullopt);
    writeFile(home.filePath(QStringLiteral("state/update-failure")),
              R"({"version":"0.3.0","buildNumber":20})");
    // Taking the message uses up the record: the first call turns version and buildNumber into
    // "v0.3.0 (20)", and the second finds nothing to tell.
    EXPECT_EQ(flow->takeFailedInstallMessage(),
              "Frambolt couldn't install v0.3.0 (20); the previous version was restored.");
    EXPECT_EQ(flow->takeFailedInstallMessage(), std::nullopt);
}

// The running application reads the feed of its own cloud project, and none without one.
TEST(ReleaseManifestAddress, ComesFromACompleteCloudConfiguration)
{
    CloudEnvironment environment{{"FRAMBOLT_FIREBASE_API_KEY", "key"},
                                 {"FRAMBOLT_FIREBASE_AUTH_DOMAIN", "demo-frambolt.firebaseapp.com"},
                                 {"FRAMBOLT_FIREBASE_PROJECT_ID", "demo-frambolt"},
                                 {"FRAMBOLT_FIREBASE_STORAGE_BUCKET", "demo-frambolt.appspot.com"},
                                 {"FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "1"},
                                 {"FRAMBOLT_FIREBASE_APP_ID", "1:1:web:1"},
                                 {"FIREBASE_STORAGE_EMULATOR_HOST", "127.0.0.1:9199"}};
    const std::optional<QUrl> url = releaseManifestURL(CloudInfoDictionary::object(), environment);
    ASSERT_TRUE(url);
    // The bucket is a path segment of its own, and the slashes in the object's name are written
    // %2F so that the whole name stays one segment.
    EXPECT_EQ(url->toString(QUrl::FullyEncoded),
              "http://127.0.0.1:9199/v0/b/demo-frambolt.appspot.com/o/"
              "app-releases%2Fpublic%2Freleases-linux.json?alt=media");

    // A demo project (the local accounts mode) reads a feed only from the storage emulator:
    // without one it would ask the real storage host, so it asks nothing.
    environment.erase("FIREBASE_STORAGE_EMULATOR_HOST");
    EXPECT_EQ(releaseManifestURL(CloudInfoDictionary::object(), environment), std::nullopt);
    // Project, domain and bucket all move from demo-frambolt to frambolt-prod. With no emulator
    // set, the address now has the real storage host.
    environment["FRAMBOLT_FIREBASE_PROJECT_ID"] = "frambolt-prod";
    environment["FRAMBOLT_FIREBASE_AUTH_DOMAIN"] = "frambolt-prod.firebaseapp.com";
    environment["FRAMBOLT_FIREBASE_STORAGE_BUCKET"] = "frambolt-prod.appspot.com";
    ASSERT_TRUE(releaseManifestURL(CloudInfoDictionary::object(), environment));
    EXPECT_EQ(releaseManifestURL(CloudInfoDictionary::object(), environment)->host(),
              "firebasestorage.googleapis.com");

    // A single missing value makes the configuration incomplete, even for a project that had an
    // address a moment ago.
    environment.erase("FRAMBOLT_FIREBASE_STORAGE_BUCKET");
    EXPECT_EQ(releaseManifestURL(CloudInfoDictionary::object(), environment), std::nullopt);
}

} // namespace
} // namespace frambolt
