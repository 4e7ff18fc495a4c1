// Frambolt's windows on a tiling desktop, where sway decides their place and size: the test's
// headless sway with its own XWayland (app/support/xwayland_journey.h), the windows read back
// from sway's own tree (swaymsg -t get_tree) and their pictures through the compositor (grim).
// The sign-in window, an alert and a picker float whole; the editor, tiled beside another
// application in half of the 1280-pixel screen (a 636-pixel tile inside its borders), shows its
// top bar whole, the title elided and no control over another. Each with the tests' portal
// backend and with the desktop's own.
#include "app/support/xwayland_journey.h"
#include "app/model/app_model.h"
#include "app/model/editor_session_builder.h"
#include "app/model/state/app_model_state.h"
#include "app/model/services/app_model_dialogs.h"
#include "app/windows/alerts/alert_dialog.h"
#include "app/windows/alerts/toast_service.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/main_window/main_window.h"
#include "app/windows/onboarding/stagger_reveal.h"
#include "app/services/cloud_auth_state_source.h"
#include "app/windows/shell/widget_app_model_dialogs.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/chrome_button.h"
#include "editor/ui/shell/editor_top_bar.h"

#include "support/media_generator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace frambolt {
namespace {

using test::visibleTopLevel;

using Backend = test::PrivateWaylandDesktop::Backend;

class XWaylandTiling : public ::testing::TestWithParam<Backend> {};

TEST_P(XWaylandTiling, TheSignInWindowAnAlertAndAPickerFloatWholeAndTheEditorTilesAt636)
{
    if (QProcess::execute(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("command -v grim && command -v foot")}) != 0)
        GTEST_SKIP() << "grim or foot is not installed (scripts/setup system installs them)";
    QString program;
    if (GetParam() == Backend::desktop) {
        program = test::builtDesktopPortalBackend();
        if (program.isEmpty())
            GTEST_SKIP() << "scripts/setup did not build xdg-desktop-portal-wlr here (it says why)";
    }
    test::runOnTheDesktopsXWayland(GetParam(), program,
                                   QStringLiteral("XWaylandSignInWindows.DISABLED_*:"
                                                  "XWaylandEditorTile.DISABLED_*"));
}

INSTANTIATE_TEST_SUITE_P(Backends, XWaylandTiling,
                         ::testing::Values(Backend::testService, Backend::desktop),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::desktop ? "TheDesktopsOwn" : "TheTests";
                         });

// sway's node of the X window `window`: its container's rect (borders and title bar included)
// and its content's place inside it, in the layout's pixels.
struct SwayNode {
    bool floating = false;
    QRect rect;
    QRect content; // on the layout: rect's origin plus window_rect
};

QRect rectOf(const QJsonObject& rect)
{
    return QRect(rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
                 rect.value("height").toInt());
}

std::optional<SwayNode> findNode(const QJsonObject& node, qulonglong window, bool floating)
{
    if (node.value("window").toVariant().toULongLong() == window) {
        const QRect rect = rectOf(node.value("rect").toObject());
        const QRect inside = rectOf(node.value("window_rect").toObject());
        return SwayNode{floating || node.value("type").toString() == "floating_con", rect,
                        inside.translated(rect.topLeft())};
    }
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(children).toArray())
            if (auto found = findNode(child.toObject(), window,
                                      floating || QLatin1String(children) == "floating_nodes"))
                return found;
    return std::nullopt;
}

// How far the compositor's picture of `part` (in `shown`, the desktop's picture) is from what
// its window draws there: nothing but a little filtering where the part is shown whole, no
// other window, screen edge or tile cutting it (mean level difference, 0 to 255).
double differenceFromWhatItsWindowDraws(const QImage& shown, const QWidget& part)
{
    QWidget& window = *part.window();
    const QRect inWindow(part.mapTo(&window, QPoint(0, 0)), part.size());
    const QRect place(part.mapToGlobal(QPoint(0, 0)), part.size());
    if (shown.isNull() || !shown.rect().contains(place))
        return 255;
    const QImage drawn = window.grab(inWindow).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage there = shown.copy(place).convertToFormat(QImage::Format_RGB32);
    const QImage own = drawn.scaled(there.size());
    double sum = 0;
    for (int y = 0; y < there.height(); ++y)
        for (int x = 0; x < there.width(); ++x) {
            const QRgb a = there.pixel(x, y), b = own.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        }
    return sum / (3.0 * there.width() * there.height());
}

class XWaylandWindowsTest : public test::XWaylandJourneyTest {
protected:
    // The name of a screenshot of this case, which says the backend.
    QString shotName(const QString& step) const
    {
        return (throughTheDesktopsOwnBackend() ? QStringLiteral("xwayland-tiling-wlr-")
                                               : QStringLiteral("xwayland-tiling-tests-")) +
               step;
    }
    // The desktop's one output, of the layout's size again after the case.
    QSize screenSize = kLayout;
    void setScreenSize(QSize size)
    {
        screenSize = size;
        ASSERT_TRUE(swaymsg(QStringLiteral("output HEADLESS-1 resolution %1x%2")
                                .arg(size.width())
                                .arg(size.height())));
        ASSERT_TRUE(test::waitFor([&] {
            return QGuiApplication::primaryScreen() &&
                   QGuiApplication::primaryScreen()->geometry().size() == size;
        })) << "XWayland's screen did not follow the output";
    }
    void TearDown() override
    {
        XWaylandJourneyTest::TearDown();
        if (screenSize != kLayout)
            setScreenSize(kLayout);
    }

