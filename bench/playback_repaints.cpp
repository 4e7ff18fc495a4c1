// What playing repaints: the editor's workspace with its standard panes over a generated 1080p30
// recording plays for 5 s (FRAMBOLT_BENCH_PLAY_SECONDS) into a private sound server, and every
// paint event of a widget inside it is counted. The widgets that show the time are the stage,
// the timeline bar's parts and the frame counter; every other widget should repaint nothing
// while the playhead only moves. Prints the repaints per second and the widgets repainted, in
// and outside what shows the time (goal: outside, none; the widgets repainted no more than those
// that show the time), and the playhead moves per second as the reference.
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24"
// build/release/bench/bench_playback_repaints
#include "playback_workspace.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_audio_mix.h"
#include "editor/preview/preview_controller.h"
#include "editor/ui/editor_pane_registry.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/preview/live_preview_stage_widget.h"
#include "render/backgrounds/background_pictures.h"
#include "support/media_generator.h"
#include "support/goal_line.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QScreen>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <typeinfo>

namespace {

using namespace frambolt;

void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct PaintCounter : QObject {
    QWidget* root = nullptr;
    QWidget* timeline = nullptr;
    QWidget* stage = nullptr;
    bool counting = false;
    std::map<std::string, int> inTime;
    std::map<std::string, int> outside;

    bool showsTime(QWidget* widget) const
    {
        for (QWidget* holder : {timeline, stage})
            if (holder && (widget == holder || holder->isAncestorOf(widget)))
                return true;
        return widget->objectName() == QStringLiteral("editorFPSIndicator");
    }
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!counting || event->type() != QEvent::Paint || !receiver->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(receiver);
        if (widget != root && !root->isAncestorOf(widget))
            return false;
        const std::string name =
            widget->objectName().toStdString() + " (" + typeid(*widget).name() + ")";
        ++(showsTime(widget) ? inTime : outside)[name];
        return false;
    }
};

int total(const std::map<std::string, int>& counts)
{
    int sum = 0;
    for (const auto& [name, count] : counts)
        sum += count;
    return sum;
}

int run()
{
    test::TempHome home;
    test::PrivateSoundServer sound;
    if (!sound.isRunning()) {
        std::printf("no private sound server\n");
        return 1;
    }
    const double playSeconds = qEnvironmentVariableIsSet("FRAMBOLT_BENCH_PLAY_SECONDS")
                                   ? qEnvironmentVariable("FRAMBOLT_BENCH_PLAY_SECONDS").toDouble()
                                   : 5.0;
    const QString media = home.filePath(QStringLiteral("recording.mp4"));
    test::GeneratedVideo video;
    video.width = 1920;
    video.height = 1080;
    video.seconds = playSeconds + 3;
    if (!test::generateVideo(media, video)) {
        std::printf("ffmpeg could not make the recording\n");
        return 1;
    }
    bench::PlaybackWorkspace shown(home, media, video.seconds);
    FramboltEditorView& editor = shown.editor;
    EditorWorkspace& workspace = shown.workspace;
    spin(3000); // the first frame, the waveforms, the inspector's pictures
    // FRAMBOLT_BENCH_SHOTS=<folder>: the window as the X server shows it, paused before and
    // after playing, to compare the looks of two builds.
    const QString shots = qEnvironmentVariable("FRAMBOLT_BENCH_SHOTS");
    const auto shoot = [&](const QString& name) {
        if (!shots.isEmpty())
            workspace.screen()->grabWindow(workspace.winId()).save(shots + u'/' + name);
    };
    shoot(QStringLiteral("paused-before.png"));

    PaintCounter counter;
    counter.root = &workspace;
    counter.timeline = workspace.slotWidget(WorkspaceSlot::timelineBar);
    counter.stage = workspace.slotWidget(WorkspaceSlot::canvas);
    qApp->installEventFilter(&counter);
    int moves = 0;
    QObject::connect(&editor, &FramboltEditorView::changed, &workspace, [&](EditorChange change) {
        if (change.has(EditorChange::time | EditorChange::playhead))
            ++moves;
    });
    int presented = 0;
    auto* stageWidget = qobject_cast<LivePreviewStageWidget*>(counter.stage);
    if (stageWidget)
        QObject::connect(stageWidget, &LivePreviewStageWidget::framePresented, &workspace,
                         [&] { ++presented; });
    editor.controllers().preview().togglePlayback();
    spin(500); // the players start
    moves = 0;
    presented = 0;
    counter.counting = true;
    QElapsedTimer wall;
    wall.start();
    spin(int(playSeconds * 1000));
    counter.counting = false;
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    editor.controllers().preview().togglePlayback();
    qApp->removeEventFilter(&counter);
    if (!shots.isEmpty()) {
        editor.setPlaybackTime(0.5, true);
        spin(1500);
        shoot(QStringLiteral("paused-after.png"));
    }

    std::printf("played %.1f s: %.1f playhead moves per second (reference)\n", seconds,
                moves / seconds);
    int stagePaints = 0;
    for (const auto& [name, count] : counter.inTime)
        if (name.find("LivePreviewStageWidget") != std::string::npos)
            stagePaints += count;
    std::printf("stage: %.1f repaints per second beside %.1f frames presented per second\n",
                stagePaints / seconds, presented / seconds);
    bench::printGoal("stage repaints / frames presented",
                     presented > 0 ? double(stagePaints) / double(presented) : 0.0,
                     bench::GoalOp::atMost, 1);
    std::printf("repaints per second, widgets that show the time:  %6.1f over %zu widgets\n",
                total(counter.inTime) / seconds, counter.inTime.size());
    for (const auto& [name, count] : counter.inTime)
        std::printf("    %6.1f/s %s\n", count / seconds, name.c_str());
    std::printf("repaints per second, every other widget:           %6.1f over %zu widgets\n",
                total(counter.outside) / seconds, counter.outside.size());
    bench::printGoal("repaints per second of every other widget", total(counter.outside) / seconds,
                     bench::GoalOp::equal, 0, "", 1);
    for (const auto& [name, count] : counter.outside)
        std::printf("    %6.1f/s %s\n", count / seconds, name.c_str());
    bench::printGoal("widgets repainted per playhead move (at most those that show the time)",
                     moves > 0 ? double(total(counter.inTime) + total(counter.outside)) / moves
                               : 0.0,
                     bench::GoalOp::atMost, double(counter.inTime.size()), "");
    editor.tearDownPlayers();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return run();
}
