// One step of a zoom-keyframe drag on the timeline while the live preview shows a 1920×1080
// stage: the move of the marker (the keyframe's time rewritten, the look written back onto its
// segment), the editor's frame snapshot published again, the stage painted, its frame drawn on
// the render worker and painted once it arrives. The figure is the GUI thread's CPU time per
// step as a ratio to one bare FrameCompositor compose of the same frame on this thread,
// measured in the same run (goal <= 1.0x); the worker's drawing is on a thread of its own and
// not counted. Printed beside it: frame plans and frame snapshots per step, and stage paints
// per step (goal: one snapshot of the look built and one frame planned per step, however many
// paints show it).
//
// The segment's recording is a generated 1920x1080 clip, so the stage draws its frames as it
// would a user's; the compose of the reference gets a generated picture of the same size.

#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/frame_snapshot_publisher.h"
#include "editor/timeline/timeline_zoom_cues.h"
#include "editor/ui/preview/live_preview_stage_widget.h"
#include "render/compositor/frame_compositor.h"
#include "render/compositor/frame_plan.h"

#include "support/media_generator.h"

#include "bench_support.h"
#include "support/checkout_directory.h"
#include "editor/preview/preview_controller.h"
#include "editor/timeline/timeline_controller.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace frambolt;

namespace {

constexpr QSize kStage(1920, 1080);
constexpr int kAnnotations = 40;

ZelEditorState segmentLook()
{
    ZelEditorState s;
    s.canvasRatioRawValue = QStringLiteral("16:9");
    s.backgroundModeRawValue = QStringLiteral("Wallpaper");
    s.selectedWallpaperPresetID = QStringLiteral("wallpaper42");
    s.backgroundBlur = 12;
    s.paddingAmount = 80;
    s.cornerRadius = 30;
    s.shadowStrength = 40;
    s.layerMotionBlurEnabled = true;
    s.activeToolRawValue = QStringLiteral("select");
    for (int i = 0; i < 3; ++i) {
        ZelZoomKeyframe k;
        k.id = QUuid::createUuid();
        k.time = 1 + 3 * i;
        k.zoomPercent = 150 + 20 * i;
        k.anchorX = 0.4;
        k.anchorY = 0.5;
        k.animationDuration = 0.6;
        k.animationTimingRawValue = QStringLiteral("easeInOut");
        k.rotationXDegrees = 8;
        k.perspectiveAmount = 0.5;
        s.mediaZoomKeyframes.push_back(k);
    }
    for (int i = 0; i < kAnnotations; ++i) {
        ZelAnnotation a;
        a.id = QUuid::createUuid();
        a.toolRawValue = QStringLiteral("text");
        a.roleRawValue = QStringLiteral("caption");
        a.geometry = ZelAnnotationGeometry::text({0.5, 0.9}, QStringLiteral("Caption %1").arg(i));
        a.color = {1, 1, 1, 1};
        a.lineWidth = 2;
        a.startTime = i * 0.25;
        a.duration = 1;
        a.fontSize = 42;
        s.annotations.push_back(a);
    }
    return s;
}

// A 10 s 1080p30 recording, made once per run.
QUrl recordingURL()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("Take.mp4"));
        test::GeneratedVideo video;
        video.width = kStage.width();
        video.height = kStage.height();
        video.seconds = 10;
        if (!test::generateVideo(file, video))
            qFatal("the recording could not be generated");
        return file;
    }();
    return QUrl::fromLocalFile(path);
}

EditorSession session()
{
    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = recordingURL();
    session.timeline = TimelineProject::empty(QStringLiteral("Take"));
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.name = QStringLiteral("Take.mp4");
    clip.sourceURL = session.sourceURL;
    clip.startTime = 0;
    clip.duration = 10;
    clip.editorState = segmentLook();
    session.timeline.append(clip, TimelineTrackKind::screen);
    session.timelineDuration = 10;
    return session;
}

