#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_audio_mix.h"
#include "editor/preview/preview_transition_player.h"

#include "editor/support/editor_test_support.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/preview/preview_controller.h"
#include "editor/timeline/timeline_controller.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace frambolt {
namespace {

// What the preview asked of one player.
struct PlayerLog {
    std::vector<double> seeks;
    std::vector<double> playRates;
    bool playing = false;
    double volume = 1;
    bool muted = false;
    bool audioOnly = false;
    bool closed = false; // the player was destroyed
    // Set: the clock's position and the time of the frame on show, as a playing player that
    // decodes behind its clock reports them.
    std::optional<double> clockTime;
    std::optional<double> shownFrameTime;
};

// Stands in for the FFmpeg player where a test must see every call the preview makes (each
// seek, rate and volume); the real player is tested on real files in the media tests.
class RecordingPlayer final : public PreviewMediaPlayer {
public:
    RecordingPlayer(QString path, double duration, std::shared_ptr<PlayerLog> log)
        : m_path(std::move(path)), m_duration(duration), m_log(std::move(log))
    {
    }
    ~RecordingPlayer() override { m_log->closed = true; }
    QString path() const override { return m_path; }
    double duration() const override { return m_duration; }
    double currentTime() const override
    {
        if (m_log->clockTime)
            return *m_log->clockTime;
        return m_log->seeks.empty() ? 0 : m_log->seeks.back();
    }
    bool isPlaying() const override { return m_log->playing; }
    void play(double rate) override
    {
        m_log->playing = true;
        m_log->playRates.push_back(rate);
    }
    void pause() override { m_log->playing = false; }
    void seek(double seconds) override { m_log->seeks.push_back(seconds); }
    void setVolume(double volume) override { m_log->volume = volume; }
    void setMuted(bool muted) override { m_log->muted = muted; }
    std::optional<VideoFrame> currentFrame() const override
    {
        if (!m_log->shownFrameTime)
            return std::nullopt;
        VideoFrame frame;
        frame.time = MediaTime::fromSeconds(*m_log->shownFrameTime, 600);
        frame.duration = MediaTime::fromSeconds(1.0 / 60, 600);
        return frame;
    }
    void setEndHandler(std::function<void()>) override {}
    void setFrameHandler(std::function<void()>) override {}

private:
    QString m_path;
    double m_duration;
    std::shared_ptr<PlayerLog> m_log;
};

struct RecordingFactory {
    std::map<QString, std::shared_ptr<PlayerLog>> latest; // by file name
    std::vector<PreviewPlayerRequest> requests;
    std::map<QString, double> durations; // by file name; 100 s otherwise

    PreviewMediaPlayerFactory function()
    {
        return [this](const PreviewPlayerRequest& request) -> std::unique_ptr<PreviewMediaPlayer> {
            requests.push_back(request);
            const QString name = QFileInfo(request.path).fileName();
            auto log = std::make_shared<PlayerLog>();
            log->audioOnly = request.audioOnly;
            latest[name] = log;
            const auto duration = durations.find(name);
            return std::make_unique<RecordingPlayer>(
                request.path, duration == durations.end() ? 100.0 : duration->second, log);
        };
    }
    PlayerLog& log(const QString& name) { return *latest.at(name); }
};

TimelineClip pathClipOf(const QString& path, double start, double duration, double offset = 0,
                        double rate = 1)
{
    TimelineClip clip = test::screenClip(start, duration);
    clip.sourceURL = QUrl::fromLocalFile(path);
    clip.name = QFileInfo(path).fileName();
    clip.sourceStartOffset = offset;
    clip.zoomPlaybackRate = rate;
    return clip;
}

class PreviewPlaybackTest : public test::TempHomeTest {
protected:
    QString media(const QString& name) const { return m_media.filePath(name); }

    // An editor over the clips, on the recording players and a clock the test steps.
    FramboltEditorView& open(const std::vector<TimelineClip>& screen,
                             const std::vector<TimelineClip>& camera = {},
                             const std::vector<TimelineClip>& audio = {},
                             PreviewAudioMixBuilder mixBuilder = {})
    {
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = screen.empty() ? QUrl() : screen.front().sourceURL;
        session.timeline = TimelineProject::empty(QStringLiteral("Play"));
        for (const TimelineClip& clip : screen)
            session.timeline.append(clip, TimelineTrackKind::screen);
        for (const TimelineClip& clip : camera)
            session.timeline.append(clip, TimelineTrackKind::camera);
        for (const TimelineClip& clip : audio)
            session.timeline.append(clip, TimelineTrackKind::audio);
        session.timelineDuration =
            screen.empty() ? 1 : screen.back().startTime + screen.back().duration;
        FramboltEditorView::Options options;
        options.clock = [this] { return m_now; };
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            QDir().mkpath(home.filePath(QStringLiteral("Projects")));
            return QUrl::fromLocalFile(home.filePath(QStringLiteral("Projects")));
        };
        options.playback.playerFactory = m_realPlayers ? m_realPlayers : m_players.function();
        options.playback.clock = [this] { return m_now; };
        options.playback.runsOwnTimer = false;
        options.playback.mixBuilder = std::move(mixBuilder);
        m_view = std::make_unique<FramboltEditorView>(std::move(session), m_settings, options);
        return *m_view;
    }

    // Moves the stepped clock and delivers one timer tick.
    void tick(double seconds)
    {
        m_now += seconds;
        m_view->controllers().preview().playback().timerTick();
    }
    const EditorViewState& state() const { return m_view->state(); }

    QTemporaryDir m_media;
    QSettings m_settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    double m_now = 1000;
    RecordingFactory m_players;
    PreviewMediaPlayerFactory m_realPlayers; // set: used instead of the recording players
    std::unique_ptr<FramboltEditorView> m_view;
};

TEST_F(PreviewPlaybackTest, TogglingNearTheEndRestartsFromTheBeginning)
{
    FramboltEditorView& view = open({pathClipOf("/m/a.mov", 0, 10)});
    struct Case {
        double playhead;
        double startsAt;
    } cases[] = {{9.98, 0}, {9.96, 9.96}, {10, 0}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playhead);
        view.setPlaybackTime(c.playhead, true);
        view.controllers().preview().togglePlayback();
        EXPECT_TRUE(state().playback.isPlaybackActive);
        EXPECT_NEAR(state().playbackTime, c.startsAt, 1e-9);
        EXPECT_TRUE(m_players.log("a.mov").playing);
        view.controllers().preview().togglePlayback();
        EXPECT_FALSE(state().playback.isPlaybackActive);
        EXPECT_FALSE(m_players.log("a.mov").playing);
        EXPECT_EQ(view.controllers().preview().playback().playbackClockMode(),
                  PlaybackClockMode::none);
    }
}

TEST_F(PreviewPlaybackTest, TheTimerClockStopsExactlyAtTheEnd)
{
    // A still picture plays on the timer clock; a camera clip keeps a player to pause.
    FramboltEditorView& view =
        open({pathClipOf("/m/still.png", 0, 10)}, {pathClipOf("/m/cam.mov", 0, 10)});
    view.setPlaybackTime(9.9, true);
    view.controllers().preview().togglePlayback();
    EXPECT_EQ(view.controllers().preview().playback().playbackClockMode(),
              PlaybackClockMode::timer);
    EXPECT_TRUE(m_players.log("cam.mov").playing);
    tick(0.05);
    EXPECT_NEAR(state().playbackTime, 9.95, 1e-9);
    tick(0); // a clock that did not move changes nothing
    EXPECT_NEAR(state().playbackTime, 9.95, 1e-9);
    tick(0.06);
    EXPECT_EQ(state().playbackTime, 10.0);
    EXPECT_FALSE(state().playback.isPlaybackActive);
    EXPECT_EQ(view.controllers().preview().playback().playbackClockMode(), PlaybackClockMode::none);
    EXPECT_FALSE(m_players.log("cam.mov").playing);
    EXPECT_EQ(view.controllers().preview().playback().videoPlayer(),
              nullptr); // a still picture has no player
}

