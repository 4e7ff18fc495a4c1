// Memory of a long undo history: 1,000 timeline steps of a project with 100 screen clips and
// 2,000 annotations, each step after a small edit (one clip muted or one annotation moved).
// Heap growth is measured with the allocator's statistics and compared with one deep copy of
// the same timeline measured in the same run (goal: the 1,000 steps under 64 MiB).

#include "editor/model/canvas/editor_annotation.h"
#include "editor/model/editor_undo_history.h"

#include "support/goal_line.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace frambolt;

namespace {

// Compares two heap growths: that of 1,000 undo entries taken from a timeline while it is being
// edited, and that of one plain copy of an equal timeline. Each benchmark reads heapInUse() before
// and after its allocations, while the objects are still alive, and leaves the difference in a
// global. After the run main turns the two globals into a ratio and checks the history against its
// limit. The times reported are secondary; the counters carry the result.
constexpr int kClipCount = 100;
constexpr int kAnnotationsPerClip = 20;
constexpr int kSteps = 1000;

ZelAnnotation makeAnnotation(int i)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.toolRawValue = QStringLiteral("text");
    a.roleRawValue = QStringLiteral("caption");
    a.geometry =
        ZelAnnotationGeometry::text({0.5, 0.9}, QStringLiteral("Caption number %1").arg(i));
    a.color = {1, 1, 1, 1};
    a.lineWidth = 2;
    a.fontName = QStringLiteral("Inter");
    a.fontSize = 42;
    a.textBackgroundColor = RGBAColorData{0, 0, 0, 0.6};
    // Starts 0.15 s apart over the whole project put 20 annotations in each 3 s clip: clip 7 gets
    // numbers 140 to 159, and number 140 starts at 21.0, just where the clip does.
    a.startTime = i * 0.15;
    a.duration = 1.5;
    a.animationTimingRawValue = QStringLiteral("easeInOut");
    a.wordAnimationTimings = std::vector<CaptionWordTiming>{{QStringLiteral("Caption"), 0, 0.5},
                                                            {QStringLiteral("number"), 0.5, 1.0}};
    return a;
}

TimelineProject makeProject()
{
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("Long take"));
    for (int c = 0; c < kClipCount; ++c) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("Long take.mov");
        clip.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Movies/Long take.mov"));
        clip.startTime = c * 3.0;
        clip.duration = 3.0;
        ZelEditorState state;
        state.canvasRatioRawValue = QStringLiteral("16:9");
        state.backgroundModeRawValue = QStringLiteral("Gradient");
        state.selectedWallpaperPresetID = QStringLiteral("wallpaper-3");
        state.selectedGradientPresetID = QStringLiteral("sunset");
        state.activeToolRawValue = QStringLiteral("select");
        for (int i = 0; i < kAnnotationsPerClip; ++i)
            state.annotations.push_back(makeAnnotation(c * kAnnotationsPerClip + i));
        clip.editorState = std::move(state);
        timeline.append(clip, TimelineTrackKind::screen);
    }
    return timeline;
}

// Bytes handed out from the heap arenas plus bytes in blocks mapped directly from the system. Both
// are needed, because malloc serves large requests by mapping and leaves them out of the first
// figure.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Step i: odd steps mute a clip, even steps move one annotation of a clip.
void edit(TimelineProject& timeline, int step)
{
    // Needs a timeline from makeProject(): 100 clips in track 0, each with an editor state and 20
    // annotations that have a start time. Step 42 moves annotation 2 of clip 42, and so does step
    // 142, as 20 divides 100; step 43 toggles the mute of clip 43.
    TimelineClip& clip = timeline.tracks[0].clips[step % kClipCount];
    if (step % 2)
        clip.isMuted = !clip.isMuted;
    else
        *clip.editorState->annotations[step % kAnnotationsPerClip].startTime += 0.25;
}

// Overwritten by each iteration, so main sees the last one. They stay 0 when their benchmark has
// not run.
double g_historyMiB = 0;
double g_deepCopyMiB = 0;

void BM_ThousandTimelineUndoSteps(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TimelineProject timeline = makeProject();
        malloc_trim(0);
        state.ResumeTiming();
        // Read once the project exists, so its own memory is not counted. The history and the
        // vector come after this line, so whatever they hold is.
        const std::size_t before = heapInUse();
        EditorUndoHistory history;
        std::vector<EditorUndoEntry> steps;
        // One allocation of exactly 1,000 slots; a vector left to grow would add spare capacity to
        // the measured figure.
        steps.reserve(kSteps);
        for (int step = 0; step < kSteps; ++step) {
            // The entry is taken before the edit and so stands for the state an undo would return
            // to. Editing between entries matters: an unchanged timeline would not show what a
            // step costs once the data differ.
            steps.push_back(history.timelineEntry(timeline));
            edit(timeline, step);
        }
        const std::size_t after = heapInUse();
        g_historyMiB = double(after - before) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(steps.data());
    }
    state.counters["history_MiB"] = g_historyMiB;
}

void BM_OneDeepCopy(benchmark::State& state)
{
    const TimelineProject timeline = makeProject();
    for (auto _ : state) {
        // Hands free heap pages back to the system before the reading. Here the call is inside the
        // timed part, so the time shown covers more than the copy.
        malloc_trim(0);
        const std::size_t before = heapInUse();
        TimelineProject copy = timeline;
        const std::size_t after = heapInUse();
        g_deepCopyMiB = double(after - before) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(copy.tracks.data());
    }
    state.counters["copy_MiB"] = g_deepCopyMiB;
}

BENCHMARK(BM_OneDeepCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandTimelineUndoSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // A benchmark filter on the command line can leave the copy out; the check then avoids a
    // division by zero. As an example, a history of 40 MiB and a copy of 2 MiB would print 20.0
    // copies, and 2000 MiB for 1,000 of them.
    if (g_deepCopyMiB > 0) {
        std::printf("\n%d undo steps = %.1f deep copies of the timeline (one copy: %.2f MiB; %d "
                    "copies would be %.0f MiB)\n",
                    kSteps, g_historyMiB / g_deepCopyMiB, g_deepCopyMiB, kSteps,
                    g_deepCopyMiB * kSteps);
        frambolt::bench::printGoal(std::to_string(kSteps) + " undo steps hold", g_historyMiB,
                                   frambolt::bench::GoalOp::below, 64, "MiB", 1);
    }
    benchmark::Shutdown();
    return 0;
}
