// Playing across cuts into other files: the editor's workspace plays a timeline of three
// generated 1080p60 recordings (H.264 as the app records it, a key frame every two seconds),
// each clip starting between two key frames of its file, with a tone on the audio track (so the
// sound heard is one mix across the cuts) into a private sound server, across the two cuts
// between them (at 3 s and 6 s). Per cut it measures, as the cut-crossing test
// does, how the playhead kept pace with the wall clock over the half second around the cut (the
// longest it stood still beyond what it advanced, and how far it fell behind in all), and the
// longest wait between two new pictures of the main player there; each beside the goal of two
// frame intervals (33 ms at 60 fps); and whether the main player after the cut was the one
// prepared before it.
//
// Cases: with the next clip's player opened and sought before the cut (as the editor plays)
// and without (opened and sought at the cut), each idle and with one busy thread per core
// beside it (ordinary priority, in this process). The cases alternate round by round
// (FRAMBOLT_BENCH_CUT_ROUNDS, default 3) so that the load of a shared machine falls on all of
// them alike; the load average is printed with each. `--busy` or `--idle` and `--prepared` or
// `--unprepared` keep only those cases.
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_cut_crossing
#include "bench_support.h"
#include "playback_workspace.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_controller.h"
#include "editor/preview/preview_transition_player.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/playback_pace.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace frambolt;

constexpr double kFps = 60;
constexpr double kGoal = 2 / kFps; // two frame intervals
constexpr double kCuts[] = {3.0, 6.0};
constexpr double kPlayFrom = 1.6;
constexpr double kPlayTo = 6.6;

struct Case {
    bool prepared;
    bool busy;
};

std::string caseName(const Case& c)
{
    return std::string(c.prepared ? "prepared" : "unprepared") + (c.busy ? ", busy" : ", idle");
}

// What one play found at one cut (seconds).
struct AtCut {
    bool measured = false;
    double stall = 0;
    double lag = 0;
    double pictureGap = 0;
    // The longest wait between two new pictures in the same play away from every cut: what
    // this machine's load alone costs the picture, the reference the cut's gap is read beside.
    double gapElsewhere = 0;
    bool tookPrepared = false; // the main player after the cut was the one prepared before it
};

struct Worst {
    double stall = 0;
    double lag = 0;
    double pictureGap = 0;
    double gapElsewhere = 0;
    int missing = 0;
    int tookPrepared = 0;
    int crossed = 0;
};

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

// One busy thread per core while it lives.
class BusyThreads {
public:
    BusyThreads()
    {
        const unsigned count = bench::allowedCores();
        for (unsigned i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                std::uint64_t x = 1;
                while (!m_stop.load(std::memory_order_relaxed)) {
                    for (int k = 0; k < 100'000; ++k)
                        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
                    m_sink.fetch_add(x & 1, std::memory_order_relaxed);
                }
            });
    }
    ~BusyThreads()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_sink{0};
    std::vector<std::thread> m_threads;
};

EditorSession cutSession(const std::vector<QString>& media, const QString& tone)
{
    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = QUrl::fromLocalFile(media.front());
    session.timeline = TimelineProject::empty(QStringLiteral("Cuts"));
    // Each clip starts between key frames of its file (every 2 s): at 0.5, 1.7 and 3.3 s.
    const double offsets[] = {0.5, 1.7, 3.3};
    double start = 0;
    for (size_t i = 0; i < media.size(); ++i) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.sourceURL = QUrl::fromLocalFile(media[i]);
        clip.startTime = start;
        clip.duration = i + 1 < media.size() ? kCuts[i] - start : 2.0;
        clip.sourceStartOffset = offsets[i];
        session.timeline.append(clip, TimelineTrackKind::screen);
        start += clip.duration;
    }
    // A tone beside them: the sound heard is one mix across the cuts (one sound stream, as
    // with any sound on the audio track), so what a cut costs is the switch of pictures.
    TimelineClip sound;
    sound.id = QUuid::createUuid();
    sound.sourceURL = QUrl::fromLocalFile(tone);
    sound.duration = start;
    session.timeline.append(sound, TimelineTrackKind::audio);
    session.timelineDuration = start;
    return session;
}

