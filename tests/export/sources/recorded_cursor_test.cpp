/*
 * Checks that a pointer trace saved beside a recording reaches the frame at the right place and
 * with the right blur. The fixture generates a video, saves a trace for it and describes two clips
 * cut from that one file; snapshot() builds a project from them and rendered() draws one instant
 * of it. The tests read the cursor out of the frame plan and, where pixels matter, compare two
 * renderings that differ in a single input. The trace has to be saved before the snapshot is
 * built, because the snapshot is what carries it to the renderer.
 */
#include "export/sources/frame_source_probe.h"
#include "render/compositor/frame_snapshot_builder.h"
#include "export/sources/reader_frame_source.h"
#include "project/mouse_trace_zoom_service.h"
#include "render/compositor/frame_renderer.h"

#include "project/mouse_trace_test_support.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "../video_export_fixture.h"

#include <QDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>

namespace frambolt {
namespace {

constexpr QSize kCursorStage(960, 540);

ZelEditorState look(bool motionBlur)
{
    ZelEditorState look;
    look.canvasRatioRawValue = "16:9";
    look.backgroundModeRawValue = "Color";
    look.backgroundColor = RGBAColorData::fromQColor(QColor(40, 90, 160));
    look.paddingAmount = 60;
    look.layerMotionBlurEnabled = motionBlur;
    return look;
}

// A 4 s recording whose pointer crosses the capture area diagonally at a steady speed, its
// trace saved beside it the way a finished recording saves it, shown by two clips: 0–2 s
// from the start of the recording and 2–4 s from 0.5 s into it.
class RecordedCursor : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        m_videoPath = QDir(home.path()).filePath("rec/take.mp4");
        ASSERT_TRUE(QDir().mkpath(QDir(home.path()).filePath("rec")));
        test::GeneratedVideo video;
        video.width = 320;
        video.height = 240;
        video.seconds = 4;
        video.withAudio = false;
        ASSERT_TRUE(test::generateVideo(m_videoPath, video));

        MouseTraceRecording recording;
        recording.captureAreaOnScreen = {0, 0, 640, 480};
        recording.sampleIntervalSeconds = 1.0 / 30;
        recording.cursorSampleIntervalSeconds = 1.0 / 30;
        recording.startedAt = QDateTime::fromSecsSinceEpoch(1741944413, Qt::UTC);
        recording.endedAt = recording.startedAt.addSecs(4);
        // 121 samples, both ends included, cover t = 0 to t = 4. The pointer goes from (0.1, 0.1)
        // to (0.9, 0.7), so it stays inside the normalised 0 to 1 area throughout.
        for (int i = 0; i <= 120; ++i) {
            const double t = i / 30.0;
            recording.cursorSamples.push_back(
                test::traceSample(t, 0.1 + 0.2 * t, 0.1 + 0.15 * t, true, "arrow"));
        }
        recording.samples = recording.cursorSamples;
        const auto saved =
            MouseTraceZoomService::save(recording, QUrl::fromLocalFile(m_videoPath), 4.0);
        ASSERT_TRUE(saved) << saved.error().description().toStdString();

        m_first = test::videoClip(m_videoPath, 0, 2);
        m_second = test::videoClip(m_videoPath, 2, 2, 0.5);
    }

    FrameProjectSnapshot snapshot(bool motionBlur) const
    {
        ZelProjectFile project;
        project.sourceURL = QUrl::fromLocalFile(m_videoPath);
        project.editorState = look(motionBlur);
        TimelineProject timeline = TimelineProject::empty(QStringLiteral("cursor"));
        timeline.append(m_first, TimelineTrackKind::screen);
        timeline.append(m_second, TimelineTrackKind::screen);
        project.timeline = timeline;
        FrameRenderSettings settings;
        settings.stageSize = kCursorStage;
        return buildFrameProjectSnapshot(project, settings, probedSourceFacts);
    }

    // Uses a renderer and a frame source of its own, so two calls share no state through them. A
    // failed render is recorded with EXPECT, since ASSERT cannot be used in a function that
    // returns a value, and gives a null image.
    QImage rendered(const FrameProjectSnapshot& snapshot, double time) const
    {
        FrameRenderer renderer(std::make_shared<ReaderFrameSource>(),
                               test::shippedBackgroundPictures());
        auto frame = renderer.render(snapshot, time);
        EXPECT_TRUE(frame);
        return frame ? frame->image : QImage();
    }

    QString m_videoPath;
    TimelineClip m_first;
    TimelineClip m_second;
};

