/*
 * Checks how a playhead becomes the time of the preview frame, and how the outcome of reading that
 * frame (a picture, nothing or an error) becomes the picture or the error used for publish
 * metadata.
 */
#include "editor/model/publish/publish_reference_frame.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(PublishReferenceFrame, ThePreviewTimeStaysInsideTheTimeline)
{
    // A playhead at or past the end is pulled back to 0.0001 s before it, so 12 of 10 gives 9.9999
    // and still falls on a frame. With no length or no segments the time is 0.
    const struct {
        double playhead, duration;
        bool segments;
        double expected;
    } cases[] = {
        {4, 10, true, 4},       {-2, 10, true, 0}, {12, 10, true, 9.9999},
        {10, 10, true, 9.9999}, {3, 0, true, 0},   {4, 10, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(projectPublishPreviewTimelineTime(c.playhead, c.duration, c.segments),
                         c.expected)
            << c.playhead << " of " << c.duration;
}

TEST(PublishReferenceFrame, AMissingPictureIsErrorTwentyFiveAndReadErrorsPassThrough)
{
    QImage picture(64, 36, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const auto taken = projectPublishVideoReferenceImage(std::optional(picture));
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, picture); // at the source's own size

    // The read succeeded here but brought no picture, which is a different case from the failed
    // read below and gets its own code.
    const auto hidden = projectPublishVideoReferenceImage(std::optional<QImage>());
    ASSERT_FALSE(hidden);
    EXPECT_EQ(hidden.error(),
              (FeatureError{"FramboltPublish", 25,
                            "Frambolt could not render the source frame for publish metadata."}));

    const FeatureError unreadable{"FramboltPublish", 24,
                                  "Frambolt could not load the source frame for publish metadata."};
    const auto failed = projectPublishVideoReferenceImage(std::unexpected(unreadable));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), unreadable);
}

} // namespace
} // namespace frambolt
