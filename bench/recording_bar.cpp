// The recording bar while it waits for the user: 10 s with the camera bubble showing the
// generated camera at 640x480 and both level meters reading a private PulseAudio server (a
// sine-wave microphone and the null sink's monitor), beside a bare widget of the bubble's size
// that subscribes to the same generated camera and paints the same pictures aspect-filled from
// its own timer. Reports the CPU seconds of each (the whole process, the camera's thread
// included) and their ratio (goal <= 1.5x). Needs a display, e.g. run it through
// tests/support/run_isolated.sh --x11 --sound.
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "app/windows/capture/audio_level_monitor.h"
#include "app/windows/capture/camera_bubble_widget.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/shell/application_shell.h"
#include "platform/settings_store.h"
#include "capture/camera/camera_source.h"
#include "capture/camera/generated_camera_backend.h"
#include "platform/secret_store.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <mutex>

using namespace frambolt;
using frambolt::bench::cpuSeconds;

namespace {

constexpr int kSeconds = 10;
constexpr int kBubbleSide = 240;

std::shared_ptr<CameraSource> generatedCamera()
{
    GeneratedCameraSettings settings;
    settings.size = QSize(640, 480);
    return std::make_shared<CameraSource>(generatedCameraLister(settings),
                                          generatedCameraOpener(settings));
}

// Runs the event loop for the span and returns the CPU seconds the process used meanwhile.
double cpuSecondsOfEventLoop(int spanSeconds)
{
    const double before = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < spanSeconds * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return cpuSeconds(RUSAGE_SELF) - before;
}

// The least a preview can do: one subscriber, one latest-frame slot, one painting timer.
class BarePreview final : public QWidget {
public:
    explicit BarePreview(std::shared_ptr<CameraSource> camera) : m_camera(std::move(camera))
    {
        setFixedSize(kBubbleSide, kBubbleSide);
        CameraSource::Subscriber subscriber;
        subscriber.onFrame = [this](const CameraFrame& frame) {
            std::lock_guard lock(m_mutex);
            m_frame = frame.image(maximumCameraFrameSize(CameraProfile::preview));
            ++m_serial;
        };
        m_ticket = m_camera->subscribe(std::nullopt, CameraProfile::preview, subscriber);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            std::lock_guard lock(m_mutex);
            if (m_serial != m_painted)
                update();
        });
        m_timer.start(15);
    }
    ~BarePreview() override
    {
        if (m_ticket)
            m_camera->unsubscribe(*m_ticket);
    }
    quint64 paintedFrames() const { return m_paintedFrames; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage frame;
        {
            std::lock_guard lock(m_mutex);
            frame = m_frame;
            m_painted = m_serial;
        }
        if (frame.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QSizeF size = frame.size();
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(rect().center() - QPointF(size.width(), size.height()) / 2, size),
                          frame);
        ++m_paintedFrames;
    }

private:
    std::shared_ptr<CameraSource> m_camera;
    std::expected<int, CameraSourceError> m_ticket;
    QTimer m_timer;
    std::mutex m_mutex;
    QImage m_frame;        // guarded by m_mutex
    quint64 m_serial = 0;  // guarded by m_mutex
    quint64 m_painted = 0; // guarded by m_mutex
    quint64 m_paintedFrames = 0;
};

void BarePreviewWidget(benchmark::State& state)
{
    for (auto _ : state) {
        BarePreview preview(generatedCamera());
        preview.show();
        state.SetIterationTime(cpuSecondsOfEventLoop(kSeconds));
        state.counters["frames_painted"] = double(preview.paintedFrames());
    }
}

void RecordingBarWithPreviewAndMeters(benchmark::State& state)
{
    test::TempHome home;
    test::PrivateSoundServer sound(
        test::PrivateSoundServer::nullSinkOnly()
            << QStringLiteral("module-sine-source source_name=bench_mic rate=48000 frequency=440"),
        QStringLiteral("bench_mic"));
    if (!sound.isRunning()) {
        state.SkipWithError("pulseaudio could not be started");
        return;
    }
    for (auto _ : state) {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.storage.settings = SettingsStore::isolated();
        options.services.give<AuthStateSource>(
            [] { return std::make_unique<SilentAuthStateSource>(); });
        test::ModelAndFlows app(std::move(options));
        AppModel& model = app.model();
        model.accountSession().applyAuthState(
            {FramboltAuthStatus::signedIn(),
             FramboltAuthenticatedUser{"uid-1", "bench@example.test", {}}, FramboltUserProfile{}});
        model.preferences().setCapturePreference(&CapturePreferences::includeCamera, true);
        model.preferences().setCapturePreference(&CapturePreferences::includeMicrophone, true);
        RecordingBarPanel panel(recordingBarParts(app.model(), app), {}, generatedCamera());
        panel.show();
        // Switched on while the bar shows: the system-audio meter starts too.
        model.preferences().setCapturePreference(&CapturePreferences::includeSystemAudio, true);
        state.SetIterationTime(cpuSecondsOfEventLoop(kSeconds));
        state.counters["frames_painted"] =
            panel.bubble() ? double(panel.bubble()->paintedFrames()) : 0;
        state.counters["system_audio_metering"] = panel.levels().isSystemAudioMetering();
        panel.hide();
    }
}

} // namespace

// The iteration time is the CPU seconds of the span, so the summary compares CPU.
BENCHMARK(BarePreviewWidget)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(RecordingBarWithPreviewAndMeters)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    return frambolt::bench::runBenchmarks<QApplication>(
        argc, argv, {}, [](const frambolt::bench::TimesReporter& times) {
            const auto bar =
                times.time("RecordingBarWithPreviewAndMeters/iterations:1/manual_time");
            const auto bare = times.time("BarePreviewWidget/iterations:1/manual_time");
            if (bar && bare && bare->real > 0) {
                std::printf("CPU seconds over %d s: recording bar %.2f s, bare preview %.2f s\n",
                            kSeconds, bar->real, bare->real);
                frambolt::bench::printGoal("recording bar / bare preview, CPU",
                                           bar->real / bare->real, frambolt::bench::GoalOp::atMost,
                                           1.5);
            }
        });
}
