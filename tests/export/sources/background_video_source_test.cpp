/*
 * Makes a 3-second video, opens it as a looping background and checks that a time past its end
 * shows the same picture as the matching time within it.
 */
#include "export/sources/background_video_source.h"

#include "render/backgrounds/stage_background.h"

#include "support/media_generator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace frambolt;

TEST(BackgroundVideoSource, LoopsARealVideoOverTheClip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("loop.mp4");
    frambolt::test::GeneratedVideo video;
    video.seconds = 3;
    video.withAudio = false;
    ASSERT_TRUE(frambolt::test::generateVideo(path, video));
    auto provider = makeBackgroundVideoFrameProvider(path);
    ASSERT_TRUE(provider);
    EXPECT_NEAR(provider->durationSeconds(), 3.0, 0.05);

    // Clip time 7.5 s of a 10 s clip shows the video at 1.5 s.
    const double time = backgroundVideoFrameTime(7.5, 10, provider->durationSeconds());
    // 7.5 less two loops of 3 s is 1.5, so both calls must give one picture. The picture at 0.5 s
    // must differ, or a provider stuck on a single frame would pass.
    auto looped = provider->frame(time);
    auto direct = provider->frame(1.5);
    ASSERT_TRUE(looped && direct);
    EXPECT_EQ(*looped, *direct);
    EXPECT_NE(*looped, *provider->frame(0.5));

    EXPECT_FALSE(makeBackgroundVideoFrameProvider(dir.filePath("missing.mp4")));
}
