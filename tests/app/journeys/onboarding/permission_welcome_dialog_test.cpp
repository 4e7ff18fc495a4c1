#include "app/windows/onboarding/permission_welcome_dialog.h"

#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/windows/main_window/main_window.h"
#include "app/windows/onboarding/animation_ticker.h"
#include "app/windows/onboarding/auth_buttons.h"
#include "app/flows/onboarding/canvas_geometry.h"
#include "app/windows/onboarding/glass_button.h"
#include "app/windows/onboarding/permission_card.h"
#include "app/windows/onboarding/sign_in_artwork_backdrop.h"
#include "app/windows/onboarding/sign_in_artwork_caption.h"
#include "app/windows/onboarding/stagger_reveal.h"
#include "app/windows/onboarding/welcome_screen_layers.h"
#include "app/windows/shell/application_shell.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "app/support/permission_shorthands.h"

#include "support/event_loop_waits.h"
#include "support/image_compare.h"
#include "support/temp_home.h"
#include "support/widget_screenshots.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace frambolt {
namespace {

using test::authorized;
using test::denied;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the paint events of some widgets.
struct PaintCounter : QObject {
    explicit PaintCounter(const std::vector<QWidget*>& widgets)
    {
        for (QWidget* w : widgets)
            w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int count = 0;
};

int countLines(const AppModel& model, const QString& text)
{
    int count = 0;
    for (const QString& line : model.appLog().logs())
        count += line.contains(text) ? 1 : 0;
    return count;
}

QList<AnimationTicker*> tickersOf(const QWidget& root)
{
    return root.findChildren<AnimationTicker*>();
}

class PermissionWelcomeDialogTest : public test::TempHomeTest {
protected:
    std::unique_ptr<test::ModelAndFlows> app;
    AppModel* model = nullptr;
    std::unique_ptr<PermissionWelcomeDialog> dialog;
    int closes = 0;

    // The probes answer `permissions` (a stand-in: this machine grants what it grants).
    void open(PermissionSnapshot permissions,
              std::optional<std::vector<QImage>> artworks = std::nullopt)
    {
        app = std::make_unique<test::ModelAndFlows>(
            test::modelOptions(std::make_shared<MemorySecretStore>(), permissions));
        model = &app->model();
        app->permissionsFlow().readPermissionSnapshot(false);
        dialog = std::make_unique<PermissionWelcomeDialog>(
            app->permissionsFlow(), [this](bool completed) { closes += completed ? 1 : 100; },
            nullptr, std::move(artworks));
        dialog->show();
        ASSERT_TRUE(test::waitFor([&] { return dialog->isVisible(); }));
    }
    // Waits until the entrance has played.
    void revealed()
    {
        ASSERT_TRUE(test::waitFor([&] {
            for (StaggerRevealModifier* reveal : dialog->reveals())
                if (reveal->isAnimating() || reveal->progress() < 0.999)
                    return false;
            return true;
        }));
    }
};

TEST_F(PermissionWelcomeDialogTest, CardsFollowThePermissionsAndReturnRunsDoneOnce)
{
    open({authorized, denied, authorized, authorized});
    ASSERT_EQ(dialog->cards().size(), 2u);
    EXPECT_EQ(dialog->cards()[0]->trailingText(), "Authorized");
    EXPECT_EQ(dialog->cards()[1]->trailingText(), "Authorize");
    EXPECT_TRUE(dialog->cards()[0]->authorizeButton()->isHidden());
    // The entrance: eight parts, 90 ms apart, all revealed once the window shows.
    ASSERT_EQ(dialog->reveals().size(), 8u);
    EXPECT_EQ(dialog->reveals()[3]->delayMs(), 270);
    revealed();
    test::saveWidgetScreenshot(*dialog, "onboard-welcome-artwork");

    dialog->activateWindow();
    ASSERT_TRUE(test::waitFor([&] { return dialog->isActiveWindow(); }));
    test::pressKeys("Return");
    ASSERT_TRUE(test::waitFor([&] { return closes > 0; }));
    test::settle();
    EXPECT_EQ(closes, 1);

    // A grant made elsewhere shows on the card as soon as the model publishes it.
    app->permissionsFlow().setPermissions({authorized, authorized, authorized, authorized});
    EXPECT_EQ(dialog->cards()[1]->trailingText(), "Authorized");
}

TEST_F(PermissionWelcomeDialogTest, ReturningToTheApplicationRefreshesOnce)
{
    open({denied, denied, authorized, authorized});
    const QString refreshed = QStringLiteral("Permission snapshot refreshed");
    test::settle(); // the appearance's own refresh
    const int before = countLines(*model, refreshed);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    test::settle();
    EXPECT_EQ(countLines(*model, refreshed), before + 1);
    // A hidden dialog leaves the refreshes to whoever shows.
    dialog->hide();
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    test::settle();
    EXPECT_EQ(countLines(*model, refreshed), before + 1);
}

TEST_F(PermissionWelcomeDialogTest, StaysOpenWhenAllIsGrantedAndSleepsWhileHidden)
{
    open({authorized, authorized, authorized, authorized});
    for (PermissionCard* card : dialog->cards())
        EXPECT_EQ(card->trailingText(), "Authorized");
    const auto tickers = tickersOf(*dialog);
    ASSERT_EQ(tickers.size(), 3u); // artwork, atmosphere, artifacts
    ASSERT_TRUE(test::waitFor([&] {
        return std::all_of(tickers.begin(), tickers.end(), [](auto* t) { return t->isActive(); });
    }));
    // The dialog never closes by itself: ten seconds of animation later it is still there.
    PaintCounter paints(dialog->animatedLayers());
    // The layers overlap, so a repaint of one repaints them all: their clocks (30 and 24 Hz)
    // share one repaint per frame instead of adding up.
    PaintCounter artifactPaints({dialog->animatedLayers()[2]});
    const double shownCpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000)
        test::spinEventLoop(500);
    const double shownCpuPerSecond = (processCpuSeconds() - shownCpuBefore) / 10;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_GT(paints.count, 20); // the atmosphere and artifacts redraw on their clocks
    EXPECT_LE(artifactPaints.count, 31 * 10 + 10);
    EXPECT_EQ(closes, 0);

