// Moves of the zoom tab's controls through the editor's commands, on a project with 100
// screen clips and 2,000 annotations: 120 moves of an anchor pad drag and 120 moves of a
// "Zoom time" slider drag, each a gesture as the widgets run it (one undo step, one save at the
// release). The figure is the GUI thread's time per move as a ratio to one bare encode of the
// same project measured in the same run (goal: under 0.3x). After the run the last write is
// waited for and read back: the keyframe the last move wrote is in the saved file.

#include "core/atomic_file.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/model/look/zoom_keyframe_timing.h"
#include "project/zel_project_service.h"

#include "bench_support.h"
#include "editor/bindings/inspector_bindings_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

using namespace frambolt;

namespace {

// Measures what one move of a zoom control costs when the project behind it is large, and checks
// that the edits reach the disk. One shared editor is built during setup with a keyframe added on
// its first clip; the benchmarks then encode its project, drag the anchor and drag the time, all
// on that same state. Each drag iteration is a whole gesture of many moves, so the report divides
// by the number of moves before comparing with the encode. The saved file is read back once the
// benchmarks are over.
constexpr int kMoves = 120;
constexpr int kClipCount = 100;
constexpr int kAnnotationsPerClip = 20;

ZelAnnotation makeAnnotation(int i)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.toolRawValue = QStringLiteral("text");
    a.roleRawValue = QStringLiteral("caption");
    a.geometry = ZelAnnotationGeometry::text({0.5, 0.97}, QStringLiteral("Caption %1").arg(i));
    a.color = {1, 1, 1, 1};
    a.lineWidth = 2;
    a.startTime = i * 0.5;
    a.duration = 2;
    a.fontSize = 42;
    return a;
}

ZelEditorState makeState(int clip)
{
    ZelEditorState s;
    s.canvasRatioRawValue = QStringLiteral("16:9");
    s.backgroundModeRawValue = QStringLiteral("Gradient");
    s.backgroundColor = {0.1, 0.2, 0.3, 1};
    s.selectedWallpaperPresetID = QStringLiteral("wallpaper-3");
    s.selectedGradientPresetID = QStringLiteral("sunset");
    s.activeToolRawValue = QStringLiteral("select");
    s.annotationColor = {1, 0, 0, 1};
    s.annotationLineWidth = 4;
    // The index runs on across clips: clip 3 gets captions 60 to 79, so no two clips repeat a
    // caption's text or start time.
    for (int i = 0; i < kAnnotationsPerClip; ++i)
        s.annotations.push_back(makeAnnotation(clip * kAnnotationsPerClip + i));
    return s;
}

EditorSession longSession()
{
    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Movies/Long take.mov"));
    session.timeline = TimelineProject::empty(QStringLiteral("Long take"));
    for (int c = 0; c < kClipCount; ++c) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("Long take.mov");
        clip.sourceURL = session.sourceURL;
        // Clips lie end to end: clip c covers 3c to 3c + 3 seconds, and the last of the 100 ends
        // at 300, which is the timeline duration set below.
        clip.startTime = c * 3.0;
        clip.duration = 3.0;
        clip.editorState = makeState(c);
        session.timeline.append(clip, TimelineTrackKind::screen);
    }
    session.timelineDuration = kClipCount * 3.0;
    return session;
}

// Member order matters: settings takes its path from dir, and view is built with settings.
// Destruction runs the other way, so the view goes first and the temporary directory last.
struct Editor {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> view;
    QRectF grid{20, 20, 268, 140};

    Editor()
    {
        FramboltEditorView::Options options;
        const QUrl projects = QUrl::fromLocalFile(dir.path());
        // The projects directory is the temporary one, captured by value because the local
        // variable ends with the constructor.
        options.projectsDirectory = [projects]() -> std::expected<QUrl, QString> {
            return projects;
        };
        view = std::make_unique<FramboltEditorView>(longSession(), settings, options);
        view->openProjectFileOnAppear();
        const TimelineClip first = view->state().editorTimeline.tracks[0].clips[0];
        view->segmentState().applyEditorState(*first.editorState, true, true, first);
        // The zoom commands act on the selected clip at the playback time, so both are set before
        // the keyframe is added. Second 1 lies inside the first clip, which covers 0 to 3.
        view->selectTimelineClip(selection::Screen{first.id}, false);
        view->setPlaybackTime(1, false);
        view->controllers().inspectorBindings().zoom().addZoomKeyframeAtCurrentTime();
        QCoreApplication::processEvents(); // the apply settles
    }

    ZoomInspectorBindings& zoom() { return view->controllers().inspectorBindings().zoom(); }

