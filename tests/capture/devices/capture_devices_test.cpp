// Device listings of cameras (V4L2), microphones and audio outputs (a real PulseAudio server).
#include "capture/devices/capture_device_resolver.h"
#include "capture/devices/media_device_service.h"
#include "capture/devices/v4l2_camera_devices.h"

#include "support/private_sound_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::PrivateSoundServer;

// Two outputs and two microphones (the second one the default), beside the monitors the
// server adds for the outputs.
PrivateSoundServer twoOfEach()
{
    return PrivateSoundServer(
        {QStringLiteral("module-null-sink sink_name=capx_speakers "
                        "sink_properties=device.description=speakers"),
         QStringLiteral("module-null-sink sink_name=capx_headset "
                        "sink_properties=device.description=Headset"),
         QStringLiteral("module-sine-source source_name=capx_mic_a rate=48000 frequency=500"),
         QStringLiteral("module-sine-source source_name=capx_mic_b rate=48000 frequency=900")},
        QStringLiteral("capx_mic_b"));
}

std::vector<QString> ids(const std::vector<MediaSourceOption>& options)
{
    std::vector<QString> result;
    for (const auto& option : options)
        result.push_back(option.id);
    return result;
}

TEST(CaptureDevices, TheSoundServerListsMicrophonesAndOutputs)
{
    PrivateSoundServer sound = twoOfEach();
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    const auto listing = listPulseAudioDevices();
    ASSERT_TRUE(listing) << listing.error().toStdString();
    EXPECT_EQ(listing->defaultSourceName, "capx_mic_b");

    // Microphones: the default first, then the others; the outputs' monitors are not
    // microphones.
    const auto microphones = CaptureDeviceResolver::availableDevices(CaptureMediaType::audio);
    ASSERT_EQ(microphones.size(), 2u);
    EXPECT_EQ(microphones[0].uniqueID, "capx_mic_b");
    EXPECT_EQ(microphones[1].uniqueID, "capx_mic_a");
    EXPECT_FALSE(microphones[0].localizedName.isEmpty());

    // Outputs: sink names as ids, descriptions as names, sorted by name ignoring case.
    EXPECT_EQ(MediaDeviceService::availableAudioOutputs(),
              (std::vector<MediaSourceOption>{{"capx_headset", "Headset"},
                                              {"capx_speakers", "speakers"}}));

    // What a recording opens for a chosen device.
    const struct {
        std::optional<QString> output;
        QString monitor;
    } outputs[] = {{QStringLiteral("capx_headset"), "capx_headset.monitor"},
                   {QStringLiteral("default"), "@DEFAULT_MONITOR@"},
                   {std::nullopt, "@DEFAULT_MONITOR@"},
                   {QStringLiteral("unplugged"), "@DEFAULT_MONITOR@"}};
    for (const auto& c : outputs)
        EXPECT_EQ(MediaDeviceService::systemAudioMonitorSource(c.output), c.monitor)
            << c.output.value_or("none").toStdString();
    const struct {
        std::optional<QString> preferred;
        std::optional<QString> source;
    } microphonesChosen[] = {{QStringLiteral("capx_mic_a"), QStringLiteral("capx_mic_a")},
                             {QStringLiteral("capx_speakers.monitor"), std::nullopt},
                             {QStringLiteral("unplugged"), std::nullopt},
                             {std::nullopt, std::nullopt}};
    for (const auto& c : microphonesChosen)
        EXPECT_EQ(CaptureDeviceResolver::microphoneSource(c.preferred), c.source)
            << c.preferred.value_or("none").toStdString();
}

TEST(CaptureDevices, AnUnreachableSoundServerListsNothing)
{
    const auto saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    const auto listing = listPulseAudioDevices();
    const auto outputs = MediaDeviceService::availableAudioOutputs();
    const auto microphones = CaptureDeviceResolver::availableDevices(CaptureMediaType::audio);
    const QString monitor = MediaDeviceService::systemAudioMonitorSource(QStringLiteral("capx_x"));
    saved.isEmpty() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", saved);
    EXPECT_FALSE(listing);
    EXPECT_TRUE(outputs.empty());
    EXPECT_TRUE(microphones.empty());
    EXPECT_EQ(monitor, "@DEFAULT_MONITOR@");
}

TEST(CaptureDevices, OptionsAreSortedByNameIgnoringCaseAndKeepEqualNamesInOrder)
{
    const std::vector<CaptureDevice> devices = {
        {"1", "beta cam"}, {"2", "Alpha cam"}, {"3", "Mic"}, {"4", "mic"}, {"5", "alpha cam 2"}};
    EXPECT_EQ(ids(CaptureDeviceResolver::mediaSourceOptions(devices)),
              (std::vector<QString>{"2", "5", "1", "3", "4"}));
    EXPECT_EQ(CaptureDeviceResolver::deduplicatedDevices(
                  {{"a", "One"}, {"b", "Two"}, {"a", "One again"}}),
              (std::vector<CaptureDevice>{{"a", "One"}, {"b", "Two"}}));
}

// No camera can be attached here, so the V4L2 listing is checked on folders that hold no
// capture node: nothing may be listed and nothing may fail.
TEST(CaptureDevices, FoldersWithoutCaptureNodesListNoCamera)
{
    QTemporaryDir folder;
    EXPECT_TRUE(listV4L2Cameras(folder.filePath("missing")).empty());
    EXPECT_TRUE(listV4L2Cameras(folder.path()).empty());

    // A plain file named like a node does not answer the capability query, and a stable
    // link to it does not make it a camera.
    QFile fake(folder.filePath("video0"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.close();
    ASSERT_TRUE(QDir(folder.path()).mkpath("v4l/by-id"));
    ASSERT_TRUE(QFile::link(folder.filePath("video0"),
                            folder.filePath("v4l/by-id/usb-Fake_Camera-video-index0")));
    EXPECT_TRUE(listV4L2Cameras(folder.path()).empty());
}

} // namespace
} // namespace frambolt
