// Pasting layers into a long project: 100 screen clips and 2,000 annotations. Measured: a
// copied screen layer (20 annotations, one camera clip) pasted after the 50th layer, and a
// copied audio clip with 20 captions pasted at the 50th layer, each on the timeline editing
// core alone (no save) and through the editor's façade (with the save's snapshot and queued
// write), as ratios to one bare encode of the same project measured in the same run (goal
// without the save: under 1x).

#include "editor/model/canvas/editor_annotation.h"
#include "editor/clipboard/editor_layer_paste.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/editing_context/timeline_editing_context.h"

#include "bench_support.h"
#include "editor_bench_fixtures.h"
#include "editor/clipboard/clipboard_controller.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace frambolt;

namespace {

// The clips run end to end, so the project lasts 100 x 3 = 300 s.
constexpr int kClipCount = 100;
constexpr int kAnnotationsPerClip = 20;
constexpr int kPasteSegment = 49; // the 50th
constexpr double kSegmentLength = 3.0;
// The middle of the 50th segment: 49 x 3 + 1.5 = 148.5 s, inside its span from 147 to 150 s, so
// the playhead sits clearly in one segment and not on a cut.
constexpr double kPasteTime = kPasteSegment * kSegmentLength + 1.5;
constexpr double kAudioSeconds = 60;

// Every call draws a fresh id, so captions made with the same `i` still differ. `start` is a time
// on the timeline, and `source` ties the caption to the clip it was made for.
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
    a.duration = 0.45;
    a.fontSize = 42;
    // Word times count from the caption's own start, which is why `start` is not added. The last
    // word ends at 0.4 s, inside the 0.45 s duration. The words have to stay in step with the text
    // set above, whose fourth word is the number `i`.
    a.wordAnimationTimings = std::vector<CaptionWordTiming>{{QStringLiteral("one"), 0, 0.1},
                                                            {QStringLiteral("two"), 0.12, 0.2},
                                                            {QStringLiteral("three"), 0.22, 0.3},
                                                            {QString::number(i), 0.32, 0.4}};
    return a;
}

// The media the pastes look for: placeholder movies and a silent 8 kHz mono WAV file.
struct Media {
    // Must stay the first member: the URLs below are initialised in declaration order through
    // file(), which already needs the folder.
    QTemporaryDir dir;
    QUrl movie = file(QStringLiteral("Long take.mov"), "x");
    QUrl camera = file(QStringLiteral("Camera.mov"), "x");
    QUrl voice = file(QStringLiteral("Voice.wav"), silentWav());

    // A failed write is only reported on stderr; the URL is returned all the same and the run goes
    // on.
    QUrl file(const QString& name, const QByteArray& bytes)
    {
        QFile out(dir.filePath(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
        return QUrl::fromLocalFile(out.fileName());
    }

    static QByteArray silentWav()
    {
        const quint32 rate = 8000;
        // Two bytes a sample: 60 x 8000 x 2 = 960,000 bytes.
        const quint32 dataBytes = quint32(kAudioSeconds) * rate * 2;
        QByteArray wav;
        // Appends the value's bytes in the machine's own order, which is the little-endian order
        // WAV expects on a little-endian machine.
        const auto u32 = [&](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
        wav.append("RIFF");
        // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of the format
        // chunk and 8 of the data chunk's header make 36, here 960,036 with the samples.
        u32(36 + dataBytes);
        wav.append("WAVEfmt ");
        u32(16);
        u16(1); // PCM
        u16(1); // mono
        u32(rate);
        // Bytes per second, then bytes per sample frame and bits per sample. The three must agree
        // with the rate and the single channel above.
        u32(rate * 2);
        u16(2);
        u16(16);
        wav.append("data");
        u32(dataBytes);
        wav.append(QByteArray(int(dataBytes), '\0'));
        return wav;
    }
};

// Made on first use and kept until the process exits. longTimeline() calls this while core() and
// editor() are still being built, so the folder is finished before them and, as statics go in
// reverse order, removed after them.
Media& media()
{
    static Media m;
    return m;
}

// Each call gives new ids, so the core's project and the editor's have the same shape but share no
// clip or annotation id.
TimelineProject longTimeline()
{
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("Long take"));
    for (int c = 0; c < kClipCount; ++c) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("Long take.mov");
        clip.sourceURL = media().movie;
        clip.startTime = c * kSegmentLength;
        clip.duration = kSegmentLength;
        // The offset equals the start time, so the clips are consecutive cuts of one take: the
        // 50th starts at 147 s and plays the movie from 147 s.
        clip.sourceStartOffset = c * kSegmentLength;
        ZelEditorState look;
        look.canvasRatioRawValue = QStringLiteral("16:9");
        // Captions start 0.1 s apart and overlap; the last one runs from 1.9 to 2.35 s into its 3
        // s clip. Their numbers go on from clip to clip, from 0 to 1999.
        for (int i = 0; i < kAnnotationsPerClip; ++i)
            look.annotations.push_back(
                makeCaption(c * kAnnotationsPerClip + i, clip.startTime + i * 0.1, clip.id));
        clip.editorState = look;
        timeline.append(clip, TimelineTrackKind::screen);
    }
    return timeline;
}

// A screen layer as its copy puts it on the clipboard: 20 annotations and a camera clip.
EditorLayerPasteboardPayload screenLayerPayload()
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.name = QStringLiteral("Long take.mov");
    clip.sourceURL = media().movie;
    clip.startTime = 30;
    clip.duration = kSegmentLength;
    ZelEditorState look;
    look.canvasRatioRawValue = QStringLiteral("16:9");
    for (int i = 0; i < kAnnotationsPerClip; ++i)
        look.annotations.push_back(makeCaption(i, clip.startTime + i * 0.1, clip.id));
    clip.editorState = look;
    TimelineClip camera;
    camera.id = QUuid::createUuid();
    camera.name = QStringLiteral("Camera.mov");
    camera.sourceURL = media().camera;
    // The camera covers 30.5 to 32.5 s, wholly inside the screen clip's 30 to 33 s.
    camera.startTime = 30.5;
    camera.duration = 2;

