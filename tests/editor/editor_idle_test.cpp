// A paused editor where nothing changes does no work: the workspace with its standard panes
// over a real recording, left alone on the event loop, uses almost no processor time (the
// process's own time, all threads, from getrusage: a functional check that nothing repaints
// or polls on a timer, with a generous bound). Its frame counter counts the frames the window
// presents and reads "-- fps" once they stop; playing repaints what shows the time, not the
// general pane's background card and tiles. Opening and closing the editor again and again
// leaves the resident memory where the first close left it.

#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_audio_mix.h"
#include "editor/ui/editor_pane_registry.h"
#include "editor/ui/editor_performance_pane.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/inspector/general/background_card_renderer.h"
#include "editor/ui/inspector/general/background_preview_card.h"
#include "editor/ui/inspector/general/general_pane.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/inspector_panel.h"
#include "render/backgrounds/background_pictures.h"

#include "editor/support/editor_test_support.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"
#include "editor/preview/editor_performance_monitor.h"
#include "editor/preview/preview_controller.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QApplication>
#include <QTimerEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <malloc.h>

namespace frambolt {
namespace {

double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// Resident set size in kB, from /proc/self/status, once the allocator has handed back what is
// free (threads that end after an editor closed free into their arenas after its own trim).
long residentKilobytes()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

class EditorIdleTest : public test::TempHomeTest {
protected:
    void SetUpEditorMedia()
    {
        test::GeneratedVideo video;
        video.width = 1280;
        video.height = 720;
        video.seconds = 4;
        m_media = home.filePath(QStringLiteral("recording.mp4"));
        ASSERT_TRUE(test::generateVideo(m_media, video));
    }

    // An editor window's content as the app builds it: the editor and its workspace with the
    // standard panes, shown, started, the playhead inside the recording.
    struct OpenEditor {
        std::unique_ptr<FramboltEditorView> editor;
        std::unique_ptr<EditorWorkspace> workspace;
    };
    OpenEditor open()
    {
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(m_media);
        session.timelineDuration = 4;
        session.timeline = TimelineProject::empty(QStringLiteral("Idle"));
        TimelineClip clip = test::screenClip(0, 4);
        clip.sourceURL = session.sourceURL;
        session.timeline.append(clip, TimelineTrackKind::screen);
        FramboltEditorView::Options options;
        options.projectsDirectory =
            [dir = home.filePath(QStringLiteral("Projects"))]() -> std::expected<QUrl, QString> {
            QDir().mkpath(dir);
            return QUrl::fromLocalFile(dir);
        };
        options.playback.mixBuilder = writePreviewAudioMix;
        OpenEditor open;
        open.editor = std::make_unique<FramboltEditorView>(session, m_settings, options);
        open.workspace = std::make_unique<EditorWorkspace>(
            EditorPaneContext{*open.editor, std::make_shared<BackgroundPictures>(QStringList{})},
            standardEditorPanes());
        open.workspace->resize(1360, 900);
        open.workspace->show();
        open.editor->openProjectFileOnAppear();
        open.editor->startEditorOnAppear({});
        open.editor->setPlaybackTime(1.5, true);
        return open;
    }

    // Played a little and paused, as a user leaves it.
    static void playAndPause(FramboltEditorView& editor)
    {
        editor.controllers().preview().togglePlayback();
        EXPECT_TRUE(test::waitFor([&] { return editor.state().playbackTime >= 1.8; }, 15000));
        editor.controllers().preview().togglePlayback();
    }

    static void close(OpenEditor& open)
    {
        open.editor->tearDownPlayers();
        open.workspace.reset();
        open.editor.reset();
        // Deferred deletions and queued results of the closed editor land.
        test::spinEventLoop(500);
    }

    QString m_media;
    QSettings m_settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
};

TEST_F(EditorIdleTest, APausedEditorWhereNothingChangesUsesAlmostNoProcessorTime)
{
    // With a sound server, as on a desktop: without one the sound library keeps trying to
    // reach it.
    test::PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning());
    SetUpEditorMedia();
    OpenEditor editor = open();
    playAndPause(*editor.editor);