TEST_F(PreviewPlaybackTest, TheVideoObserverClockMapsPlayerTimeBackToTheTimeline)
{
    FramboltEditorView& view =
        open({pathClipOf("/m/still.png", 0, 10), pathClipOf("/m/b.mov", 10, 5, 4, 2)});
    view.setPlaybackTime(11, true);
    view.controllers().preview().togglePlayback();
    ASSERT_EQ(view.controllers().preview().playback().playbackClockMode(),
              PlaybackClockMode::videoObserver);
    EXPECT_EQ(m_players.log("b.mov").playRates.back(), 2.0);
    struct Case {
        double playerTime;
        double playhead;
    } cases[] = {{8, 12}, {3, 10}, {13, 14.5}};
    for (const Case& c : cases) {
        view.controllers().preview().playback().observePlayerTime(c.playerTime);
        EXPECT_NEAR(state().playbackTime, c.playhead, 1e-9) << c.playerTime;
    }
    view.controllers().preview().playback().observePlayerTime(std::nan("")); // ignored
    EXPECT_NEAR(state().playbackTime, 14.5, 1e-9);
    view.controllers().preview().playback().observePlayerTime(
        14.0); // 15 − 0.0005 or later: the end
    EXPECT_EQ(state().playbackTime, 15.0);
    EXPECT_FALSE(state().playback.isPlaybackActive);

    // Moving from the still picture onto the video switches the clock.
    view.setPlaybackTime(9.9, true);
    view.controllers().preview().togglePlayback();
    EXPECT_EQ(view.controllers().preview().playback().playbackClockMode(),
              PlaybackClockMode::timer);
    tick(0.2);
    EXPECT_EQ(view.controllers().preview().playback().playbackClockMode(),
              PlaybackClockMode::videoObserver);
}

TEST_F(PreviewPlaybackTest, AScrubPausesEverythingSeeksEachStepAndResumesAfterwards)
{
    FramboltEditorView& view =
        open({pathClipOf("/m/a.mov", 0, 10)}, {pathClipOf("/m/cam.mov", 0, 10)});
    view.setPlaybackTime(1, true);
    view.controllers().preview().togglePlayback();
    view.controllers().preview().beginTimelineScrub();
    EXPECT_FALSE(state().playback.isPlaybackActive);
    EXPECT_TRUE(state().playback.wasPlayingBeforeScrub);
    EXPECT_EQ(view.controllers().preview().playback().playbackClockMode(), PlaybackClockMode::none);
    EXPECT_FALSE(m_players.log("a.mov").playing);
    EXPECT_FALSE(m_players.log("cam.mov").playing);
    for (const double t : {2.0, 2.002, 6.5}) { // every step seeks, even a tiny one
        const size_t before = m_players.log("a.mov").seeks.size();
        view.controllers().preview().scrubTimeline(t);
        EXPECT_EQ(m_players.log("a.mov").seeks.size(), before + 1) << t;
        EXPECT_NEAR(m_players.log("a.mov").seeks.back(), t, 1e-9);
        EXPECT_FALSE(m_players.log("a.mov").playing);
    }
    tick(0.5); // ticks change nothing while scrubbing
    EXPECT_NEAR(state().playbackTime, 6.5, 1e-9);
    view.controllers().preview().endTimelineScrub();
    EXPECT_TRUE(state().playback.isPlaybackActive);
    EXPECT_FALSE(state().playback.wasPlayingBeforeScrub);
    EXPECT_TRUE(m_players.log("a.mov").playing);
    EXPECT_TRUE(m_players.log("cam.mov").playing);
    EXPECT_NE(view.controllers().preview().playback().playbackClockMode(), PlaybackClockMode::none);
}

TEST_F(PreviewPlaybackTest, TheEndOfAClipsFileMovesThePlayheadIntoTheNextClip)
{
    const TimelineClip a = pathClipOf("/m/a.mov", 0, 5);
    const TimelineClip b = pathClipOf("/m/b.mov", 5, 4);
    FramboltEditorView& view = open({a, b});
    view.setPlaybackTime(4, true);
    view.controllers().preview().togglePlayback();
    ASSERT_EQ(view.controllers().preview().playback().playbackClockMode(),
              PlaybackClockMode::videoObserver);
    view.controllers().preview().playback().handleVideoPlayerItemDidPlayToEnd();
    EXPECT_NEAR(state().playbackTime, 5 + 1.0 / 240, 1e-12);
    EXPECT_EQ(state().currentScreenClipID, b.id);
    EXPECT_TRUE(state().playback.isPlaybackActive);
    EXPECT_TRUE(m_players.log("b.mov").playing);

    // The last clip's end is the timeline's: playback stops there.
    view.controllers().preview().playback().handleVideoPlayerItemDidPlayToEnd();
    EXPECT_EQ(state().playbackTime, 9.0);
    EXPECT_FALSE(state().playback.isPlaybackActive);
}

TEST_F(PreviewPlaybackTest, ClipRatesAreClampedForThePlayers)
{
    for (const auto& [stored, played] : {std::pair{20.0, 8.0}, {0.1, 0.5}, {1.5, 1.5}}) {
        FramboltEditorView& view = open({pathClipOf("/m/r.mov", 0, 10, 0, stored)});
        view.controllers().preview().togglePlayback();
        EXPECT_EQ(m_players.log("r.mov").playRates.back(), played) << stored;
    }
}

TEST_F(PreviewPlaybackTest, ThePlayheadOnABoundaryBelongsToTheLaterClipAndTheFastPathStopsShort)
{
    const TimelineClip a = pathClipOf("/m/a.mov", 0, 5);
    const TimelineClip b = pathClipOf("/m/b.mov", 5, 4);
    FramboltEditorView& view = open({a, b});
    view.setPlaybackTime(5.0, true);
    EXPECT_EQ(state().currentScreenClipID, b.id);

    view.setPlaybackTime(4.9, true);
    view.controllers().preview().togglePlayback();
    ASSERT_EQ(view.controllers().preview().playback().playbackClockMode(),
              PlaybackClockMode::videoObserver);
    const size_t seeksBefore = m_players.log("a.mov").seeks.size();
    view.controllers().preview().playback().observePlayerTime(4.99);
    EXPECT_TRUE(view.controllers().preview().playback().canUsePlaybackSyncFastPath(false));
    EXPECT_FALSE(view.controllers().preview().playback().canUsePlaybackSyncFastPath(true));
    view.controllers().preview().playback().observePlayerTime(4.997); // ≥ 5 − 1/240
    EXPECT_FALSE(view.controllers().preview().playback().canUsePlaybackSyncFastPath(false));
    EXPECT_EQ(state().currentScreenClipID, a.id);
    EXPECT_EQ(m_players.log("a.mov").seeks.size(), seeksBefore); // same clip: no seek
}