// One play from kPlayFrom to kPlayTo on a new editor; what it found at each cut. Empty when
// the editor did not get ready.
std::vector<AtCut> playOnce(const test::TempHome& home, const std::vector<QString>& media,
                            const QString& tone, const Case& c)
{
    FramboltEditorView::Options options = bench::PlaybackWorkspace::optionsIn(home);
    options.playback.preparesPlayersBeforeCuts = c.prepared;
    bench::PlaybackWorkspace shown(home, cutSession(media, tone), std::move(options));
    FramboltEditorView& editor = shown.editor;
    PreviewPlayback& playback = editor.controllers().preview().playback();
    editor.setPlaybackTime(kPlayFrom, true);
    // The mixed sound, then whatever opening set going settles.
    if (!test::waitFor([&] { return playback.audioPlayer() != nullptr; }, 30000))
        std::printf("  (the mixed sound was not built)\n");
    test::spinEventLoop(1000);

    std::unique_ptr<BusyThreads> busy;
    if (c.busy) {
        busy = std::make_unique<BusyThreads>();
        test::spinEventLoop(300);
    }
    QElapsedTimer wall;
    std::vector<test::PlayheadSample> samples;
    std::vector<test::PlayheadSample> pictures; // when a new picture of the main player came
    const PreviewMediaPlayer* lastPlayer = nullptr;
    double lastFrameTime = -1;
    // The player prepared for each cut, and the main player once the playhead is past it.
    std::vector<const PreviewMediaPlayer*> preparedAt(std::size(kCuts), nullptr);
    std::vector<const PreviewMediaPlayer*> mainAfter(std::size(kCuts), nullptr);
    SceneTransitionPreview& incoming = editor.controllers().preview().sceneTransitionPreview();
    QObject::connect(&playback, &PreviewPlayback::playheadMoved, &editor, [&] {
        const double t = editor.state().playbackTime;
        samples.push_back({wall.nsecsElapsed() / 1e9, t});
        for (size_t k = 0; k < std::size(kCuts); ++k) {
            if (t < kCuts[k]) {
                if (const PreviewMediaPlayer* prepared = incoming.sceneTransitionVideoPlayer())
                    preparedAt[k] = prepared;
            } else if (!mainAfter[k]) {
                mainAfter[k] = playback.videoPlayer();
            }
        }
    });
    QObject::connect(&playback, &PreviewPlayback::previewFrameChanged, &editor, [&] {
        const PreviewMediaPlayer* player = playback.videoPlayer();
        const auto frame = player ? player->currentFrame() : std::nullopt;
        if (!frame || (player == lastPlayer && frame->time.seconds() == lastFrameTime))
            return;
        lastPlayer = player;
        lastFrameTime = frame->time.seconds();
        pictures.push_back({wall.nsecsElapsed() / 1e9, editor.state().playbackTime});
    });
    wall.start();
    editor.controllers().preview().togglePlayback();
    test::waitFor([&] { return editor.state().playbackTime >= kPlayTo; }, 30000);
    editor.controllers().preview().togglePlayback();
    busy.reset();

    double gapElsewhere = 0;
    const auto awayFromCuts = [](double playhead) {
        return playhead > 0.5 && std::ranges::all_of(kCuts, [&](double cut) {
                   return std::abs(playhead - cut) > 0.5;
               });
    };
    for (size_t i = 1; i < pictures.size(); ++i)
        if (awayFromCuts(pictures[i].playhead) && awayFromCuts(pictures[i - 1].playhead))
            gapElsewhere = std::max(gapElsewhere, pictures[i].wall - pictures[i - 1].wall);

    std::vector<AtCut> found;
    for (size_t k = 0; k < std::size(kCuts); ++k) {
        const double cut = kCuts[k];
        AtCut at;
        at.tookPrepared = preparedAt[k] && preparedAt[k] == mainAfter[k];
        at.gapElsewhere = gapElsewhere;
        const test::Pace pace = test::paceAround(samples, cut);
        at.measured = pace.measured;
        at.stall = pace.stall;
        at.lag = pace.lag;
        for (size_t i = 1; i < pictures.size(); ++i)
            if (pictures[i].playhead >= cut - 0.25 && pictures[i - 1].playhead <= cut + 0.25)
                at.pictureGap = std::max(at.pictureGap, pictures[i].wall - pictures[i - 1].wall);
        found.push_back(at);
    }
    editor.tearDownPlayers();
    return found;
}

