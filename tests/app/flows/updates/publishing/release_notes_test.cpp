/*
 * Checks how release notes and a publishing template are put together, from pure text parsing up
 * to a real checkout on disk. The first two tests feed literal changelog text and commit lists to
 * the parsers, so they touch neither files nor git. The fixture tests build a throwaway checkout
 * under a temporary home folder and ask for a suggested template while sources are added or
 * removed. Together they pin the order of precedence: commit notes, then the changelog file, with
 * the running version and the published notes serving when there is no checkout.
 */
#include "app/flows/updates/publishing/git_release_notes.h"
#include "app/flows/updates/publishing/release_changelog.h"
#include "app/flows/updates/publishing/release_workspace.h"

#include "core/process_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utime.h>

namespace frambolt {
namespace {

TEST(ReleaseChangelog, SectionsComeFirstAndHeadingsNeedABuild)
{
    // The empty "### " closes the Fixes section, so "Loose second" counts as loose again. Build 0
    // does not make a release heading, so that line becomes a bullet of 0.2.4, and the bare
    // "Headline:" after it leaves "Smoother zooms" in place.
    const auto entries = ReleaseChangelog::parse(QStringLiteral(
        "# Changelog\nignored before the first release\n\n"
        "## Frambolt v0.2.4 (42)\nHeadline: Smoother zooms\n- Loose first\n### Fixes\n"
        "* Crash on export\n\u2022 Audio drift\n### \n- Loose second\n"
        "## 0.2.5 (0)\n- belongs to 0.2.4\nHeadline:\n"
        "## v0.2.3 (41)\nplain line\n"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (ReleaseChangelogEntry{"0.2.4", 42, "Smoother zooms",
                                                 "- Fixes: Crash on export\n"
                                                 "- Fixes: Audio drift\n"
                                                 "- Loose first\n- Loose second\n"
                                                 "- ## 0.2.5 (0)\n- belongs to 0.2.4"}));
    // With no Headline line, the headline is built from the version and build; a line without a
    // bullet mark still becomes a bullet.
    EXPECT_EQ(entries[1],
              (ReleaseChangelogEntry{"0.2.3", 41, "Frambolt v0.2.3 (41)", "- plain line"}));
    // A matching version is enough: build 99 is asked for and 41 is returned. With no matching
    // version, the first entry is used.
    EXPECT_EQ(ReleaseChangelog::bestEntry(entries, {"0.2.3", 99})->buildNumber, 41);
    EXPECT_EQ(ReleaseChangelog::bestEntry(entries, {"9.9", 1})->version, "0.2.4");
    EXPECT_FALSE(ReleaseChangelog::bestEntry({}, {"9.9", 1}));
    EXPECT_FALSE(ReleaseChangelog::parseReleaseHeading("## v0.2 (7a)"));
    EXPECT_FALSE(ReleaseChangelog::parseBulletItem("-  "));
}

// List order stands for git log order, newest first; the hashes h0, h1 and so on only need to
// differ.
std::vector<GitReleaseNotes::Commit> commits(const QStringList& subjects)
{
    std::vector<GitReleaseNotes::Commit> list;
    for (const QString& subject : subjects)
        list.push_back({QStringLiteral("h%1").arg(list.size()), subject});
    return list;
}

TEST(GitReleaseNotes, NotesStopAtTheLastReleaseAndKeepTwelve)
{
    // The packaging commit ends the walk, so "fix: older" is left out. Two notes remain, hence
    // "and 1 more update".
    const auto example = GitReleaseNotes::entryFromCommits(
        commits({"fix: keep zoom when trimming", "Permissions: clearer relaunch",
                 "build: package release 0.2.4", "fix: older"}),
        {"0.2.5", 43});
    ASSERT_TRUE(example);
    EXPECT_EQ(example->headline, "Keep zoom when trimming. and 1 more update");
    EXPECT_EQ(
        example->publishingChangelog,
        "- Keep zoom when trimming.\n- Improved permission setup and screen access guidance.");

    QStringList many;
    for (int i = 0; i < 20; ++i)
        many << QStringLiteral("feat: change %1").arg(i);
    many << "feat: change 3"
         << "build: bump"
         << "Rebuild release package"
         << "chore: generate release changelog";
    const auto twelve = GitReleaseNotes::entryFromCommits(commits(many), {"1.0", 1});
    ASSERT_TRUE(twelve);
    // Lines are joined without a trailing newline, so 11 breaks mean 12 notes. The headline counts
    // only the kept notes: 12 - 1 = 11, not 19.
    EXPECT_EQ(twelve->publishingChangelog.count('\n') + 1, 12);
    EXPECT_EQ(twelve->headline, "Change 0. and 11 more updates");

    EXPECT_FALSE(
        GitReleaseNotes::entryFromCommits(commits({"release: bump version 1.0"}), {"1.0", 1}));
    // \x1f parts hash from subject and \x1e ends a record; records lacking either the separator or
    // a subject are dropped. The literal is split because b and c are hex digits and would
    // otherwise be read as part of the \x1e escape.
    EXPECT_EQ(GitReleaseNotes::parseLog("a\x1f subject \x1e\x1e"
                                        "b\x1e"
                                        "c\x1f\x1e"),
              (std::vector<GitReleaseNotes::Commit>{{"a", "subject"}}));
    EXPECT_TRUE(GitReleaseNotes::parseLog("a\x1f\xff\xfe\x1e").empty());
}

// A checkout made in the test: the marker, dist/ archives, a changelog and a git history.
class ReleaseWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = QDir(home.path()).filePath("Code/frambolt");
        QDir().mkpath(root + "/dist");
        write(root + "/" + ReleaseWorkspace::checkoutMarker, "");
    }
    // Must return void for ASSERT_TRUE to compile; a failure leaves only this helper, not the
    // calling test.
    static void write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static void setTime(const QString& path, time_t when)
    {
        const utimbuf times{when, when};
        ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
    }
    void git(const QStringList& arguments)
    {
        ProcessRequest request;
        request.program = QStringLiteral("/usr/bin/git");
        // The identity is passed on the command line because HOME points at the empty temporary
        // folder, where git finds no user settings to commit with.
        request.arguments =
            QStringList{"-c", "user.name=T", "-c", "user.email=t@example.test"} + arguments;
        request.environment = ProcessRunner::minimalEnvironment();
        request.environment.insert("HOME", home.path());
        request.workingDirectory = root;
        const auto result = ProcessRunner::run(request);
        ASSERT_TRUE(result && result->exitCode == 0) << result->standardError.toStdString();
    }
    ReleaseTemplateSources sources()
    {
        // Started from the file-system root: only the home folder's common folders find it.
        return {{QStringLiteral("/"), QStringLiteral("/"), home.path()},
                std::nullopt,
                {"0.0.9", 3},
                std::nullopt};
    }

