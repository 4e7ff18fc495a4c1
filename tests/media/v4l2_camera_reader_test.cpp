// Choosing a camera's mode and naming why a camera node cannot be opened. (This machine has
// no camera; reading one is tested in the capture tests where a node exists.)
#include "media/v4l2_camera_reader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace frambolt {
namespace {

using Format = CameraMode::PixelFormat;

TEST(V4L2CameraReader, ChoosesTheLargestFullMotionModeWithinTheLimits)
{
    const std::vector<CameraMode> webcam = {
        {Format::yuyv, {640, 480}, 30},    {Format::yuyv, {1280, 720}, 10},
        {Format::yuyv, {1920, 1080}, 5},   {Format::mjpeg, {640, 480}, 30},
        {Format::mjpeg, {1280, 720}, 30},  {Format::mjpeg, {1920, 1080}, 30},
        {Format::mjpeg, {1920, 1080}, 15}, {Format::mjpeg, {3840, 2160}, 30}};
    const struct {
        const char* name;
        std::vector<CameraMode> modes;
        QSize limit;
        std::optional<CameraMode> expected;
    } cases[] = {
        {"recording", webcam, {1920, 1080}, CameraMode{Format::mjpeg, {1920, 1080}, 30}},
        {"preview", webcam, {640, 480}, CameraMode{Format::mjpeg, {640, 480}, 30}},
        // Full motion beats a larger picture at 5 fps.
        {"slow large",
         {{Format::yuyv, {1920, 1080}, 5}, {Format::yuyv, {1280, 720}, 25}},
         {1920, 1080},
         CameraMode{Format::yuyv, {1280, 720}, 25}},
        // Only slow modes: the largest of them.
        {"all slow",
         {{Format::yuyv, {1920, 1080}, 5}, {Format::yuyv, {1280, 720}, 10}},
         {1920, 1080},
         CameraMode{Format::yuyv, {1920, 1080}, 5}},
        // A 60 fps mode is opened at 30.
        {"fast",
         {{Format::mjpeg, {1280, 720}, 60}},
         {1920, 1080},
         CameraMode{Format::mjpeg, {1280, 720}, 30}},
        {"too large", {{Format::mjpeg, {3840, 2160}, 30}}, {1920, 1080}, std::nullopt},
        {"none", {}, {1920, 1080}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseCameraMode(c.modes, c.limit, 30), c.expected) << c.name;
}

TEST(V4L2CameraReader, OpenFailuresSayWhy)
{
    EXPECT_EQ(cameraOpenErrorText(EACCES), "Camera permission denied");
    EXPECT_EQ(cameraOpenErrorText(ENOENT), "No camera device is available.");
    EXPECT_EQ(cameraOpenErrorText(EBUSY), "The camera is in use by another application.");

    QTemporaryDir folder;
    const auto missing = V4L2CameraReader::open(folder.filePath("video0"), {640, 480});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "No camera device is available.");
    EXPECT_TRUE(listCameraModes(folder.filePath("video0")).empty());

    // A node that is no camera gets as far as the camera reader, which is loaded on first use.
    const auto notACamera = V4L2CameraReader::open(QStringLiteral("/dev/null"), {640, 480});
    ASSERT_FALSE(notACamera);
    EXPECT_NE(notACamera.error().message, "This build cannot read cameras.");
}

} // namespace
} // namespace frambolt
