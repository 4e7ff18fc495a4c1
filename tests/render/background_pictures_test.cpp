#include "render/backgrounds/background_pictures.h"
#include "render/backgrounds/frame_background.h"

#include "support/render_test_helpers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace frambolt;

namespace {

FrameRequest backgroundRequest(const char* mode, const char* wallpaper)
{
    FrameRequest request;
    request.stageSize = {320, 180};
    request.look.backgroundModeRawValue = mode;
    request.look.selectedWallpaperPresetID = wallpaper;
    request.look.selectedGradientPresetID = "sunsetInk";
    request.look.backgroundColor = RGBAColorData::fromQColor(QColor(40, 120, 90));
    request.look.backgroundBlur = 8;
    return request;
}

} // namespace

// Render workers asking for one background at once share one drawing, and it is the
// background drawn directly; what does not decide the background (annotations, zoom) does
// not make another one.
TEST(BackgroundPictures, ConcurrentCallersShareOneStageBackground)
{
    const auto pictures = test::shippedPictures();
    FrameRequest request = backgroundRequest("Wallpaper", "wallpaper41");
    std::vector<QImage> drawn(8);
    {
        std::vector<std::jthread> workers;
        for (QImage& image : drawn)
            workers.emplace_back([&] { image = pictures->stageBackground(request); });
    }
    const QImage direct = staticStageBackground(request, *pictures);
    for (const QImage& image : drawn) {
        EXPECT_EQ(image.cacheKey(), drawn.front().cacheKey());
        EXPECT_EQ(image, direct);
    }
    request.look.mediaZoomKeyframes.push_back({});
    request.look.annotations.push_back({});
    request.time = 12;
    EXPECT_EQ(pictures->stageBackground(request).cacheKey(), drawn.front().cacheKey());
}

// Each look keeps its own background while others come and go, and one that was let go is
// drawn again the same.
TEST(BackgroundPictures, StageBackgroundsFollowTheirLook)
{
    const auto pictures = test::shippedPictures();
    std::vector<FrameRequest> requests = {
        backgroundRequest("Wallpaper", "wallpaper41"), backgroundRequest("Wallpaper", "system"),
        backgroundRequest("Gradient", "system"), backgroundRequest("Color", "system")};
    FrameRequest larger = requests.front();
    larger.stageSize = {480, 270};
    FrameRequest preview = requests.front();
    preview.target = FrameRenderTarget::preview;
    preview.backgroundBlur = false; // the preview's preference turns the blur off
    requests.push_back(larger);
    requests.push_back(preview);
    for (int pass = 0; pass < 2; ++pass) {
        for (const FrameRequest& request : requests) {
            const QImage image = pictures->stageBackground(request);
            EXPECT_EQ(image.size(), request.stageSize);
            EXPECT_EQ(image, staticStageBackground(request, *pictures))
                << request.look.backgroundModeRawValue.toStdString() << " pass " << pass;
        }
    }
    EXPECT_NE(pictures->stageBackground(requests[0]), pictures->stageBackground(requests[5]));
}
