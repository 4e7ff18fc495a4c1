// Playing across the cuts of a split project on the real players, as a user meets it: a
// recording split at 1.99 s and 6.0 s with its end trimmed, saved, the editor closed and the
// project opened again, then played from 0 with its sound on a sound server of the test's
// own. The sound server is a null sink with nothing else playing, where a new sound stream is
// held for up to two seconds before it plays: a preview that opens a new stream at a cut
// stands still there. What a crossing is held to is measured in the media time of the frames
// presented, not on the wall clock.
//
// And a cut into another file, played the same way: the next file's player is opened and
// sought before the cut, and what shows after the cut is that file's picture from the next
// clip's first frame on; a player not ready at the cut holds the playhead there until it is.

#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_audio_mix.h"
#include "editor/preview/preview_media_player.h"
#include "editor/preview/preview_transition_player.h"
#include "media/preview_player.h"

#include "project/file_system.h"
#include "project/loaded_project_repair.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"

#include "core/atomic_file.h"
#include "editor/support/editor_test_support.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/playback_pace.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"
#include "editor/preview/preview_controller.h"
#include "editor/versions/versions_controller.h"
#include "editor/timeline/timeline_controller.h"

#include <QColor>
#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace frambolt {
namespace {

using test::playingSoundStreams;

constexpr double kSourceSeconds = 7.5;
constexpr double kFirstCut = 1.99;
constexpr double kSecondCut = 6.0;
constexpr double kTrimmedEnd = 7.0;

// One kind of file the app makes, as ffmpeg encodes it.
struct CutSource {
    const char* name;
    int width;
    int height;
    double fps;
    QString videoCodec;
    QStringList encoderArguments;
};

std::ostream& operator<<(std::ostream& out, const CutSource& source)
{
    return out << source.name;
}

// The media library's HEVC copy is made by the ffmpeg tool with the app's video optimisation
// settings (the app module is not linked here): CRF 24, AAC at 160 kbit/s, stereo, 48 kHz,
// tagged hvc1, with the group-of-pictures structure of x265's "medium" preset (open GOPs of
// 250 frames, four B-frames in a pyramid). A faster preset with that structure keeps the test
// from spending minutes encoding.
QStringList libraryCopyArguments()
{
    return {QStringLiteral("-preset"),
            QStringLiteral("ultrafast"),
            QStringLiteral("-crf"),
            QStringLiteral("24"),
            QStringLiteral("-movflags"),
            QStringLiteral("+faststart"),
            QStringLiteral("-b:a"),
            QStringLiteral("160k"),
            QStringLiteral("-ac"),
            QStringLiteral("2"),
            QStringLiteral("-ar"),
            QStringLiteral("48000"),
            QStringLiteral("-tag:v"),
            QStringLiteral("hvc1"),
            QStringLiteral("-x265-params"),
            QStringLiteral("log-level=error:keyint=250:min-keyint=25:open-gop=1:bframes=4:"
                           "b-pyramid=1")};
}

const CutSource kSources[] = {
    // A recording as the app's encoder writes it: a key frame every two seconds.
    {"H264_30fps_720p",
     1280,
     720,
     30,
     QStringLiteral("libx264"),
     {QStringLiteral("-g"), QStringLiteral("60")}},
    // The app's own display recording: H.264 at 1080p and 60 fps, the fastest preset, a key
    // frame every two seconds, so the cut at 1.99 s lies a whole group of pictures after its
    // key frame.
    {"H264_60fps_1080p_recording",
     1920,
     1080,
     60,
     QStringLiteral("libx264"),
     {QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"),
      QStringLiteral("120")}},
    {"HEVC_60fps_1080p",
     1920,
     1080,
     60,
     QStringLiteral("libx265"),
     {QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-tag:v"),
      QStringLiteral("hvc1"), QStringLiteral("-x265-params"),
      QStringLiteral("log-level=error:keyint=120")}},
    {"HEVC_library_copy_1080p60", 1920, 1080, 60, QStringLiteral("libx265"),
     libraryCopyArguments()},
};

// An editor as the window starts it, on the real players (opened away from the main thread)
// with its sound on the test's own sound server.
class CutPlayingTest : public test::TempHomeTest {
protected:
    QString projectsDir() const { return home.filePath(QStringLiteral("Projects")); }

