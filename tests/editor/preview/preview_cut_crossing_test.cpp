// Playing across the cuts of a split project on the real players, as a user meets it: a
// recording split at 1.99 s and 6.0 s with its end trimmed, saved, the editor closed and the
// project opened again, then played from 0 with its sound on a sound server of the test's
// own. The sound server is a null sink with nothing else playing, where a new sound stream is
// held for up to two seconds before it plays: a preview that opens a new stream at a cut
// stands still there.
//
// And a cut into another file, played the same way: the next file's player is opened and
// sought before the cut, and what shows after the cut is that file's picture.

#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_audio_mix.h"
#include "editor/preview/preview_media_player.h"
#include "editor/preview/preview_transition_player.h"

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
#include <QElapsedTimer>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace frambolt {
namespace {

using test::Pace;
using test::paceAround;
using test::PlayheadSample;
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

    QElapsedTimer wall;
    std::vector<PlayheadSample> samples;
    long long frames = 0;
    QObject::connect(
        &editor->controllers().preview().playback(), &PreviewPlayback::playheadMoved, editor.get(),
        [&] {
            samples.push_back({wall.nsecsElapsed() / 1e9, editor->state().playbackTime});
        });
    QObject::connect(&editor->controllers().preview().playback(),
                     &PreviewPlayback::previewFrameChanged, editor.get(), [&] { ++frames; });
    editor->setPlaybackTime(0, true);
    wall.start();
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

    // Across each cut the playhead keeps pace with the wall clock. Alone on a machine it never
    // stands still there for more than two frame intervals (4-15 ms measured at 60 fps), but
    // a loaded test machine holds up the switch to the next clip by a frame or two more, so
    // the same play's cut-free stretches are measured too and a cut may cost at most two
    // intervals more than the worst of them, and never less than three intervals or a tenth
    // of a second in all (a loaded machine was seen 52 ms behind at a 60 fps cut). A seek or a
    // new sound stream at a cut stands still for hundreds of milliseconds.
    const double interval = 1.0 / source.fps;
    const double least = std::max(3 * interval, 0.1);
    const Pace early = paceAround(samples, kFirstCut / 2);
    const Pace middle = paceAround(samples, (kFirstCut + kSecondCut) / 2);
    ASSERT_TRUE(early.measured && middle.measured);
    const Pace calm{.measured = true,
                    .stall = std::max(early.stall, middle.stall),
                    .lag = std::max(early.lag, middle.lag)};
    for (const double cut : {kFirstCut, kSecondCut}) {
        const Pace atCut = paceAround(samples, cut);
        ASSERT_TRUE(atCut.measured) << cut;
        std::printf("%s cut %.2f: longest stall %.3f s, lag over the half second %.3f s "
                    "(cut-free stretches: %.3f s, %.3f s), frames %lld\n",
                    source.name, cut, atCut.stall, atCut.lag, calm.stall, calm.lag, frames);
        EXPECT_LE(atCut.lag, std::max(least, calm.lag + 2 * interval)) << "cut at " << cut;
        EXPECT_LE(atCut.stall, std::max(least, calm.stall + 2 * interval)) << "cut at " << cut;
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

    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = QUrl::fromLocalFile(red);
    session.title = QStringLiteral("Two files");
    session.timeline = TimelineProject::empty(session.title);
    TimelineClip first = test::screenClip(0, kCut);
    first.sourceURL = QUrl::fromLocalFile(red);
    TimelineClip second = test::screenClip(kCut, 1.0);
    second.sourceURL = QUrl::fromLocalFile(blue);
    second.sourceStartOffset = kBlueStart;
    session.timeline.append(first, TimelineTrackKind::screen);
    session.timeline.append(second, TimelineTrackKind::screen);
    session.timelineDuration = kCut + 1.0;
    session.projectFileURL =
        QUrl::fromLocalFile(QDir(projectsDir()).filePath(QStringLiteral("Two files.zel")));
    FramboltEditorView editor(session, m_settings, editorOptions());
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
    // player's, of the blue file from the next clip's start on.
    std::vector<std::pair<double, QColor>> framesAfterCut; // file time, colour
    bool mainWasPrepared = true;
    QObject::connect(&playback, &PreviewPlayback::previewFrameChanged, &editor, [&] {
        const double t = editor.state().playbackTime;
        PreviewMediaPlayer* main = playback.videoPlayer();
        if (t < kCut || t > kCut + 0.25 || !main || framesAfterCut.size() >= 10)
            return;
        mainWasPrepared = mainWasPrepared && main == prepared;
        if (const auto frame = main->currentFrame())
            if (framesAfterCut.empty() || framesAfterCut.back().first != frame->time.seconds())
                framesAfterCut.emplace_back(frame->time.seconds(), middleColour(*frame));
    });
    editor.controllers().preview().togglePlayback();
    ASSERT_TRUE(test::waitFor([&] { return !editor.state().playback.isPlaybackActive; }, 30000))
        << "the playhead stopped at " << editor.state().playbackTime;
    EXPECT_TRUE(mainWasPrepared) << "the cut opened another player";
    ASSERT_FALSE(framesAfterCut.empty());
    for (const auto& [time, colour] : framesAfterCut) {
        EXPECT_GE(time, kBlueStart - 1e-6);
        EXPECT_TRUE(isBlue(colour)) << time << " " << colour.name().toStdString();
    }
}

} // namespace
} // namespace frambolt