    EditorLayerPasteboardPayload payload;
    payload.kind = EditorLayerPasteboardKind::screen;
    payload.screenClip = clip;
    payload.cameraClips = std::vector<TimelineClip>{camera};
    payload.sourceOwnerScreenClipID = clip.id;
    payload.sourceTimelineStart = clip.startTime;
    payload.sourceDuration = clip.duration;
    payload.sourceLocalStart = 0;
    return payload;
}

// An audio clip with its 20 captions, copied from 10 s into another project.
EditorLayerPasteboardPayload audioPayload()
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.name = QStringLiteral("Voice.wav");
    clip.sourceURL = media().voice;
    clip.startTime = 10;
    clip.duration = 10;
    EditorLayerPasteboardCaptionOwner owner{QUuid::createUuid(), {}};
    // Spread over the whole clip without overlap: the last caption runs from 19.5 to 19.95 s, just
    // before the clip ends at 20 s.
    for (int i = 0; i < 20; ++i)
        owner.annotations.push_back(makeCaption(i, clip.startTime + i * 0.5, clip.id));

    EditorLayerPasteboardPayload payload;
    payload.kind = EditorLayerPasteboardKind::audio;
    payload.audioClip = clip;
    payload.captionOwners = std::vector<EditorLayerPasteboardCaptionOwner>{owner};
    payload.sourceTimelineStart = clip.startTime;
    payload.sourceDuration = clip.duration;
    payload.sourceLocalStart = 0;
    return payload;
}

// One core serves both benchmarks without a save, so each paste has to be taken back with reset()
// before the next.
bench::TimelineEditingCore& core()
{
    static bench::TimelineEditingCore c(longTimeline(), kClipCount * kSegmentLength, kPasteTime);
    return c;
}

// Shared by the bare encode and the pastes with a save, which therefore work on the same project.
bench::BenchEditor& editor()
{
    static bench::BenchEditor e(longTimeline(), media().movie, kClipCount * kSegmentLength);
    return e;
}

void BM_BareEncode(benchmark::State& state)
{
    bench::bareProjectEncode(state, *editor().view);
}

// The payload is built once by the caller, outside the timed loop, so every iteration pastes the
// same clip and annotation ids.
void pasteOnCore(benchmark::State& state,
                 bool (*paste)(TimelineEditingContext&, const EditorLayerPasteboardPayload&),
                 const EditorLayerPasteboardPayload& payload)
{
    bench::TimelineEditingCore& c = core();
    for (auto _ : state) {
        if (!paste(c.context, payload))
            state.SkipWithError("nothing pasted");
        // Taking the paste back is not timed. Without it the project would grow by a layer each
        // iteration, and later pastes would be measured on a longer timeline than the bare encode.
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
}

void pasteOnEditor(benchmark::State& state,
                   bool (ClipboardController::*paste)(const EditorLayerPasteboardPayload&),
                   const EditorLayerPasteboardPayload& payload)
{
    FramboltEditorView& view = *editor().view;
    for (auto _ : state) {
        // Selection and playhead are put back before each paste, so that no iteration starts from
        // what the previous paste or undo left behind.
        state.PauseTiming();
        view.deselectAllEditorElements();
        view.setPlaybackTime(kPasteTime, false);
        state.ResumeTiming();
        if (!(view.controllers().clipboard().*paste)(payload))
            state.SkipWithError("nothing pasted");
        // Still timed: work the paste left to the event loop belongs to its cost.
        QCoreApplication::processEvents();
        state.PauseTiming();
        // The undo restores the project's length, and the wait lets the writes of both paste and
        // undo end before the clock runs again. The time thus holds the queueing of a write but
        // not the wait for its end.
        view.undo();
        view.waitForPendingWrites();
        state.ResumeTiming();
    }
}

void BM_PasteScreenLayer(benchmark::State& state)
{
    pasteOnCore(state, pasteScreenLayer, screenLayerPayload());
}

void BM_PasteAudioWithCaptions(benchmark::State& state)
{
    pasteOnCore(state, pasteAudioLayer, audioPayload());
}

void BM_PasteScreenLayerSaved(benchmark::State& state)
{
    pasteOnEditor(state, &ClipboardController::pasteScreenLayer, screenLayerPayload());
}

void BM_PasteAudioWithCaptionsSaved(benchmark::State& state)
{
    pasteOnEditor(state, &ClipboardController::pasteAudioLayer, audioPayload());
}

BENCHMARK(BM_BareEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteScreenLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteAudioWithCaptions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteScreenLayerSaved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteAudioWithCaptionsSaved)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(
        argc, argv,
        [] {
            // All three are built before the first benchmark runs, so none of them pays for making
            // the WAV file or the 100 clips.
            media();
            core();
            editor();
        },
        [](const bench::TimesReporter& times) {
            editor().view->waitForPendingWrites();
            // The first strings repeat the names of the functions registered above, so a renamed
            // benchmark has to be renamed here too.
            bench::printRatiosToBareEncode(
                times, "BM_BareEncode",
                {
                    {"BM_PasteScreenLayer", "screen layer paste, no save", 1},
                    {"BM_PasteAudioWithCaptions", "audio paste with captions, no save", 1},
                    {"BM_PasteScreenLayerSaved", "screen layer paste with the save"},
                    {"BM_PasteAudioWithCaptionsSaved", "audio paste with captions, with the save"},
                });
        });
}
