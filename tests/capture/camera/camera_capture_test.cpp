// Camera recordings from the generated camera (this machine has no camera) with a sine-wave
// microphone on a private PulseAudio server, checked with ffprobe and by reading the frame
// numbers stamped into the pictures back from the file.
#include "capture/camera/camera_capture_service.h"
#include "capture/capture_file_names.h"
#include "capture/camera/generated_camera_backend.h"
#include "capture/camera/v4l2_camera_backend.h"
#include "media/records/container_profile.h"
#include "media/frame_number_stamp.h"
#include "media/frame_reader.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/private_sound_server.h"
#include "support/tone_analysis.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

namespace frambolt {
namespace {

using test::PrivateSoundServer;
using CameraCode = CameraCaptureServiceError::Code;

PrivateSoundServer withMicrophone()
{
    return PrivateSoundServer({QStringLiteral("module-null-sink sink_name=capx_null"),
                               QStringLiteral("module-sine-source source_name=capx_mic "
                                              "rate=48000 frequency=440")},
                              QStringLiteral("capx_mic"));
}

std::shared_ptr<CameraSource> generatedCamera()
{
    return std::make_shared<CameraSource>(generatedCameraLister(), generatedCameraOpener());
}

double number(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString().toDouble();
}

// The stamped number of the picture showing at `seconds`, and that picture's own time.
struct ShownStamp {
    int number = 0;
    double time = 0;
};

std::optional<ShownStamp> stampAt(const QString& path, double seconds)
{
    auto reader = FrameReader::open(path);
    if (!reader)
        return std::nullopt;
    auto frame = (*reader)->frameAt(MediaTime::fromSeconds(seconds));
    if (!frame)
        return std::nullopt;
    const auto number = readFrameNumberStamp(frame->image);
    if (!number)
        return std::nullopt;
    return ShownStamp{*number, frame->time.seconds()};
}

QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files);
}

bool waitForFrames(const CameraCaptureService& service, std::int64_t frames)
{
    return test::waitFor([&] { return service.stats().framesWritten >= frames; }, 15000);
}

class CameraCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sound.isRunning())
            GTEST_SKIP() << "pulseaudio could not be started";
    }
    PrivateSoundServer sound = withMicrophone();
    std::shared_ptr<CameraSource> camera = generatedCamera();
    QTemporaryDir dir;
};

TEST_F(CameraCapture, RecordsPictureAndMicrophoneInStepToMovAndMp4)
{
    for (const auto format : {VideoExportFormat::mov, VideoExportFormat::mp4}) {
        SCOPED_TRACE(rawValue(format).toStdString());
        CameraCaptureService service(camera);
        const auto started =
            service.startRecording(QDir(dir.path()), format, true, std::nullopt, std::nullopt);
        ASSERT_TRUE(started) << started.error().description().toStdString();
        ASSERT_TRUE(waitForFrames(service, 90)); // 3 s at 30 fps
        const QDateTime stopAt = QDateTime::currentDateTime();
        const auto stopped = service.stopRecording();
        ASSERT_TRUE(stopped) << stopped.error().description().toStdString();
        EXPECT_EQ(*stopped, started->outputURL);
        const QString path = stopped->toLocalFile();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QLatin1String("camera-")));
        EXPECT_TRUE(path.endsWith("." + containerProfile(format).extension));
        for (const QString& name : filesIn(dir))
            EXPECT_FALSE(name.endsWith(QLatin1String("-source.mov"))) << name.toStdString();

        // The first picture's wall-clock time is the clip's start.
        ASSERT_TRUE(service.recordingStartedAt().has_value());
        EXPECT_GE(*service.recordingStartedAt(), *started->startedAt);

        const QJsonObject probe = test::probeWithFfprobe(path);
        const QJsonObject video = test::ffprobeStream(probe, QStringLiteral("video"));
        const QJsonObject audio = test::ffprobeStream(probe, QStringLiteral("audio"));
        EXPECT_EQ(video.value(QLatin1String("codec_name")).toString(), "h264");
        EXPECT_EQ(audio.value(QLatin1String("codec_name")).toString(), "aac");
        EXPECT_NEAR(number(video, "duration"), number(audio, "duration"), 0.1);
        // As long as the recording ran (a loaded machine may have dropped pictures).
        EXPECT_NEAR(number(video, "duration"),
                    service.recordingStartedAt()->msecsTo(stopAt) / 1000.0, 0.2);

        // Pictures show at the moment they were taken: frame 45 after the first at 1.5 s. A
        // loaded machine may drop a picture; the one showing instead keeps its own moment.
        const auto first = stampAt(path, 0);
        const auto middle = stampAt(path, 1.5);
        ASSERT_TRUE(first && middle);
        EXPECT_GT(middle->number, first->number);
        EXPECT_LE(middle->time, 1.5 + 1e-3);
        EXPECT_NEAR(middle->number - first->number, (middle->time - first->time) * 30, 1);

        const auto again = service.stopRecording();
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().description(), "Camera recording is not active.");
    }
}

