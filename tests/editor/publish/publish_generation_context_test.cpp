// What a metadata run tells the model: the project summary, the caption excerpt and the
// preview frame as a JPEG data URL.

#include "editor/model/publish/publish_generation_context.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace frambolt {
namespace {

// Checks the functions that turn a project into the text and the image sent with a metadata run.
// Inputs are built in memory, with no editor or server, and the results are compared as exact
// strings or decoded again. caption() makes a text annotation with the caption role, which sets it
// apart from a plain drawing, and decodedSize() reads a data URL back into an image to measure it.
EditorAnnotation caption(std::optional<double> start, const QString& text)
{
    EditorAnnotation a;
    a.roleRawValue = QStringLiteral("caption");
    a.geometry = ZelAnnotationGeometry::text({0, 0}, text);
    a.startTime = start;
    return a;
}

QSize decodedSize(const QString& dataURL)
{
    const QByteArray base64 = dataURL.section(QLatin1Char(','), 1).toLatin1();
    return QImage::fromData(QByteArray::fromBase64(base64), "JPEG").size();
}

TEST(PublishGenerationContextTest, SummaryHasFiveLinesWithBlankLinesBetween)
{
    PublishContextInput input;
    input.titleStem = QStringLiteral("Demo");
    input.projectFileURL = QUrl::fromLocalFile(QStringLiteral("/home/me/Demo.zel"));
    input.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/me/capture.mov"));
    // Fractions of a second are dropped: 75.4 becomes 01:15.
    input.timelineDuration = 75.4;
    EXPECT_EQ(projectPublishContextSummary(input),
              QStringLiteral("Project title: Demo.zel\n\nProject file: /home/me/Demo.zel\n\n"
                             "Source media: capture.mov (video)\n\nTimeline duration: 01:15\n\n"
                             "Attached export: none"));
    input.projectFileURL.reset();
    input.mediaType = EditorMediaType::image;
    input.attachedVideoURL = QUrl::fromLocalFile(QStringLiteral("/tmp/out/Demo.mp4"));
    const QString summary = projectPublishContextSummary(input);
    EXPECT_TRUE(summary.contains(QStringLiteral("Project file: Unsaved autosave project\n")));
    EXPECT_TRUE(summary.contains(QStringLiteral("capture.mov (image)")));
    EXPECT_TRUE(summary.endsWith(QStringLiteral("Attached export: Demo.mp4")));
}

TEST(PublishGenerationContextTest, CaptionsAreSortedStampedAndBlankOnesUseTheirPlace)
{
    EditorAnnotation drawing;
    drawing.geometry = ZelAnnotationGeometry::text({0, 0}, QStringLiteral("not a caption"));
    // Given out of order, with two captions at the same time and one annotation without the
    // caption role. 4.9 is stamped 00:04, and 3,725 = 3,600 + 2 × 60 + 5 gives 1:02:05.
    std::vector<EditorAnnotation> list{
        caption(3725, QStringLiteral("Bye")), caption(2, QStringLiteral("  ")), drawing,
        caption(4.9, QStringLiteral(" Hello\nthere ")), caption(2, QString())};
    EXPECT_EQ(projectPublishCaptionsSummary(list),
              QStringLiteral("00:04 Hello\nthere\n1:02:05 Bye"));

    std::vector<EditorAnnotation> many;
    for (int i = 0; i < 25; ++i)
        many.push_back(caption(i, i < 3 ? QString() : QStringLiteral("line %1").arg(i)));
    EXPECT_EQ(projectPublishCaptionsSummary(many).split(QLatin1Char('\n')).size(), 15);

    // A negative or missing start counts as zero, and captions with equal stamps keep their given
    // order. 3599.9 stays 59:59 instead of being rounded up to the hour.
    EXPECT_EQ(projectPublishCaptionsSummary({caption(-2, QStringLiteral("early")),
                                             caption(std::nullopt, QStringLiteral("none")),
                                             caption(3599.9, QStringLiteral("late"))}),
              QStringLiteral("00:00 early\n00:00 none\n59:59 late"));
    EXPECT_EQ(projectPublishCaptionsSummary({drawing, caption(1, QStringLiteral(" "))}),
              QString::fromLatin1(kNoCaptionTextSummary));
}

TEST(PublishGenerationContextTest, PreviewFrameIsReducedToTheLongEdgeAndNeverEnlarged)
{
    // The longer edge is brought down to 960 and the other follows: 3000 × 960 / 4000 = 720. For
    // 961 by 10 the short edge comes to 9.99 and is rounded to 10, while 959 is below the limit
    // and stays.
    const struct {
        QSize in;
        QSize out;
    } cases[] = {
        {{4000, 3000}, {960, 720}},
        {{1600, 900}, {960, 540}},
        {{961, 10}, {960, 10}},
        {{959, 500}, {959, 500}},
    };
    for (const auto& c : cases) {
        QImage frame(c.in, QImage::Format_RGB32);
        frame.fill(Qt::darkCyan);
        const auto url = projectPublishPreviewImageDataURL(frame);
        ASSERT_TRUE(url) << c.in.width();
        EXPECT_TRUE(url->startsWith(QStringLiteral("data:image/jpeg;base64,")));
        EXPECT_EQ(decodedSize(*url), c.out);
    }
    EXPECT_EQ(projectPublishPreviewImageDataURL(QImage()), std::nullopt);
}

TEST(PublishGenerationContextTest, AJPEGOverFiveMillionBytesIsLeftOut)
{
    // Noise does not compress: at this size its JPEG is well over the limit.
    QImage noise(3200, 3200, QImage::Format_RGB32);
    // A fixed seed gives the same noise, and so the same JPEG sizes, on each run.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    // At 3200 the image is not reduced, so the size limit is what rejects it. The same noise cut
    // to 960 passes.
    EXPECT_EQ(publishJPEGDataURL(noise, 3200), std::nullopt);
    const auto reduced = publishJPEGDataURL(noise, 960);
    ASSERT_TRUE(reduced);
    EXPECT_LT(dataURLPayloadBytes(*reduced), kMaxPublishPreviewJPEGBytes);
    // Four base64 characters carry three bytes, and a closing "=" takes one off.
    EXPECT_EQ(dataURLPayloadBytes(QStringLiteral("data:image/jpeg;base64,QUJD")), 3);
    EXPECT_EQ(dataURLPayloadBytes(QStringLiteral("data:image/jpeg;base64,QUI=")), 2);
}

} // namespace
} // namespace frambolt
