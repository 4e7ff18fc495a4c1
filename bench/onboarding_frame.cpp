// The permission welcome window's animated screen: one full redraw of its 888x668 screen
// area (artwork slideshow mid cross-fade, light field with haze and vignette, scanlines, noise,
// outline) against one QPainter::drawImage of an 888x668 artwork into an image of the same
// size, in the same run (goal: under 25x). Then the CPU seconds per second of the whole window
// shown for 5 s with every layer's clock running; the redraw's layers are timed one by one too,
// to tell where a frame goes. The sign-in window's 490x760 artwork pane is measured the same
// way: one redraw at rest and one mid cross-fade against one drawImage of its size, and the
// CPU seconds per second of the pane shown for 5 s (goal: at most 0.05). Last the whole
// sign-in window, as a signed-out user meets it, against an identity service whose port
// refuses connections: its cost idle and while a Sign In waits for the service, each over
// 5 s, as a share of one core (goal: at most 1 %), beside a reference measured in the same
// run: a pane of the artwork pane's size, in a window of the sign-in window's size, that
// copies one kept picture whole 30 times a second (what the toolkit's repaint and the copy
// to the screen cost at that rate, whatever the pane draws), and the same pane painting nothing
// (the toolkit's repaint and flush alone).
// Needs a display for the window parts, e.g. run it through tests/support/run_isolated.sh --x11.
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/services/cloud_auth_state_source.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "app/flows/account/account_controller.h"
#include "app/windows/main_window/sign_in_widget.h"
#include "app/flows/onboarding/artwork_cycle_state.h"
#include "app/windows/onboarding/animation_ticker.h"
#include "app/windows/onboarding/artwork_slideshow.h"
#include "app/windows/onboarding/banded_image_draw.h"
#include "app/windows/onboarding/onboarding_artwork.h"
#include "app/windows/onboarding/permission_welcome_dialog.h"
#include "app/flows/onboarding/canvas_geometry.h"
#include "app/windows/onboarding/sign_in_artwork_backdrop.h"
#include "app/windows/onboarding/sign_in_artwork_caption.h"
#include "app/windows/onboarding/sign_in_atmosphere_painter.h"
#include "app/windows/onboarding/welcome_screen_painter.h"
#include "platform/secret_store.h"
#include "render/effects/coverage_rows.h"
#include "render/effects/image_blend.h"
#include "render/effects/image_enlarge.h"
#include "render/effects/picture_cross_fade.h"
#include "support/event_loop_waits.h"
#include "support/fake_document_server.h"
#include "support/temp_home.h"
#include "support/vector_level_line.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTcpServer>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <string>

using namespace frambolt;
using frambolt::bench::cpuSeconds;
using frambolt::bench::GoalOp;
using frambolt::bench::printGoal;

namespace {

constexpr QSize kScreen(888, 668);
constexpr int kShownSeconds = 5;

QImage artwork()
{
    const auto& shipped = OnboardingArtwork::permissionWelcomeArtworks();
    if (!shipped.empty())
        return shipped.front();
    QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(80, 90, 160));
    return image;
}