TEST_F(PreviewPlaybackTest, ACameraClipStartingWhilePlayingIsLoadedAndSoughtOnceWithoutTheMain)
{
    const TimelineClip a = pathClipOf("/m/a.mov", 0, 8);
    const TimelineClip camera = pathClipOf("/m/cam.mov", 3, 2, 1);
    FramboltEditorView& view = open({a}, {camera});
    view.setPlaybackTime(2.9, true);
    view.controllers().preview().togglePlayback();
    const size_t mainSeeks = m_players.log("a.mov").seeks.size();
    EXPECT_EQ(view.controllers().preview().playback().cameraPlayer(), nullptr);
    view.controllers().preview().playback().observePlayerTime(2.99); // before 3 − 1/240
    EXPECT_TRUE(view.controllers().preview().playback().canUsePlaybackSyncFastPath(false));
    const long long syncsBefore =
        view.controllers().preview().playback().timingTotals().playbackSyncCount;
    view.controllers().preview().playback().observePlayerTime(3.0); // one full synchronisation
    ASSERT_NE(view.controllers().preview().playback().cameraPlayer(), nullptr);
    EXPECT_EQ(m_players.log("cam.mov").seeks, std::vector<double>{1.0});
    EXPECT_TRUE(m_players.log("cam.mov").playing);
    EXPECT_EQ(m_players.log("a.mov").seeks.size(), mainSeeks);
    EXPECT_EQ(view.controllers().preview().playback().fastPathSnapshot()->cameraBoundaryTime, 5.0);
    view.controllers().preview().playback().observePlayerTime(3.03);
    EXPECT_TRUE(view.controllers().preview().playback().canUsePlaybackSyncFastPath(false));
    EXPECT_EQ(view.controllers().preview().playback().timingTotals().playbackSyncCount,
              syncsBefore + 2);
    EXPECT_EQ(m_players.log("cam.mov").seeks.size(), 1u);
}

TEST_F(PreviewPlaybackTest, ASelectedSegmentKeepsItsLookWhileThePlayheadEntersAnother)
{
    const TimelineClip a = pathClipOf("/m/a.mov", 0, 3);
    const TimelineClip b = pathClipOf("/m/b.mov", 3, 3);
    const TimelineClip c = pathClipOf("/m/c.mov", 6, 3);
    FramboltEditorView& view = open({a, b, c});
    view.selectTimelineClip(selection::Screen{b.id}, true);
    EXPECT_EQ(view.stateTracker().editorStateUIOwnerScreenClipID(), b.id);
    view.setPlaybackTime(7, true);
    EXPECT_EQ(state().currentScreenClipID, c.id); // the media follow the playhead
    EXPECT_EQ(view.stateTracker().editorStateUIOwnerScreenClipID(), b.id);

    view.deselectAllEditorElements();
    view.setPlaybackTime(4, true);
    EXPECT_EQ(view.stateTracker().editorStateUIOwnerScreenClipID(), b.id);
    EXPECT_EQ(state().currentScreenClipID, b.id);
    view.setPlaybackTime(1, true);
    EXPECT_EQ(view.stateTracker().editorStateUIOwnerScreenClipID(), a.id);
}

TEST_F(PreviewPlaybackTest, AnEditFollowsTheLayerOnScreenAndLeavesItWhenItStays)
{
    const TimelineClip a = pathClipOf("/m/a.mov", 0, 3);
    const TimelineClip b = pathClipOf("/m/b.mov", 3, 3);
    TimelineClip music = pathClipOf("/m/music.m4a", 0, 2);
    FramboltEditorView& view = open({a, b}, {}, {music});
    view.setPlaybackTime(2.5, true);
    ASSERT_EQ(state().currentScreenClipID, a.id);
    const std::size_t loads = m_players.requests.size();

    // Trimming the music leaves the same layer on screen at the same place: no player is
    // loaded again and the picture stays at 2.5 s of its file.
    view.controllers().timeline().edits().applyTimelineTrimToAudioClip(music.id, 10, 0, 1, 0,
                                                                       false);
    EXPECT_EQ(state().currentScreenClipID, a.id);
    EXPECT_EQ(m_players.requests.size(), loads);
    EXPECT_NEAR(m_players.log("a.mov").seeks.back(), 2.5, 1e-9);

    // Trimming the first layer to 2 s brings the second under the playhead, 0.5 s in.
    view.controllers().timeline().edits().applyTrimRangeToScreenClip(a.id, 100, 0, 2, false);
    EXPECT_EQ(state().currentScreenClipID, b.id);
    EXPECT_EQ(state().loadedSources.loadedMainSourceIdentity, QStringLiteral("/m/b.mov"));
    ASSERT_FALSE(m_players.log("b.mov").seeks.empty());
    EXPECT_NEAR(m_players.log("b.mov").seeks.back(), 0.5, 1e-9);
}

TEST_F(PreviewPlaybackTest, AnIncomingSceneTransitionStartsTheMainPlayerThatMuchLater)
{
    TimelineClip a = pathClipOf("/m/a.mov", 0, 10);
    ZelEditorState look = test::minimalEditorState();
    look.sceneTransitionStyleRawValue = QStringLiteral("fade");
    look.sceneTransitionAnimationDuration = 1.0;
    a.editorState = look;
    const TimelineClip b = pathClipOf("/m/b.mov", 10, 5, 2);
    FramboltEditorView& view = open({a, b});
    view.setPlaybackTime(10, true);
    EXPECT_EQ(state().currentScreenClipID, b.id);
    EXPECT_NEAR(m_players.log("b.mov").seeks.back(), 3.0, 1e-9);
    view.controllers().preview().togglePlayback();
    EXPECT_EQ(view.controllers().preview().playback().playbackClockMode(),
              PlaybackClockMode::timer);
}

TEST_F(PreviewPlaybackTest, MainSeeksAreSkippedWithinAHundredTwentiethOfASecond)
{
    const TimelineClip a = pathClipOf("/m/a.mov", 0, 30);
    m_players.durations["a.mov"] = 5;
    FramboltEditorView& view = open({a});
    view.setPlaybackTime(0, true);
    PreviewPlayback& playback = view.controllers().preview().playback();
    PlayerLog& log = m_players.log("a.mov");
    struct Step {
        double target;
        QUuid clip;
        bool force;
        std::optional<double> issued;
    };
    const QUuid other = QUuid::createUuid();
    const Step steps[] = {
        {4.0, a.id, false, 4.0},  {4.004, a.id, false, {}},     {4.009, a.id, false, 4.009},
        {4.01, a.id, true, 4.01}, {4.012, other, false, 4.012}, {7.0, a.id, false, 4.9999},
        {-2.0, a.id, false, 0.0},
    };
    for (const Step& step : steps) {
        const size_t before = log.seeks.size();
        playback.seekMainVideo(step.target, step.clip, step.force);
        if (step.issued) {
            ASSERT_EQ(log.seeks.size(), before + 1) << step.target;
            EXPECT_NEAR(log.seeks.back(), *step.issued, 1e-9);
        } else {
            EXPECT_EQ(log.seeks.size(), before) << step.target;
        }
    }
}

