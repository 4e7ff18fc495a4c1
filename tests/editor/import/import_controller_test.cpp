// The import controller over the commit-port fixture: pictures appended to the screen track are
// one timeline commit laid after what is there, files the editor does not take commit nothing,
// and sound needs an audio track to land in.

#include "editor/import/import_controller.h"

#include "editor/support/commit_port_fixture.h"
#include "editor/timeline/timeline_controller.h"
#include "project/timeline_queries.h"
#include "support/temp_home.h"

#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt::test {
namespace {

// Stands in for the workspace's sheets and the preview's playback, which this test leaves out:
// the imports here show no sheet and nothing plays.
class SheetsAndPlaybackLeftOut : public MediaImportSheets, public PlayheadStop {
public:
    void setMediaGalleryPreviewShown(bool) override {}
    void setMediaGalleryOptimizationShown(bool) override {}
    void dismissMediaGalleryOptimization() override {}
    void setOptimizingMedia(bool) override {}
    void stopPlayingHere() override {}
};

class ImportControllerTest : public TempHomeTest {
protected:
    QUrl picture(const QString& name)
    {
        const QString path = home.filePath(name);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        return QUrl::fromLocalFile(path);
    }
    const std::vector<TimelineClip>& screen() const
    {
        return firstTrack(port.state().editorTimeline, TimelineTrackKind::screen)->clips;
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    EditorSession session =
        CommitPortFixture::testSession(home.filePath(QStringLiteral("take.mov")), 10);
    CommitPortFixture port{session, settings, home.filePath(QStringLiteral("Projects"))};
    TimelineController timeline{port, port.writers().timelineViewport(), {}};
    SheetsAndPlaybackLeftOut leftOut;
    ImportController imports{port, port.writers().backgroundMedia(), timeline.view(),
                             ImportController::Hooks{leftOut, leftOut}};
};

TEST_F(ImportControllerTest, PicturesAppendAfterTheTrackInOneCommit)
{
    const QUrl first = picture(QStringLiteral("first.png"));
    const QUrl second = picture(QStringLiteral("second.png"));
    const QUrl notes = QUrl::fromLocalFile(home.filePath(QStringLiteral("notes.txt")));

    imports.appendScreenMedia({first, notes, second});

    EXPECT_EQ(port.timelineCommits, 1);
    ASSERT_EQ(screen().size(), 2u);
    EXPECT_EQ(screen()[0].sourceURL, first);
    EXPECT_EQ(screen()[1].sourceURL, second);
    EXPECT_DOUBLE_EQ(screen()[0].startTime, 0);
    EXPECT_DOUBLE_EQ(screen()[1].startTime, screen()[0].duration);
    // Appended segments start with a look of their own, without annotations.
    ASSERT_TRUE(screen()[1].editorState);
    EXPECT_TRUE(screen()[1].editorState->annotations.empty());
    EXPECT_EQ(port.scopeDepth(), 0);

    imports.appendScreenMedia({picture(QStringLiteral("third.png"))});
    EXPECT_EQ(port.timelineCommits, 2);
    ASSERT_EQ(screen().size(), 3u);
    EXPECT_DOUBLE_EQ(screen()[2].startTime, screen()[1].startTime + screen()[1].duration);
}

TEST_F(ImportControllerTest, AppendsThatAddNothingCommitNothing)
{
    const QUrl notes = QUrl::fromLocalFile(home.filePath(QStringLiteral("notes.txt")));
    const QUrl sound = QUrl::fromLocalFile(home.filePath(QStringLiteral("voice.m4a")));
    const TimelineProject before = port.state().editorTimeline;

    imports.appendScreenMedia({});
    imports.appendScreenMedia({notes});
    imports.appendStandaloneAudioClips({notes});
    std::erase_if(port.arrangedState().editorTimeline.tracks,
                  [](const TimelineTrack& t) { return t.kind == TimelineTrackKind::audio; });
    imports.appendStandaloneAudioClips({sound}); // no audio track to hold it

    EXPECT_EQ(port.timelineCommits, 0);
    EXPECT_EQ(port.saves, 0);
    EXPECT_EQ(screen(), firstTrack(before, TimelineTrackKind::screen)->clips);
}

} // namespace
} // namespace frambolt::test