    dialog->showMinimized();
    ASSERT_TRUE(test::waitFor([&] {
        return std::none_of(tickers.begin(), tickers.end(), [](auto* t) { return t->isActive(); });
    }));
    dialog->showNormal();
    ASSERT_TRUE(test::waitFor([&] { return tickers[1]->isActive(); }));

    dialog->hide();
    test::settle();
    for (AnimationTicker* ticker : tickers)
        EXPECT_FALSE(ticker->isActive());
    // Hidden, nothing redraws and the process costs well under half of what the animation
    // costs (the rest of the model keeps timers of its own).
    paints.count = 0;
    const double cpuBefore = processCpuSeconds();
    test::spinEventLoop(5000);
    EXPECT_EQ(paints.count, 0);
    EXPECT_LT((processCpuSeconds() - cpuBefore) / 5, std::max(0.5 * shownCpuPerSecond, 0.02));
}

// While the backdrop shows one opaque artwork it is marked opaque and what lies beneath is
// not painted; the window's picture is the same as with everything painted. During a
// cross-fade the screen beneath shows through, so it is not marked.
TEST_F(PermissionWelcomeDialogTest, OpaqueBackdropLeavesThePictureUnchanged)
{
    QImage art(400, 300, QImage::Format_ARGB32_Premultiplied);
    art.fill(QColor(200, 120, 40));
    open({denied, denied, authorized, authorized}, std::vector<QImage>{art, art.mirrored()});
    revealed();
    auto* backdrop = dialog->findChild<PermissionWelcomeArtworkBackdrop*>();
    ASSERT_TRUE(backdrop);
    backdrop->setCycleOrigin(onboardingSecondsNow()); // well before the first cross-fade
    ASSERT_TRUE(backdrop->testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage skipped = dialog->grab().toImage();
    backdrop->setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The window's frame beside the screen is painted under another clip then, which may
    // round its antialiased edges by one level.
    const test::ImageDifference difference = test::compareImages(dialog->grab().toImage(), skipped);
    EXPECT_TRUE(difference.sameSize);
    EXPECT_LE(difference.maxChannelDifference, 1);

    backdrop->setCycleOrigin(onboardingSecondsNow() - 4.55); // halfway through a cross-fade
    EXPECT_FALSE(backdrop->testAttribute(Qt::WA_OpaquePaintEvent));
    backdrop->setCycleOrigin(onboardingSecondsNow() - 5.5); // the next artwork alone
    EXPECT_TRUE(backdrop->testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST_F(PermissionWelcomeDialogTest, DrawsTheFallbackGradientWithoutArtwork)
{
    open({denied, denied, authorized, authorized}, std::vector<QImage>{});
    auto* backdrop = dialog->findChild<PermissionWelcomeArtworkBackdrop*>();
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->ticker(), nullptr); // nothing moves without artwork
    revealed();
    const QImage shot = dialog->grab().toImage();
    // The screen's top-left shows the gradient's first colour (blue-violet) under the haze.
    const QColor corner = shot.pixelColor(46 + 20, 46 + 20);
    EXPECT_GT(corner.blue(), corner.green());
    test::saveWidgetScreenshot(*dialog, "onboard-welcome-fallback");
}

TEST(OnboardingReveal, GateRevealIsQuickerAndSpringsBothWays)
{
    QWidget host;
    QWidget child(&host);
    StaggerRevealModifier gate(child, 3, 18, RevealTiming::gate());
    EXPECT_EQ(gate.delayMs(), 240);
    EXPECT_EQ(gate.progress(), 0);
    host.show();
    gate.setVisible(true);
    EXPECT_TRUE(gate.isAnimating());
    ASSERT_TRUE(test::waitFor([&] { return !gate.isAnimating(); }));
    EXPECT_NEAR(gate.progress(), 1, 1e-3);
    gate.setVisible(false);
    test::spinEventLoop(100); // still inside the 240 ms delay
    EXPECT_NEAR(gate.progress(), 1, 1e-3);
    ASSERT_TRUE(test::waitFor([&] { return !gate.isAnimating(); }));
    EXPECT_NEAR(gate.progress(), 0, 1e-3);
    EXPECT_NEAR(dampedSpring(5, 0.76, 0.86), 1, 1e-6);
}

TEST(OnboardingButtons, PaintedButtonsEaseBetweenLooks)
{
    QWidget host;
    GlassButton glass(QStringLiteral("Done"), {Qt::black, Qt::white, Qt::white}, &host);
    AuthPrimaryButton primary(Qt::black, Qt::white, &host);
    AuthInlineButton link(0.62, &host);
    EXPECT_EQ(glass.easeMilliseconds(), 140);
    EXPECT_EQ(primary.easeMilliseconds(), 140);
    EXPECT_EQ(link.easeMilliseconds(), 120);
    host.show();
    ASSERT_TRUE(test::waitFor([&] { return glass.isVisible(); }));
    EXPECT_EQ(glass.look(), glassButtonLook(true, false, false));

    // Hovering eases from the normal look: part of the way first, the hovered look at the end.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), glass.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&glass, &enter);
    ASSERT_TRUE(glass.isEasing());
    const ButtonLook hovered = glassButtonLook(true, false, true);
    EXPECT_LT(glass.look().scale, hovered.scale);
    ASSERT_TRUE(test::waitFor([&] { return !glass.isEasing(); }));
    EXPECT_EQ(glass.look(), hovered);

    // A press eases on from the look shown, not from a jump.
    glass.setDown(true);
    emit glass.pressed();
    ASSERT_TRUE(glass.isEasing());
    EXPECT_EQ(glass.look(), hovered);
    ASSERT_TRUE(test::waitFor([&] { return !glass.isEasing(); }));
    EXPECT_EQ(glass.look(), glassButtonLook(true, true, true));

    // Hidden, nothing eases and the target look is in place when it shows again.
    host.hide();
    EXPECT_FALSE(glass.isEasing());
    EXPECT_EQ(glass.look(), glassButtonLook(true, true, false)); // the hover ends with the window
    primary.setEnabled(false);
    host.show();
    ASSERT_TRUE(test::waitFor([&] { return primary.isVisible(); }));
    EXPECT_FALSE(primary.isEasing());
    EXPECT_EQ(primary.look(), authPrimaryButtonLook(false, false, false));
}

class OnboardingMainWindowTest : public test::TempHomeTest {};

TEST_F(OnboardingMainWindowTest, WelcomePageIsTheDialogAndClosingPutsItOff)
{
    auto app = std::make_unique<test::ModelAndFlows>(test::modelOptions(
        std::make_shared<MemorySecretStore>(), {authorized, denied, authorized, authorized}));
    AppModel* model = &app->model();
    MainWindow window(mainWindowParts(app->model(), *app), nullptr, nullptr);
    window.show();
    ASSERT_TRUE(
        test::waitFor([&] { return window.page() == MainWindowController::Page::welcome; }));
    auto* dialog = qobject_cast<PermissionWelcomeDialog*>(window.welcomePage());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(test::waitFor([&] { return dialog->isVisible(); }));
    EXPECT_GE(window.width(), 980);
    EXPECT_GE(window.height(), 760);
    test::saveWidgetScreenshot(window, "onboard-main-window-welcome");

    // The window's close button stands for "Later": not dismissed, shown again on request.
    window.close();
    EXPECT_FALSE(model->settingsStore().value("frambolt.permissions.setup.dismissed").toBool());
    EXPECT_FALSE(dialog->isVisible());
    app->accountGate().showPermissionSetupGuide();
    window.show();
    ASSERT_TRUE(test::waitFor([&] { return dialog->isVisible(); }));
    dialog->doneButton()->click();
    EXPECT_TRUE(model->settingsStore().value("frambolt.permissions.setup.dismissed").toBool());
}

TEST_F(OnboardingMainWindowTest, SignInBackdropTracksThePointerAndSleepsWhenHidden)
{
    SignInArtworkBackdrop backdrop({});
    backdrop.resize(490, 760);
    backdrop.show();
    ASSERT_TRUE(test::waitFor([&] { return backdrop.atmosphereTicker()->isActive(); }));
    EXPECT_EQ(backdrop.artworkTicker(), nullptr);
    EXPECT_FALSE(backdrop.pointerLocation());
    QMouseEvent move(QEvent::MouseMove, QPointF(245, 380), backdrop.mapToGlobal(QPointF(245, 380)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&backdrop, &move);
    EXPECT_EQ(backdrop.pointerLocation(), QPointF(245, 380));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&backdrop, &leave);
    EXPECT_FALSE(backdrop.pointerLocation());
    // The caption over the artwork lets the pointer through to it.
    SignInArtworkCaption caption(&backdrop);
    caption.setGeometry(backdrop.rect());
    caption.show();
    EXPECT_EQ(backdrop.childAt(245, 700), nullptr);
    backdrop.hide();
    ASSERT_TRUE(test::waitFor([&] { return !backdrop.atmosphereTicker()->isActive(); }));
}

} // namespace
} // namespace frambolt