TEST_F(PreviewPlaybackTest, ACutThatContinuesInTheFilePlaysOnHoweverFarThePictureIsBehind)
{
    // Two pieces of one 60 fps file cut at 2 s; the player's clock reaches the cut while the
    // frame on show is where its decoding has got to.
    struct Case {
        const char* name;
        double nextOffset; // where the second piece starts in the file
        double shown;
        std::optional<double> seek; // none: plays on
    } cases[] = {
        {"a frame behind", 2.0, 1.98, {}},
        {"far behind on a busy machine", 2.0, 1.4, {}},
        {"a frame from further on", 2.0, 2.3, 2.0},
        {"half a second cut out", 2.5, 1.98, 2.5},
        {"half a second cut out, far behind", 2.5, 1.4, 2.5},
    };
    for (const Case& c : cases) {
        const TimelineClip first = pathClipOf("/m/a.mov", 0, 2);
        const TimelineClip second = pathClipOf("/m/a.mov", 2, 3, c.nextOffset);
        FramboltEditorView& view = open({first, second});
        view.setPlaybackTime(1.5, true);
        view.controllers().preview().togglePlayback();
        ASSERT_EQ(view.controllers().preview().playback().playbackClockMode(),
                  PlaybackClockMode::videoObserver);
        PlayerLog& log = m_players.log("a.mov");
        const size_t seeks = log.seeks.size();
        log.clockTime = 2.0;
        log.shownFrameTime = c.shown;
        view.controllers().preview().playback().observePlayerTime(2.0);
        EXPECT_EQ(state().currentScreenClipID, second.id) << c.name;
        if (c.seek) {
            ASSERT_EQ(log.seeks.size(), seeks + 1) << c.name;
            EXPECT_NEAR(log.seeks.back(), *c.seek, 1e-9) << c.name;
        } else {
            EXPECT_EQ(log.seeks.size(), seeks) << c.name;
        }
        EXPECT_TRUE(log.playing) << c.name;
    }
}

TEST_F(PreviewPlaybackTest, ATickPastACutPutsThePlayheadWhereThePlayerIs)
{
    // The first piece plays a.mov from 0 for 2 s of timeline; the player has gone past the cut.
    struct Case {
        const char* name;
        double playhead; // when the tick comes
        double rate;     // of both pieces
        QString nextFile;
        double nextOffset;
        double player;
        double expected;
    } cases[] = {
        {"the file goes on, a hair short of the cut", 1.9997, 1, "/m/a.mov", 2.0, 2.1, 2.1},
        {"the file goes on, a late tick", 1.5, 1, "/m/a.mov", 2.0, 2.3, 2.3},
        {"the file goes on at twice the pace", 1.9997, 2, "/m/a.mov", 4.0, 4.2, 2.1},
        {"half a second cut out", 1.9997, 1, "/m/a.mov", 2.5, 2.1, 2.0},
        {"another file", 1.9997, 1, "/m/b.mov", 0, 2.1, 2.0},
    };
    for (const Case& c : cases) {
        const TimelineClip first = pathClipOf("/m/a.mov", 0, 2, 0, c.rate);
        const TimelineClip second = pathClipOf(c.nextFile, 2, 3, c.nextOffset, c.rate);
        FramboltEditorView& view = open({first, second});
        view.setPlaybackTime(c.playhead, true);
        view.controllers().preview().togglePlayback();
        ASSERT_EQ(view.controllers().preview().playback().playbackClockMode(),
                  PlaybackClockMode::videoObserver);
        m_players.log("a.mov").clockTime = c.player;
        view.controllers().preview().playback().observePlayerTime(c.player);
        EXPECT_NEAR(state().playbackTime, c.expected, 1e-9) << c.name;
        EXPECT_EQ(state().currentScreenClipID, second.id) << c.name;
    }
}

TEST_F(PreviewPlaybackTest, CameraTimeFollowsItsClipsTimingAndItsPlayerIsReused)
{
    const TimelineClip screen = pathClipOf("/m/a.mov", 0, 30);
    const TimelineClip first = pathClipOf("/m/cam.mov", 10, 4, 2, 2);
    const TimelineClip second = pathClipOf("/m/cam.mov", 20, 4, 0, 0.2);
    FramboltEditorView& view = open({screen}, {first, second});
    view.setPlaybackTime(11, true);
    PreviewPlayback& playback = view.controllers().preview().playback();
    ASSERT_NE(playback.cameraPlayer(), nullptr);
    PreviewMediaPlayer* player = playback.cameraPlayer();
    for (const auto& [timeline, file] : {std::pair{12.0, 6.0}, {20.0, 10.0}, {5.0, 2.0}}) {
        playback.seekCamera(timeline, true);
        EXPECT_NEAR(m_players.log("cam.mov").seeks.back(), file, 1e-9) << timeline;
    }
    view.setPlaybackTime(21, true);
    EXPECT_EQ(playback.cameraPlayer(), player); // same file: same player
    EXPECT_EQ(state().loadedSources.loadedCameraClipID, second.id);
    EXPECT_EQ(state().loadedSources.loadedCameraClipPlaybackRate, 0.5);
    view.setPlaybackTime(16, true);
    EXPECT_EQ(playback.cameraPlayer(), nullptr);
    EXPECT_FALSE(state().loadedSources.loadedCameraClipID);
}

TEST_F(PreviewPlaybackTest, AnEditOfACameraOrAudioClipSeeksThatClipsPlayerAndNoOther)
{
    const TimelineClip screen = pathClipOf("/m/a.mov", 0, 30);
    const TimelineClip camera = pathClipOf("/m/cam.mov", 10, 4, 2);
    const TimelineClip tone = pathClipOf("/m/tone.m4a", 0, 20);
    FramboltEditorView& view = open({screen}, {camera}, {tone});
    view.setPlaybackTime(11, true);
    PreviewPlayback& playback = view.controllers().preview().playback();
    ASSERT_NE(playback.videoPlayer(), nullptr);
    ASSERT_NE(playback.cameraPlayer(), nullptr);
    PreviewMediaPlayer* main = playback.videoPlayer();
    const std::size_t mainSeeks = m_players.log("a.mov").seeks.size();
    const std::size_t cameraSeeks = m_players.log("cam.mov").seeks.size();

    // The audio clip's end trimmed: neither picture player moves.
    view.controllers().timeline().edits().applyTimelineTrimToAudioClip(tone.id, 100, 0, 15, 0,
                                                                       false);
    EXPECT_EQ(m_players.log("a.mov").seeks.size(), mainSeeks);
    EXPECT_EQ(m_players.log("cam.mov").seeks.size(), cameraSeeks);

    // The camera clip moved 0.5 s later: its player lands on the new file time, the main
    // player stays where it is.
    view.controllers().timeline().edits().applyTimelineRangeToCameraClip(camera.id, 10.5, 4, false);
    ASSERT_GT(m_players.log("cam.mov").seeks.size(), cameraSeeks);
    EXPECT_NEAR(m_players.log("cam.mov").seeks.back(), 2.5, 1e-9);
    EXPECT_EQ(m_players.log("a.mov").seeks.size(), mainSeeks);
    EXPECT_EQ(playback.videoPlayer(), main);

    // Moved off the playhead: the camera player goes.
    view.controllers().timeline().edits().applyTimelineRangeToCameraClip(camera.id, 12, 4, false);
    EXPECT_EQ(playback.cameraPlayer(), nullptr);
    EXPECT_EQ(m_players.log("a.mov").seeks.size(), mainSeeks);
}

TEST_F(PreviewPlaybackTest, PlayersAreSizedByThePreviewQuality)
{
    for (const auto& [quality, side] :
         {std::pair{"smooth", 960}, {"sharp", 1920}, {"balanced", 1280}, {"ultra", 1280}}) {
        m_settings.setValue("frambolt.editor.previewQuality", QString::fromLatin1(quality));
        m_players.requests.clear();
        open({pathClipOf("/m/a.mov", 0, 5)}).setPlaybackTime(1, true);
        ASSERT_FALSE(m_players.requests.empty());
        EXPECT_EQ(m_players.requests.back().maximumPixelSize, side) << quality;
    }
}