TEST_F(CameraCapture, APauseIsLeftOutOfTheFile)
{
    CameraCaptureService service(camera);
    const auto started = service.startRecording(QDir(dir.path()), VideoExportFormat::mov, true,
                                                std::nullopt, std::nullopt);
    ASSERT_TRUE(started) << started.error().description().toStdString();
    const auto notPaused = service.resumeRecording();
    ASSERT_FALSE(notPaused);
    EXPECT_EQ(notPaused.error().description(), "Camera recording is not paused.");

    ASSERT_TRUE(waitForFrames(service, 30));
    const QDateTime pausedAt = QDateTime::currentDateTime();
    ASSERT_TRUE(service.pauseRecording());
    ASSERT_TRUE(service.pauseRecording()); // pausing again changes nothing
    // One second of pictures goes by while paused.
    std::atomic<int> passing{0};
    const auto ticket = camera->subscribe(std::nullopt, CameraProfile::recording,
                                          {[&](const CameraFrame&) { ++passing; }, {}});
    ASSERT_TRUE(ticket);
    ASSERT_TRUE(test::waitFor([&] { return passing >= 30; }, 10000));
    camera->unsubscribe(*ticket);
    const std::int64_t writtenBeforeResume = service.stats().framesWritten;
    const QDateTime resumedAt = QDateTime::currentDateTime();
    ASSERT_TRUE(service.resumeRecording());
    ASSERT_TRUE(waitForFrames(service, writtenBeforeResume + 30));
    const QDateTime stopAt = QDateTime::currentDateTime();
    const auto stopped = service.stopRecording();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();

    const QJsonObject probe = test::probeWithFfprobe(stopped->toLocalFile());
    const double video = number(test::ffprobeStream(probe, QStringLiteral("video")), "duration");
    const double audio = number(test::ffprobeStream(probe, QStringLiteral("audio")), "duration");
    const double beforePause = service.recordingStartedAt()->msecsTo(pausedAt) / 1000.0;
    EXPECT_NEAR(video, beforePause + resumedAt.msecsTo(stopAt) / 1000.0, 0.2);
    EXPECT_NEAR(video, audio, 0.1);
    // Across the pause the numbers jump by the second that was left out.
    const auto before = stampAt(stopped->toLocalFile(), 0.5);
    const auto after = stampAt(stopped->toLocalFile(), beforePause + 0.3);
    ASSERT_TRUE(before && after);
    EXPECT_GT(after->number - before->number, 30);

    const auto pauseAfterStop = service.pauseRecording();
    ASSERT_FALSE(pauseAfterStop);
    EXPECT_EQ(pauseAfterStop.error().code, CameraCode::noActiveRecording);
}

TEST_F(CameraCapture, MissingDevicesFailTheStartAndLeaveNoFile)
{
    QTemporaryDir emptyDevices;
    CameraCaptureService noCamera(
        std::make_shared<CameraSource>(v4l2CameraLister(emptyDevices.path()), v4l2CameraOpener()));
    const auto withoutCamera = noCamera.startRecording(QDir(dir.path()), VideoExportFormat::mp4,
                                                       false, std::nullopt, std::nullopt);
    ASSERT_FALSE(withoutCamera);
    EXPECT_EQ(withoutCamera.error().description(), "No camera device is available.");

    // A sound server with an output only: its monitor is no microphone.
    PrivateSoundServer outputOnly;
    ASSERT_TRUE(outputOnly.isRunning());
    CameraCaptureService service(camera);
    const auto withoutMicrophone = service.startRecording(QDir(dir.path()), VideoExportFormat::mov,
                                                          true, std::nullopt, std::nullopt);
    ASSERT_FALSE(withoutMicrophone);
    EXPECT_EQ(withoutMicrophone.error().description(), "No microphone input device is available.");
    EXPECT_FALSE(service.isRecording());
    EXPECT_TRUE(filesIn(dir).isEmpty());
    EXPECT_FALSE(camera->isRunning()); // the failed preparation let the camera go
}

