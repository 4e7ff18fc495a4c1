/*
 * Drives the project writer against real files in a temporary folder and judges it by what is on
 * disk and by the results it reports. Each request carries its own project snapshot, with the
 * timeline duration as a marker, so the duration read back tells which snapshot was written.
 * Waiting for pending writes is the point after which both the file and the collected results can
 * be checked.
 */
#include "editor/project_file_writer.h"

#include "core/atomic_file.h"
#include "editor_test_support.h"
#include "project/zel_project_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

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

// Returns -1 when the file cannot be read or decoded, a value no test here writes, so a failure
// never passes for a saved duration.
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
    // Declared last so that it is destroyed first: its destructor waits for writes, whose callback
    // still needs the results and whose target still needs the folder.
    ProjectFileWriter writer{
        [this](ProjectFileWriter::Result r) { results.push_back(std::move(r)); }};
};

TEST_F(ProjectFileWriterTest, ABurstIsWrittenInOrderAndTheLatestWins)
{
    for (int i = 1; i <= 40; ++i)
        writer.write(requestFor(projectID, i, url));
    writer.waitForPendingWrites();
    EXPECT_FALSE(writer.hasPendingWrites());
    EXPECT_EQ(savedDuration(url), 40);
    ASSERT_FALSE(results.empty());
    EXPECT_LE(results.size(), 40u) << "waiting snapshots are replaced, never queued";
    // Starts below the first duration, 1. The strict comparison allows gaps, as in 1, 17, 40, but
    // fails on a repeat or a step back.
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
    // Waiting after each write keeps a later request from replacing one still waiting, so all
    // three report a result.
    writer.waitForPendingWrites();
    writer.write(requestFor(projectID, 2, url));
    // By now this path's parent is the saved project file, not a folder, so nothing can be created
    // inside it.
    const QUrl blocked = QUrl::fromLocalFile(url.toLocalFile() + QStringLiteral("/inside.zel"));
    writer.waitForPendingWrites();
    writer.write(requestFor(projectID, 3, blocked)); // its folder is a file
    writer.waitForPendingWrites();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].contentHash);
    ASSERT_FALSE(results[1].contentHash);
    EXPECT_TRUE(results[1].contentHash.error().contains(QStringLiteral("another project")));
    EXPECT_FALSE(results[2].contentHash);
    // The refused write left the first project's content untouched.
    EXPECT_EQ(savedDuration(url), 1);
}

TEST_F(ProjectFileWriterTest, DestroyingTheWriterWaitsForTheLastWrite)
{
    const QUrl other = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Other.zel")));
    {
        ProjectFileWriter shortLived{[](ProjectFileWriter::Result) {}};
        for (int i = 1; i <= 5; ++i)
            shortLived.write(requestFor(projectID, i, other));
    }
    // Nothing waited explicitly, so finding the fifth snapshot shows that leaving the scope
    // finished the last write.
    EXPECT_EQ(savedDuration(other), 5);
}

} // namespace
} // namespace frambolt