TEST_F(PreviewPlaybackTest, AFileThatCannotBeOpenedLeavesNoPlayer)
{
    // The real players: the file is not there.
    EditorSession session;
    session.projectID = QUuid::createUuid();
    session.timeline = TimelineProject::empty(QStringLiteral("Missing"));
    session.timeline.append(pathClipOf(media("gone.mov"), 0, 5), TimelineTrackKind::screen);
    session.timelineDuration = 5;
    FramboltEditorView::Options options;
    options.playback.runsOwnTimer = false;
    options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
        return QUrl::fromLocalFile(home.path());
    };
    FramboltEditorView view(std::move(session), m_settings, options);
    view.setPlaybackTime(1, true);
    EXPECT_EQ(view.controllers().preview().playback().videoPlayer(), nullptr);
    view.setPlaybackTime(2, true);
    EXPECT_EQ(view.controllers().preview().playback().videoPlayer(), nullptr);
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

// Builds stand-in mixes: an empty file at the asked path, after the test lets it go on.
struct MixBuilds {
    std::atomic<int> started{0};
    std::atomic<bool> hold{false};
    std::atomic<bool> fail{false};
    std::mutex mutex;
    std::vector<QString> paths;                     // guarded by mutex
    std::vector<PreviewAudioBuildRequest> requests; // guarded by mutex

    PreviewAudioMixBuilder function()
    {
        return [this](const PreviewAudioBuildRequest& request,
                      const QString& path) -> std::expected<void, QString> {
            {
                std::lock_guard lock(mutex);
                paths.push_back(path);
                requests.push_back(request);
            }
            ++started;
            while (hold)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (fail)
                return std::unexpected(QStringLiteral("no encoder for the mix."));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return std::unexpected(QStringLiteral("cannot write"));
            return {};
        };
    }
    QString path(size_t i)
    {
        std::lock_guard lock(mutex);
        return paths.at(i);
    }
};

int g_mixFailureLines = 0;
void countMixFailures(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.contains(QStringLiteral("preview audio mix failed")))
        ++g_mixFailureLines;
}

class PreviewAudioMixTest : public PreviewPlaybackTest {
protected:
    // A screen clip, a camera clip and a standalone sound: only a mix plays them all.
    FramboltEditorView& openMixed(double soundStart = 1)
    {
        m_screen = pathClipOf("/m/a.mov", 0, 10);
        m_screen.audioVolume = 1.7;
        m_camera = pathClipOf("/m/cam.mov", 0, 10);
        m_camera.audioVolume = -0.2;
        m_sound = pathClipOf("/m/voice.m4a", soundStart, 3);
        return open({m_screen}, {m_camera}, {m_sound}, m_builds.function());
    }
    void moveSound(double start)
    {
        TimelineProject timeline = state().editorTimeline;
        firstTrack(timeline, TimelineTrackKind::audio)->clips[0].startTime = start;
        m_view->commitTimeline(timeline);
    }
    PreviewMediaPlayer* mixPlayer() const
    {
        return m_view->controllers().preview().playback().audioPlayer();
    }

    TimelineClip m_screen;
    TimelineClip m_camera;
    TimelineClip m_sound;
    MixBuilds m_builds;
};

TEST_F(PreviewAudioMixTest, TwoChangesWithinTheDelayBuildOneMixThatSilencesTheVideoPlayers)
{
    FramboltEditorView& view = openMixed();
    view.setPlaybackTime(2, true);
    moveSound(1.5); // within 0.12 s of the first change
    ASSERT_TRUE(test::waitFor([&] { return mixPlayer() != nullptr; }));
    test::spinEventLoop(200);
    EXPECT_EQ(m_builds.started, 1);
    EXPECT_EQ(m_builds.requests.at(0).audioDescriptors.at(0).startTime, 1.5);
    EXPECT_TRUE(QFile::exists(m_builds.path(0)));
    EXPECT_TRUE(QFileInfo(m_builds.path(0)).fileName().startsWith("frambolt-preview-audio-"));
    EXPECT_TRUE(m_players.log(QFileInfo(m_builds.path(0)).fileName()).audioOnly);

    // Both video players are silenced by the mix and keep their clips' clamped volumes.
    EXPECT_TRUE(m_players.log("a.mov").muted);
    EXPECT_EQ(m_players.log("a.mov").volume, 1.0);
    EXPECT_TRUE(m_players.log("cam.mov").muted);
    EXPECT_EQ(m_players.log("cam.mov").volume, 0.0);

    // The mix is laid out on the timeline: seeks use timeline times.
    view.setPlaybackTime(4, true);
    PlayerLog* mixLog = nullptr;
    for (auto& [name, log] : m_players.latest)
        if (log->audioOnly)
            mixLog = log.get();
    ASSERT_NE(mixLog, nullptr);
    EXPECT_EQ(mixLog->seeks.back(), 4.0);

    const QString file = m_builds.path(0);
    m_view.reset(); // the editor closes
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(PreviewAudioMixTest, AStaleBuildRemovesItsFileAndClosingDuringABuildLeavesNoFile)
{
    m_builds.hold = true;
    FramboltEditorView& view = openMixed();
    view.setPlaybackTime(2, true);
    ASSERT_TRUE(test::waitFor([&] { return m_builds.started == 1; }));
    moveSound(4); // the first build is now stale
    ASSERT_TRUE(test::waitFor([&] { return m_builds.started == 2; }));
    m_builds.hold = false;
    ASSERT_TRUE(test::waitFor([&] { return mixPlayer() != nullptr; }));
    ASSERT_TRUE(test::waitFor([&] { return !QFile::exists(m_builds.path(0)); }));
    EXPECT_TRUE(QFile::exists(m_builds.path(1)));
    EXPECT_EQ(state().loadedSources.previewAudioFileURL, QUrl::fromLocalFile(m_builds.path(1)));

    m_builds.hold = true;
    moveSound(6);
    ASSERT_TRUE(test::waitFor([&] { return m_builds.started == 3; }));
    m_view.reset(); // closes while the build runs
    EXPECT_FALSE(QFile::exists(m_builds.path(1)));
    m_builds.hold = false;
    QThreadPool::globalInstance()->waitForDone();
    test::spinEventLoop(100);
    EXPECT_FALSE(QFile::exists(m_builds.path(2)));
}

TEST_F(PreviewAudioMixTest, AFailedMixIsLoggedOnceAndNotRetriedForTheSameSources)
{
    m_builds.fail = true;
    g_mixFailureLines = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countMixFailures);
    FramboltEditorView& view = openMixed();
    view.setPlaybackTime(2, true);
    ASSERT_TRUE(test::waitFor(
        [&] { return state().loadedSources.loadedPreviewAudioSourceIdentity.has_value(); }));
    view.setPlaybackTime(3, true);
    view.setPlaybackTime(4, true);
    test::spinEventLoop(300);
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_mixFailureLines, 1);
    EXPECT_EQ(m_builds.started, 1);
    EXPECT_EQ(mixPlayer(), nullptr);
    EXPECT_FALSE(QFile::exists(m_builds.path(0)));
}

