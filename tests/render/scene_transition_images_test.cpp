#include "render/transitions/scene_transition_images.h"

#include "support/fixtures.h"
#include "support/image_compare.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using Style = ScreenSceneTransitionStyle;

QString goldenPath(const QString& name)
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
                                    goldenPath(name), 6, 38, &why))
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
        if (style != Style::none)
            EXPECT_LE(totalAlpha(outgoingSceneTransitionImage(outgoing, style, 1, rect, rect)),
                      style == Style::iris ? 4 * 255 : 0);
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

} // namespace
} // namespace frambolt