    // The file holds the keyframe as the editor shows it now.
    bool lastWriteLanded()
    {
        // Without this wait the file could still hold an earlier move, and the comparison below
        // would fail although the save was on its way.
        view->waitForPendingWrites();
        const auto bytes = readWholeFile(view->document().projectFileURL()->toLocalFile());
        if (!bytes)
            return false;
        const auto project = ZelProjectService().decodeProject(*bytes);
        if (!project || !project->timeline)
            return false;
        const auto& clips = project->timeline->tracks[0].clips;
        // An empty list counts as a failure: two empty lists would compare equal and report a
        // write that proves nothing.
        const auto& shown = view->state().zoom.keyframes();
        return !clips.empty() && clips[0].editorState && !shown.empty() &&
               clips[0].editorState->mediaZoomKeyframes == shown;
    }
};

Editor& editor()
{
    // Built on the first call, which the setup step makes, so loading the project is not part of a
    // measured time.
    static Editor e;
    return e;
}

void BM_PadMove(benchmark::State& state)
{
    Editor& e = editor();
    int step = 0;
    for (auto _ : state) {
        // Only the start of the gesture is left out of the time. Its end is measured with the
        // moves and spread over them.
        state.PauseTiming();
        e.view->controllers().inspectorBindings().beginGesture();
        state.ResumeTiming();
        for (int i = 0; i < kMoves; ++i, ++step) {
            // Multiplying by 7 and 3 modulo 100 makes successive points differ and keeps them
            // inside the grid: step 1 gives x = 20 + 268 * 0.07 = 38.76 and y = 20 + 140 * 0.03 =
            // 24.2. The step count carries on from one gesture to the next.
            const double x = e.grid.left() + e.grid.width() * ((step * 7) % 100) / 100.0;
            const double y = e.grid.top() + e.grid.height() * ((step * 3) % 100) / 100.0;
            e.zoom().dragAnchor(QPointF(x, y), e.grid);
            // Runs the events the move has posted inside the timed loop, so their cost counts
            // towards that move.
            QCoreApplication::processEvents();
        }
        e.zoom().endAnchorDrag(QPointF(e.grid.left(), e.grid.top()), e.grid);
        e.view->controllers().inspectorBindings().endGesture();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}

void BM_ZoomTimeMove(benchmark::State& state)
{
    Editor& e = editor();
    for (auto _ : state) {
        // Read again for each gesture, since the one before has changed the keyframe's time.
        const auto model = e.zoom().selectedScreenClipZoomKeyframeModel();
        if (!model) {
            state.SkipWithError("no selected keyframe");
            return;
        }
        EditorBinding<double> time = e.zoom().zoomTimeBinding(*model);
        time.beginGesture();
        for (int i = 0; i < kMoves; ++i) {
            // The fraction of the clip stays within 0 to 0.99. The last move, i = 119, gives 1547
            // % 100 = 47, so it asks for 0.47 of the clip's duration.
            time.set(model->clipDuration * ((i * 13) % 100) / 100.0);
            QCoreApplication::processEvents();
        }
        time.endGesture();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}

void BM_BareEncode(benchmark::State& state)
{
    Editor& e = editor();
    // Taken once outside the loop, so that only the encoding is timed and not the gathering of the
    // project.
    const ZelProjectFile project = e.view->currentProjectSnapshot(true);
    const ZelProjectService service;
    for (auto _ : state) {
        auto bytes = service.encodedData(project);
        benchmark::DoNotOptimize(bytes);
    }
}

BENCHMARK(BM_BareEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PadMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomTimeMove)->Unit(benchmark::kMillisecond);

// Prints nothing for a benchmark that has no result. Otherwise it scales one gesture down to one
// move: 240 ms of CPU per gesture is 2 ms per move, which beside a 10 ms encode is 0.2x and meets
// the goal. The goal is held against CPU time; the real-time ratio is only printed.
void printPerMove(const bench::TimesReporter& times, const char* name, const char* what,
                  const bench::MeasuredTime& encode)
{
    const auto moves = times.time(name);
    if (!moves)
        return;
    const double cpu = moves->cpu / kMoves;
    const double real = moves->real / kMoves;
    std::printf("%s on the GUI thread: %.3f ms CPU, %.3f ms real per move = %.4fx real the bare "
                "encode\n",
                what, cpu, real, real / encode.real);
    bench::printGoal(std::string(what) + " per move / bare encode, CPU", cpu / encode.cpu,
                     bench::GoalOp::below, 0.3, "x", 4);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(
        argc, argv, [] { editor(); },
        [](const bench::TimesReporter& times) {
            // Comes before the early return below, so the pending writes are waited for even when
            // there is no encode time to compare with.
            const bool landed = editor().lastWriteLanded();
            const auto encode = times.time("BM_BareEncode");
            // Both encode times are divisors in printPerMove, so zero must not get through.
            if (!encode || encode->cpu <= 0 || encode->real <= 0)
                return;
            std::printf("\nBare encode: %.1f ms CPU\n", encode->cpu);
            printPerMove(times, "BM_PadMove", "Anchor pad move", *encode);
            printPerMove(times, "BM_ZoomTimeMove", "Zoom time move", *encode);
            std::printf("Last write read back: %s\n", landed ? "yes" : "NO");
        });
}
