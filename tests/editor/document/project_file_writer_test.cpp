/*
 * Exercises ProjectFileWriter by itself, without a document controller. Requests pair a project
 * snapshot with a target location, and the writer hands a result for each finished request to a
 * callback that collects them in a vector. Tests call waitForPendingWrites before they read that
 * vector or decode the file. The timeline duration serves as a marker that tells which request
 * ended up on disk.
 */
#include "editor/document/project_file_writer.h"

#include "core/atomic_file.h"
#include "editor/support/editor_test_support.h"
#include "project/zel_project_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The project is filled in completely before it goes into the request, because the request shares
// it by pointer with the writer. Each call stamps the current time, so two calls with equal
// arguments still give projects with different save times.
ProjectFileWriter::Request requestFor(const QUuid& id, double duration, const QUrl& url)
{
    auto project = std::make_shared<ZelProjectFile>();
    project->projectID = id;
    project->sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/take.mov"));
    project->title = QStringLiteral("t.zel");
    project->timelineDuration = duration;
    project->savedAt = QDateTime::currentDateTimeUtc();
    project->editorState = test::minimalEditorState();
    project->timeline = TimelineProject::empty(QStringLiteral("t"));
    return {std::move(project), url, true};
}

// Returns -1 when the file can't be read or decoded. The tests write only positive durations, so
// -1 never matches an expected value.
double savedDuration(const QUrl& url)
{
    auto bytes = readWholeFile(url.toLocalFile());
    if (!bytes)
        return -1;
    auto project = ZelProjectService().decodeProject(*bytes);
    return project ? project->timelineDuration : -1;
}

class ProjectFileWriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Demo.zel")));
    QUuid projectID = QUuid::createUuid();
    std::vector<ProjectFileWriter::Result> results;
    // The writer is declared last and so destroyed first. Its destructor waits for outstanding
    // writes, whose results still need the vector and whose files still need the temporary
    // directory.
    ProjectFileWriter writer{
        [this](ProjectFileWriter::Result r) { results.push_back(std::move(r)); }};
};

TEST_F(ProjectFileWriterTest, ABurstIsWrittenInOrderAndTheLatestWins)
{
    // The durations 1 to 40 number the requests. A request still waiting may be replaced by a
    // newer one, so the results can have gaps, such as 1, 7, 40, but they must rise strictly and
    // end with 40.
    for (int i = 1; i <= 40; ++i)
        writer.write(requestFor(projectID, i, url));
    writer.waitForPendingWrites();
    EXPECT_FALSE(writer.hasPendingWrites());
    EXPECT_EQ(savedDuration(url), 40);
    ASSERT_FALSE(results.empty());
    EXPECT_LE(results.size(), 40u) << "waiting snapshots are replaced, never queued";
    double previous = 0;
    for (const auto& result : results) {
        ASSERT_TRUE(result.contentHash) << result.contentHash.error().toStdString();
        EXPECT_GT(result.request.project->timelineDuration, previous) << "in the order asked";
        previous = result.request.project->timelineDuration;
    }
    EXPECT_EQ(previous, 40);
}

TEST_F(ProjectFileWriterTest, FailuresAreReportedAndAnotherProjectIsNeverReplaced)
{
    writer.write(requestFor(QUuid::createUuid(), 1, url));
    // Waiting after each write keeps a request from being replaced by the next one while it waits.
    // That is why exactly three results are expected, in the order of the requests.
    writer.waitForPendingWrites();
    writer.write(requestFor(projectID, 2, url));
    // The path runs through Demo.zel as if it were a directory, which makes this write fail for a
    // reason other than the ownership check.
    const QUrl blocked = QUrl::fromLocalFile(url.toLocalFile() + QStringLiteral("/inside.zel"));
    writer.waitForPendingWrites();
    writer.write(requestFor(projectID, 3, blocked)); // its folder is a file
    writer.waitForPendingWrites();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].contentHash);
    ASSERT_FALSE(results[1].contentHash);
    EXPECT_TRUE(results[1].contentHash.error().contains(QStringLiteral("another project")));
    EXPECT_FALSE(results[2].contentHash);
    // The file still holds the first project with duration 1, so neither the refused write nor the
    // blocked one touched it.
    EXPECT_EQ(savedDuration(url), 1);
}