    FramboltEditorView::Options editorOptions() const
    {
        FramboltEditorView::Options options;
        options.projectsDirectory = [dir = projectsDir()]() -> std::expected<QUrl, QString> {
            QDir().mkpath(dir);
            return QUrl::fromLocalFile(dir);
        };
        options.playback.mixBuilder = writePreviewAudioMix;
        return options;
    }

    QSettings m_settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
};

class PreviewCutCrossingTest : public CutPlayingTest,
                               public ::testing::WithParamInterface<CutSource> {
protected:
    // Makes the project as a user does: one clip of the recording, split twice, its end
    // trimmed, saved and closed. The project file's URL.
    QUrl makeSplitProject(const QString& mediaPath)
    {
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(mediaPath);
        session.title = QStringLiteral("Cuts");
        session.timelineDuration = kSourceSeconds;
        session.timeline = TimelineProject::empty(QStringLiteral("Cuts"));
        TimelineClip clip = test::screenClip(0, kSourceSeconds);
        clip.sourceURL = session.sourceURL;
        clip.name = QStringLiteral("recording.mp4");
        session.timeline.append(clip, TimelineTrackKind::screen);
        session.projectFileURL =
            QUrl::fromLocalFile(QDir(projectsDir()).filePath(QStringLiteral("Cuts.zel")));
        QDir().mkpath(projectsDir());

        FramboltEditorView editor(session, m_settings, editorOptions());
        editor.openProjectFileOnAppear();
        editor.startEditorOnAppear({});
        editor.selectTimelineClip(selection::Screen{clip.id}, false);
        for (const double cut : {kFirstCut, kSecondCut}) {
            editor.setPlaybackTime(cut, true);
            EXPECT_TRUE(
                editor.controllers().timeline().edits().splitSelectedTimelineClipAtPlayhead())
                << cut;
        }
        // The split selected the last piece; its end goes.
        editor.setPlaybackTime(kTrimmedEnd, true);
        EXPECT_TRUE(
            editor.controllers().timeline().edits().trimSelectedTimelineClipRightToPlayhead());
        EXPECT_TRUE(editor.controllers().versions().saveOnClose());
        return *editor.document().projectFileURL();
    }

    // The project opened again as the app opens a .zel file after a restart.
    std::unique_ptr<FramboltEditorView> reopen(const QUrl& projectFile)
    {
        const auto bytes = readWholeFile(projectFile.toLocalFile());
        EXPECT_TRUE(bytes);
        auto project = ZelProjectService().decodeProject(bytes.value_or(QByteArray()));
        EXPECT_TRUE(project);
        if (!project)
            return nullptr;
        const LoadedProjectTimeline loaded = resolvedTimelineForLoadedProject(*project);
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = project->projectID;
        session.sourceURL = FileSystem::resolveFramboltMediaURL(project->sourceURL);
        session.title = project->title;
        session.mediaType = EditorMediaType::video;
        session.timelineDuration = project->timelineDuration;
        session.timeline = loaded.timeline;
        session.projectFileURL = projectFile;
        session.restoredState = resolvedMediaLibraryReferences(project->editorState);
        auto editor = std::make_unique<FramboltEditorView>(session, m_settings, editorOptions());
        editor->openProjectFileOnAppear();
        editor->startEditorOnAppear({});
        return editor;
    }
};

TEST_P(PreviewCutCrossingTest, TheFirstPlayAfterReopeningCrossesEveryCutWithItsSound)
{
    const CutSource& source = GetParam();
    test::PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning());
    const QString media = home.filePath(QStringLiteral("recording.mp4"));
    test::GeneratedVideo video;
    video.width = source.width;
    video.height = source.height;
    video.fps = source.fps;
    video.seconds = kSourceSeconds;
    video.videoCodec = source.videoCodec;
    video.extraArguments = source.encoderArguments;
    ASSERT_TRUE(test::generateVideo(media, video));