TEST_F(PreviewAudioMixTest, TheTimerClockWaitsForTheMixedSoundToStartPlaying)
{
    // A still picture plays on the timer clock, which takes its time from the mixed sound.
    FramboltEditorView& view =
        open({pathClipOf("/m/still.png", 0, 10)}, {pathClipOf("/m/cam.mov", 0, 10)},
             {pathClipOf("/m/voice.m4a", 1, 3)}, m_builds.function());
    view.setPlaybackTime(2, true);
    ASSERT_TRUE(test::waitFor([&] { return mixPlayer() != nullptr; }));
    PlayerLog& sound = m_players.log(QFileInfo(m_builds.path(0)).fileName());
    view.controllers().preview().togglePlayback();
    ASSERT_EQ(view.controllers().preview().playback().playbackClockMode(),
              PlaybackClockMode::timer);
    ASSERT_TRUE(sound.playing);
    tick(0.05); // the device has not played anything yet
    EXPECT_NEAR(state().playbackTime, 2, 1e-9);
    sound.seeks.push_back(2.03); // it has played 30 ms
    tick(0.05);
    EXPECT_NEAR(state().playbackTime, 2.03, 1e-9);
}

// The real players and the real mixer on generated clips, the mixed sound on a clock of its
// own and the video players on another, both stepped by the test.
class MixedSoundClockTest : public PreviewAudioMixTest {
protected:
    void SetUp() override
    {
        test::GeneratedVideo video;
        video.seconds = 8;
        ASSERT_TRUE(test::generateVideo(media("a.mp4"), video));
        video.withAudio = false; // then the tone alone asks for a mix
        ASSERT_TRUE(test::generateVideo(media("cam.mp4"), video));
        ASSERT_TRUE(test::generateTone(media("tone.m4a"), 3));
        m_realPlayers = [mix = ffmpegPreviewPlayerFactory([this] { return m_mixNow; }),
                         video = ffmpegPreviewPlayerFactory([this] { return m_videoNow; })](
                            const PreviewPlayerRequest& request) {
            return request.audioOnly ? mix(request) : video(request);
        };
    }
    static double frameTime(const PreviewMediaPlayer* player)
    {
        const auto frame = player->currentFrame();
        return frame ? frame->time.seconds() : -1.0;
    }
    // The frame on show is the newest one `due` (file seconds) has reached.
    static bool shows(const PreviewMediaPlayer* player, double due)
    {
        const double shown = frameTime(player);
        return shown <= due + 1e-6 && shown > due - 1.0 / 30.0;
    }

    // Plays from `time` once the mix is built; false when it was not or does not play.
    bool playMixedFrom(double time)
    {
        m_view->setPlaybackTime(time, true);
        if (!test::waitFor([&] { return mixPlayer() != nullptr; }, 20000))
            return false;
        m_view->controllers().preview().togglePlayback();
        return mixPlayer()->isPlaying();
    }

    // The editor's players read the clocks below until they are gone.
    void TearDown() override { m_view.reset(); }

    double m_mixNow = 50;
    double m_videoNow = 70;
};

TEST_F(MixedSoundClockTest, TheMutedVideoPlayersFollowTheMixedSoundsPlayedPosition)
{
    // Main: 1 s into its file at 2x; camera: 2 s into its file at 1x. Every time below lies
    // well inside a frame, so rounding never decides.
    FramboltEditorView& view =
        open({pathClipOf(media("a.mp4"), 0, 3, 1, 2)}, {pathClipOf(media("cam.mp4"), 0, 3, 2, 1)},
             {pathClipOf(media("tone.m4a"), 0, 3)}, writePreviewAudioMix);
    ASSERT_TRUE(playMixedFrom(0.51));
    PreviewMediaPlayer* screen = view.controllers().preview().playback().videoPlayer();
    PreviewMediaPlayer* camera = view.controllers().preview().playback().cameraPlayer();
    ASSERT_TRUE(screen && camera);
    const auto followMix = [&] {
        const double t = mixPlayer()->currentTime();
        return shows(screen, 1 + 2 * t) && shows(camera, 2 + t);
    };

    // Only the mix's clock moves: the pictures, and the playhead read from the screen player,
    // follow it.
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        m_mixNow += 0.2;
        ASSERT_TRUE(test::waitFor(followMix)) << frameTime(screen) << " " << frameTime(camera);
        m_view->controllers().preview().playback().timerTick();
        EXPECT_NEAR(state().playbackTime, mixPlayer()->currentTime(), 1e-3);
    }
    const double mixAt = mixPlayer()->currentTime();
    EXPECT_NEAR(mixAt, 1.31, 1e-9);

    // The mix stands still while the video players' own clock runs: so do the pictures.
    const double mainShown = frameTime(screen);
    const double cameraShown = frameTime(camera);
    m_videoNow += 1.0;
    test::spinEventLoop(50);
    EXPECT_EQ(frameTime(screen), mainShown);
    EXPECT_EQ(frameTime(camera), cameraShown);
    EXPECT_DOUBLE_EQ(screen->currentTime(), 1 + 2 * mixAt);

    // The tone goes, and with it the mix: the players carry on from where the mix was on
    // their own clock.
    TimelineProject timeline = state().editorTimeline;
    firstTrack(timeline, TimelineTrackKind::audio)->clips.clear();
    m_view->commitTimeline(timeline);
    ASSERT_EQ(mixPlayer(), nullptr);
    EXPECT_NEAR(screen->currentTime(), 1 + 2 * mixAt, 2e-3);
    m_videoNow += 0.3;
    EXPECT_TRUE(test::waitFor([&] { return shows(screen, 1 + 2 * (mixAt + 0.3)); }))
        << frameTime(screen);
    EXPECT_TRUE(test::waitFor([&] { return shows(camera, 2 + mixAt + 0.3); })) << frameTime(camera);
}

TEST_F(MixedSoundClockTest, ATickLateAtACutMovesThePlayheadToTheMixNotBackToTheCut)
{
    // One recording cut at 2 s, its pieces in order; the tone asks for a mix.
    const TimelineClip first = pathClipOf(media("a.mp4"), 0, 2);
    const TimelineClip second = pathClipOf(media("a.mp4"), 2, 3, 2);
    FramboltEditorView& view =
        open({first, second}, {}, {pathClipOf(media("tone.m4a"), 0, 3)}, writePreviewAudioMix);
    ASSERT_TRUE(playMixedFrom(1.9));
    ASSERT_EQ(view.controllers().preview().playback().playbackClockMode(),
              PlaybackClockMode::videoObserver);
    // A busy machine delays the tick: by the time it comes, the sound has played a quarter of
    // a second past the cut.
    m_mixNow += 0.35;
    view.controllers().preview().playback().timerTick();
    EXPECT_NEAR(state().playbackTime, 2.25, 1e-3);
    EXPECT_EQ(state().currentScreenClipID, second.id);
    EXPECT_NEAR(mixPlayer()->currentTime(), 2.25, 1e-3) << "the sound plays on";
    m_mixNow += 0.1;
    view.controllers().preview().playback().timerTick();
    EXPECT_NEAR(state().playbackTime, 2.35, 1e-3);
}

// A 10 s clip that ends with a 1 s fade into a clip trimmed 2 s into its recording.
TimelineClip fadingInto(TimelineClip clip)
{
    ZelEditorState look;
    look.sceneTransitionStyleRawValue = QStringLiteral("fade");
    look.sceneTransitionAnimationDuration = 1.0;
    clip.editorState = look;
    return clip;
}