// Saves reuse the encodings of the looks they share with the save before; the file must
// still hold what a fresh encoding of the project gives.
TEST_F(ProjectFileWriterTest, ASaveWithoutAChangeLeavesTheFileAndItsSaveTimeAlone)
{
    const ProjectFileWriter::Request request = requestFor(projectID, 1, url);
    writer.write(request);
    writer.waitForPendingWrites();
    const QByteArray first = *readWholeFile(url.toLocalFile());

    // Changes a copy of the original project, so the shared snapshot stays as it was and the two
    // projects differ only in the field the callback sets.
    auto withProject = [&](auto change) {
        ZelProjectFile project = *request.project;
        change(project);
        return ProjectFileWriter::Request{std::make_shared<const ZelProjectFile>(project), url};
    };
    writer.write(withProject([](ZelProjectFile& p) { p.savedAt = p.savedAt.addSecs(3600); }));
    writer.waitForPendingWrites();
    // The save time alone moved by an hour, and comparing all bytes shows that the old time is
    // still in the file. The skipped write still reports a result, with the same content hash as
    // the first.
    EXPECT_EQ(*readWholeFile(url.toLocalFile()), first);

    writer.write(withProject([](ZelProjectFile& p) { p.timelineDuration = 2; }));
    writer.waitForPendingWrites();
    EXPECT_EQ(savedDuration(url), 2) << "a changed project is still written";
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(*results[1].contentHash, *results[0].contentHash);
    EXPECT_NE(*results[2].contentHash, *results[0].contentHash);
}

TEST_F(ProjectFileWriterTest, SavesAfterALookChangedWriteWhatAFreshEncodingWrites)
{
    auto first = std::make_shared<ZelProjectFile>(*requestFor(projectID, 1, url).project);
    for (int i = 0; i < 3; ++i) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("shot-%1.png").arg(i);
        clip.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/") + clip.name);
        clip.duration = 2;
        clip.editorState = test::minimalEditorState();
        first->timeline->append(clip, TimelineTrackKind::screen);
    }
    writer.write({first, url, true});
    writer.waitForPendingWrites();
    auto second = std::make_shared<ZelProjectFile>(*first); // shares every look
    auto& clips = second->timeline->tracks.front().clips;
    ASSERT_EQ(second->timeline->tracks.front().kind, TimelineTrackKind::screen);
    // The look is changed in the second clip, and then the first clip is removed. The changed look
    // is now at index 0 and the untouched third one at index 1, so an encoding reused by position
    // rather than by content would show up as a difference from the fresh encoding.
    clips[1].editorState->canvasRatioRawValue = QStringLiteral("9:16");
    clips.erase(clips.begin());
    writer.write({second, url, true});
    writer.waitForPendingWrites();
    ASSERT_EQ(results.size(), 2u);
    ASSERT_TRUE(results[1].contentHash) << results[1].contentHash.error().toStdString();
    const QByteArray saved = readWholeFile(url.toLocalFile()).value();
    const QByteArray fresh = ZelProjectService().encodedData(*second).value();
    EXPECT_EQ(saved, fresh);
    // Changing the look through the copy must not reach the first project, which shared that look
    // until then and has already been handed to the writer.
    EXPECT_EQ(first->timeline->tracks.front().clips[1].editorState->canvasRatioRawValue,
              test::minimalEditorState().canvasRatioRawValue);
}

TEST_F(ProjectFileWriterTest, DestroyingTheWriterWaitsForTheLastWrite)
{
    const QUrl other = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Other.zel")));
    {
        ProjectFileWriter shortLived{[](ProjectFileWriter::Result) {}};
        // The scope ends right after the last request with no explicit wait, so only the
        // destructor can ensure that duration 5 is on disk. Earlier requests may be replaced
        // without being written.
        for (int i = 1; i <= 5; ++i)
            shortLived.write(requestFor(projectID, i, other));
    }
    EXPECT_EQ(savedDuration(other), 5);
}

} // namespace
} // namespace frambolt