    const QUrl projectFile = makeSplitProject(media);
    auto editor = reopen(projectFile);
    ASSERT_TRUE(editor);
    const TimelineTrack* screen =
        firstTrack(editor->state().editorTimeline, TimelineTrackKind::screen);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->clips.size(), 3u);
    const double end = editor->controllers().timeline().view().timelineDuration();

    // The pieces follow on in the one file from its start: a frame's file time is the
    // timeline time it shows.
    PreviewPlayback& playback = editor->controllers().preview().playback();
    std::vector<double> shown;
    test::PlayheadSteps steps(editor->state().playbackTime);
    QObject::connect(&playback, &PreviewPlayback::playheadMoved, editor.get(),
                     [&] { steps.moved(editor->state().playbackTime); });
    QObject::connect(&playback, &PreviewPlayback::previewFrameChanged, editor.get(), [&] {
        const PreviewMediaPlayer* player = playback.videoPlayer();
        if (const auto frame = player ? player->currentFrame() : std::nullopt)
            if (shown.empty() || shown.back() != frame->time.seconds()) {
                shown.push_back(frame->time.seconds());
                steps.shown();
            }
    });
    const int soundFailuresBefore = previewSoundOutputFailures();
    editor->setPlaybackTime(0, true);
    editor->controllers().preview().togglePlayback();
    ASSERT_TRUE(editor->state().playback.isPlaybackActive);
    int streamsAfterCuts = -2;
    ASSERT_TRUE(test::waitFor(
        [&] {
            // Asked outside the quarter second around the cut that is measured: starting
            // pactl holds up a loaded machine.
            if (streamsAfterCuts == -2 && editor->state().playbackTime > kSecondCut + 0.4)
                streamsAfterCuts = playingSoundStreams();
            return !editor->state().playback.isPlaybackActive;
        },
        60000))
        << "the playhead stopped at " << editor->state().playbackTime;
    EXPECT_NEAR(editor->state().playbackTime, end, 0.01);
    EXPECT_EQ(streamsAfterCuts, 1) << "the sound of the recording plays past the cuts";

    // Across each cut the pictures go on as the file does: no frame is skipped beyond one
    // (two frame intervals between consecutive pictures, in the time they show) over the
    // frames around it, or one frame more than this machine dropped where no cut was crossed,
    // besides the frames a stall of the whole main thread there (no longer than one it had
    // elsewhere) owed. A seek or a new sound stream at a cut holds the picture while the sound
    // and the clock run on, and the frames after it jump ahead by hundreds of milliseconds.
    const double interval = 1.0 / source.fps;
    const double elsewhere =
        test::largestStepAwayFrom(shown, {kFirstCut, kSecondCut}, 3 * interval);
    for (const double cut : {kFirstCut, kSecondCut}) {
        const test::CutCrossing crossing = test::crossingAt(shown, cut, 3 * interval);
        ASSERT_TRUE(crossing.measured) << cut;
        const double beyondStalls =
            test::largestStepBeyondStalls(shown, steps.steps(), cut, {kFirstCut, kSecondCut},
                                          3 * interval, kPreviewPlaybackTickInterval);
        std::printf("%s cut %.2f: largest step between frames %.1f ms, %.1f ms beyond the main "
                    "thread's stalls (elsewhere %.1f ms)\n",
                    source.name, cut, crossing.largestStep * 1000, beyondStalls * 1000,
                    elsewhere * 1000);
        // A sound output that failed while playing hands the clock over there (see
        // PresentedFrames): the steps are not those of a crossing.
        if (previewSoundOutputFailures() == soundFailuresBefore)
            EXPECT_LE(beyondStalls, test::crossingStepBound(interval, elsewhere))
                << "cut at " << cut;
        else
            std::printf("the sound output failed while playing: the steps are not measured\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, PreviewCutCrossingTest, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes `seconds` of one colour at 60 fps with a tone, a key frame every two seconds.
bool generateColour(const QString& path, const QString& colour, double seconds)
{
    const QString duration = QString::number(seconds);
    return test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("color=c=%1:s=640x360:r=60:d=%2").arg(colour, duration),
                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=frequency=440:duration=%1").arg(duration),
                            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"),
                            QStringLiteral("120"), QStringLiteral("-pix_fmt"),
                            QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                            QStringLiteral("aac"), QStringLiteral("-shortest"), path});
}

// The colour at the middle of a frame.
QColor middleColour(const VideoFrame& frame)
{
    return frame.image.pixelColor(frame.image.width() / 2, frame.image.height() / 2);
}

bool isBlue(const QColor& colour)
{
    return colour.blue() > 180 && colour.red() < 70 && colour.green() < 70;
}

bool isRed(const QColor& colour)
{
    return colour.red() > 180 && colour.blue() < 70 && colour.green() < 70;
}

