// The toast under a real X server (Xvfb): visibility over time, and clicks passing through
// the bubble to the window below (sent with xdotool).

#include "app/windows/alerts/toast_service.h"
#include "support/event_loop_waits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace frambolt;

namespace {
class PressCountingWindow final : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

TEST(ToastService, SecondToastReplacesTheTextAndRestartsItsTime)
{
    ToastService toasts;
    QElapsedTimer clock;
    clock.start();
    toasts.show("Saved to Desktop", 1.6);
    QWidget* panel = toasts.panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->size(), QSize(300, 44));
    EXPECT_TRUE(toasts.isShowing());

    test::spinEventLoop(500);
    toasts.show("Applied style to all layers", 1.6);
    EXPECT_EQ(toasts.panel(), panel); // one panel, reused
    EXPECT_EQ(toasts.message(), "Applied style to all layers");

    // Past the first toast's end (1.6 s + fade) the bubble is still up.
    test::spinEventLoop(1900 - int(clock.elapsed()));
    EXPECT_TRUE(toasts.isShowing());
    // Gone shortly after 1.6 s from the second call.
    EXPECT_TRUE(test::waitFor([&] { return !toasts.isShowing(); }));
    EXPECT_GE(clock.elapsed(), 2100);
}

// The mark beside the message: a green check for a confirmation, an orange exclamation mark
// for a warning ("Microphone disconnected"), and the next confirmation has its check again.
TEST(ToastService, AWarningCarriesAWarningMarkAndAConfirmationACheck)
{
    ToastService toasts;
    const struct {
        ToastMark mark;
        QColor ring; // the circle left of its centre, away from the white sign
    } cases[] = {
        {ToastMark::confirmation, QColor(52, 199, 89)},
        {ToastMark::warning, QColor(196, 98, 0)},
        {ToastMark::confirmation, QColor(52, 199, 89)},
    };
    for (const auto& c : cases) {
        toasts.show(QStringLiteral("Microphone disconnected"), 1.6, c.mark);
        EXPECT_EQ(toasts.mark(), c.mark);
        const QImage picture = toasts.panel()->grab().toImage();
        const qreal scale = picture.devicePixelRatio();
        const QColor pixel = picture.pixelColor(
            QPoint(int((14 + 7.5 - 5) * scale), int(toasts.panel()->height() / 2 * scale)));
        EXPECT_NEAR(pixel.red(), c.ring.red(), 40) << int(c.mark);
        EXPECT_NEAR(pixel.green(), c.ring.green(), 40) << int(c.mark);
        EXPECT_NEAR(pixel.blue(), c.ring.blue(), 40) << int(c.mark);
    }
}

// A message longer than the bubble widens it (up to a limit) instead of losing its end, and
// the bubble keeps its corner; the next short message has the usual size again.
TEST(ToastService, ALongMessageWidensTheBubbleInItsCorner)
{
    ToastService toasts;
    toasts.show("Saved to Desktop", 1.6);
    const int right = toasts.panel()->geometry().right();
    const QString longer = "Recording bar hidden. Bring it back by starting Frambolt again.";
    toasts.show(longer, 1.6);
    QWidget* panel = toasts.panel();
    EXPECT_GT(panel->width(), 300);
    EXPECT_LE(panel->width(), 720);
    EXPECT_EQ(panel->height(), 44);
    EXPECT_EQ(panel->geometry().right(), right);
    toasts.show("Saved to Desktop", 1.6);
    EXPECT_EQ(panel->size(), QSize(300, 44));
}

// A message longer than the widest bubble wraps onto a second line instead of losing its end:
// where no file manager can show an export, the folder it names comes last.
TEST(ToastService, AMessageLongerThanTheWidestBubbleWrapsWhole)
{
    ToastService toasts;
    toasts.show("Export complete: edit-recording-2026-12-29-at-08-04-02-am.mp4 (no file manager "
                "to show it: it is in /home/someone/Desktop)",
                1.6);
    QWidget* panel = toasts.panel();
    EXPECT_EQ(panel->width(), 720);
    EXPECT_GT(panel->height(), 44);
    // Two lines of text are drawn: the light pixels right of the check mark span more than
    // one line's height.
    QImage image(panel->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    panel->render(&image);
    int top = panel->height(), bottom = -1;
    for (int y = 0; y < panel->height(); ++y)
        for (int x = 40; x < panel->width() - 14; ++x)
            if (qGray(image.pixel(x, y)) > 160) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(bottom - top, 26) << top << ".." << bottom;
}

TEST(ToastService, SitsInTheTopRightCornerAndLetsClicksThrough)
{
    if (!onX11())
        GTEST_SKIP() << "needs the X11 platform";
    ToastService toasts;
    toasts.show("Camera permission required", 5);
    QWidget* panel = toasts.panel();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel->geometry().topRight(), QPoint(screen.right() - 22, screen.top() + 22));
    EXPECT_FALSE(panel->isActiveWindow());

    PressCountingWindow below;
    below.setWindowFlag(Qt::FramelessWindowHint);
    below.setGeometry(panel->geometry().adjusted(-20, -20, 20, 20));
    below.show();
    below.lower();
    ASSERT_TRUE(test::waitFor([&] { return below.isVisible() && panel->isVisible(); }));
    test::spinEventLoop(300);

    const QPoint centre = panel->geometry().center();
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()),
                                            QString::number(centre.y()), "click", "1"}),
              0);
    EXPECT_TRUE(test::waitFor([&] { return below.presses == 1; }));
    EXPECT_FALSE(QApplication::focusWidget() && QApplication::focusWidget()->window() == panel);
}
