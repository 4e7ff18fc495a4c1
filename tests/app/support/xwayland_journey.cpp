/*
 * Runs the whole application on a private desktop's XWayland in two processes and gives journeys
 * the means to act there. The outer test starts the desktop, passes its variables to a second run
 * of this program and judges that run by its exit code and printed summary. In the second run,
 * SetUp reads those variables back, brings up the pointer, then the other applications, then the
 * shell. Input goes through the compositor's pointer, while the helpers check in Qt and X that it
 * arrived. Nearly all helpers depend on the variables SetUp stored.
 */
#include "app/support/xwayland_journey.h"

#include "app/flows/app_flows.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/shell/live_capture_services.h"
#include "app/support/wayland_application_options.h"
#include "app/support/app_model_test_support.h"
#include "app/support/recording_test_support.h"
#include "platform/settings_store.h"

#include "support/event_loop_waits.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcessEnvironment>
#include <QSet>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>

#include <xcb/xcb.h>

namespace frambolt::test {
namespace {

// The desktop's variables, one `NAME=VALUE` a line, handed to the journey's process.
constexpr char kDesktopVariable[] = "FRAMBOLT_TEST_XWAYLAND_DESKTOP";
// "desktop" where the desktop's own portal backend serves it.
constexpr char kBackendVariable[] = "FRAMBOLT_TEST_XWAYLAND_BACKEND";

// The X ids of this process's windows. Windows without a platform handle are skipped because
// winId() would create a native window for them.
QSet<xcb_window_t> ownWindows()
{
    QSet<xcb_window_t> ours;
    for (QWindow* own : QGuiApplication::allWindows())
        if (own->handle())
            ours.insert(xcb_window_t(own->winId()));
    return ours;
}

} // namespace

QString builtDesktopPortalBackend()
{
    const QString program = sourceTreePath(
        QStringLiteral(".cache/xdg-desktop-portal-wlr/source/build/xdg-desktop-portal-wlr"));
    return QFileInfo(program).isExecutable() ? program : QString();
}

void runOnTheDesktopsXWayland(PrivateWaylandDesktop::Backend backend, const QString& backendProgram,
                              const QString& filter)
{
    PrivateWaylandDesktop desktop(backend, {}, backendProgram, true);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);
    // Declared after the desktop and so destroyed before it: a journey still running after a
    // timeout is killed while its desktop is still up.
    QProcess journey;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), desktop.value(QStringLiteral("DISPLAY")));
    // An inherited QT_QPA_PLATFORM could otherwise select another platform, and the windows would
    // not be on XWayland.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QString::fromLatin1(kDesktopVariable), desktop.environment().join('\n'));
    environment.insert(QString::fromLatin1(kBackendVariable),
                       backend == PrivateWaylandDesktop::Backend::desktop
                           ? QStringLiteral("desktop")
                           : QStringLiteral("tests"));
    journey.setProcessEnvironment(environment);
    journey.setProcessChannelMode(QProcess::MergedChannels);
    // Journeys are disabled cases, so the filter alone would not run them.
    journey.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=") + filter});
    ASSERT_TRUE(journey.waitForFinished(240000))
        << "the journey did not end\n"
        << QString::fromUtf8(journey.readAll()).toStdString() << desktop.logTails().toStdString();
    const QString output = QString::fromUtf8(journey.readAll());
    EXPECT_EQ(journey.exitCode(), 0) << output.toStdString() << desktop.logTails().toStdString();
    // A skipped case still leaves exit code 0, so the skip is read from the output. One skipped
    // case marks this whole test as skipped, even if others passed.
    if (journey.exitCode() == 0 && output.contains(QStringLiteral("[  SKIPPED ]")))
        GTEST_SKIP() << output.toStdString();
    // A filter that matches nothing can also end with exit code 0 and "[  PASSED  ] 0 tests",
    // which must not count as a pass.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ]")) &&
                !output.contains(QStringLiteral("[  PASSED  ] 0 tests")))
        << output.toStdString();
}

void XWaylandJourneyTest::SetUp()
{
    const QString lines = qEnvironmentVariable(kDesktopVariable);
    if (lines.isEmpty())
        GTEST_SKIP() << "runs on the desktop that its suite's case starts";
    m_desktopEnvironment = lines.split('\n');
    ASSERT_TRUE(desktopBus().isConnected());
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    pointer = std::make_unique<VirtualPointer>(m_desktopEnvironment, kLayout);
    ASSERT_FALSE(pointer->isMissing()) << pointer->error().toStdString();
    ASSERT_TRUE(pointer->isRunning()) << pointer->error().toStdString();
    startApplications();
    // A failed assertion or a skip inside startApplications() returns only from that function, so
    // it has to be checked here to stop the set-up.
    if (HasFatalFailure() || IsSkipped())
        return;
    m_previousSession = qgetenv("XDG_SESSION_TYPE");
    // Set before the shell is made, so the application finds a Wayland session from its start
    // although Qt itself runs on xcb.
    qputenv("XDG_SESSION_TYPE", "wayland");
    startFrambolt();
}

