// Turning a remembered device into the device to record from: the order of the candidates,
// the fallbacks, and the camera source over an empty V4L2 device folder and, where this
// machine has one, a real camera.
#include "capture/camera/camera_source.h"
#include "capture/devices/capture_device_resolver.h"
#include "capture/camera/v4l2_camera_backend.h"
#include "capture/devices/v4l2_camera_devices.h"

#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <set>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Reduces a listing to its ids, so that one comparison checks order, missing entries and
// duplicates at once, while names are left out.
std::vector<QString> ids(const std::vector<CaptureDevice>& devices)
{
    std::vector<QString> result;
    for (const auto& device : devices)
        result.push_back(device.uniqueID);
    return result;
}

TEST(CaptureDeviceResolution, CandidatesArePreferredThenDefaultThenTheRestOnceEach)
{
    // A listing as the system gives it: the default ("builtin") first.
    const std::vector<CaptureDevice> available = {
        {"builtin", "Built-in"}, {"usb", "USB Camera"}, {"builtin", "Built-in"}, {"desk", "Desk"}};
    // For "usb" the preferred device moves to the front, then the listing is followed in its own
    // order: builtin, then usb again (dropped as already taken), builtin again (dropped), desk.
    // That leaves usb, builtin, desk.
    const struct {
        std::optional<QString> preferred;
        std::vector<QString> expected;
    } cases[] = {
        {QStringLiteral("usb"), {"usb", "builtin", "desk"}},
        {QStringLiteral("builtin"), {"builtin", "usb", "desk"}},
        {QStringLiteral("unplugged"), {"builtin", "usb", "desk"}}, // stale: the default first
        {std::nullopt, {"builtin", "usb", "desk"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(CaptureDeviceResolver::inputCandidates(c.preferred, available)), c.expected)
            << c.preferred.value_or("none").toStdString();
    // With nothing listed, the remembered id alone does not become a candidate.
    EXPECT_TRUE(CaptureDeviceResolver::inputCandidates(QStringLiteral("usb"), {}).empty());
}

TEST(CaptureDeviceResolution, TheFirstDeviceThatOpensWinsAndOnlyTheLastErrorIsKept)
{
    const std::vector<CaptureDevice> candidates = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
    // Logs each attempt in order, which shows both who was tried and that trying stopped at the
    // first success.
    std::vector<QString> tried;
    const auto opener = [&](std::set<QString> working) {
        // The returned function runs after opener has returned, so it holds its own copy of the
        // working set; tried is held by reference because it belongs to the test body and has to
        // collect the attempts.
        return std::function<std::expected<int, QString>(const CaptureDevice&)>(
            [&tried, working](const CaptureDevice& device) -> std::expected<int, QString> {
                tried.push_back(device.uniqueID);
                // The attempt number serves as the opened input: a fails as attempt 1 and b opens
                // as attempt 2, so an input of 2 below proves that the value came from b's own
                // call.
                if (working.contains(device.uniqueID))
                    return int(tried.size());
                return std::unexpected(QStringLiteral("%1 is busy").arg(device.uniqueID));
            });
    };

    auto opened = CaptureDeviceResolver::openFirstInput(candidates, opener({"b", "c"}));
    // Two layers are checked: the outer one says that no error occurred, the inner one that a
    // device was opened.
    ASSERT_TRUE(opened && *opened);
    EXPECT_EQ((*opened)->device.uniqueID, "b");
    EXPECT_EQ((*opened)->input, 2);
    EXPECT_EQ(tried, (std::vector<QString>{"a", "b"}));

    // Without clearing, the two attempts above would be counted into the three expected next.
    tried.clear();
    auto failing = CaptureDeviceResolver::openFirstInput(candidates, opener({}));
    ASSERT_FALSE(failing);
    EXPECT_EQ(failing.error(), "c is busy");
    EXPECT_EQ(tried.size(), 3u);

    auto none = CaptureDeviceResolver::openFirstInput({}, opener({"a"}));
    // Having no candidates is not an error: the call succeeds with an empty result, unlike the
    // case above where every device refused.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
}

TEST(CaptureDeviceResolution, AnEmptyDeviceFolderHasNoCamera)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(listV4L2Cameras(folder.path()).empty());
    // The source gets its lister and opener from outside, so pointing the lister at an empty
    // folder gives the no-camera case even on a machine that has one.
    CameraSource source(v4l2CameraLister(folder.path()), v4l2CameraOpener());
    const auto ticket = source.subscribe(std::nullopt, CameraProfile::preview, {});
    // The failure comes back from subscribe itself, so the error can be read at once without
    // waiting for a callback.
    ASSERT_FALSE(ticket);
    EXPECT_EQ(ticket.error().code, CameraSourceError::Code::cameraUnavailable);
    EXPECT_EQ(ticket.error().description(), "No camera device is available.");
    EXPECT_FALSE(source.isRunning());
}

TEST(CaptureDeviceResolution, ARealCameraDeliversPictures)
{
    const auto cameras = listV4L2Cameras();
    if (cameras.empty())
        GTEST_SKIP() << "this machine has no camera";
    // A camera that is listed may still refuse to be probed; that skips the test instead of
    // failing it, as it says nothing about CameraSource.
    const auto probed = probeV4L2Camera(cameras.front().uniqueID);
    if (!probed)
        GTEST_SKIP() << probed.error().toStdString();
    CameraSource source(v4l2CameraLister(), v4l2CameraOpener());
    std::mutex mutex;
    std::condition_variable arrived;
    QImage picture;
    CameraSource::Subscriber subscriber{[&](const CameraFrame& frame) {
                                            std::lock_guard lock(mutex);
                                            picture = frame.image();
                                            arrived.notify_all();
                                        },
                                        {}};
    const auto ticket = source.subscribe(std::nullopt, CameraProfile::preview, subscriber);
    ASSERT_TRUE(ticket) << ticket.error().description().toStdString();
    {
        std::unique_lock lock(mutex);
        // The predicate is checked before sleeping, so a picture that arrived before this point is
        // not missed, and wakeups without a picture are ignored. Waiting releases the mutex, which
        // the callback needs to store its frame.
        ASSERT_TRUE(
            arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !picture.isNull(); }));
    }
    EXPECT_LE(picture.width(), 640);
    EXPECT_LE(picture.height(), 480);
    source.unsubscribe(*ticket);
    // The only subscriber has left, and that alone must stop the source.
    EXPECT_FALSE(source.isRunning());
}

} // namespace
} // namespace frambolt