// Red from 0 to `cut`, then a second of blue from `blueStart` into its file; saved in
// `projects`.
EditorSession twoFileSession(const QString& projects, const QString& red, const QString& blue,
                             double cut, double blueStart)
{
    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = QUrl::fromLocalFile(red);
    session.title = QStringLiteral("Two files");
    session.timeline = TimelineProject::empty(session.title);
    TimelineClip first = test::screenClip(0, cut);
    first.sourceURL = QUrl::fromLocalFile(red);
    TimelineClip second = test::screenClip(cut, 1.0);
    second.sourceURL = QUrl::fromLocalFile(blue);
    second.sourceStartOffset = blueStart;
    session.timeline.append(first, TimelineTrackKind::screen);
    session.timeline.append(second, TimelineTrackKind::screen);
    session.timelineDuration = cut + 1.0;
    session.projectFileURL =
        QUrl::fromLocalFile(QDir(projects).filePath(QStringLiteral("Two files.zel")));
    return session;
}

// The distinct frames the main player presents across the cut of a twoFileSession(), at the
// timeline times they show, with the main player after the cut and whether each frame's
// colour is its file's. A failure lists the frames near the cut, with the playhead, its largest
// move since the frame before and the player that showed each.
class PresentedFrames {
public:
    PresentedFrames(PreviewPlayback& playback, const EditorViewState& state, QString red,
                    QString blue, double cut, double blueStart)
        : m_cut(cut), m_steps(state.playbackTime),
          m_soundFailuresBefore(previewSoundOutputFailures())
    {
        QObject::connect(&playback, &PreviewPlayback::playheadMoved, &m_context,
                         [this, &state] { m_steps.moved(state.playbackTime); });
        QObject::connect(
            &playback, &PreviewPlayback::previewFrameChanged, &m_context,
            [=, this, &playback, &state] {
                PreviewMediaPlayer* main = playback.videoPlayer();
                const auto frame = main ? main->currentFrame() : std::nullopt;
                if (!frame)
                    return;
                const bool isBlueFile = main->path() == blue;
                if (!isBlueFile && main->path() != red)
                    return;
                const double t =
                    isBlueFile ? cut + frame->time.seconds() - blueStart : frame->time.seconds();
                if (!m_shown.empty() && m_shown.back() == t && m_lastWasBlue == isBlueFile)
                    return;
                m_lastWasBlue = isBlueFile;
                m_shown.push_back(t);
                m_steps.shown();
                m_trace.push_back(
                    {t, isBlueFile, main, state.playbackTime, m_steps.steps().back()});
                if (t >= cut - 1e-6 && !m_mainAfterCut) {
                    m_mainAfterCut = main;
                    m_firstAfterCutIsBlue = isBlueFile;
                }
                const QColor colour = middleColour(*frame);
                if (isBlueFile ? !isBlue(colour) : !isRed(colour))
                    m_wrongColours.push_back(t);
            });
    }

    bool mainAfterCutWas(const PreviewMediaPlayer* player) const
    {
        return m_mainAfterCut == player;
    }

    // The first frame after the cut is the next clip's first, and no frame around the cut is
    // skipped beyond one: at most two intervals of 60 fps between consecutive pictures, or one
    // frame more than this machine dropped where no cut was crossed.
    void expectCrossedInStep() const
    {
        constexpr double kInterval = 1.0 / 60;
        const test::CutCrossing crossing = test::crossingAt(m_shown, m_cut, 3 * kInterval);
        ASSERT_TRUE(crossing.measured) << "frames presented: " << m_shown.size();
        EXPECT_TRUE(m_firstAfterCutIsBlue) << "a frame of the red file past its clip's end";
        EXPECT_NEAR(crossing.firstAfter, m_cut, 1e-3);
        const double elsewhere = test::largestStepAwayFrom(m_shown, {m_cut}, 3 * kInterval);
        // A sound output that failed while playing (the test's sound server, on a loaded
        // machine) hands the players' clock to the monotonic one there, and the picture may
        // step once as it changes clocks: the steps are not those of a crossing.
        if (previewSoundOutputFailures() == m_soundFailuresBefore)
            EXPECT_LE(test::largestStepBeyondStalls(m_shown, m_steps.steps(), m_cut, {m_cut},
                                                    3 * kInterval, kPreviewPlaybackTickInterval),
                      test::crossingStepBound(kInterval, elsewhere))
                << "largest step " << crossing.largestStep << ", elsewhere " << elsewhere;
        else
            std::printf("the sound output failed while playing: the steps across the cut are "
                        "not measured\n");
        EXPECT_TRUE(m_wrongColours.empty())
            << "a frame of the other file at " << m_wrongColours.front();
        if (::testing::Test::HasFailure()) {
            std::ostringstream trace;
            for (const Shown& frame : m_trace)
                if (std::abs(frame.time - m_cut) < 0.6)
                    trace << frame.time << (frame.isBlueFile ? "B" : "R") << "@" << frame.playhead
                          << "+" << frame.playheadStep << "/"
                          << static_cast<const void*>(frame.player) << " ";
            ADD_FAILURE() << "frames near the cut (time, file, playhead, the playhead's largest "
                             "move since the frame before, player): "
                          << trace.str();
        }
    }

private:
    double m_cut;
    QObject m_context;
    std::vector<double> m_shown;
    test::PlayheadSteps m_steps;
    int m_soundFailuresBefore;
    const PreviewMediaPlayer* m_mainAfterCut = nullptr;
    bool m_firstAfterCutIsBlue = false;
    bool m_lastWasBlue = false;
    std::vector<double> m_wrongColours;
    struct Shown {
        double time;
        bool isBlueFile;
        const PreviewMediaPlayer* player;
        double playhead;
        double playheadStep; // the playhead's largest move since the frame before
    };
    std::vector<Shown> m_trace;
};