void XWaylandJourneyTest::startFrambolt()
{
    makeShell();
    if (HasFatalFailure())
        return;
    signInForShortRecordings(shell->model());
    shell->start();
    ASSERT_TRUE(waitFor([&] { return panel->isVisible() && panel->bar()->isVisible(); }))
        << logText();
}

// `adjust` runs after the defaults are in place, so it can replace any of them. `panel` is
// borrowed from the shell and must not be used once the shell is gone.
void XWaylandJourneyTest::makeShell(const std::function<void(AppModelOptions&)>& adjust)
{
    screen = std::make_shared<WaylandDesktopScreen>([this] { return desktopBus(); });
    AppModelOptions options = waylandApplicationOptions(screen);
    if (adjust)
        adjust(options);
    shell = std::make_unique<ApplicationShell>(std::move(options));
    panel = dynamic_cast<RecordingBarPanel*>(&shell->recordingBar());
    ASSERT_NE(panel, nullptr);
}

void XWaylandJourneyTest::TearDown()
{
    // The shell goes before the screen is closed, since its capture services use that screen.
    // `screen` is null when SetUp stopped early, as TearDown runs then too.
    shell.reset();
    if (screen)
        screen->close();
    if (!m_previousSession.isNull())
        qputenv("XDG_SESSION_TYPE", m_previousSession);
}

bool XWaylandJourneyTest::throughTheDesktopsOwnBackend() const
{
    return qEnvironmentVariable(kBackendVariable) == QLatin1String("desktop");
}

// Matching the name together with "=" keeps DISPLAY from matching a longer name. Only the first
// "=" splits, so `DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/bus` gives `unix:path=/tmp/bus`. An
// absent name gives an empty string.
QString XWaylandJourneyTest::desktopValue(const QString& name) const
{
    for (const QString& line : m_desktopEnvironment)
        if (line.startsWith(name + QLatin1Char('=')))
            return line.mid(name.size() + 1);
    return {};
}

// Qt returns the connection already open under this fixed name, so repeated calls share one. It is
// separate from QDBusConnection::sessionBus(), which follows this process's own environment.
QDBusConnection XWaylandJourneyTest::desktopBus() const
{
    return QDBusConnection::connectToBus(desktopValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
                                         QStringLiteral("frambolt-xwayland-desktop"));
}

// The socket is named outright so that the command reaches the test's sway, whatever SWAYSOCK this
// process inherited. A swaymsg that cannot start also gives false.
bool XWaylandJourneyTest::swaymsg(const QString& command) const
{
    return QProcess::execute(
               QStringLiteral("swaymsg"),
               {QStringLiteral("-s"), desktopValue(QStringLiteral("SWAYSOCK")), command}) == 0;
}

QByteArray XWaylandJourneyTest::swayTree() const
{
    QProcess tree;
    tree.start(QStringLiteral("swaymsg"),
               {QStringLiteral("-s"), desktopValue(QStringLiteral("SWAYSOCK")),
                QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!tree.waitForFinished(10000) || tree.exitCode() != 0)
        return {};
    return tree.readAllStandardOutput();
}

// grim finds the compositor through its environment, so the desktop's variables are laid over this
// process's own. An area at 10,20 sized 300 by 200 becomes `10,20 300x200`; an empty area leaves
// the option out and takes everything.
QImage XWaylandJourneyTest::grim(const QRect& area) const
{
    QProcess shot;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& line : m_desktopEnvironment)
        environment.insert(line.section('=', 0, 0), line.section('=', 1));
    shot.setProcessEnvironment(environment);
    QStringList arguments;
    if (!area.isEmpty())
        arguments << QStringLiteral("-g")
                  << QStringLiteral("%1,%2 %3x%4")
                         .arg(area.x())
                         .arg(area.y())
                         .arg(area.width())
                         .arg(area.height());
    // "-" makes grim write the picture to standard output, where it is read below.
    arguments << QStringLiteral("-");
    shot.start(QStringLiteral("grim"), arguments);
    if (!shot.waitForFinished(10000) || shot.exitCode() != 0)
        return {};
    return QImage::fromData(shot.readAllStandardOutput(), "PNG");
}