    // What the main thread handles meanwhile: no timer fires, nothing is drawn.
    struct TimerAndPaintCounter : QObject {
        int count = 0;
        std::string receivers; // which objects, for the failure message
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            const QEvent::Type type = event->type();
            // Qt's font cache trims itself on its own timer for a while after fonts were
            // first used; that is the toolkit's housekeeping, not the editor's.
            const std::string kind = typeid(*receiver).name();
            if (kind.find("QFontCache") != std::string::npos)
                return false;
            if (type == QEvent::Timer || type == QEvent::Paint || type == QEvent::UpdateRequest) {
                ++count;
                const QObject* parent = receiver->parent();
                receivers += kind + " (" + receiver->objectName().toStdString() + ") in " +
                             (parent ? typeid(*parent).name() : "nothing") + ", event " +
                             std::to_string(int(type)) + "; ";
            }
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    // Whatever the pause set going (the last frame drawn, a save) finishes first: on a loaded
    // machine the last frames can land seconds after the pause. Settled = nothing counted for
    // 1.5 s; after 20 s the measurement starts anyway and shows what keeps firing.
    {
        QElapsedTimer settle;
        settle.start();
        QElapsedTimer quiet;
        quiet.start();
        int seen = 0;
        while ((quiet.elapsed() < 1500 || settle.elapsed() < 2000) && settle.elapsed() < 20000) {
            test::spinEventLoop(100);
            if (counter.count != seen) {
                seen = counter.count;
                quiet.restart();
            }
        }
        counter.count = 0;
        counter.receivers.clear();
    }
    const double cpuBefore = processSeconds();
    QElapsedTimer wall;
    wall.start();
    test::spinEventLoop(10000);
    const double share = (processSeconds() - cpuBefore) / (wall.nsecsElapsed() / 1e9);
    std::printf("paused editor: %.2f %% of one core over %.1f s\n", share * 100,
                wall.nsecsElapsed() / 1e9);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.count, 0) << counter.receivers;
    // The process's time is a looser check on a shared machine (the threads of the sound and
    // display libraries count too); about 4 % was measured under heavy load, against a full
    // core before the stage and the frame pulse stopped redrawing on timers.
    EXPECT_LT(share, 0.1);
    close(editor);
}

// Counts the paint events of the widgets inside `root` (and root itself), by object name.
struct PaintCounter : QObject {
    explicit PaintCounter(const QWidget* root) : root(root) {}
    const QWidget* root;
    int count = 0;
    std::map<std::string, int> byName;
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !receiver->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(receiver);
        if (widget != root && !root->isAncestorOf(widget))
            return false;
        ++count;
        ++byName[widget->objectName().toStdString() + " (" + typeid(*widget).name() + ")"];
        return false;
    }
    std::string names() const
    {
        std::string text;
        for (const auto& [name, times] : byName)
            text += name + " x" + std::to_string(times) + "; ";
        return text;
    }
};

TEST_F(EditorIdleTest, TheFrameCounterCountsPresentedFramesAndReadsNoRateOncePaused)
{
    test::PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning());
    SetUpEditorMedia();
    OpenEditor editor = open();
    auto* indicator = editor.workspace->findChild<EditorFPSIndicator*>();
    ASSERT_NE(indicator, nullptr);
    const QString resting = QStringLiteral("-- fps");

    // Playing presents frames (the stage's), and the counter shows their rate.
    editor.editor->setPlaybackTime(0.2, true);
    editor.editor->controllers().preview().togglePlayback();
    EXPECT_TRUE(test::waitFor([&] { return indicator->text() != resting; }, 15000))
        << "no frame rate while playing";
    editor.editor->controllers().preview().togglePlayback();
    ASSERT_FALSE(editor.editor->state().playback.isPlaybackActive);

    // Paused, no frame is presented any more, and a moment later the counter says so instead
    // of holding the last rate it measured.
    EXPECT_TRUE(test::waitFor([&] { return indicator->text() == resting; }, 5000))
        << "still reads " << indicator->text().toStdString();
    // Drawing the new text was a frame of its own; the counter rests again after it.
    test::spinEventLoop(2000);
    PaintCounter paints(editor.workspace.get());
    qApp->installEventFilter(&paints);
    const auto& monitor = editor.editor->controllers().preview().performanceMonitor();
    const EditorPerformanceSnapshot before = monitor.snapshot();
    test::spinEventLoop(2500);
    qApp->removeEventFilter(&paints);
    EXPECT_EQ(paints.count, 0) << paints.names();
    EXPECT_EQ(monitor.snapshot(), before);
    EXPECT_EQ(indicator->text(), resting);
    close(editor);
}

