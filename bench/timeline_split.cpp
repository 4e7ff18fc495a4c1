// Splitting and trimming on a long project: 100 screen clips and 2,000 annotations. The 50th
// segment carries 20 captions with word timings and a camera clip across the split time.
// Measured: the split of that segment at the playhead and one step of a trim drag, each on
// the timeline editing core alone (no save) and through the editor's façade (with the save's
// snapshot and queued write), as ratios to one bare encode of the same project measured in
// the same run (goal without the save: under 0.5x).

#include "editor/timeline/audio_split.h"
#include "editor/model/canvas/editor_annotation.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/timeline/timeline_trims.h"

#include "bench_support.h"
#include "editor_bench_fixtures.h"
#include "editor/timeline/timeline_controller.h"

#include <QCoreApplication>

#include <memory>

using namespace frambolt;

namespace {

// Times each edit twice, once on a bare editing core and once through a whole editor view, over
// projects of the same shape. Core and view are function-local statics that main builds in its
// setup step, so the benchmarks share them and state left behind by one is seen by the next. The
// split benchmarks therefore put the project back after every iteration, with reset() on the core
// and undo() on the view, while the timer is paused. BM_BareEncode supplies the reference time by
// which main divides the other results.
constexpr int kClipCount = 100;
constexpr int kAnnotationsPerClip = 20;
constexpr int kSplitSegment = 49; // the 50th
constexpr double kSegmentLength = 3.0;
// 49 * 3.0 + 1.5 = 148.5, the middle of the segment that runs from 147 to 150, so a split here
// leaves two halves of 1.5 s.
constexpr double kSplitTime = kSplitSegment * kSegmentLength + 1.5;

ZelAnnotation makeCaption(int i, double start, const QUuid& source)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.toolRawValue = QStringLiteral("text");
    a.roleRawValue = QStringLiteral("caption");
    a.sourceClipID = source;
    a.geometry =
        ZelAnnotationGeometry::text({0.5, 0.97}, QStringLiteral("one two three %1").arg(i));
    a.color = {1, 1, 1, 1};
    a.lineWidth = 2;
    a.startTime = start;
    a.duration = 1;
    a.fontSize = 42;
    // The word times do not depend on start: they run from 0 to 1.0, which is the caption's whole
    // duration.
    a.wordAnimationTimings = std::vector<CaptionWordTiming>{{QStringLiteral("one"), 0, 0.2},
                                                            {QStringLiteral("two"), 0.25, 0.5},
                                                            {QStringLiteral("three"), 0.55, 0.8},
                                                            {QString::number(i), 0.85, 1.0}};
    return a;
}

// Each call makes new ids, so the core and the editor hold projects of equal shape whose clip ids
// differ. An id taken from one finds nothing in the other.
TimelineProject longTimeline()
{
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("Long take"));
    const QUrl source = QUrl::fromLocalFile(QStringLiteral("/home/user/Movies/Long take.mov"));
    for (int c = 0; c < kClipCount; ++c) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("Long take.mov");
        clip.sourceURL = source;
        clip.startTime = c * kSegmentLength;
        clip.duration = kSegmentLength;
        clip.sourceStartOffset = c * kSegmentLength;
        ZelEditorState look;
        look.canvasRatioRawValue = QStringLiteral("16:9");
        // Captions start 0.1 s apart and last 1 s, so they overlap. In the split segment, captions
        // 6 to 14 have 148.5 strictly inside them (number 6 runs from 147.6 to 148.6), 0 to 5 have
        // ended by then and 15 to 19 start at that time or later.
        for (int i = 0; i < kAnnotationsPerClip; ++i)
            look.annotations.push_back(
                makeCaption(c * kAnnotationsPerClip + i, clip.startTime + i * 0.1, clip.id));
        clip.editorState = look;
        timeline.append(clip, TimelineTrackKind::screen);
    }
    TimelineClip camera;
    camera.id = QUuid::createUuid();
    camera.name = QStringLiteral("Camera.mov");
    camera.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Movies/Camera.mov"));
    // The camera clip runs from 147.5 to 149.5, so the split time falls in its middle as well.
    camera.startTime = kSplitSegment * kSegmentLength + 0.5;
    camera.duration = 2;
    timeline.append(camera, TimelineTrackKind::camera);
    return timeline;
}