void XWaylandJourneyTest::saveScreenshot(const QString& name) const
{
    const QString folder = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    grim().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

bool XWaylandJourneyTest::isRecording()
{
    return shell->flows().captureFlow().recordingState().isRecording;
}

// Empty before a shell exists, so failure messages can use it at any stage.
std::string XWaylandJourneyTest::logText() const
{
    return shell ? shell->model().appLog().logs().join('\n').toStdString() : std::string();
}

// `window` must be a top-level window, since its id is looked for among the root's children. False
// also when there is no X connection, the query fails or the window is not found.
bool XWaylandJourneyTest::isAboveOtherApplications(const QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // xcb replies are allocated with malloc and belong to the caller, hence std::free as the
    // deleter.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree)
        return false;
    const QSet<xcb_window_t> ours = ownWindows();
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // X lists children from bottom to top, so the walk starts at the front. With a terminal,
    // `window` and a tooltip of this application, listed bottom first, the tooltip is passed over
    // and `window` is reached before the terminal.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        if (children[i] == xcb_window_t(window.winId()))
            return window.windowHandle() && window.windowHandle()->isExposed();
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr),
            &std::free);
        // Unmapped windows hide nothing, and one destroyed since the query has no attributes;
        // neither counts as an obstacle.
        if (!ours.contains(children[i]) && attributes &&
            attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            return false;
    }
    return false;
}

QString XWaylandJourneyTest::xStacking()
{
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    tree.waitForFinished(10000);
    return QString::fromUtf8(tree.readAllStandardOutput());
}

void XWaylandJourneyTest::click(const QWidget& widget)
{
    EXPECT_TRUE(waitFor([&] { return isAboveOtherApplications(*widget.window()); }, 3000))
        << "a window of another application lies above the one clicked\n"
        << xStacking().toStdString();
    const QPoint at = widget.mapToGlobal(widget.rect().center());
    // The approach starts 30 pixels to the side so that the pointer really moves onto the target.
    // It comes from the left unless that could leave the screen: a target at x 500 starts from
    // 470, one at x 20 from 50 rather than -10.
    ASSERT_TRUE(pointer->move(at + QPoint(at.x() > 40 ? -30 : 30, 0)))
        << pointer->error().toStdString();
    ASSERT_TRUE(pointer->move(at)) << pointer->error().toStdString();
    EXPECT_TRUE(waitFor([&] { return widget.underMouse(); }, 3000))
        << "the pointer did not reach the widget";
    ASSERT_TRUE(pointer->click(at)) << pointer->error().toStdString();
}

// Unlike click(), this does not check the stacking, so the window to drag in must already be in
// front.
void XWaylandJourneyTest::drag(QPoint from, QPoint to)
{
    // From elsewhere, as in a click: the X server has the pointer where the press comes.
    ASSERT_TRUE(pointer->move(from + QPoint(from.x() > 40 ? -30 : 30, 0)))
        << pointer->error().toStdString();
    ASSERT_TRUE(pointer->move(from)) << pointer->error().toStdString();
    ASSERT_TRUE(waitFor([&] { return QCursor::pos() == from; }, 3000))
        << "the pointer did not reach " << from.x() << "," << from.y();
    ASSERT_TRUE(pointer->press(from)) << pointer->error().toStdString();
    // Qt reports the button only after the press event has arrived; moving earlier could lose the
    // start of the drag.
    ASSERT_TRUE(waitFor([] { return QGuiApplication::mouseButtons() == Qt::LeftButton; }))
        << "the press did not reach the application";
    // Steps make it a visible motion instead of one jump: from 100,100 to 200,140 the pointer
    // passes 125,110, 150,120 and 175,130. Multiplying before dividing makes the fourth step land
    // exactly on `to`, which the wait below compares for equality.
    for (int quarter = 1; quarter <= 4; ++quarter)
        ASSERT_TRUE(pointer->move(from + (to - from) * quarter / 4))
            << pointer->error().toStdString();
    // The last move reaches the application before the release.
    ASSERT_TRUE(waitFor([&] { return QCursor::pos() == to; }, 3000))
        << "the pointer did not reach " << to.x() << "," << to.y();
    ASSERT_TRUE(pointer->release(to)) << pointer->error().toStdString();
    ASSERT_TRUE(waitFor([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }))
        << "the release did not reach the application";
}

} // namespace frambolt::test
