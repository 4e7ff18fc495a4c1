// What playing costs: the processor time of the editor's workspace playing a generated 1080p60
// recording (H.264 as the app records it) for 8 s (FRAMBOLT_BENCH_PLAY_SECONDS) into a private
// sound server, beside a bare decode-and-present of the same file measured in the same run: our
// own decoder reading on a thread of its own at the pace of the wall clock, each frame handed to
// a plain widget of the stage's size that draws it. Prints both as shares of one core and their
// ratio (goal <= 1.5x).
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_playback_cpu
#include "playback_workspace.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_audio_mix.h"
#include "editor/preview/preview_controller.h"
#include "editor/ui/editor_pane_registry.h"
#include "editor/ui/shell/editor_workspace.h"
#include "media/frame_reader.h"
#include "render/backgrounds/background_pictures.h"
#include "support/media_generator.h"
#include "support/goal_line.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"
#include "support/vector_level_line.h"
#include "render/compositor/projected_image.h"
#include "render/effects/image_blend.h"
#include "render/effects/image_enlarge.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include <sys/resource.h>

namespace {

using namespace frambolt;

void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor seconds per wall second while `seconds` of the event loop run.
double shareOfACore(double seconds)
{
    const double before = processorSeconds();
    QElapsedTimer wall;
    wall.start();
    spin(int(seconds * 1000));
    return (processorSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
}

// The plain widget of the reference: draws the newest frame the decoding thread handed over.
class BarePresenter : public QWidget {
public:
    void present(QImage image)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_next = std::move(image);
        }
        QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
    }
    int painted = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_next.isNull())
                m_shown = std::move(m_next);
            m_next = {};
        }
        QPainter painter(this);
        if (m_shown.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(rect(), m_shown);
        ++painted;
    }

private:
    std::mutex m_mutex;
    QImage m_next; // guarded by m_mutex
    QImage m_shown;
};

// The bare decode-and-present of `media` for `seconds`: the share of a core it took.
double barePlayback(const QString& media, double seconds, QSize size)
{
    BarePresenter presenter;
    presenter.resize(size);
    presenter.show();
    spin(300);
    std::atomic<bool> stop = false;
    std::thread decoder([&] {
        FrameReaderOptions options;
        options.maximumSize = size;
        auto reader = FrameReader::open(media, options);
        if (!reader)
            return;
        const auto start = std::chrono::steady_clock::now();
        while (!stop) {
            auto frame = (*reader)->nextFrame();
            if (!frame || !*frame)
                return;
            std::this_thread::sleep_until(start +
                                          std::chrono::duration<double>((*frame)->time.seconds()));
            presenter.present(std::move((*frame)->image));
        }
    });
    spin(300); // the decoder opens
    presenter.painted = 0;
    const double share = shareOfACore(seconds);
    std::printf("bare decode-and-present: %.1f frames painted per second\n",
                presenter.painted / seconds);
    stop = true;
    decoder.join();
    return share;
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
                                   : 8.0;
    const QString media = home.filePath(QStringLiteral("recording.mp4"));
    test::GeneratedVideo video;
    video.width = 1920;
    video.height = 1080;
    video.fps = 60;
    video.seconds = playSeconds + 3;
    video.extraArguments = {QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                            QStringLiteral("-g"), QStringLiteral("120")};
    if (!test::generateVideo(media, video)) {
        std::printf("ffmpeg could not make the recording\n");
        return 1;
    }
    bench::PlaybackWorkspace shown(home, media, video.seconds);
    FramboltEditorView& editor = shown.editor;
    EditorWorkspace& workspace = shown.workspace;
    spin(3000); // the first frame, the waveforms, the inspector's pictures
    const QSize stageSize = workspace.slotWidget(WorkspaceSlot::canvas)->size();
    editor.controllers().preview().togglePlayback();
    spin(500); // the players start
    const double editorShare = shareOfACore(playSeconds);
    editor.controllers().preview().togglePlayback();
    spin(500);
    workspace.hide();

    const double bareShare = barePlayback(media, playSeconds, stageSize);
    std::printf(
        "share of one core playing 1080p60 for %.0f s: editor %.2f, bare decode-and-present "
        "%.2f (reference)\n",
        playSeconds, editorShare, bareShare);
    bench::printGoal("editor / bare, share of a core",
                     bareShare > 0 ? editorShare / bareShare : 0.0, bench::GoalOp::atMost, 1.5);
    std::printf("%s\n", bench::vectorLevelLine().c_str());
    bench::printKernelPaths({{"projected image", projectedImagePath()},
                             {"image enlarge", imageEnlargePath()},
                             {"image blend", imageBlendPath()}});
    editor.tearDownPlayers();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return run();
}