int run(int argc, char** argv)
{
    bool idle = true;
    bool busy = true;
    bool prepared = true;
    bool unprepared = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--busy") == 0)
            idle = false;
        else if (std::strcmp(argv[i], "--idle") == 0)
            busy = false;
        else if (std::strcmp(argv[i], "--prepared") == 0)
            unprepared = false;
        else if (std::strcmp(argv[i], "--unprepared") == 0)
            prepared = false;
    }
    std::vector<Case> cases;
    for (const bool b : {false, true})
        for (const bool p : {false, true})
            if ((b ? busy : idle) && (p ? prepared : unprepared))
                cases.push_back({p, b});
    const int rounds = qEnvironmentVariableIsSet("FRAMBOLT_BENCH_CUT_ROUNDS")
                           ? std::max(1, qEnvironmentVariableIntValue("FRAMBOLT_BENCH_CUT_ROUNDS"))
                           : 3;

    test::TempHome home;
    test::PrivateSoundServer sound;
    if (!sound.isRunning()) {
        std::printf("no private sound server\n");
        return 1;
    }
    std::vector<QString> media;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
        media.push_back(home.filePath(QString::fromLatin1(name)));
        test::GeneratedVideo video;
        video.width = 1920;
        video.height = 1080;
        video.fps = kFps;
        video.seconds = 8;
        video.extraArguments = {QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                QStringLiteral("-g"), QStringLiteral("120")};
        if (!test::generateVideo(media.back(), video)) {
            std::printf("ffmpeg could not make the recordings\n");
            return 1;
        }
    }

    const QString tone = home.filePath(QStringLiteral("tone.m4a"));
    if (!test::generateTone(tone, 9, 660)) {
        std::printf("ffmpeg could not make the tone\n");
        return 1;
    }

    std::vector<Worst> worst(cases.size());
    for (int round = 1; round <= rounds; ++round) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const double loadBefore = loadAverage();
            const std::vector<AtCut> found = playOnce(home, media, tone, cases[i]);
            std::printf("round %d, %-17s (load %.1f -> %.1f):", round, caseName(cases[i]).c_str(),
                        loadBefore, loadAverage());
            for (size_t k = 0; k < found.size(); ++k) {
                const AtCut& at = found[k];
                if (!at.measured) {
                    ++worst[i].missing;
                    std::printf("  cut %.0f s not reached", kCuts[k]);
                    continue;
                }
                std::printf("  cut %.0f s: stall %.0f ms, lag %.0f ms, picture gap %.0f ms%s",
                            kCuts[k], at.stall * 1000, at.lag * 1000, at.pictureGap * 1000,
                            at.tookPrepared ? " (prepared)" : "");
                ++worst[i].crossed;
                worst[i].tookPrepared += at.tookPrepared ? 1 : 0;
                worst[i].stall = std::max(worst[i].stall, at.stall);
                worst[i].lag = std::max(worst[i].lag, at.lag);
                worst[i].pictureGap = std::max(worst[i].pictureGap, at.pictureGap);
                worst[i].gapElsewhere = std::max(worst[i].gapElsewhere, at.gapElsewhere);
            }
            if (!found.empty())
                std::printf("  (picture gap away from the cuts %.0f ms)",
                            found.front().gapElsewhere * 1000);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    std::printf("\nworst over %d rounds x %zu cuts into another file at 60 fps; the goals, two "
                "frame intervals, hold where the editor plays (the player prepared before the "
                "cut):\n",
                rounds, std::size(kCuts));
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = caseName(cases[i]);
        std::printf("  %-17s stall %3.0f ms, lag %3.0f ms, picture gap %3.0f ms (away from the "
                    "cuts %3.0f ms); prepared player taken at %d of %d cuts%s\n",
                    name.c_str(), worst[i].stall * 1000, worst[i].lag * 1000,
                    worst[i].pictureGap * 1000, worst[i].gapElsewhere * 1000, worst[i].tookPrepared,
                    worst[i].crossed, worst[i].missing ? " (some cuts not reached)" : "");
        if (!cases[i].prepared)
            continue;
        using frambolt::bench::GoalOp;
        using frambolt::bench::printGoal;
        printGoal("  " + name + ", worst stall", worst[i].stall * 1000, GoalOp::atMost,
                  kGoal * 1000, "ms", 0);
        printGoal("  " + name + ", worst lag", worst[i].lag * 1000, GoalOp::atMost, kGoal * 1000,
                  "ms", 0);
        printGoal("  " + name + ", worst picture gap", worst[i].pictureGap * 1000, GoalOp::atMost,
                  kGoal * 1000, "ms", 0);
        printGoal("  " + name + ", cuts not reached", worst[i].missing, GoalOp::equal, 0, "", 0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return run(argc, argv);
}