TEST_F(PreviewPlaybackTest, TheTransitionPlayerHoldsTheIncomingClipsFirstFrameFromHalfASecondEarly)
{
    FramboltEditorView& view =
        open({fadingInto(pathClipOf("/m/a.mov", 0, 10)), pathClipOf("/m/b.mov", 10, 10, 2)});
    SceneTransitionPreview& transitions = view.controllers().preview().sceneTransitionPreview();

    view.setPlaybackTime(8.4, true); // 0.6 s before the fade starts at 9 s
    EXPECT_EQ(transitions.sceneTransitionVideoPlayer(), nullptr);
    EXPECT_FALSE(m_players.latest.contains(QStringLiteral("b.mov")));

    view.setPlaybackTime(8.6, true); // 0.4 s before: loaded, paused on the first frame
    ASSERT_NE(transitions.sceneTransitionVideoPlayer(), nullptr);
    PlayerLog& incoming = m_players.log(QStringLiteral("b.mov"));
    EXPECT_FALSE(incoming.playing);
    ASSERT_FALSE(incoming.seeks.empty());
    EXPECT_NEAR(incoming.seeks.back(), 2.0, 1e-9);
    // Not heard while it is the transition's player, however the clip is set.
    EXPECT_TRUE(incoming.muted);

    // Turning the preference off drops it.
    view.settings().preview().setEditorPreviewSceneTransitionsEnabled(false);
    view.setPlaybackTime(8.7, true);
    EXPECT_EQ(transitions.sceneTransitionVideoPlayer(), nullptr);
    view.settings().preview().setEditorPreviewSceneTransitionsEnabled(true);
    view.setPlaybackTime(8.8, true);
    ASSERT_NE(transitions.sceneTransitionVideoPlayer(), nullptr);

    // An offset change below 0.0001 s keeps the item; one of 0.001 s loads it again, and the
    // next seek is issued even to the same time.
    const size_t loads = m_players.requests.size();
    TimelineClip next = pathClipOf("/m/b.mov", 10, 10, 2);
    next.id = state().editorTimeline.tracks.front().clips.at(1).id;
    next.sourceStartOffset = 2.00005;
    transitions.ensureSceneTransitionVideoPlayerLoaded(next);
    EXPECT_EQ(m_players.requests.size(), loads);
    next.sourceStartOffset = 2.001;
    transitions.ensureSceneTransitionVideoPlayerLoaded(next);
    EXPECT_EQ(m_players.requests.size(), loads + 1);
    PlayerLog& reloaded = m_players.log(QStringLiteral("b.mov"));
    transitions.seekSceneTransitionVideo(2.0, next.id, false);
    EXPECT_EQ(reloaded.seeks.size(), 1u);
}

// The incoming clip is opened at the size the stage shows its picture at when the transition
// starts, asked for that clip at that time; without an answer it opens at the quality's size.
TEST_F(PreviewPlaybackTest, TheTransitionPlayerOpensAtTheSizeTheStageShowsTheIncomingClipAt)
{
    FramboltEditorView& view =
        open({fadingInto(pathClipOf("/m/a.mov", 0, 10)), pathClipOf("/m/b.mov", 10, 10, 2)});
    SceneTransitionPreview& transitions = view.controllers().preview().sceneTransitionPreview();
    std::vector<std::pair<QUuid, double>> asked;
    transitions.setEnteringPictureSize([&](const QUuid& clipID, double time) {
        asked.emplace_back(clipID, time);
        return QSize(640, 360);
    });
    view.setPlaybackTime(8.6, true);
    ASSERT_FALSE(m_players.requests.empty());
    EXPECT_EQ(m_players.requests.back().path, QStringLiteral("/m/b.mov"));
    EXPECT_EQ(m_players.requests.back().shownSize, QSize(640, 360));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().first, state().editorTimeline.tracks.front().clips.at(1).id);
    EXPECT_NEAR(asked.front().second, 9.0, 1e-9);

    transitions.setEnteringPictureSize({});
    transitions.clearSceneTransitionVideoPlayer();
    view.setPlaybackTime(8.7, true);
    EXPECT_EQ(m_players.requests.back().path, QStringLiteral("/m/b.mov"));
    EXPECT_TRUE(m_players.requests.back().shownSize.isEmpty());
}

TEST_F(PreviewPlaybackTest, AtTheBoundaryTheTransitionPlayerPlaysOnAsTheMainPlayer)
{
    FramboltEditorView& view =
        open({fadingInto(pathClipOf("/m/a.mov", 0, 10)), pathClipOf("/m/b.mov", 10, 10, 2)});
    SceneTransitionPreview& transitions = view.controllers().preview().sceneTransitionPreview();
    view.setPlaybackTime(9.5, true);
    view.controllers().preview().togglePlayback();
    PreviewMediaPlayer* player = transitions.sceneTransitionVideoPlayer();
    ASSERT_NE(player, nullptr);
    PlayerLog& incoming = m_players.log(QStringLiteral("b.mov"));
    EXPECT_TRUE(incoming.playing);
    EXPECT_NEAR(incoming.seeks.back(), 2.5, 1e-9); // half-way into the fade

    // Playing on, the player follows the playhead once it is 1/120 s or more off.
    view.setPlaybackTime(9.999, false);
    EXPECT_NEAR(incoming.seeks.back(), 2.999, 1e-9);
    const size_t seeks = incoming.seeks.size();

    view.setPlaybackTime(10, false);
    EXPECT_EQ(view.controllers().preview().playback().videoPlayer(),
              player); // the same object, not a new load
    EXPECT_EQ(transitions.sceneTransitionVideoPlayer(), nullptr);
    EXPECT_TRUE(incoming.playing);
    EXPECT_EQ(incoming.seeks.size(), seeks); // 3.0 lies within 1/120 s of where it is
    EXPECT_EQ(m_players.requests.size(), 2u);
}

// Plays on the video-observer clock from `from` to `to` in ticks of 1/30 s, the player of
// `first` (its log) reporting the playhead's time in its file; calls `atTick` after each.
void playAcross(PreviewPlayback& playback, PlayerLog& first, double from, double to,
                const std::function<void(double)>& atTick)
{
    for (double t = from; t < to; t += 1.0 / 30) {
        first.clockTime = t;
        playback.observePlayerTime(t);
        atTick(t);
    }
}