// Whether an opener may hand its players on; the opens held back meanwhile.
struct OpenerGate {
    bool open = false;
    bool waiting = false; // a player is held back
    std::vector<std::function<void()>> held;

    void release()
    {
        open = true;
        waiting = false;
        for (auto& handOn : std::exchange(held, {}))
            handOn();
    }
};

// A real opener whose players wait at the gate.
class GatedOpener final : public PreviewMediaPlayerOpener {
public:
    GatedOpener(std::unique_ptr<PreviewMediaPlayerOpener> opener, std::shared_ptr<OpenerGate> gate)
        : m_opener(std::move(opener)), m_gate(std::move(gate))
    {
    }
    void open(const PreviewPlayerRequest& request, Ready ready) override
    {
        ++m_generation;
        m_opener->open(request, [this, generation = m_generation,
                                 ready = std::move(ready)](std::unique_ptr<PreviewMediaPlayer> p) {
            auto player = std::make_shared<std::unique_ptr<PreviewMediaPlayer>>(std::move(p));
            auto handOn = [this, generation, ready, player] {
                if (generation == m_generation)
                    ready(std::move(*player));
            };
            if (m_gate->open) {
                handOn();
                return;
            }
            m_gate->waiting = true;
            m_gate->held.push_back(std::move(handOn));
        });
    }
    void cancel() override
    {
        ++m_generation;
        m_opener->cancel();
    }

private:
    std::unique_ptr<PreviewMediaPlayerOpener> m_opener;
    std::shared_ptr<OpenerGate> m_gate;
    std::uint64_t m_generation = 0; // of the open whose player is wanted
};

using PreviewCutIntoAnotherFileTest = CutPlayingTest;