    QTemporaryDir home;
    QString root;
};

TEST_F(ReleaseWorkspaceTest, NewestArchiveAndItsNotesFillTheTemplate)
{
    EXPECT_EQ(ReleaseWorkspace::repositoryRoot(sources().search), root);
    // Equal file times leave the build number to decide, and it must compare as a number: as text,
    // b9 would sort after b10. The lower-case b11 name and the b12 directory must both be passed
    // over.
    for (const char* name :
         {"Frambolt-0.2.4-b9-linux-x86_64.tar.gz", "Frambolt-0.2.4-b10-linux-x86_64.tar.gz",
          "frambolt-0.2.4-b11-linux-x86_64.tar.gz"}) {
        write(root + "/dist/" + name, "x");
        // Set after the write, which would itself renew the modification time.
        setTime(root + "/dist/" + name, 1'700'000'000);
    }
    QDir().mkpath(root + "/dist/Frambolt-0.2.4-b12-linux-x86_64.tar.gz");
    write(root + "/dist/frambolt_0.2.4-10_amd64.deb", "deb");
    write(root + "/CHANGELOG.md", "## 0.2.4 (10)\nHeadline: From the file\n- Noted\n");

    // Not a repository: git fails and the changelog file speaks.
    auto draft = suggestedReleasePublishingTemplate(sources());
    EXPECT_EQ(draft.assetPath, root + "/dist/Frambolt-0.2.4-b10-linux-x86_64.tar.gz");
    EXPECT_EQ(draft.packagePath, root + "/dist/frambolt_0.2.4-10_amd64.deb");
    EXPECT_EQ(draft.version, "0.2.4");
    EXPECT_EQ(draft.buildNumber, 10);
    EXPECT_EQ(draft.headline, "From the file");
    EXPECT_EQ(draft.changelog, "- Noted");

    // A repository with commits since the last release: its notes come first.
    git({"init", "-q"});
    // Nothing is staged, so each commit needs --allow-empty. This older one bounds the notes,
    // leaving just the fix that follows.
    git({"commit", "-q", "--allow-empty", "-m", "build: release 0.2.3"});
    git({"commit", "-q", "--allow-empty", "-m", "fix: keep zoom when trimming"});
    draft = suggestedReleasePublishingTemplate(sources());
    EXPECT_EQ(draft.headline, "Keep zoom when trimming.");
    EXPECT_EQ(draft.changelog, "- Keep zoom when trimming.");
}

TEST_F(ReleaseWorkspaceTest, WithoutACheckoutTheRunningVersionAndThePublishedNotesServe)
{
    // The dist folder stays, which shows that the marker alone makes a folder count as a checkout.
    QFile::remove(root + "/" + ReleaseWorkspace::checkoutMarker);
    auto input = sources();
    EXPECT_FALSE(ReleaseWorkspace::repositoryRoot(input.search));
    auto draft = suggestedReleasePublishingTemplate(input);
    EXPECT_EQ(draft, (ReleasePublishingTemplate{"0.0.9", 3, "v0.0.9 (3)", "", {}, {}}));

    // Build 2 differs from the running build 3, so the headline below shows that it comes from the
    // published release.
    FramboltAppRelease published{"linux-0-0-9", "0.0.9", 2, "- Earlier notes"};
    input.latestPublishedRelease = published;
    draft = suggestedReleasePublishingTemplate(input);
    EXPECT_EQ(draft.headline, "Frambolt v0.0.9 (2)");
    EXPECT_EQ(draft.changelog, "- Earlier notes");
}

} // namespace
} // namespace frambolt