    std::optional<SwayNode> nodeOf(const QWidget& window) const
    {
        const QJsonDocument tree = QJsonDocument::fromJson(swayTree());
        return findNode(tree.object(), window.winId(), false);
    }
    // The window's node once sway has mapped it with the window's own size or larger.
    std::optional<SwayNode> placed(const QWidget& window)
    {
        std::optional<SwayNode> node;
        EXPECT_TRUE(test::waitFor(
            [&] {
                node = nodeOf(window);
                return node && window.isVisible() && window.windowHandle() &&
                       window.windowHandle()->isExposed() && node->content.size() == window.size();
            },
            10000))
            << "sway shows " << (node ? node->content.width() : -1) << "x"
            << (node ? node->content.height() : -1) << " of the " << window.width() << "x"
            << window.height() << " window\n"
            << swayTree().toStdString();
        return node;
    }
    // Floating, its content the window's own size and inside the screen, the window where sway
    // put it, and every button of it shown whole in the compositor's picture.
    void expectFloatingWhole(const QWidget& window, const QString& shot)
    {
        SCOPED_TRACE(window.metaObject()->className());
        const std::optional<SwayNode> node = placed(window);
        ASSERT_TRUE(node);
        const auto text = [](const QRect& r) {
            return QStringLiteral("%1,%2 %3x%4")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .toStdString();
        };
        SCOPED_TRACE("sway shows " + text(node->content) + " in " + text(node->rect) +
                     ", the window is " + text(window.geometry()));
        EXPECT_TRUE(node->floating) << "sway tiles it";
        // At least the size the window asks for (a fixed size: its page's), inside the screen.
        EXPECT_GE(node->content.width(), window.minimumWidth());
        EXPECT_GE(node->content.height(), window.minimumHeight());
        EXPECT_TRUE(QRect(QPoint(0, 0), screenSize).contains(node->content));
        EXPECT_TRUE(test::waitFor([&] {
            return window.geometry().topLeft() == node->content.topLeft();
        })) << "the window thinks it lies elsewhere";
        // Painted, its entrance played.
        EXPECT_TRUE(test::waitFor([&] {
            const auto reveals = window.findChildren<StaggerRevealModifier*>();
            return std::ranges::all_of(reveals, [](const StaggerRevealModifier* reveal) {
                return reveal->isVisible() && !reveal->isAnimating();
            });
        }));
        test::spinEventLoop(300);
        saveScreenshot(shot);
        const QImage shown = grim();
        int buttons = 0;
        for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->window() != &window)
                continue;
            ++buttons;
            SCOPED_TRACE(button->text().toStdString());
            const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(node->content.contains(place));
            EXPECT_LT(differenceFromWhatItsWindowDraws(shown, *button), 12);
        }
        EXPECT_GT(buttons, 0);
    }
};

// The signed-out start: the sign-in window with its form (an account service whose sign-in
// host is a closed loopback port, which the form never reaches here), then an alert over it,
// then the file picker.
class XWaylandSignInWindows : public XWaylandWindowsTest {
protected:
    // A full HD screen: the sign-in page (980x760 and the window's header) is taller than a
    // 720-pixel one.
    void startApplications() override { setScreenSize({1920, 1080}); }
    void startFrambolt() override
    {
        makeShell([](AppModelOptions& options) {
            options.services.give<AuthStateSource>([] {
                return std::unique_ptr<AuthStateSource>(std::make_unique<CloudAuthStateSource>(
                    CloudInfoDictionary::object(),
                    CloudEnvironment{{"FRAMBOLT_FIREBASE_API_KEY", "test-api-key"},
                                     {"FRAMBOLT_FIREBASE_AUTH_DOMAIN", "demo.example.test"},
                                     {"FRAMBOLT_FIREBASE_PROJECT_ID", "demo-frambolt"},
                                     {"FRAMBOLT_FIREBASE_STORAGE_BUCKET", "demo.example.test"},
                                     {"FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "1"},
                                     {"FRAMBOLT_FIREBASE_APP_ID", "1:1:web:1"},
                                     {"FIREBASE_AUTH_EMULATOR_HOST", "127.0.0.1:9"}},
                    std::make_shared<MemorySecretStore>()));
            });
        });
        shell->start();
    }
};

TEST_F(XWaylandSignInWindows, DISABLED_InnerFloatWhole)
{
    MainWindow& main = shell->mainWindow();
    ASSERT_TRUE(test::waitFor([&] { return main.page() == MainWindowController::Page::signIn; }))
        << logText();
    ASSERT_NE(main.findChild<QLineEdit*>(QStringLiteral("signInEmail")), nullptr)
        << "no sign-in form";
    expectFloatingWhole(main, shotName(QStringLiteral("1-sign-in-window")));

    shell->model().setActiveAlert(FramboltAlert::make(
        "Screen Recording Stopped", "The desktop stopped sharing the screen.", {}));
    AlertDialog* alert = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (alert = visibleTopLevel<AlertDialog>()); }));
    expectFloatingWhole(*alert, shotName(QStringLiteral("2-alert")));
    shell->model().setActiveAlert(std::nullopt);
    ASSERT_TRUE(test::waitFor([&] { return !visibleTopLevel<AlertDialog>(); }));

    // The open panel runs its own loop: looked at from inside it, then dismissed.
    ToastService toasts;
    const auto dialogs = widgetAppModelDialogs(toasts);
    bool looked = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* picker = nullptr;
        EXPECT_TRUE(test::waitFor([&] { return (picker = visibleTopLevel<QFileDialog>()); }));
        if (picker) {
            expectFloatingWhole(*picker, shotName(QStringLiteral("3-file-picker")));
            picker->reject();
        }
        looked = true;
    });
    dialogs->runOpenPanel({QStringLiteral("Choose a Cursor Image"),
                           QStringLiteral("Pick a PNG or SVG picture."),
                           QStringLiteral("Choose"),
                           {QStringLiteral("Cursor images (*.png *.svg)")},
                           std::nullopt});
    EXPECT_TRUE(looked);
}