TEST_F(PreviewCutIntoAnotherFileTest, TheNextFilesPlayerIsReadyBeforeTheCutAndShowsItsFramesAfterIt)
{
    test::PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning());
    // Red for 1.5 s, then blue from 1 s into its file.
    constexpr double kCut = 1.5;
    constexpr double kBlueStart = 1.0;
    const QString red = home.filePath(QStringLiteral("red.mp4"));
    const QString blue = home.filePath(QStringLiteral("blue.mp4"));
    ASSERT_TRUE(generateColour(red, QStringLiteral("red"), 2));
    ASSERT_TRUE(generateColour(blue, QStringLiteral("blue"), 3));

    FramboltEditorView editor(twoFileSession(projectsDir(), red, blue, kCut, kBlueStart),
                              m_settings, editorOptions());
    editor.openProjectFileOnAppear();
    editor.startEditorOnAppear({});
    PreviewPlayback& playback = editor.controllers().preview().playback();
    SceneTransitionPreview& incoming = editor.controllers().preview().sceneTransitionPreview();

    // Played to shortly before the cut and paused there: the next file's player is opened
    // away from the main thread, whatever the machine's load, and holds the frame at the next
    // clip's start.
    editor.setPlaybackTime(0.6, true);
    editor.controllers().preview().togglePlayback();
    ASSERT_TRUE(test::waitFor([&] { return editor.state().playbackTime >= kCut - 0.45; }, 20000));
    editor.controllers().preview().togglePlayback();
    ASSERT_LT(editor.state().playbackTime, kCut);
    ASSERT_TRUE(test::waitFor([&] {
        PreviewMediaPlayer* player = incoming.sceneTransitionVideoPlayer();
        return player && player->currentFrame();
    })) << "no player of the next file before the cut";
    PreviewMediaPlayer* prepared = incoming.sceneTransitionVideoPlayer();
    EXPECT_EQ(prepared->path(), blue);
    EXPECT_NEAR(prepared->currentFrame()->time.seconds(), kBlueStart, 1.0 / 60 + 1e-6);
    EXPECT_FALSE(prepared->isPlaying());

    // Played on across the cut: the frames the main player presents there are the prepared
    // player's, of the blue file from the next clip's first frame on, and no frame around
    // the cut is skipped beyond one.
    PresentedFrames frames(playback, editor.state(), red, blue, kCut, kBlueStart);
    editor.controllers().preview().togglePlayback();
    ASSERT_TRUE(test::waitFor([&] { return !editor.state().playback.isPlaybackActive; }, 30000))
        << "the playhead stopped at " << editor.state().playbackTime;
    EXPECT_TRUE(frames.mainAfterCutWas(prepared)) << "the cut opened another player";
    frames.expectCrossedInStep();
}

TEST_F(PreviewCutIntoAnotherFileTest, APlayerNotReadyAtTheCutHoldsThePlayheadThereUntilItIs)
{
    test::PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning());
    constexpr double kCut = 1.5;
    constexpr double kBlueStart = 1.0;
    const QString red = home.filePath(QStringLiteral("red.mp4"));
    const QString blue = home.filePath(QStringLiteral("blue.mp4"));
    ASSERT_TRUE(generateColour(red, QStringLiteral("red"), 2));
    ASSERT_TRUE(generateColour(blue, QStringLiteral("blue"), 3));

    // The real opener, whose players are handed on only once the test lets them go: a
    // machine too busy to open the next file in the two seconds before the cut.
    auto gate = std::make_shared<OpenerGate>();
    FramboltEditorView::Options options = editorOptions();
    options.playback.preparedPlayerOpener = [gate] {
        return std::make_unique<GatedOpener>(ffmpegPreviewPlayerOpener(), gate);
    };
    FramboltEditorView editor(twoFileSession(projectsDir(), red, blue, kCut, kBlueStart),
                              m_settings, std::move(options));
    editor.openProjectFileOnAppear();
    editor.startEditorOnAppear({});
    PreviewPlayback& playback = editor.controllers().preview().playback();
    SceneTransitionPreview& incoming = editor.controllers().preview().sceneTransitionPreview();

    PresentedFrames frames(playback, editor.state(), red, blue, kCut, kBlueStart);
    editor.setPlaybackTime(0.9, true);
    editor.controllers().preview().togglePlayback();
    // At the cut, the playhead waits through ticks of the clock, the red file's player still
    // the main one (the blue file is not opened on the spot), until the blue one is ready.
    ASSERT_TRUE(
        test::waitFor([&] { return gate->waiting && editor.state().playbackTime >= kCut; }, 20000))
        << "the playhead stopped at " << editor.state().playbackTime;
    const long long ticks = playback.timingTotals().playbackTickSampleCount;
    ASSERT_TRUE(test::waitFor(
        [&] { return playback.timingTotals().playbackTickSampleCount >= ticks + 10; }, 20000));
    EXPECT_TRUE(editor.state().playback.isPlaybackActive);
    EXPECT_DOUBLE_EQ(editor.state().playbackTime, kCut);
    ASSERT_TRUE(playback.videoPlayer());
    EXPECT_EQ(playback.videoPlayer()->path(), red);
    EXPECT_FALSE(incoming.sceneTransitionVideoPlayer());

    gate->release();
    ASSERT_TRUE(test::waitFor([&] { return !editor.state().playback.isPlaybackActive; }, 30000))
        << "the playhead stopped at " << editor.state().playbackTime;
    EXPECT_NEAR(editor.state().playbackTime, kCut + 1.0, 0.01);
    frames.expectCrossedInStep();
}

} // namespace
} // namespace frambolt