TEST_F(EditorIdleTest, PlayingRepaintsNoneOfTheGeneralPanesCardOrTiles)
{
    test::PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning());
    SetUpEditorMedia();
    OpenEditor editor = open();
    auto* panel = qobject_cast<InspectorPanel*>(
        editor.workspace->slotWidget(WorkspaceSlot::inspector));
    ASSERT_NE(panel, nullptr);
    auto* general = qobject_cast<GeneralPane*>(panel->pane());
    ASSERT_NE(general, nullptr);
    ASSERT_TRUE(general->isVisible());
    ASSERT_TRUE(general->previewCard().isVisible());
    // Whatever the opening drew (the card's picture comes from a worker) is drawn first.
    general->previewCard().renderer().waitForIdle();
    test::spinEventLoop(300);

    int ticks = 0;
    QObject::connect(editor.editor.get(), &FramboltEditorView::changed, general,
                     [&](EditorChange change) {
                         ticks += change.has(EditorChange::time | EditorChange::playhead) ? 1 : 0;
                     });
    editor.editor->setPlaybackTime(0.2, true);
    // Starting playback is a command: the pane follows it once. What follows are the clock's
    // moves of the playhead, ten of them, within one segment.
    editor.editor->controllers().preview().togglePlayback();
    ASSERT_TRUE(test::waitFor([&] { return ticks >= 2; }, 15000)) << ticks << " ticks";
    test::spinEventLoop(100);
    PaintCounter paints(general);
    qApp->installEventFilter(&paints);
    ticks = 0;
    EXPECT_TRUE(test::waitFor([&] { return ticks >= 10; }, 15000)) << ticks << " ticks";
    const int paintsWhilePlaying = paints.count;
    const std::string names = paints.names();
    editor.editor->controllers().preview().togglePlayback();
    qApp->removeEventFilter(&paints);
    EXPECT_EQ(paintsWhilePlaying, 0) << names;
    close(editor);
}

TEST_F(EditorIdleTest, OpeningAndClosingAnEditorFiveTimesLeavesTheMemoryOfTheFirstClose)
{
    // What the allocator keeps for itself wanders by more than a tenth from one close to the
    // next whatever the editor kept: it opens another arena whenever two threads meet on a lock
    // (more of them on a loaded machine), and after the first large block is freed it serves
    // blocks as big as a frame from the arenas instead of mapping them. With both fixed for this
    // process (as MALLOC_ARENA_MAX and MALLOC_MMAP_THRESHOLD_ would), the figure below moves only
    // with what the closed editors left behind. The cap binds only arenas not yet opened, so the
    // test runs in a process of its own (tests/test_schedule.cmake), before any other test's
    // threads: after the other tests of this suite it read 100-125 MB, a tenth apart, where alone
    // it reads about 72 MB within 2 %.
    mallopt(M_ARENA_MAX, 4);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    SetUpEditorMedia();
    // The process's own caches (typefaces and glyphs, pictures, codec tables) fill while the
    // first editors run and stay for the next ones (alone they stop growing after the second
    // or third, later on a loaded machine); two editors opened and closed beforehand leave them
    // warm, so the rounds below measure what an editor keeps after it is closed.
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        OpenEditor editor = open();
        playAndPause(*editor.editor);
        close(editor);
    }
    // An editor that kept anything would raise every later reading by what it kept; a single
    // reading can also stand a few megabytes high for one round (some of the last editor's
    // buffers are let go only when the next one opens), so the level left after the fifth
    // close is the lower of the last two readings.
    std::vector<long> residentAfterClose;
    for (int round = 0; round < 5; ++round) {
        OpenEditor editor = open();
        playAndPause(*editor.editor);
        close(editor);
        residentAfterClose.push_back(residentKilobytes());
        std::printf("after close %d: %ld kB resident\n", round + 1, residentAfterClose.back());
    }
    const long afterFirstClose = residentAfterClose.front();
    ASSERT_GT(afterFirstClose, 0);
    EXPECT_LE(std::min(residentAfterClose[3], residentAfterClose[4]), afterFirstClose * 11 / 10);
}

} // namespace
} // namespace frambolt