TEST_F(PreviewPlaybackTest, TheClipAfterACutIsPreparedTwoSecondsEarlyAndTakenOverAtTheCut)
{
    // The first clip plays a.mov from 0 to the cut at 4 s.
    struct Case {
        const char* name;
        QString nextFile;
        double nextOffset;
        bool prepared; // a player of its own, opened and sought before the cut
    } cases[] = {
        {"another file", "/m/b.mov", 1.0, true},
        {"another file from its start", "/m/b.mov", 0.0, true},
        {"the same file further on", "/m/a.mov", 5.0, true},
        {"the same file earlier", "/m/a.mov", 0.5, true},
        {"the same file going on", "/m/a.mov", 4.0, false},
        {"a picture", "/m/still.png", 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_players.requests.clear();
        m_players.latest.clear();
        const TimelineClip first = pathClipOf("/m/a.mov", 0, 4);
        const TimelineClip second = pathClipOf(c.nextFile, 4, 3, c.nextOffset);
        FramboltEditorView& view = open({first, second});
        PreviewPlayback& playback = view.controllers().preview().playback();
        SceneTransitionPreview& incoming = view.controllers().preview().sceneTransitionPreview();
        // Opened at the size the stage shows the clip at from the cut on.
        incoming.setEnteringPictureSize([&](const QUuid& clipID, double time) {
            return clipID == second.id && std::abs(time - 4.0) < 1e-9 ? QSize(320, 180) : QSize();
        });
        view.setPlaybackTime(1.0, true);
        view.controllers().preview().togglePlayback();
        ASSERT_EQ(playback.playbackClockMode(), PlaybackClockMode::videoObserver);
        const std::shared_ptr<PlayerLog> firstLog = m_players.latest.at("a.mov");

        // Played up to the cut: nothing before the last two seconds, then one player of the
        // next clip, paused and muted on the frame at its start.
        PreviewMediaPlayer* prepared = nullptr;
        std::shared_ptr<PlayerLog> preparedLog;
        playAcross(playback, *firstLog, 1.0, 4.0 - 1e-3, [&](double t) {
            PreviewMediaPlayer* player = incoming.sceneTransitionVideoPlayer();
            if (t < 2.0 - 1e-6 || !c.prepared) {
                EXPECT_EQ(player, nullptr) << t;
                return;
            }
            ASSERT_NE(player, nullptr) << t;
            if (!prepared) {
                prepared = player;
                preparedLog = m_players.latest.at(QFileInfo(c.nextFile).fileName());
            }
            EXPECT_EQ(player, prepared) << t;
        });
        const size_t opens = m_players.requests.size();
        if (c.prepared) {
            ASSERT_NE(prepared, nullptr);
            EXPECT_EQ(prepared->path(), c.nextFile);
            EXPECT_FALSE(preparedLog->playing);
            EXPECT_TRUE(preparedLog->muted);
            ASSERT_EQ(preparedLog->seeks.size(), 1u);
            EXPECT_NEAR(preparedLog->seeks.back(), c.nextOffset, 1e-9);
            EXPECT_EQ(state().loadedSources.loadedSceneTransitionClipID, second.id);
            EXPECT_EQ(m_players.requests.back().shownSize, QSize(320, 180));
        }

        // A tick past the cut: the prepared player is the main one and plays from where it is,
        // with no new player opened and no seek.
        const size_t seeks = preparedLog ? preparedLog->seeks.size() : 0;
        playAcross(playback, *firstLog, 4.02, 4.03, [](double) {});
        EXPECT_EQ(state().currentScreenClipID, second.id);
        if (c.prepared) {
            EXPECT_EQ(playback.videoPlayer(), prepared);
            EXPECT_EQ(m_players.requests.size(), opens);
            EXPECT_EQ(preparedLog->seeks.size(), seeks);
            EXPECT_TRUE(preparedLog->playing);
            EXPECT_EQ(incoming.sceneTransitionVideoPlayer(), nullptr);
            EXPECT_FALSE(state().loadedSources.loadedSceneTransitionClipID);
        }
        // Another file's player, or the prepared one of the same file, replaces it.
        EXPECT_EQ(firstLog->closed, c.prepared || c.nextFile != QStringLiteral("/m/a.mov"));
    }
}

TEST_F(PreviewPlaybackTest, ASeekOrAnEditBeforeTheCutDropsThePreparedPlayerAndAPauseKeepsIt)
{
    const TimelineClip first = pathClipOf("/m/a.mov", 0, 4);
    const TimelineClip second = pathClipOf("/m/b.mov", 4, 3, 1.0);
    FramboltEditorView& view = open({first, second});
    SceneTransitionPreview& incoming = view.controllers().preview().sceneTransitionPreview();
    const auto preparedLog = [&] { return m_players.latest.at(QStringLiteral("b.mov")); };

    // Paused within the two seconds before the cut, nothing is prepared: the playhead may never
    // get there.
    view.setPlaybackTime(2.6, true);
    EXPECT_EQ(incoming.sceneTransitionVideoPlayer(), nullptr);
    view.controllers().preview().togglePlayback();
    PreviewMediaPlayer* prepared = incoming.sceneTransitionVideoPlayer();
    ASSERT_NE(prepared, nullptr);
    std::shared_ptr<PlayerLog> log = preparedLog();

    // A pause keeps it, where it is; playing on keeps it too.
    view.controllers().preview().togglePlayback();
    EXPECT_EQ(incoming.sceneTransitionVideoPlayer(), prepared);
    EXPECT_EQ(log->seeks.size(), 1u);
    view.setPlaybackTime(2.7, true);
    EXPECT_EQ(incoming.sceneTransitionVideoPlayer(), prepared);
    view.controllers().preview().togglePlayback();
    EXPECT_EQ(incoming.sceneTransitionVideoPlayer(), prepared);
    EXPECT_EQ(log->seeks.size(), 1u);
    EXPECT_FALSE(log->closed);

    // A seek away from the cut drops it, playing or paused.
    view.setPlaybackTime(1.5, true);
    EXPECT_EQ(incoming.sceneTransitionVideoPlayer(), nullptr);
    EXPECT_TRUE(log->closed);
    EXPECT_FALSE(state().loadedSources.loadedSceneTransitionClipID);

    // Back within the lead while playing: prepared again. A trim of the next clip's start
    // prepares it anew at its new start.
    view.setPlaybackTime(2.7, true);
    ASSERT_NE(incoming.sceneTransitionVideoPlayer(), nullptr);
    log = preparedLog();
    TimelineProject timeline = state().editorTimeline;
    firstTrack(timeline, TimelineTrackKind::screen)->clips.at(1).sourceStartOffset = 1.5;
    view.commitTimeline(timeline);
    EXPECT_TRUE(log->closed);
    ASSERT_NE(incoming.sceneTransitionVideoPlayer(), nullptr);
    log = preparedLog();
    ASSERT_FALSE(log->seeks.empty());
    EXPECT_NEAR(log->seeks.back(), 1.5, 1e-9);

    // An edit that leaves no cut into another file ahead drops it: the next clip goes on in
    // the first clip's file.
    timeline = state().editorTimeline;
    TimelineClip& next = firstTrack(timeline, TimelineTrackKind::screen)->clips.at(1);
    next.sourceURL = first.sourceURL;
    next.sourceStartOffset = 4.0;
    view.commitTimeline(timeline);
    EXPECT_EQ(incoming.sceneTransitionVideoPlayer(), nullptr);
    EXPECT_TRUE(log->closed);

    // Closing the editor closes a prepared player.
    timeline = state().editorTimeline;
    firstTrack(timeline, TimelineTrackKind::screen)->clips.at(1) = second;
    view.commitTimeline(timeline);
    ASSERT_NE(incoming.sceneTransitionVideoPlayer(), nullptr);
    log = preparedLog();
    m_view.reset();
    EXPECT_TRUE(log->closed);
}

TEST_F(MixedSoundClockTest, TheIncomingPlayerOfATransitionFollowsTheMixedSoundToo)
{
    // A 1 s fade (1–2 s) into a clip trimmed 2 s into its file: file time = timeline + 1.
    FramboltEditorView& view =
        open({fadingInto(pathClipOf(media("a.mp4"), 0, 2)), pathClipOf(media("cam.mp4"), 2, 2, 2)},
             {}, {pathClipOf(media("tone.m4a"), 0, 3)}, writePreviewAudioMix);
    ASSERT_TRUE(playMixedFrom(1.21));
    PreviewMediaPlayer* outgoing = view.controllers().preview().playback().videoPlayer();
    PreviewMediaPlayer* incoming =
        view.controllers().preview().sceneTransitionPreview().sceneTransitionVideoPlayer();
    ASSERT_TRUE(outgoing && incoming && incoming->isPlaying());
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        m_mixNow += 0.2;
        ASSERT_TRUE(test::waitFor([&] {
            const double t = mixPlayer()->currentTime();
            return shows(outgoing, t) && shows(incoming, t + 1);
        })) << frameTime(outgoing)
            << " " << frameTime(incoming);
        m_view->controllers()
            .preview()
            .playback()
            .timerTick(); // the timer clock takes the mix's time too
        EXPECT_NEAR(state().playbackTime, mixPlayer()->currentTime(), 1e-9);
    }
}

} // namespace
} // namespace frambolt
