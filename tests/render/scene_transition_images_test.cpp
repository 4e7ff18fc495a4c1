#include "render/compositor/scene_transition_images.h"

#include "render/compositor/frame_compositor.h"

#include "support/fixtures.h"
#include "support/image_compare.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using Style = ScreenSceneTransitionStyle;

QString transitionGoldenPath(const QString& name)
{
    return test::fixturePath(QStringLiteral("render/scene_transitions/") + name);
}

// A plain scene with a marker near its top left, so moves, crops and flips show.
QImage scene(QSize size, QColor fill, QColor marker)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    QPainter painter(&image);
    painter.fillRect(
        QRectF(size.width() * 0.1, size.height() * 0.15, size.width() * 0.25, size.height() * 0.2),
        marker);
    return image;
}

const QColor kOutgoing(40, 110, 220);
const QColor kIncoming(240, 150, 40);

QImage outgoingScene(QSize size = {320, 180})
{
    return scene(size, kOutgoing, Qt::white);
}
QImage incomingScene(QSize size = {320, 180})
{
    return scene(size, kIncoming, QColor(30, 30, 30));
}

bool near(QRgb actual, QColor expected)
{
    const QColor c = QColor::fromRgba(actual);
    return std::abs(c.red() - expected.red()) <= 3 && std::abs(c.green() - expected.green()) <= 3 &&
           std::abs(c.blue() - expected.blue()) <= 3;
}