// The editor tiled beside a Wayland application: half the screen each.
class XWaylandEditorTile : public XWaylandWindowsTest {
protected:
    void startApplications() override
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& line : desktopEnvironment())
            environment.insert(line.section('=', 0, 0), line.section('=', 1));
        beside.setProcessEnvironment(environment);
        beside.start(QStringLiteral("foot"),
                     {QStringLiteral("--title=frambolt-beside"), QStringLiteral("sh"),
                      QStringLiteral("-c"), QStringLiteral("sleep 600")});
        ASSERT_TRUE(test::waitFor(
            [&] { return swaymsg(QStringLiteral("[title=\"frambolt-beside\"] focus")); }, 20000));
    }
    void TearDown() override
    {
        XWaylandWindowsTest::TearDown();
        beside.kill();
        beside.waitForFinished(5000);
    }

    QProcess beside;
    QTemporaryDir media;
};

TEST_F(XWaylandEditorTile, DISABLED_InnerTheTopBarShowsWholeAt636)
{
    const QString video = media.filePath(QStringLiteral("take.mp4"));
    ASSERT_TRUE(test::generateVideo(video));
    auto* editor = static_cast<EditorWindow*>(shell->navigator().openEditorWindow(
        buildEditorSession(QUrl::fromLocalFile(video), std::nullopt)));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return editor->editor().hasStarted(); }, 30000));
    const QString longTitle =
        QStringLiteral("Quarterly product walkthrough for the onboarding team, second take");
    editor->editor().document().setEditableProjectTitle(longTitle);

    std::optional<SwayNode> node;
    ASSERT_TRUE(test::waitFor(
        [&] {
            node = nodeOf(*editor);
            return node && editor->windowHandle() && editor->windowHandle()->isExposed() &&
                   node->content.width() == editor->width();
        },
        15000))
        << "the editor is " << editor->width() << " wide in sway's "
        << (node ? node->content.width() : -1) << "\n"
        << swayTree().toStdString();
    EXPECT_FALSE(node->floating);
    EXPECT_NEAR(node->content.width(), 636, 2);
    EXPECT_EQ(node->content.height(), editor->height());

    auto* bar = editor->findChild<EditorTopBar*>();
    ASSERT_NE(bar, nullptr);
    auto* title = bar->findChild<QLabel*>(QStringLiteral("editorProjectTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(test::waitFor([&] { return title->text().endsWith(QChar(0x2026)); }))
        << title->text().toStdString();
    test::spinEventLoop(300);
    saveScreenshot(shotName(QStringLiteral("4-editor-in-a-636-tile")));

    const auto inEditor = [&](const QWidget& part) {
        return QRect(part.mapTo(editor, QPoint()), part.size());
    };
    const QRect barPlace = inEditor(*bar);
    EXPECT_TRUE(editor->rect().contains(barPlace));
    const QRect titleGroup = inEditor(*title->parentWidget());
    EXPECT_TRUE(barPlace.contains(titleGroup));
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
    const QImage shown = grim();
    QList<QRect> placed;
    for (const ChromeButton* control : bar->findChildren<ChromeButton*>()) {
        if (control->window() != editor || !control->isVisible())
            continue;
        SCOPED_TRACE(control->controlID().toStdString());
        const QRect place = inEditor(*control);
        EXPECT_TRUE(barPlace.contains(place));
        EXPECT_FALSE(place.intersects(titleGroup));
        for (const QRect& other : placed)
            EXPECT_FALSE(place.intersects(other));
        placed.push_back(place);
        // Shown as the editor draws it, in the compositor's picture.
        EXPECT_LT(differenceFromWhatItsWindowDraws(shown, *control), 12);
    }
    EXPECT_GE(placed.size(), 10);
    editor->close();
}

} // namespace
} // namespace frambolt