bench::TimelineEditingCore& core()
{
    static bench::TimelineEditingCore c(longTimeline(), kClipCount * kSegmentLength, kSplitTime);
    return c;
}

bench::BenchEditor& editor()
{
    static bench::BenchEditor e(
        longTimeline(), QUrl::fromLocalFile(QStringLiteral("/home/user/Movies/Long take.mov")),
        kClipCount * kSegmentLength);
    return e;
}

// Looks the segment up by position, not by id, so it needs the screen clips in track 0, in the
// order longTimeline() appended them. The reference points into the clip list; callers copy the
// clip before they edit the timeline.
const TimelineClip& segmentOf(const TimelineProject& timeline)
{
    return timeline.tracks[0].clips[kSplitSegment];
}

void BM_BareEncode(benchmark::State& state)
{
    bench::bareProjectEncode(state, *editor().view);
}

void BM_Split(benchmark::State& state)
{
    bench::TimelineEditingCore& c = core();
    for (auto _ : state) {
        if (!splitSelectedTimelineClipAtPlayhead(c.context))
            state.SkipWithError("no split");
        state.PauseTiming();
        // Without this the next iteration would find the segment already cut at 148.5 and would
        // time a different edit.
        c.reset();
        state.ResumeTiming();
    }
}

void BM_SplitSaved(benchmark::State& state)
{
    FramboltEditorView& view = *editor().view;
    for (auto _ : state) {
        state.PauseTiming();
        // Selection and playhead are set again for each iteration, because the split and the undo
        // before it may have moved them.
        view.deselectAllEditorElements();
        view.setPlaybackTime(kSplitTime, false);
        state.ResumeTiming();
        if (!view.controllers().timeline().edits().splitSelectedTimelineClipAtPlayhead())
            state.SkipWithError("no split");
        // Runs inside the timed part, so that work the split has posted to the event loop counts
        // towards its cost.
        QCoreApplication::processEvents();
        state.PauseTiming();
        view.undo();
        state.ResumeTiming();
    }
}

// One step of a drag of the segment's in-point, computed from the clip as the drag began.
void BM_TrimDragStep(benchmark::State& state)
{
    bench::TimelineEditingCore& c = core();
    // A copy taken from the untouched original: each step below is computed from it, so the steps
    // do not add up however many are run.
    const TimelineClip base = segmentOf(c.original);
    double inPoint = base.sourceStartOffset;
    for (auto _ : state) {
        // Alternates between 147.5 and 147, so that each step really changes the clip. The exact
        // comparison of doubles holds because inPoint is set back to the very value it is compared
        // with.
        inPoint = inPoint == base.sourceStartOffset ? inPoint + 0.5 : base.sourceStartOffset;
        applyTrimRangeToScreenClip(c.context, base.id, 1000, inPoint,
                                   base.sourceStartOffset + kSegmentLength, false, base);
    }
    // One reset after the loop is enough, since each step starts from base. It is needed because
    // an odd number of steps ends with the in-point at 147.5 in the shared core.
    c.reset();
}

void BM_TrimDragStepSaved(benchmark::State& state)
{
    FramboltEditorView& view = *editor().view;
    // The id has to come from the view's own timeline; the core's segment has another one.
    const TimelineClip base = segmentOf(view.state().editorTimeline);
    double inPoint = base.sourceStartOffset;
    for (auto _ : state) {
        inPoint = inPoint == base.sourceStartOffset ? inPoint + 0.5 : base.sourceStartOffset;
        view.controllers().timeline().edits().applyTrimRangeToScreenClip(
            base.id, 1000, inPoint, base.sourceStartOffset + kSegmentLength, true, base);
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_BareEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Split)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitSaved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimDragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimDragStepSaved)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(
        argc, argv,
        [] {
            // Both statics are built here, so that no benchmark pays for making the project.
            core();
            editor();
        },
        [](const bench::TimesReporter& times) {
            // The saved variants queue writes; they are waited for before the results are printed
            // and the program ends.
            editor().view->waitForPendingWrites();
            bench::printRatiosToBareEncode(
                times, "BM_BareEncode",
                {
                    {"BM_Split", "split, no save", 0.5},
                    {"BM_TrimDragStep", "trim drag step, no save", 0.5},
                    {"BM_SplitSaved", "split with the save"},
                    {"BM_TrimDragStepSaved", "trim drag step with the save"},
                });
        });
}