TEST_F(RecordedCursor, TheSavedTraceReachesTheFrameAndTheClipStartHasOneSampleAndNoBlur)
{
    const FrameProjectSnapshot blurred = snapshot(true);
    // Both clips play the same file, so they share one trace.
    ASSERT_EQ(blurred.mouseTraces.size(), 1u);

    // At the second clip's start the pointer has no history inside that clip.
    const FramePlan atStart = planFrame(blurred, 2.0);
    // Clip ranges are half open: 2.0 ends the first clip and starts the second, and the second one
    // is shown.
    ASSERT_EQ(atStart.screenClipID, m_second.id);
    ASSERT_TRUE(atStart.request.cursor);
    EXPECT_EQ(atStart.request.cursor->recentNormalizedPoints.size(), 1u);
    // A single point gives the blur no movement to smear, so the frame must equal the one drawn
    // with blur off.
    EXPECT_EQ(rendered(blurred, 2.0), rendered(snapshot(false), 2.0));

    // A moment later the history reaches back 0.1 s and the moving pointer is blurred.
    const FramePlan later = planFrame(blurred, 2.5);
    ASSERT_TRUE(later.request.cursor);
    EXPECT_EQ(later.request.cursor->recentNormalizedPoints.size(), 5u);
    EXPECT_NE(rendered(blurred, 2.5), rendered(snapshot(false), 2.5));
}

// A recording saved with its dense position track only draws its pointer from that track,
// in this process as after reading the file again.
TEST_F(RecordedCursor, APositionOnlyTraceDrawsThePointerRightAfterItIsSaved)
{
    // Replaces the trace that SetUp saved for this video. At time 1.0 the earlier trace has the
    // pointer at (0.3, 0.25), so the expected (0.5, 0.5) also shows that the old one is no longer
    // used.
    MouseTraceRecording recording;
    recording.captureAreaOnScreen = {0, 0, 640, 480};
    recording.sampleIntervalSeconds = 1.0 / 30;
    recording.startedAt = QDateTime::fromSecsSinceEpoch(1741944413, Qt::UTC);
    recording.endedAt = recording.startedAt.addSecs(4);
    for (int i = 0; i <= 120; ++i)
        recording.samples.push_back(test::traceSample(i / 30.0, 0.5, 0.5));
    ASSERT_TRUE(MouseTraceZoomService::save(recording, QUrl::fromLocalFile(m_videoPath), 4.0));
    const FramePlan plan = planFrame(snapshot(false), 1.0);
    ASSERT_TRUE(plan.request.cursor);
    EXPECT_EQ(plan.request.cursor->normalizedPoint, QPointF(0.5, 0.5));
}

TEST_F(RecordedCursor, TheHotspotPixelLiesOnTheTracedPoint)
{
    const FrameProjectSnapshot withTrace = snapshot(false);
    FrameProjectSnapshot withoutTrace = withTrace;
    withoutTrace.mouseTraces.clear();

    for (const double time : {0.6, 3.0}) {
        SCOPED_TRACE(time);
        const FramePlan plan = planFrame(withTrace, time);
        ASSERT_TRUE(plan.request.cursor);
        const TimelineClip& shown = time < 2 ? m_first : m_second;
        // The trace runs on the recording's clock, so timeline time is converted first. 0.6 lies
        // in the first clip and stays 0.6, giving (0.22, 0.19); 3.0 is 1 s into the second clip,
        // which starts 0.5 s into the recording, giving 1.5 s and (0.4, 0.325).
        const double recordingTime = sourcePlaybackTime(shown, time);
        const QPointF traced(0.1 + 0.2 * recordingTime, 0.1 + 0.15 * recordingTime);
        EXPECT_NEAR(plan.request.cursor->normalizedPoint.x(), traced.x(), 1e-3);
        EXPECT_NEAR(plan.request.cursor->normalizedPoint.y(), traced.y(), 1e-3);

        const MediaWindowPlacement placement = mediaWindowPlacement(plan.request);
        // drawRect is relative to the window, so it is moved by the window's corner to get stage
        // pixels. Traced points are fractions of this rectangle, and floor picks the pixel a point
        // falls in.
        const QRectF draw = placement.drawRect.translated(placement.windowRect.topLeft());
        const QPoint hotspot(static_cast<int>(std::floor(draw.left() + traced.x() * draw.width())),
                             static_cast<int>(std::floor(draw.top() + traced.y() * draw.height())));

        // The cursor is what differs between the frames with and without the trace: the
        // arrow's tip (with its outline) at its top left lies on the traced point.
        const QImage with = rendered(withTrace, time);
        const QImage without = rendered(withoutTrace, time);
        ASSERT_EQ(with.size(), without.size());
        // Uniting a null rectangle with another gives the other, so this grows into the bounding
        // box of the differing pixels.
        QRect changed;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        ASSERT_FALSE(changed.isEmpty());
        // The box may begin up to 5 pixels left of or above the traced point, which leaves room
        // for the outline, but not past it.
        EXPECT_GE(hotspot.x() - changed.left(), 0);
        EXPECT_LE(hotspot.x() - changed.left(), 5);
        EXPECT_GE(hotspot.y() - changed.top(), 0);
        EXPECT_LE(hotspot.y() - changed.top(), 5);
        EXPECT_NE(with.pixel(hotspot), without.pixel(hotspot));
    }
}

} // namespace
} // namespace frambolt