// The camera source holds its lock while it hands a picture to each of its watchers. A stop
// that asked the camera for its frame rate under the recording's own lock waited for the
// camera thread, which in turn waited for that lock to give the recording its next picture:
// now and then a take never ended.
TEST_F(CameraCapture, AStopEndsWhileTheCameraIsHandingOverAPicture)
{
    CameraCaptureService service(camera);
    const auto started = service.startRecording(QDir(dir.path()), VideoExportFormat::mov, false,
                                                std::nullopt, std::nullopt);
    ASSERT_TRUE(started) << started.error().description().toStdString();
    ASSERT_TRUE(waitForFrames(service, 10));

    // A second watcher, handed each picture after the recording, keeps the camera thread (and
    // the camera's lock) in its handler until it is let go.
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool holding = false;
    bool letGo = false;
    const auto ticket = camera->subscribe(std::nullopt, CameraProfile::recording,
                                          {[&](const CameraFrame&) {
                                               std::unique_lock lock(gateMutex);
                                               holding = !letGo;
                                               gateChanged.notify_all();
                                               gateChanged.wait(lock, [&] { return letGo; });
                                           },
                                           {}});
    ASSERT_TRUE(ticket);
    {
        std::unique_lock lock(gateMutex);
        ASSERT_TRUE(gateChanged.wait_for(lock, std::chrono::seconds(10), [&] { return holding; }));
    }

    // The application stops a recording off its main thread.
    auto stopped = std::async(std::launch::async, [&] { return service.stopRecording(); });
    const bool endedWhileHeld =
        stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    {
        std::lock_guard lock(gateMutex);
        letGo = true;
    }
    gateChanged.notify_all();
    EXPECT_TRUE(endedWhileHeld);
    const auto result = stopped.get();
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_TRUE(QFileInfo::exists(result->toLocalFile()));
    camera->unsubscribe(*ticket);
}

TEST_F(CameraCapture, PreparingKeepsTheCameraWhileTheDevicesStayTheSame)
{
    CameraCaptureService service(camera);
    ASSERT_TRUE(service.prepareRecording(true, std::nullopt, std::nullopt));
    EXPECT_EQ(service.configuredCameraDeviceID(), "frambolt-generated-camera");
    EXPECT_EQ(service.configuredMicrophoneDeviceID(), "capx_mic");
    ASSERT_TRUE(service.prepareRecording(true, QStringLiteral("frambolt-generated-camera"),
                                         QStringLiteral("capx_mic")));
    // An unplugged camera falls back to the attached one.
    ASSERT_TRUE(service.prepareRecording(false, QStringLiteral("unplugged"), std::nullopt));
    EXPECT_EQ(service.configuredCameraDeviceID(), "frambolt-generated-camera");
    EXPECT_FALSE(service.configuredMicrophoneDeviceID().has_value());
    EXPECT_TRUE(camera->isRunning());
    service.stopPreparedSession();
    EXPECT_FALSE(camera->isRunning());
}

// The generated camera, unplugged on the test's word: its reads fail from then on as a V4L2
// camera's do when its cable is pulled (no real camera can be pulled out here).
std::shared_ptr<CameraSource> unpluggableCamera(std::shared_ptr<std::atomic<bool>> unplugged)
{
    class Unpluggable final : public CameraBackend {
    public:
        Unpluggable(std::unique_ptr<CameraBackend> inner, std::shared_ptr<std::atomic<bool>> gone)
            : m_inner(std::move(inner)), m_gone(std::move(gone))
        {
        }
        std::expected<CameraPicture, QString> readFrame() override
        {
            auto picture = m_inner->readFrame();
            if (*m_gone)
                return std::unexpected(QStringLiteral("No such device"));
            return picture;
        }
        void interrupt() override { m_inner->interrupt(); }
        QSize frameSize() const override { return m_inner->frameSize(); }
        double frameRate() const override { return m_inner->frameRate(); }
        YuvColours colours() const override { return m_inner->colours(); }

    private:
        std::unique_ptr<CameraBackend> m_inner;
        std::shared_ptr<std::atomic<bool>> m_gone;
    };
    return std::make_shared<CameraSource>(
        generatedCameraLister(),
        [open = generatedCameraOpener(), unplugged](
            const CaptureDevice& device,
            CameraProfile profile) -> std::expected<std::unique_ptr<CameraBackend>, QString> {
            auto inner = open(device, profile);
            if (!inner)
                return std::unexpected(inner.error());
            return std::make_unique<Unpluggable>(std::move(*inner), unplugged);
        });
}