QImage recordingPicture()
{
    QImage out(kStage, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    QLinearGradient g(0, 0, kStage.width(), kStage.height());
    g.setColorAt(0, QColor(20, 40, 90));
    g.setColorAt(1, QColor(230, 120, 40));
    p.fillRect(out.rect(), g);
    return out;
}

std::shared_ptr<BackgroundPictures> pictures()
{
    static const auto shared = std::make_shared<BackgroundPictures>(
        QStringList{QDir(bench::checkoutDirectory()).filePath("resources")});
    return shared;
}

// Counts the stage's paints.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Editor {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> view;
    QWidget window;
    LivePreviewStageWidget* stage = nullptr;
    PaintCounter counter;
    TimelineZoomCueHitRegion marker;
    TimelineZoomCueDragState drag;
    int step = 0;

    Editor()
    {
        FramboltEditorView::Options options;
        const QUrl projects = QUrl::fromLocalFile(dir.path());
        options.projectsDirectory = [projects]() -> std::expected<QUrl, QString> {
            return projects;
        };
        view = std::make_unique<FramboltEditorView>(session(), settings, options);
        // As the editor window does when it shows: the start-up ends with the change observers
        // attached, which republish the frame snapshot after every change.
        view->startEditorOnAppear({});
        const TimelineClip clip = view->state().editorTimeline.tracks[0].clips[0];
        view->segmentState().applyEditorState(*clip.editorState, true, true, clip);
        view->setPlaybackTime(2.5, true);
        // The stage fills the window but for the canvas inset on each side.
        window.resize(kStage.width() + 2 * int(kLivePreviewCanvasInset),
                      kStage.height() + 2 * int(kLivePreviewCanvasInset));
        stage = new LivePreviewStageWidget(*view, pictures(), &window);
        stage->resize(window.size());
        stage->installEventFilter(&counter);
        window.show();
        QCoreApplication::processEvents();

        marker.clipID = clip.id;
        marker.keyframeID = clip.editorState->mediaZoomKeyframes[1].id;
        marker.clipRect = QRectF(0, 0, 1000, 18);
        marker.rect = QRectF(395, 0, 18, 18);
        marker.timelineTime = 4;
        // The steps the timeline's zoom cue tool takes for a marker drag.
        drag = timelineZoomCueDragState(clip, marker);
        view->controllers().timeline().zoomCues().beginZoomKeyframeDragEdit(
            marker.clipID, marker.keyframeID, marker.timelineTime);
        waitForFrame();
    }

    // Until the stage shows a frame drawn after now (or a second passed), then its paint.
    void waitForFrame()
    {
        QEventLoop loop;
        QObject::connect(stage, &LivePreviewStageWidget::framePresented, &loop, &QEventLoop::quit);
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::processEvents();
    }

    // One whole-point move of the marker, back and forth between two places.
    void dragStep()
    {
        const double x = (++step % 2) ? 420 : 400;
        view->controllers().timeline().zoomCues().moveZoomKeyframeDuringDrag(
            marker.keyframeID, zoomCueDragKeyframeTime(drag, x));
        QCoreApplication::processEvents(); // the stage paints and asks for its frame
        waitForFrame();
    }
};

// Made once and never destroyed: its widgets must not outlive the application object, which
// goes before static objects do.
Editor& editor()
{
    static Editor* e = new Editor;
    return *e;
}

struct StepCounts {
    double plans = 0;
    double snapshots = 0;
    double paints = 0;
};
StepCounts g_counts;

void BM_ZoomKeyframeDragStep(benchmark::State& state)
{
    Editor& e = editor();
    const std::uint64_t plans = plannedFrameCount();
    const std::uint64_t snapshots = e.view->controllers().preview().frameSnapshots().builtCount();
    const int paints = e.counter.paints;
    int64_t steps = 0;
    for (auto _ : state) {
        e.dragStep();
        ++steps;
    }
    g_counts = {double(plannedFrameCount() - plans) / double(steps),
                double(e.view->controllers().preview().frameSnapshots().builtCount() - snapshots) /
                    double(steps),
                double(e.counter.paints - paints) / double(steps)};
}

void BM_BareCompose(benchmark::State& state)
{
    Editor& e = editor();
    const auto snapshot = e.view->controllers().preview().frameSnapshots().snapshot();
    FramePlan plan = planFrame(*snapshot, e.view->state().playbackTime);
    fillSourceFrame(plan, SourceFrameRole::main, recordingPicture());
    // A playing recording brings a new picture every frame: two copies alternate, so the
    // compose draws its window afresh rather than laying a still picture's kept samples.
    FramePlan other = plan;
    other.request.mainFrame = plan.request.mainFrame.copy();
    FrameCompositor compositor(pictures());
    compositor.compose(plan.request); // fills the caches, as the stage's renderer has them
    bool second = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(compositor.compose((second ? other : plan).request));
        second = !second;
    }
}

BENCHMARK(BM_BareCompose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomKeyframeDragStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(
        argc, argv, [] { editor(); },
        [](const bench::TimesReporter& times) {
            const auto step = times.time("BM_ZoomKeyframeDragStep");
            const auto compose = times.time("BM_BareCompose");
            if (!step || !compose || compose->cpu <= 0)
                return;
            std::printf("\nZoom-keyframe drag step, GUI thread: %.3f ms CPU; one bare 1920x1080 "
                        "compose %.3f ms CPU\n",
                        step->cpu, compose->cpu);
            bench::printGoal("zoom-keyframe drag step / bare compose, CPU",
                             step->cpu / compose->cpu, bench::GoalOp::atMost, 1);
            bench::printGoal("frame plans per step", g_counts.plans, bench::GoalOp::equal, 1, "");
            bench::printGoal("frame snapshots (looks) built per step", g_counts.snapshots,
                             bench::GoalOp::equal, 1, "");
            std::printf("stage paints per step: %.2f\n", g_counts.paints);
        });
}
