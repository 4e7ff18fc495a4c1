// Live preview playback of a generated 10 s 1080p30 H.264 + AAC recording in a rounded
// window tilted 20° about X (perspective 0.5), in a stage of 1000×563 points on the X
// display, with the sound played into a private PulseAudio server, at the preview qualities
// "balanced" and "sharp". Reports:
// - the recording's frames presented on the stage per second against the source's 30 fps
//   (goal 1.00) and the frames the player dropped at 1x (goal 0);
// - the A/V offset: the picture's time on the stage right after it is painted minus the
//   sound's played position then, mean and max (goal ≤ 1/30 s); in the "mixed" case a tone
//   on the audio track makes the preview play one mixed sound while the video player is
//   muted, and the offset is taken against the mix's played position;
// - the time a seek takes to show the exact frame, beside FrameReader::frameAt() decoding
//   the same frame (the reference);
// - through a 1 s crossZoomIn between two 1080p30 clips at "balanced", with the outgoing
//   clip's player and the incoming clip's transition player both decoding: the outgoing
//   frames presented per second against 30 fps (goal 1.00), those never shown (goal 0), and
//   the incoming frames presented;
// - play pressed on an idle editor, each round on a new editor whose player opens a new sound
//   stream on a server where nothing else plays (the server holds such a stream for up to
//   two seconds): the time from the press to the first new frame on the stage (goal
//   <= 100 ms), the A/V offset once the sound clock has taken over (from 2.5 s after the
//   press; goal <= 33 ms) and the frames presented per second against 30 fps (goal 1.00).
// No stream of silence is kept flowing: every case meets the sound server as a desktop
// does. Run it under Xvfb; it starts its own sound server.
#include "core/process_allocator.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_audio_mix.h"
#include "editor/preview/preview_transition_player.h"
#include "editor/ui/preview/live_preview_stage_widget.h"
#include "media/frame_reader.h"
#include "media/preview_player.h"

#include "support/goal_line.h"
#include "support/media_generator.h"
#include "support/private_sound_server.h"

#include "bench_support.h"
#include "editor/preview/preview_controller.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <set>
#include <string>

using namespace frambolt;
using frambolt::bench::GoalOp;
using frambolt::bench::printGoal;