int totalAlpha(const QImage& image)
{
    int sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

TEST(SceneTransitionImages, EveryStyleMatchesItsGoldenAtStartMiddleAndEnd)
{
    const QImage outgoing = outgoingScene();
    const QImage incoming = incomingScene();
    for (Style style : allCases<Style>()) {
        for (double progress : {0.0, 0.5, 1.0}) {
            const QString name = QStringLiteral("%1_%2.png")
                                     .arg(rawValue(style))
                                     .arg(int(progress * 100), 3, 10, QLatin1Char('0'));
            SCOPED_TRACE(name.toStdString());
            QString why;
            EXPECT_TRUE(
                test::matchesGolden(composeSceneTransition(outgoing, incoming, style, progress),
                                    transitionGoldenPath(name), 6, 38, &why))
                << why.toStdString();
        }
    }
}

TEST(SceneTransitionImages, StartAndEndStates)
{
    const QImage outgoing = outgoingScene();
    const QRectF rect(0, 0, 320, 180);
    for (Style style : allCases<Style>()) {
        SCOPED_TRACE(rawValue(style).toStdString());
        // At 0 every style shows the unchanged frame.
        QString why;
        EXPECT_TRUE(test::imagesMatch(outgoingSceneTransitionImage(outgoing, style, 0, rect, rect),
                                      outgoing, 2, 60, &why))
            << why.toStdString();
        // At 1 nothing of it is left (the iris keeps a sliver of its soft edge at the centre).
        if (style != Style::none) {
            EXPECT_LE(totalAlpha(outgoingSceneTransitionImage(outgoing, style, 1, rect, rect)),
                      style == Style::iris ? 4 * 255 : 0);
        }
    }
    EXPECT_DOUBLE_EQ(sceneTransitionOutgoingScale(Style::scaleLeft, 1), 0.0001);
    EXPECT_DOUBLE_EQ(sceneTransitionFlashOpacity(Style::flashFade, 1), 0);
    // Push styles start a full side away.
    EXPECT_EQ(sceneTransitionIncomingOffset(Style::pushUp, 0, {320, 180}), QPointF(0, 180));
    EXPECT_EQ(sceneTransitionIncomingOffset(Style::pushRight, 0, {320, 180}), QPointF(-320, 0));
    EXPECT_EQ(sceneTransitionIncomingOffset(Style::fade, 0, {320, 180}), QPointF(0, 0));
    // Past the end a wipe keeps nothing, while its move goes on with the unclamped progress.
    EXPECT_EQ(sceneTransitionVisibleRect(Style::wipeLeft, 1.5, rect)->width(), 0);
    EXPECT_EQ(sceneTransitionOutgoingOffset(Style::wipeLeft, 1.5, {320, 180}), QPointF(-480, 0));
}

TEST(SceneTransitionImages, PushLeftHalfwayOnAFullHdFrame)
{
    const QSize size(1920, 1080);
    EXPECT_EQ(sceneTransitionIncomingOffset(Style::pushLeft, 0.5, size), QPointF(960, 0));
    EXPECT_EQ(sceneTransitionOutgoingOffset(Style::pushLeft, 0.5, size), QPointF(-960, 0));
    const QImage picture = composeSceneTransition(
        scene(size, kOutgoing, kOutgoing), scene(size, kIncoming, kIncoming), Style::pushLeft, 0.5);
    EXPECT_TRUE(near(picture.pixel(10, 540), kOutgoing));
    EXPECT_TRUE(near(picture.pixel(958, 540), kOutgoing));
    EXPECT_TRUE(near(picture.pixel(962, 540), kIncoming));
    EXPECT_TRUE(near(picture.pixel(1910, 540), kIncoming));
}

TEST(SceneTransitionImages, FlashAndBlurAmounts)
{
    EXPECT_NEAR(sceneTransitionFlashOpacity(Style::flashFade, 0.25), 0.4, 1e-12);
    EXPECT_NEAR(sceneTransitionFlashOpacity(Style::flashFade, 0.75), 0.4, 1e-12);
    EXPECT_NEAR(sceneTransitionFlashOpacity(Style::flashFade, 0.5), 0.8, 1e-12);
    EXPECT_NEAR(sceneTransitionOutgoingBlurRadius(Style::blurDissolve, 0.5, {1280, 720}), 14.4,
                1e-9);
    EXPECT_NEAR(sceneTransitionOutgoingBlurRadius(Style::blurDissolve, 1, {100, 100}), 8, 1e-9);
    EXPECT_NEAR(sceneTransitionOutgoingBlurRadius(Style::crossZoomIn, 1, {1280, 720}), 0.45 * 28.8,
                1e-9);
    EXPECT_EQ(sceneTransitionOutgoingBlurRadius(Style::slideUp, 1, {1280, 720}), 0);

    // The white flash covers the whole picture: halfway the fade leaves the frame at half
    // opacity and the flash adds 0.8 white over it.
    const QRectF rect(0, 0, 320, 180);
    const QImage flash =
        outgoingSceneTransitionImage(outgoingScene(), Style::flashFade, 0.5, rect, rect);
    const QColor centre = QColor::fromRgba(flash.pixel(250, 150));
    EXPECT_NEAR(centre.alphaF(), 0.5 + 0.8 * 0.5, 0.02);
}

// Two full 1920×1080 stage pictures from the compositor: each segment's own colour
// background around its window with a picture of the recording.
struct FullHdScenes {
    QImage outgoing;
    QImage incoming;

    FullHdScenes()
    {
        FrameCompositor compositor(std::make_shared<BackgroundPictures>(QStringList{}));
        outgoing = compositor.compose(request({0.1, 0.2, 0.45, 1}, kOutgoing, Qt::white));
        incoming = compositor.compose(request({0.55, 0.3, 0.1, 1}, kIncoming, QColor(30, 30, 30)));
    }
    static FrameRequest request(RGBAColorData background, QColor fill, QColor marker)
    {
        FrameRequest r;
        r.stageSize = QSize(1920, 1080);
        r.look.backgroundModeRawValue = QStringLiteral("Color");
        r.look.backgroundColor = background;
        r.look.cornerRadius = 24;
        r.look.paddingAmount = 80;
        r.mainFrame = scene(QSize(1280, 720), fill, marker);
        return r;
    }
};

// The preview blends a transition exactly as export does; the sheet shows each style at the
// start, half-way and the end, one row per style, each cell a tenth of the stage.
TEST(SceneTransitionImages, ContactSheetOfEveryStyleOnAFullHdStage)
{
    const FullHdScenes scenes;
    const QSize cell(192, 108);
    const auto thumbnail = [&cell](const QImage& image) {
        return image.scaled(cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage outgoingCell = thumbnail(scenes.outgoing);
    const QImage incomingCell = thumbnail(scenes.incoming);
    const auto styles = allCases<Style>();
    QImage sheet(cell.width() * 3, cell.height() * int(styles.size()),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    for (size_t row = 0; row < styles.size(); ++row) {
        const Style style = styles[row];
        SCOPED_TRACE(rawValue(style).toStdString());
        for (int column = 0; column < 3; ++column) {
            const double progress = column * 0.5;
            const QImage frame = thumbnail(
                composeSceneTransition(scenes.outgoing, scenes.incoming, style, progress));
            QString why;
            if (progress == 0) { // the plain outgoing scene, whatever the style
                EXPECT_TRUE(test::imagesMatch(frame, outgoingCell, 2, 60, &why))
                    << why.toStdString();
            }
            // At the end nothing of the outgoing scene is left (the iris keeps its one soft
            // pixel at the centre); the split styles end with both halves outside the stage.
            if (progress == 1 && style != Style::none && style != Style::iris) {
                EXPECT_TRUE(test::imagesMatch(frame, incomingCell, 2, 60, &why))
                    << why.toStdString();
            }
            painter.drawImage(QPoint(column * cell.width(), int(row) * cell.height()), frame);
        }
    }
    painter.end();
    QString why;
    EXPECT_TRUE(test::matchesGolden(
        sheet, transitionGoldenPath(QStringLiteral("contact_sheet_1080p.png")), 6, 38, &why))
        << why.toStdString();
}

TEST(SceneTransitionImages, FullHdAmountsAtTheEnd)
{
    const QSizeF stage(1920, 1080);
    // Slides and pushes leave by the full width or height; the scale family shrinks to
    // 0.0001; the iris closes to 0.0001; the flash is gone; the dissolve blur peaks at 43.2.
    EXPECT_EQ(sceneTransitionOutgoingOffset(Style::slideLeft, 1, stage), QPointF(-1920, 0));
    EXPECT_EQ(sceneTransitionOutgoingOffset(Style::pushUp, 1, stage), QPointF(0, -1080));
    EXPECT_EQ(sceneTransitionIncomingOffset(Style::pushUp, 1, stage), QPointF(0, 0));
    EXPECT_EQ(sceneTransitionVisibleRect(Style::wipeDown, 1, QRectF(QPointF(), stage))->height(),
              0);
    EXPECT_DOUBLE_EQ(sceneTransitionOutgoingScale(Style::scaleDown, 1), 0.0001);
    EXPECT_DOUBLE_EQ(sceneTransitionOutgoingOpacity(Style::crossZoomOut, 1), 0);
    EXPECT_NEAR(sceneTransitionFlashOpacity(Style::flashFade, 0.5), 0.8, 1e-12);
    EXPECT_NEAR(sceneTransitionOutgoingBlurRadius(Style::blurDissolve, 1, stage), 43.2, 1e-9);
    EXPECT_NEAR(sceneTransitionOutgoingBlurRadius(Style::blurDissolve, 1, {300, 199}), 8, 1e-9);
}

} // namespace
} // namespace frambolt
