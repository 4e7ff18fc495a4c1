// The writers of the editor's state groups: no controller can make one or reach the mutable
// state (checked when this compiles), and a write announces its group's kinds once, when it
// ends, as a change scope of its own.

#include "editor/editor_state_writers.h"

#include "editor/support/commit_port_fixture.h"
#include "support/temp_home.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace frambolt::test {
namespace {

// What a controller is handed is the commit port; nothing on it gives the state to write.
template <typename Port>
concept HandsOutTheWholeState = requires(Port& port)
{
    port.workingState();
};
static_assert(!HandsOutTheWholeState<EditorCommitPort>);
static_assert(
    std::is_same_v<decltype(std::declval<EditorCommitPort&>().state()), const EditorViewState&>);
// A writer is made by the writers of the mutable state alone, and handed on by moving it.
static_assert(!std::is_constructible_v<EditorStateWriter<PanelState>, PanelState&,
                                       EditorCommitPort&, EditorChange>);
static_assert(!std::is_copy_constructible_v<EditorStateWriter<PanelState>>);
static_assert(!std::is_copy_assignable_v<EditorStateWriter<PanelState>>);
static_assert(std::is_nothrow_move_constructible_v<EditorStateWriter<PanelState>>);
static_assert(
    !std::is_constructible_v<EditorStateWriters, const EditorViewState&, EditorCommitPort&>);
// A write's guard holds the write open; it is neither copied nor handed on.
static_assert(!std::is_copy_constructible_v<EditorStateWriter<PanelState>::Write>);

class EditorStateWriterTest : public TempHomeTest {
protected:
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    CommitPortFixture port{CommitPortFixture::testSession(home.filePath(QStringLiteral("a.mov"))),
                           settings, home.filePath(QStringLiteral("Projects"))};
};

TEST_F(EditorStateWriterTest, AWriteAnnouncesItsGroupsKindsOnceWhenItEnds)
{
    EditorStateWriter<PanelState> panels = port.writers().panels();
    {
        auto write = panels.write();
        write->showMediaGalleryDrawer = true;
        write->isProjectChatEnabled = true;
        EXPECT_EQ(port.stateChanges, 0); // nothing told while the write is open
        EXPECT_EQ(port.scopeDepth(), 1);
    }
    EXPECT_TRUE(port.state().panels.showMediaGalleryDrawer);
    EXPECT_TRUE(port.state().panels.isProjectChatEnabled);
    EXPECT_EQ(port.stateChanges, 1);
    EXPECT_EQ(port.announcedKinds, EditorChange(EditorChange::panels));
    EXPECT_EQ(port.flushes, 1);
    EXPECT_EQ(port.scopeDepth(), 0);
}

TEST_F(EditorStateWriterTest, WritesInsideACommandGoOutWithItsOneNotice)
{
    EditorStateWriter<CaptionTaskState> tasks = port.writers().captionTasks();
    EditorStateWriter<VersionHistoryState> versions = port.writers().versions();
    {
        EditorChangeScope command(port);
        tasks.write()->isGeneratingCaptions = true;
        versions.write()->versionsStatusMessage = QStringLiteral("Saved");
    }
    EXPECT_EQ(port.flushes, 1);
    EXPECT_EQ(port.announcedKinds, EditorChange::panels | EditorChange::other);
}

TEST_F(EditorStateWriterTest, AGroupNoPaneShowsIsWrittenWithoutANotice)
{
    EditorStateWriter<LoadedSourceState> loaded = port.writers().loadedSources();
    EditorStateWriter<LivePreviewGeometryState> stage = port.writers().livePreview();
    loaded.write()->lastAudioSeekTime = 2;
    stage.write()->livePreviewStageSize = QSizeF(640, 360);
    EXPECT_EQ(port.state().loadedSources.lastAudioSeekTime, 2);
    EXPECT_EQ(port.stateChanges, 0);
    EXPECT_EQ(port.flushes, 0);
}

TEST_F(EditorStateWriterTest, AMovedWriterWritesTheSameGroup)
{
    EditorStateWriter<TimelineQuickRecordingState> first = port.writers().quickRecording();
    EditorStateWriter<TimelineQuickRecordingState> moved = std::move(first);
    moved.write()->isStartingTimelineQuickRecording = true;
    EXPECT_TRUE(port.state().quickRecording.isStartingTimelineQuickRecording);
    EXPECT_EQ(&moved.read(), &port.state().quickRecording);
}

} // namespace
} // namespace frambolt::test