namespace {

QTemporaryDir* g_dir = nullptr;

QString clipPath()
{
    return g_dir->filePath(QStringLiteral("recording.mp4"));
}

QString secondClipPath()
{
    return g_dir->filePath(QStringLiteral("second.mp4"));
}

QString tonePath()
{
    return g_dir->filePath(QStringLiteral("tone.m4a"));
}

void prepare()
{
    g_dir = new QTemporaryDir;
    test::GeneratedVideo video;
    video.width = 1920;
    video.height = 1080;
    video.seconds = 10;
    video.extraArguments = {QStringLiteral("-g"), QStringLiteral("30")};
    if (!test::generateVideo(clipPath(), video))
        qFatal("the recording could not be generated");
    video.seconds = 4;
    if (!test::generateVideo(secondClipPath(), video))
        qFatal("the second recording could not be generated");
    if (!test::generateTone(tonePath(), 10, 660))
        qFatal("the tone could not be generated");
}

// Runs the event loop as the application's does, asleep until something happens, until `done`
// holds or `timeoutMs` pass: a loop that polls would take a core from the work measured.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake; // `done` is looked at at least this often
    wake.start(5);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

ZelEditorState tiltedLook()
{
    ZelEditorState look;
    look.canvasRatioRawValue = QStringLiteral("16:9");
    look.backgroundModeRawValue = QStringLiteral("Color");
    look.backgroundColor = RGBAColorData::fromQColor(QColor(40, 90, 160));
    look.paddingAmount = 80;
    look.cornerRadius = 40;
    look.shadowStrength = 40;
    ZelZoomKeyframe tilt;
    tilt.time = 0;
    tilt.zoomPercent = 100;
    tilt.animationDuration = 0;
    tilt.animationTimingRawValue = QStringLiteral("linear");
    tilt.rotationXDegrees = 20;
    tilt.perspectiveAmount = 0.5;
    look.mediaZoomKeyframes = {tilt};
    return look;
}

// One sound server for the whole run: the sound devices the process found stay its own.
test::PrivateSoundServer* g_sound = nullptr;

bool soundServerReady(benchmark::State& state)
{
    if (!g_sound || !g_sound->isRunning()) {
        state.SkipWithError("pulseaudio could not be started");
        return false;
    }
    return true;
}

// `mixed`: a tone on the audio track beside the recording, so the sound heard is the mix.
void PreviewPlayback10s1080p30(benchmark::State& state, const char* quality, bool mixed)
{
    if (!soundServerReady(state))
        return;
    QTemporaryDir home;
    QSettings settings(home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("frambolt.editor.previewQuality"),
                      QString::fromLatin1(quality));
    for (auto _ : state) {
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.timeline = TimelineProject::empty(QStringLiteral("bench"));
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.sourceURL = QUrl::fromLocalFile(clipPath());
        clip.duration = 10;
        clip.editorState = tiltedLook();
        session.timeline.append(clip, TimelineTrackKind::screen);
        if (mixed) {
            TimelineClip tone;
            tone.id = QUuid::createUuid();
            tone.sourceURL = QUrl::fromLocalFile(tonePath());
            tone.duration = 10;
            session.timeline.append(tone, TimelineTrackKind::audio);
        }
        session.timelineDuration = 10;
        session.restoredState = tiltedLook();
        FramboltEditorView::Options options;
        options.projectsDirectory = [&home]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        options.playback.mixBuilder = writePreviewAudioMix;
        FramboltEditorView view(std::move(session), settings, options);
        auto pictures = std::make_shared<BackgroundPictures>(QStringList{});
        LivePreviewStageWidget stage(view, pictures);
        stage.resize(1036, 599);
        stage.show();
        view.setPlaybackTime(0, true);
        if (!waitUntil([&] { return stage.lastFrameSourceTime().has_value(); }, 20000)) {
            state.SkipWithError("the first frame did not show");
            return;
        }
        if (mixed &&
            !waitUntil(
                [&] { return view.controllers().preview().playback().audioPlayer() != nullptr; },
                20000)) {
            state.SkipWithError("the mixed sound was not built");
            return;
        }

        std::set<double> shownSourceTimes;
        std::vector<double> offsets;
        bool measuring = false;
        QObject::connect(&stage, &LivePreviewStageWidget::framePresented, [&] {
            PreviewMediaPlayer* player = view.controllers().preview().playback().videoPlayer();
            const auto shown = stage.lastFrameSourceTime();
            if (!measuring || !player || !shown || !player->isPlaying())
                return;
            // The sound heard: the mix (laid out on the timeline, which is the recording's
            // time here: the clip starts at 0, untrimmed, at 1x) or the player's own.
            PreviewMediaPlayer* sound =
                mixed ? view.controllers().preview().playback().audioPlayer() : player;
            if (!sound || !sound->isPlaying())
                return;
            shownSourceTimes.insert(*shown);
            offsets.push_back(*shown - sound->currentTime());
        });
        measuring = true;
        view.controllers().preview().togglePlayback();
        waitUntil([&] { return !view.state().playback.isPlaybackActive; }, 30000);
        measuring = false;

        const double presentedPerSecond = double(shownSourceTimes.size()) / 10.0;
        double mean = 0;
        double worst = 0;
        for (double offset : offsets) {
            mean += std::abs(offset);
            worst = std::max(worst, std::abs(offset));
        }
        mean = offsets.empty() ? 0 : mean / double(offsets.size());
        state.SetIterationTime(10);
        state.counters["presented_fps_over_source_fps"] = presentedPerSecond / 30.0;
        state.counters["frames_shown"] = double(shownSourceTimes.size());
        state.counters["av_offset_mean_ms"] = mean * 1000;
        state.counters["av_offset_max_ms"] = worst * 1000;
        state.counters["offset_samples"] = double(offsets.size());
        const std::string name = std::string("playback, ") + quality + (mixed ? ", mixed" : "");
        printGoal(name + ", presented / source rate", presentedPerSecond / 30.0, GoalOp::atLeast,
                  1);
        printGoal(name + ", source frames not shown",
                  std::max(0.0, 10 * 30.0 - double(shownSourceTimes.size())), GoalOp::equal, 0, "",
                  0);
        printGoal(name + ", A/V offset mean", mean * 1000, GoalOp::atMost, 1000.0 / 30, "ms", 1);
        printGoal(name + ", A/V offset max", worst * 1000, GoalOp::atMost, 1000.0 / 30, "ms", 1);
    }
}

// Plays from 1.2 s over a 1 s crossZoomIn (2–3 s) from the 10 s recording (cut to 3 s) into
// the second one, and counts what the stage presented while the transition ran.
void SceneTransitionPlayback1080p30(benchmark::State& state)
{
    if (!soundServerReady(state))
        return;
    QTemporaryDir home;
    QSettings settings(home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("frambolt.editor.previewQuality"), QStringLiteral("balanced"));
    for (auto _ : state) {
        ZelEditorState outgoingLook = tiltedLook();
        outgoingLook.mediaZoomKeyframes.clear();
        outgoingLook.sceneTransitionStyleRawValue = QStringLiteral("crossZoomIn");
        outgoingLook.sceneTransitionAnimationDuration = 1.0;
        ZelEditorState incomingLook = outgoingLook;
        incomingLook.sceneTransitionStyleRawValue.reset();
        incomingLook.backgroundColor = RGBAColorData::fromQColor(QColor(160, 90, 40));

        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(clipPath());
        session.timeline = TimelineProject::empty(QStringLiteral("bench"));
        TimelineClip outgoing;
        outgoing.id = QUuid::createUuid();
        outgoing.sourceURL = QUrl::fromLocalFile(clipPath());
        outgoing.duration = 3;
        outgoing.editorState = outgoingLook;
        TimelineClip incoming = outgoing;
        incoming.id = QUuid::createUuid();
        incoming.sourceURL = QUrl::fromLocalFile(secondClipPath());
        incoming.startTime = 3;
        incoming.editorState = incomingLook;
        session.timeline.append(outgoing, TimelineTrackKind::screen);
        session.timeline.append(incoming, TimelineTrackKind::screen);
        session.timelineDuration = 6;
        session.restoredState = outgoingLook;
        FramboltEditorView::Options options;
        options.projectsDirectory = [&home]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        FramboltEditorView view(std::move(session), settings, options);
        auto pictures = std::make_shared<BackgroundPictures>(QStringList{});
        LivePreviewStageWidget stage(view, pictures);
        stage.resize(1036, 599);
        stage.show();
        view.setPlaybackTime(1.2, true);
        if (!waitUntil([&] { return stage.lastFrameSourceTime().has_value(); }, 20000)) {
            state.SkipWithError("the first frame did not show");
            return;
        }
        std::set<double> outgoingShown;
        std::set<double> incomingShown;
        QObject::connect(&stage, &LivePreviewStageWidget::framePresented, [&] {
            const double t = stage.lastFrameTime();
            if (t < 2 || t >= 3)
                return;
            if (const auto shown = stage.lastFrameSourceTime())
                outgoingShown.insert(*shown);
            if (PreviewMediaPlayer* player = view.controllers()
                                                 .preview()
                                                 .sceneTransitionPreview()
                                                 .sceneTransitionVideoPlayer())
                if (const auto frame = player->currentFrame())
                    incomingShown.insert(frame->time.seconds());
        });
        view.controllers().preview().togglePlayback();
        waitUntil([&] { return view.state().playbackTime >= 3.3; }, 20000);
        view.controllers().preview().togglePlayback();

        state.SetIterationTime(1);
        state.counters["presented_fps_over_source_fps"] = double(outgoingShown.size()) / 30.0;
        state.counters["dropped_frames"] = std::max(0.0, 30.0 - double(outgoingShown.size()));
        state.counters["incoming_frames_shown"] = double(incomingShown.size());
        std::printf("scene transition: %zu incoming frames shown\n", incomingShown.size());
        printGoal("scene transition, outgoing presented / source rate",
                  double(outgoingShown.size()) / 30.0, GoalOp::atLeast, 1);
        printGoal("scene transition, outgoing frames never shown",
                  std::max(0.0, 30.0 - double(outgoingShown.size())), GoalOp::equal, 0, "", 0);
    }
}

// Play pressed on an idle editor over the 10 s recording, three rounds, each on a new editor
// (a new player, so a new sound stream).
void PlayStartOnIdleEditor1080p30(benchmark::State& state)
{
    if (!soundServerReady(state))
        return;
    QTemporaryDir home;
    QSettings settings(home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("frambolt.editor.previewQuality"), QStringLiteral("balanced"));
    double firstFrameTotal = 0;
    double firstFrameWorst = 0;
    double offsetTotal = 0;
    double offsetWorst = 0;
    long long offsetCount = 0;
    double presentedRatioTotal = 0;
    int rounds = 0;
    for (auto _ : state) {
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.timeline = TimelineProject::empty(QStringLiteral("bench"));
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.sourceURL = QUrl::fromLocalFile(clipPath());
        clip.duration = 10;
        clip.editorState = tiltedLook();
        session.timeline.append(clip, TimelineTrackKind::screen);
        session.timelineDuration = 10;
        session.restoredState = tiltedLook();
        FramboltEditorView::Options options;
        options.projectsDirectory = [&home]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        FramboltEditorView view(std::move(session), settings, options);
        auto pictures = std::make_shared<BackgroundPictures>(QStringList{});
        LivePreviewStageWidget stage(view, pictures);
        stage.resize(1036, 599);
        stage.show();
        view.setPlaybackTime(0, true);
        if (!waitUntil([&] { return stage.lastFrameSourceTime().has_value(); }, 20000)) {
            state.SkipWithError("the first frame did not show");
            return;
        }
        // Idle: whatever opening set going has settled.
        waitUntil([] { return false; }, 1000);
        const double idleFrame = *stage.lastFrameSourceTime();

        QElapsedTimer sincePress;
        std::optional<double> firstNewFrame;
        std::set<double> shown;
        std::vector<double> offsets;
        QObject::connect(&stage, &LivePreviewStageWidget::framePresented, [&] {
            PreviewMediaPlayer* player = view.controllers().preview().playback().videoPlayer();
            const auto source = stage.lastFrameSourceTime();
            if (!sincePress.isValid() || !player || !source || !player->isPlaying())
                return;
            const double elapsed = sincePress.nsecsElapsed() / 1e9;
            if (!firstNewFrame && *source > idleFrame + 1e-6)
                firstNewFrame = elapsed;
            shown.insert(*source);
            if (elapsed >= 2.5)
                offsets.push_back(*source - player->currentTime());
        });
        sincePress.start();
        view.controllers().preview().togglePlayback();
        waitUntil([&] { return sincePress.elapsed() >= 5000; }, 10000);
        const double played = sincePress.nsecsElapsed() / 1e9;
        view.controllers().preview().togglePlayback();

        ++rounds;
        const double first = firstNewFrame.value_or(played);
        firstFrameTotal += first;
        firstFrameWorst = std::max(firstFrameWorst, first);
        for (double offset : offsets) {
            offsetTotal += std::abs(offset);
            offsetWorst = std::max(offsetWorst, std::abs(offset));
        }
        offsetCount += static_cast<long long>(offsets.size());
        presentedRatioTotal += double(shown.size()) / (played * 30.0);
        state.SetIterationTime(played);
    }
    state.counters["first_new_frame_ms_mean"] = firstFrameTotal * 1000 / std::max(rounds, 1);
    state.counters["first_new_frame_ms_max"] = firstFrameWorst * 1000;
    state.counters["av_offset_after_handover_mean_ms"] =
        offsetCount ? offsetTotal * 1000 / double(offsetCount) : 0;
    state.counters["av_offset_after_handover_max_ms"] = offsetWorst * 1000;
    state.counters["presented_fps_over_source_fps"] = presentedRatioTotal / std::max(rounds, 1);
    printGoal("play start, first new frame, worst", firstFrameWorst * 1000, GoalOp::atMost, 100,
              "ms", 1);
    printGoal("play start, A/V offset after the handover, worst", offsetWorst * 1000,
              GoalOp::atMost, 33, "ms", 1);
    printGoal("play start, presented / source rate", presentedRatioTotal / std::max(rounds, 1),
              GoalOp::atLeast, 1);
}

// Seeks of a player to 20 random frames, each waited for until the exact frame shows,
// beside the reader decoding the same frames.
void SeekToExactFrame(benchmark::State& state)
{
    std::mt19937 random(31);
    std::uniform_int_distribution<int> frames(0, 299);
    std::vector<double> targets;
    for (int i = 0; i < 20; ++i)
        targets.push_back(frames(random) / 30.0 + 0.01);
    for (auto _ : state) {
        auto reader = FrameReader::open(clipPath(), {QSize(1280, 1280)});
        PreviewPlayerOptions options;
        options.maximumPixelSize = 1280;
        options.playsSound = false;
        auto player = PreviewPlayer::open(clipPath(), options);
        if (!reader || !player) {
            state.SkipWithError("the recording could not be opened");
            return;
        }
        waitUntil([&] { return (*player)->currentFrame().has_value(); }, 10000);
        double playerSeconds = 0;
        double readerSeconds = 0;
        for (double target : targets) {
            QElapsedTimer timer;
            timer.start();
            auto expected = (*reader)->frameAt(MediaTime::fromSeconds(target));
            readerSeconds += timer.nsecsElapsed() / 1e9;
            if (!expected) {
                state.SkipWithError("the reader failed");
                return;
            }
            timer.restart();
            (*player)->seek(target);
            waitUntil(
                [&] {
                    const auto frame = (*player)->currentFrame();
                    return frame && frame->time == expected->time;
                },
                10000);
            playerSeconds += timer.nsecsElapsed() / 1e9;
        }
        state.SetIterationTime(playerSeconds);
        state.counters["seek_ms"] = playerSeconds * 1000 / double(targets.size());
        state.counters["reader_frameAt_ms"] = readerSeconds * 1000 / double(targets.size());
        state.counters["ratio_vs_reader"] = readerSeconds > 0 ? playerSeconds / readerSeconds : 0;
    }
}

} // namespace

BENCHMARK_CAPTURE(PreviewPlayback10s1080p30, balanced, "balanced", false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PreviewPlayback10s1080p30, balanced_mixed, "balanced", true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PreviewPlayback10s1080p30, sharp, "sharp", false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(SceneTransitionPlayback1080p30)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(PlayStartOnIdleEditor1080p30)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(SeekToExactFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    frambolt::configureProcessAllocator(); // as the application runs its editors
    test::PrivateSoundServer sound; // before the application looks for sound devices
    g_sound = &sound;
    QApplication app(argc, argv);
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
