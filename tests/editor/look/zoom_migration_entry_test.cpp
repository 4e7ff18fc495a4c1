// A look with the older single-zoom fields is converted to keyframes once, where it enters the
// editor (the session it opens with, content that replaces the project, a pasted layer), and
// never again while it is edited: a segment whose keyframes were all removed stays without
// zoom when its look is applied again, though its older fields still describe one.

#include "editor/shell/frambolt_editor_view.h"

#include "editor/model/clipboard/editor_layer_clipboard_payload.h"
#include "editor/support/editor_test_support.h"
#include "project/timeline_queries.h"
#include "render/compositor/frame_plan.h"
#include "render/compositor/frame_snapshot_builder.h"
#include "support/temp_home.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// A 4 s segment whose look zooms to 180 % by the older fields, halfway in.
TimelineClip legacyZoomClip()
{
    TimelineClip clip = test::screenClip(0, 4);
    ZelEditorState look = test::minimalEditorState();
    look.mediaZoomKeyframes.clear();
    look.mediaZoomPercent = 180;
    look.mediaZoomTransitionInEndNormalized = 0.5;
    clip.editorState = look;
    return clip;
}

EditorSession sessionWith(const TimelineClip& clip)
{
    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = clip.sourceURL;
    session.timelineDuration = clip.duration;
    session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
    session.timeline.append(clip, TimelineTrackKind::screen);
    return session;
}

class ZoomMigrationEntryTest : public test::TempHomeTest {
protected:
    FramboltEditorView::Options options()
    {
        FramboltEditorView::Options o;
        o.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            const QString dir = home.filePath(QStringLiteral("Projects"));
            QDir().mkpath(dir);
            return QUrl::fromLocalFile(dir);
        };
        return o;
    }
    static const TimelineClip& onlySegment(const FramboltEditorView& view)
    {
        return firstTrack(view.state().editorTimeline, TimelineTrackKind::screen)->clips.at(0);
    }
    static void expectOneMigratedKeyframe(const TimelineClip& clip)
    {
        ASSERT_TRUE(clip.editorState);
        ASSERT_EQ(clip.editorState->mediaZoomKeyframes.size(), 1u);
        EXPECT_DOUBLE_EQ(clip.editorState->mediaZoomKeyframes[0].zoomPercent, 180);
        EXPECT_DOUBLE_EQ(clip.editorState->mediaZoomKeyframes[0].time, 2); // 0.5 of 4 s
    }

    // The look each segment is drawn with in the frame snapshot the preview and the export
    // take of the editor.
    static std::vector<ZelEditorState> drawnLooks(FramboltEditorView& view)
    {
        FrameRenderSettings settings;
        settings.stageSize = QSize(640, 360);
        const FrameProjectSnapshot snapshot =
            assembledFrameProjectSnapshot(view.currentProjectSnapshot(false), settings, {});
        std::vector<ZelEditorState> looks;
        for (const TimelineClip& clip :
             firstTrack(snapshot.timeline, TimelineTrackKind::screen)->clips)
            looks.push_back(frameLook(snapshot, clip));
        return looks;
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
};

TEST_F(ZoomMigrationEntryTest, TheSessionAndReplacedContentAreMigratedOnEntry)
{
    const TimelineClip legacy = legacyZoomClip();
    {
        SCOPED_TRACE("session");
        FramboltEditorView view(sessionWith(legacy), settings, options());
        expectOneMigratedKeyframe(onlySegment(view));
    }
    {
        SCOPED_TRACE("replaced content");
        FramboltEditorView view(sessionWith(test::screenClip(0, 4)), settings, options());
        ZelProjectFile project = view.currentProjectSnapshot(false);
        project.timeline = sessionWith(legacy).timeline;
        view.replaceProjectContent(project, false);
        expectOneMigratedKeyframe(onlySegment(view));
    }
}

TEST_F(ZoomMigrationEntryTest, AppliedLooksAreNotMigratedAgain)
{
    FramboltEditorView view(sessionWith(legacyZoomClip()), settings, options());
    const TimelineClip segment = onlySegment(view);
    ZelEditorState removed = *segment.editorState;
    removed.mediaZoomKeyframes.clear(); // every keyframe removed; the older fields remain

    view.segmentState().applyEditorState(removed, false, false, std::optional(segment));

    EXPECT_TRUE(view.state().zoom.keyframes().empty());
}

// The session's own look, which segments without a look of their own are drawn with, enters
// converted too.
TEST_F(ZoomMigrationEntryTest, TheSessionLookIsMigratedOnEntry)
{
    EditorSession session = sessionWith(test::screenClip(0, 4));
    session.restoredState = *legacyZoomClip().editorState;
    FramboltEditorView view(session, settings, options());

    ASSERT_TRUE(view.state().currentProjectBaselineEditorState);
    const auto& keyframes = view.state().currentProjectBaselineEditorState->mediaZoomKeyframes;
    ASSERT_EQ(keyframes.size(), 1u);
    EXPECT_DOUBLE_EQ(keyframes[0].time, 2); // 0.5 of the segment's 4 s
    EXPECT_DOUBLE_EQ(keyframes[0].zoomPercent, 180);
    EXPECT_FALSE(onlySegment(view).editorState);
}

// Drawing converts nothing: a segment whose keyframes were all removed is drawn without zoom,
// though its older fields still describe one.
TEST_F(ZoomMigrationEntryTest, ASegmentWithoutKeyframesIsDrawnWithoutZoom)
{
    FramboltEditorView view(sessionWith(legacyZoomClip()), settings, options());
    const TimelineClip segment = onlySegment(view);
    ZelEditorState removed = *segment.editorState;
    removed.mediaZoomKeyframes.clear();

    view.segmentState().applyEditorState(removed, false, false, std::optional(segment));

    const std::vector<ZelEditorState> looks = drawnLooks(view);
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_DOUBLE_EQ(looks[0].mediaZoomPercent, 180);
    EXPECT_TRUE(looks[0].mediaZoomKeyframes.empty());
}

TEST_F(ZoomMigrationEntryTest, APastedSegmentIsMigratedWhenItsPayloadIsRead)
{
    EditorLayerPasteboardPayload payload;
    payload.kind = EditorLayerPasteboardKind::screen;
    payload.screenClip = legacyZoomClip();
    payload.sourceDuration = 4;
    const auto bytes = encodeEditorLayerPayload(payload);
    ASSERT_TRUE(bytes) << bytes.error().toStdString();

    const auto decoded = decodeEditorLayerPayload(*bytes);

    ASSERT_TRUE(decoded);
    ASSERT_TRUE(decoded->screenClip);
    expectOneMigratedKeyframe(*decoded->screenClip);
}

} // namespace
} // namespace frambolt