void DrawImageReference(benchmark::State& state)
{
    const QImage source =
        artwork().scaled(kScreen).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(0, 0, source);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void WelcomeScreenRedraw(benchmark::State& state)
{
    std::vector<QImage> artworks{artwork(), artwork().mirrored(true, false)};
    ArtworkSlideshow slideshow(std::move(artworks), {Qt::blue, Qt::magenta, Qt::red});
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    const QImage still = renderWelcomeStillGroup(kScreen);
    double t = 800'000'000;
    for (auto _ : state) {
        t += 1.0 / 30;
        target.fill(Qt::transparent);
        QPainter p(&target);
        paintWelcomeScreenBase(p, kScreen);
        // A cross-fade frame: both artworks, both blurred (the costliest slideshow frame).
        slideshow.paint(p, kScreen, ArtworkCycleState::at(4.55, 0, 2));
        paintWelcomeLightField(p, QSizeF(kScreen), t, QColor::fromRgbF(0.01f, 0.03f, 0.08f), still);
        paintWelcomeArtifacts(p, QSizeF(kScreen), t);
        paintWelcomeOutline(p, QSizeF(kScreen));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The redraw's layers one by one, to tell where a frame's time goes.
void LayerSlideshowCrossFade(benchmark::State& state)
{
    ArtworkSlideshow slideshow({artwork(), artwork().mirrored(true, false)},
                               {Qt::blue, Qt::magenta, Qt::red});
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        slideshow.paint(p, kScreen, ArtworkCycleState::at(4.55, 0, 2));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void LayerLightField(benchmark::State& state)
{
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    const QImage still = renderWelcomeStillGroup(kScreen);
    double t = 800'000'000;
    for (auto _ : state) {
        t += 1.0 / 30;
        QPainter p(&target);
        paintWelcomeLightField(p, QSizeF(kScreen), t, QColor::fromRgbF(0.01f, 0.03f, 0.08f), still);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void LayerArtifactsAndOutline(benchmark::State& state)
{
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    double t = 800'000'000;
    for (auto _ : state) {
        t += 1.0 / 30;
        QPainter p(&target);
        paintWelcomeArtifacts(p, QSizeF(kScreen), t);
        paintWelcomeOutline(p, QSizeF(kScreen));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void WelcomeWindowShown(benchmark::State& state)
{
    test::TempHome home;
    for (auto _ : state) {
        test::ModelAndFlows app(test::modelOptions(std::make_shared<MemorySecretStore>()));
        PermissionWelcomeDialog dialog(app.permissionsFlow(), [](bool) {});
        dialog.show();
        // A running event loop sleeps between events, as the application's does; a loop of
        // processEvents() calls never waits and would be timed instead of the window.
        QEventLoop loop;
        QTimer::singleShot(kShownSeconds * 1000, &loop, &QEventLoop::quit);
        const double before = cpuSeconds(RUSAGE_SELF);
        loop.exec();
        state.SetIterationTime((cpuSeconds(RUSAGE_SELF) - before) / kShownSeconds);
    }
}

constexpr QSize kSignInPane(490, 760);

void SignInDrawImageReference(benchmark::State& state)
{
    const QImage source =
        artwork().scaled(kSignInPane).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage target(kSignInPane, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(0, 0, source);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

// One redraw of the sign-in pane through its paint event, `intoSlot` seconds into an artwork's
// 5 s slot (4.55: mid cross-fade) and the pointer over the pane.
void SignInPaneRedraw(benchmark::State& state, double intoSlot)
{
    SignInArtworkBackdrop backdrop(OnboardingArtwork::signInArtworks());
    backdrop.resize(kSignInPane);
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 500), QPointF(300, 500), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&backdrop, &move);
    QImage target(kSignInPane, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        backdrop.setCycleOrigin(onboardingSecondsNow() - intoSlot);
        backdrop.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void SignInPaneAtRest(benchmark::State& state)
{
    SignInPaneRedraw(state, 1.0);
}

void SignInPaneCrossFade(benchmark::State& state)
{
    SignInPaneRedraw(state, 4.55);
}

void SignInPaneShown(benchmark::State& state)
{
    for (auto _ : state) {
        SignInArtworkBackdrop backdrop(OnboardingArtwork::signInArtworks());
        new SignInArtworkCaption(&backdrop);
        backdrop.resize(kSignInPane);
        backdrop.show();
        QEventLoop loop;
        QTimer::singleShot(kShownSeconds * 1000, &loop, &QEventLoop::quit);
        const double before = cpuSeconds(RUSAGE_SELF);
        loop.exec();
        state.SetIterationTime((cpuSeconds(RUSAGE_SELF) - before) / kShownSeconds);
    }
}

// A pane of the sign-in pane's size that copies one kept picture whole on every tick of the
// same clock, in a window of the sign-in window's size: what any pane that changes whole at
// that rate costs here, however little it draws.
class KeptPicturePane : public QWidget {
public:
    explicit KeptPicturePane(QWidget* parent)
        : QWidget(parent),
          m_picture(
              artwork().scaled(kSignInPane).convertToFormat(QImage::Format_ARGB32_Premultiplied))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        new AnimationTicker(*this, 30, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        drawImageInBands(p, m_picture);
    }

private:
    QImage m_picture;
};

// The same pane painting nothing: what the toolkit's repaint and the copy of the pane's
// pixels to the screen cost at that rate, with no pixel written.
class IdlePane : public QWidget {
public:
    explicit IdlePane(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        new AnimationTicker(*this, 30, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

template <typename Pane>
void SignInPaneReference(benchmark::State& state)
{
    QWidget window;
    window.setFixedSize(980, 760);
    auto* pane = new Pane(&window);
    pane->setGeometry(QRect(QPoint(0, 0), kSignInPane));
    window.show();
    {
        QEventLoop settle;
        QTimer::singleShot(1500, &settle, &QEventLoop::quit);
        settle.exec();
    }
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(kShownSeconds * 1000, &loop, &QEventLoop::quit);
        const double before = cpuSeconds(RUSAGE_SELF);
        loop.exec();
        state.SetIterationTime((cpuSeconds(RUSAGE_SELF) - before) / kShownSeconds);
    }
}

// CPU seconds per second of this process while the event loop runs for kShownSeconds.
double coreShareShown()
{
    QEventLoop loop;
    QTimer::singleShot(kShownSeconds * 1000, &loop, &QEventLoop::quit);
    const double before = cpuSeconds(RUSAGE_SELF);
    loop.exec();
    return (cpuSeconds(RUSAGE_SELF) - before) / kShownSeconds;
}

// The sign-in window against a refusing port, idle (`signingIn` false) or from the moment a
// Sign In starts waiting for the service.
void SignInWindowShown(benchmark::State& state, bool signingIn)
{
    test::TempHome home;
    test::FakeDocumentServer documents;
    QString refusing;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        refusing = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    }
    const CloudEnvironment environment{{"FRAMBOLT_FIREBASE_API_KEY", "local-emulator-key"},
                                       {"FRAMBOLT_FIREBASE_AUTH_DOMAIN", "demo-frambolt.local"},
                                       {"FRAMBOLT_FIREBASE_PROJECT_ID", "demo-frambolt"},
                                       {"FRAMBOLT_FIREBASE_STORAGE_BUCKET", "demo-frambolt.local"},
                                       {"FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "0"},
                                       {"FRAMBOLT_FIREBASE_APP_ID", "1:0:web:local"},
                                       {"FIREBASE_AUTH_EMULATOR_HOST", refusing},
                                       {"FIRESTORE_EMULATOR_HOST", documents.host()}};
    auto secrets = std::make_shared<MemorySecretStore>();
    CloudAuthStateSource* source = nullptr;
    AppModelOptions options = test::modelOptions(secrets);
    options.services.give<AuthStateSource>([&] {
        auto made = std::make_unique<CloudAuthStateSource>(CloudInfoDictionary::object(),
                                                           environment, secrets);
        source = made.get();
        return std::unique_ptr<AuthStateSource>(std::move(made));
    });
    test::ModelAndFlows app(options);
    AppModel& model = app.model();
    AccountController accounts(test::accountParts(model, app.accountGate(), source->authService()));
    test::waitFor(
        [&] {
            return model.accountSession().authStatus().kind == FramboltAuthStatus::Kind::signedOut;
        },
        60'000);
    SignInDialog dialog(model.accountSession(), app.accountGate(), accounts, [] {});
    dialog.show();
    {
        // The entrance runs before anything is timed: its last element starts 0.72 s in and
        // springs for about a second.
        QEventLoop settle;
        QTimer::singleShot(2000, &settle, &QEventLoop::quit);
        settle.exec();
    }
    if (signingIn) {
        dialog.findChild<QLineEdit*>("signInEmail")->setText("a@b.test");
        dialog.findChild<QLineEdit*>("signInPassword")->setText("pw-123456");
        dialog.submit();
    }
    for (auto _ : state)
        state.SetIterationTime(coreShareShown());
    if (signingIn && !dialog.form().isWorking)
        state.SkipWithError("the sign-in ended before the wait was measured");
}

void SignInWindowIdle(benchmark::State& state)
{
    SignInWindowShown(state, false);
}

void SignInWindowWaiting(benchmark::State& state)
{
    SignInWindowShown(state, true);
}

} // namespace

BENCHMARK(DrawImageReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(WelcomeScreenRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerSlideshowCrossFade)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerLightField)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerArtifactsAndOutline)->Unit(benchmark::kMicrosecond);
// The iteration time is CPU seconds per second shown.
BENCHMARK(WelcomeWindowShown)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SignInDrawImageReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(SignInPaneAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(SignInPaneCrossFade)->Unit(benchmark::kMicrosecond);
BENCHMARK(SignInPaneShown)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SignInPaneReference<KeptPicturePane>)
    ->Name("SignInPaneReference")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SignInPaneReference<IdlePane>)
    ->Name("SignInPaneRepaintOnly")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SignInWindowIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SignInWindowWaiting)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return frambolt::bench::runBenchmarks<QApplication>(
        argc, argv, {}, [](const frambolt::bench::TimesReporter& times) {
            const auto redraw = times.time("WelcomeScreenRedraw");
            const auto reference = times.time("DrawImageReference");
            if (redraw && reference && reference->cpu > 0) {
                std::printf("welcome screen redraw %.0f us CPU, drawImage %.0f us\n", redraw->cpu,
                            reference->cpu);
                printGoal("welcome screen redraw / drawImage, CPU", redraw->cpu / reference->cpu,
                          GoalOp::below, 25, "x", 1);
            }
            if (const auto shown = times.time("WelcomeWindowShown/iterations:1/manual_time"))
                std::printf("welcome window shown: %.3f CPU seconds per second\n",
                            shown->real / 1000);
            const auto signInReference = times.time("SignInDrawImageReference");
            for (const char* name : {"SignInPaneAtRest", "SignInPaneCrossFade"}) {
                const auto pane = times.time(name);
                if (pane && signInReference && signInReference->cpu > 0)
                    std::printf("%s / drawImage = %.1fx CPU (%.0f us / %.0f us)\n", name,
                                pane->cpu / signInReference->cpu, pane->cpu, signInReference->cpu);
            }
            if (const auto shown = times.time("SignInPaneShown/iterations:1/manual_time"))
                printGoal("sign-in pane shown, CPU seconds per second", shown->real / 1000,
                          GoalOp::atMost, 0.05, "", 3);
            const auto floor = times.time("SignInPaneReference/iterations:1/manual_time");
            if (floor)
                std::printf("reference, a pane of that size copying one kept picture 30 times a "
                            "second: %.2f %% of a core\n",
                            floor->real / 10);
            if (const auto idle = times.time("SignInPaneRepaintOnly/iterations:1/manual_time"))
                std::printf("the same pane painting nothing (the toolkit's repaint and flush "
                            "alone): %.2f %% of a core\n",
                            idle->real / 10);
            for (const char* name : {"SignInWindowIdle", "SignInWindowWaiting"})
                if (const auto shown =
                        times.time(std::string(name) + "/iterations:1/manual_time")) {
                    std::printf("%s / reference = %.2fx\n", name,
                                floor && floor->real > 0 ? shown->real / floor->real : 0.0);
                    printGoal(std::string(name) + ", share of a core", shown->real / 10,
                              GoalOp::atMost, 1, "%");
                }
            frambolt::bench::printKernelPaths(
                {{"picture cross-fade", frambolt::pictureCrossFadePath()},
                 {"coverage rows", frambolt::coverageRowsPath()},
                 {"image enlarge", frambolt::imageEnlargePath()},
                 {"image blend", frambolt::imageBlendPath()}});
        });
}