// The camera or the camera's microphone goes away 1.5 s (or more) into a recording that runs
// 1.5 s more:
// the file is kept, the loss is reported within a second, and picture and sound both last as
// long as the recording: the picture holds its last frame, the sound is silent.
TEST_F(CameraCapture, ALostCameraOrMicrophoneKeepsTheFileAndItsLength)
{
    for (const RecordingDevice device : {RecordingDevice::camera, RecordingDevice::microphone}) {
        SCOPED_TRACE(recordingDeviceTitle(device).toStdString());
        PrivateSoundServer server = withMicrophone();
        ASSERT_TRUE(server.isRunning());
        auto unplugged = std::make_shared<std::atomic<bool>>(false);
        CameraCaptureService service(unpluggableCamera(unplugged));
        std::vector<RecordingDeviceLoss> losses;
        std::mutex lossesMutex;
        service.onDeviceLost = [&](const RecordingDeviceLoss& loss) {
            std::lock_guard lock(lossesMutex);
            losses.push_back(loss);
        };
        const auto started = service.startRecording(QDir(dir.path()), VideoExportFormat::mov, true,
                                                    std::nullopt, std::nullopt);
        ASSERT_TRUE(started) << started.error().description().toStdString();
        ASSERT_TRUE(waitForFrames(service, 45));
        // The sine source hands its sound over in bursts: some of it is in the file first.
        ASSERT_TRUE(test::waitFor([&] { return service.stats().audioFramesWritten >= 24000; }));
        QElapsedTimer sinceLoss;
        sinceLoss.start();
        if (device == RecordingDevice::camera)
            *unplugged = true;
        else
            ASSERT_TRUE(server.unloadModuleWith(QStringLiteral("source_name=capx_mic")));
        ASSERT_TRUE(test::waitFor(
            [&] {
                std::lock_guard lock(lossesMutex);
                return !losses.empty();
            },
            10000));
        EXPECT_LT(sinceLoss.elapsed(), 1000);
        const std::int64_t framesAtLoss = service.stats().framesWritten;
        test::spinEventLoop(1500);
        const QDateTime stopAt = QDateTime::currentDateTime();
        const auto stopped = service.stopRecording();
        ASSERT_TRUE(stopped) << stopped.error().description().toStdString();
        ASSERT_EQ(losses.size(), 1u);
        EXPECT_EQ(losses[0].device, device);
        EXPECT_GT(losses[0].at, 1.4);

        const QString path = stopped->toLocalFile();
        const QJsonObject probe = test::probeWithFfprobe(path);
        const double video =
            number(test::ffprobeStream(probe, QStringLiteral("video")), "duration");
        const double audio =
            number(test::ffprobeStream(probe, QStringLiteral("audio")), "duration");
        const double recorded = service.recordingStartedAt()->msecsTo(stopAt) / 1000.0;
        EXPECT_NEAR(video, recorded, 0.2);
        EXPECT_NEAR(audio, video, 1024.0 / 48000 + 1.0 / 30);
        if (device == RecordingDevice::camera) {
            // No picture came after the loss; the last one shows to the end, written once more
            // at the stop. When the loss is seen, the pictures that came before it may still
            // wait for the encoder (the recorder queues up to 8; a busy machine's encoder falls
            // behind that far) besides the one it is encoding; pictures after the loss would
            // be 30 a second.
            constexpr std::int64_t picturesStillToWrite = 8 + 1;
            EXPECT_LE(service.stats().framesWritten, framesAtLoss + picturesStillToWrite + 1);
            const auto held = stampAt(path, losses[0].at + 0.2);
            const auto atEnd = stampAt(path, video - 0.05);
            ASSERT_TRUE(held && atEnd);
            EXPECT_EQ(atEnd->number, held->number);
        } else {
            const auto samples = test::decodeStereo48k(path);
            EXPECT_GT(test::toneAmplitude(samples, 0.1, 0.3, 440), 0.01);
            EXPECT_LT(test::rmsLevel(samples, losses[0].at + 0.3, video - losses[0].at - 0.4),
                      1e-4);
        }
    }
}

TEST(CameraCaptureNames, ACameraNameKeepsItsSourceFileFree)
{
    QTemporaryDir dir;
    const QDateTime t(QDate(2026, 3, 7), QTime(21, 5, 31));
    const QDir folder(dir.path());
    const QString first = freeCaptureFilePath(folder, "camera", "mp4", {"-source.mov"}, t);
    EXPECT_EQ(QFileInfo(first).fileName(), "camera-2026-03-07-at-09-05-31-pm.mp4");
    EXPECT_EQ(QFileInfo(companionCapturePath(first, "-source.mov")).fileName(),
              "camera-2026-03-07-at-09-05-31-pm-source.mov");
    // A source kept after a failed conversion is not recorded over.
    QFile kept(companionCapturePath(first, "-source.mov"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    EXPECT_EQ(
        QFileInfo(freeCaptureFilePath(folder, "camera", "mp4", {"-source.mov"}, t)).fileName(),
        "camera-2026-03-07-at-09-05-31-pm-2.mp4");
}

} // namespace
} // namespace frambolt
