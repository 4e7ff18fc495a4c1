// The running shell on the test's X server without a tray (no tray host runs here): how the
// user gets back to the recording bar, and the menu commands that reach the editor windows.
#include "app/windows/shell/application_shell.h"

#include "app/services/font_catalog.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/model/editor_session_builder.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/shell/shell_capture_presentation.h"
#include "app/flows/recording/recording_orchestrator.h"
#include "app/support/app_model_test_support.h"
#include "editor/shell/frambolt_editor_view.h"
#include "app/support/menu_test_support.h"
#include "app/support/recording_test_support.h"

#include "support/event_loop_waits.h"
#include "support/fixtures.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "support/window_manager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class ApplicationShellTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<AuthStateSource>(
            [] { return std::make_unique<SilentAuthStateSource>(); });
        shell = std::make_unique<ApplicationShell>(std::move(options));
        ASSERT_FALSE(shell->hasTray());
        panel = dynamic_cast<RecordingBarPanel*>(&shell->recordingBar());
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override { shell.reset(); }

    void signIn() { test::signInForShortRecordings(shell->model()); }
    std::string logText() const { return shell->model().appLog().logs().join('\n').toStdString(); }
    bool barShows() const
    {
        return panel->isVisible() && panel->bar() && panel->bar()->isVisible();
    }

    EditorWindow* openEditor()
    {
        if (video.isEmpty()) {
            video = media.filePath(QStringLiteral("take.mp4"));
            EXPECT_TRUE(test::generateVideo(video));
        }
        auto* window = static_cast<EditorWindow*>(shell->navigator().openEditorWindow(
            buildEditorSession(QUrl::fromLocalFile(video), std::nullopt)));
        EXPECT_TRUE(test::waitFor(
            [&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        return window;
    }
    // The item titled `title` of a menu or of a submenu of a menu bar.
    static QAction* item(const QWidget& menu, const QString& title)
    {
        for (QAction* action : menu.actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }
    static QAction* editorItem(EditorWindow* window, const QString& menu, const QString& title)
    {
        QMenu* submenu = test::submenuTitled(*window->menuBar(), menu);
        return submenu ? item(*submenu, title) : nullptr;
    }

    QTemporaryDir media;
    QString video;
    std::unique_ptr<ApplicationShell> shell;
    RecordingBarPanel* panel = nullptr;
};

TEST_F(ApplicationShellTest, ASecondLaunchWithoutFilesShowsTheBarOrTheGateBeforeIt)
{
    // Signed out, the bar's usage gate brings up the sign-in window instead.
    shell->model().accountSession().applyAuthState(
        {FramboltAuthStatus::signedOut(), std::nullopt, std::nullopt});
    shell->handleLaunchRequest({});
    ASSERT_TRUE(test::waitFor([&] { return shell->mainWindow().isVisible(); })) << logText();
    EXPECT_FALSE(panel->isVisible());
    shell->mainWindow().hide();

    signIn();
    shell->handleLaunchRequest({});
    ASSERT_TRUE(test::waitFor([&] { return barShows(); })) << logText();
}

// "Check for updates..." opens the one updates window and starts a check there; with no
// release feed configured the check says so and nothing is fetched.
TEST_F(ApplicationShellTest, CheckForUpdatesOpensTheUpdatesWindowAndChecks)
{
    EXPECT_FALSE(shell->navigator().updatesWindow());
    emit shell->menu().aboutToShow();
    QAction* check = item(shell->menu(), QStringLiteral("Check for updates..."));
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->isEnabled());
    check->trigger();
    QWidget* window = shell->navigator().updatesWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(shell->updateCheck().statusMessage());
    EXPECT_TRUE(shell->updateCheck().statusIsError());
    EXPECT_FALSE(shell->updateCheck().isCheckingForUpdates());

    window->close();
    emit shell->menu().aboutToShow();
    item(shell->menu(), QStringLiteral("Check for updates..."))->trigger();
    EXPECT_EQ(shell->navigator().updatesWindow(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ApplicationShellTest, TheBarComesBackWhenTheMainWindowClosesWithNoEditorOpen)
{
    signIn();
    // "Show Logs" gives the main window the logs and puts the bar away...
    emit shell->menu().aboutToShow();
    QAction* logs = item(shell->menu(), QStringLiteral("Show Logs"));
    ASSERT_NE(logs, nullptr);
    logs->trigger();
    ASSERT_TRUE(test::waitFor([&] { return shell->mainWindow().isVisible(); }));
    EXPECT_FALSE(panel->isVisible());
    // ...until the main window closes.
    shell->mainWindow().close();
    ASSERT_TRUE(test::waitFor([&] { return barShows(); })) << logText();

    // With an editor open the editor is what remains; its Capture menu offers the bar.
    panel->hide();
    EditorWindow* editor = openEditor();
    shell->mainWindow().show();
    shell->mainWindow().close();
    test::settle();
    EXPECT_FALSE(panel->isVisible());
    QAction* showBar =
        editorItem(editor, QStringLiteral("Capture"), QStringLiteral("Show Recording Bar"));
    ASSERT_NE(showBar, nullptr);
    ASSERT_TRUE(showBar->isEnabled());
    showBar->trigger();
    EXPECT_TRUE(test::waitFor([&] { return barShows(); }));

    // The end of a capture (a selection, a screenshot, a recording) brings it back as well.
    panel->hide();
    emit shell->flows().recordingOrchestrator().showRecordingBarRequested();
    EXPECT_TRUE(test::waitFor([&] { return barShows(); }));
}

TEST_F(ApplicationShellTest, EveryBarControlExplainsItselfAndALaunchBringsAHiddenBarBack)
{
    signIn();
    shell->handleLaunchRequest({});
    ASSERT_TRUE(test::waitFor([&] { return barShows(); })) << logText();
    const QList<BarControl*> controls = panel->bar()->findChildren<BarControl*>();
    ASSERT_GE(controls.size(), 9);
    for (const BarControl* control : controls)
        EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();

    EXPECT_TRUE(panel->bar()->testAttribute(Qt::WA_AlwaysShowToolTips));

    // The close button hides the idle bar; launching the application again brings it back.
    panel->bar()->closeButton().click();
    EXPECT_FALSE(panel->isVisible());
    shell->handleLaunchRequest({});
    EXPECT_TRUE(test::waitFor([&] { return barShows(); }));
}

TEST_F(ApplicationShellTest, EditorWindowsOpenOnScreenAndClearOfTheBar)
{
    signIn();
    shell->handleLaunchRequest({});
    ASSERT_TRUE(test::waitFor([&] { return barShows(); })) << logText();
    const QRect bar = panel->bar()->frameGeometry();
    EditorWindow* editor = openEditor();
    const QRect available = editor->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(editor->frameGeometry()))
        << editor->frameGeometry().x() << "," << editor->frameGeometry().y();
    EXPECT_FALSE(editor->frameGeometry().intersects(bar));
}

// Under a window manager (real frames): a second editor cascades from the first, so both
// stay in view, each with its frame on screen.
TEST_F(ApplicationShellTest, ASecondEditorCascadesFromTheFirst)
{
    test::WindowManager manager;
    ASSERT_TRUE(manager.manages());
    signIn();
    EditorWindow* first = openEditor();
    // The frame arrives once the window manager has taken the window in.
    ASSERT_TRUE(test::waitFor([&] { return first->frameGeometry() != first->geometry(); }));
    EditorWindow* second = openEditor();
    ASSERT_TRUE(test::waitFor([&] { return second->frameGeometry() != second->geometry(); }));
    test::settle();
    const QRect available = first->screen()->availableGeometry();
    for (const EditorWindow* editor : {first, second})
        EXPECT_TRUE(available.contains(editor->frameGeometry()))
            << editor->frameGeometry().x() << "," << editor->frameGeometry().y() << " "
            << editor->frameGeometry().width() << "x" << editor->frameGeometry().height();
    EXPECT_EQ(second->frameGeometry().topLeft() - first->frameGeometry().topLeft(), QPoint(32, 32));
    const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        first->screen()->grabWindow(0).save(QDir(dir).filePath("editors-cascaded.png"));
}

// Under a window manager: the main window, placed while small (the logs), grows into the
// permissions guide from the menu; its frame stays on the screen.
// The notices file scripts/setup gathers from the shipped typefaces' licences is what the
// menu's "Open Font Licenses" opens.
TEST_F(ApplicationShellTest, OpenFontLicensesIsOfferedForTheNoticesOfEveryShippedTypeface)
{
    const auto notices = FramboltFontCatalog::bundledFontNoticesURL();
    ASSERT_TRUE(notices.has_value()) << "no font notices: run scripts/setup node";
    QFile file(notices->toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QDir fonts(test::sourceTreePath(QStringLiteral("resources/Fonts")));
    const QStringList families = fonts.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(families.isEmpty());
    for (const QString& family : families)
        EXPECT_TRUE(text.contains(QStringLiteral("## ") + family)) << family.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SIL Open Font License")));

    emit shell->menu().aboutToShow();
    QAction* licenses = item(shell->menu(), QStringLiteral("Open Font Licenses"));
    ASSERT_NE(licenses, nullptr);
    EXPECT_TRUE(licenses->isEnabled());
}

TEST_F(ApplicationShellTest, TheMainWindowGrownIntoTheGuideKeepsItsFrameOnScreen)
{
    test::WindowManager manager;
    ASSERT_TRUE(manager.manages());
    signIn();
    QWidget& window = shell->mainWindow();
    item(shell->menu(), QStringLiteral("Show Logs"))->trigger();
    // The window manager frames it (slow to answer on a loaded machine).
    ASSERT_TRUE(test::waitFor([&] { return window.frameGeometry() != window.geometry(); }, 15000));
    const QSize small = window.size();
    // Low on the screen, where the small window still fits.
    window.move(700, 480);
    ASSERT_TRUE(test::waitFor([&] { return window.pos() == QPoint(700, 480); }));

    item(shell->menu(), QStringLiteral("Show Permissions Setup"))->trigger();
    ASSERT_TRUE(test::waitFor([&] { return window.height() > small.height(); }));
    const QRect available = window.screen()->availableGeometry();
    EXPECT_TRUE(test::waitFor([&] { return available.contains(window.frameGeometry()); }))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window.screen()->grabWindow(0).save(QDir(dir).filePath("guide-on-screen.png"));
}

TEST_F(ApplicationShellTest, ShowCodeOpensCodeModeInThePreferredEditor)
{
    signIn();
    // No editor: the model says so.
    emit shell->menu().aboutToShow();
    QAction* trayShowCode = item(shell->menu(), QStringLiteral("Show Code"));
    ASSERT_NE(trayShowCode, nullptr);
    ASSERT_TRUE(trayShowCode->isEnabled());
    trayShowCode->trigger();
    ASSERT_TRUE(shell->model().activeAlert().has_value());
    EXPECT_EQ(shell->model().activeAlert()->title, QStringLiteral("No Project Open"));
    shell->model().setActiveAlert(std::nullopt);

    EditorWindow* first = openEditor();
    EditorWindow* second = openEditor();
    ASSERT_NE(first, second);
    // From an editor's Window menu: the editor the user works in (the active one).
    first->activateWindow();
    ASSERT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == first; }));
    QAction* showCode = editorItem(first, QStringLiteral("Window"), QStringLiteral("Show Code"));
    ASSERT_NE(showCode, nullptr);
    ASSERT_TRUE(showCode->isEnabled());
    showCode->trigger();
    EXPECT_TRUE(first->editor().state().panels.isCodeModeWindowPresented);
    EXPECT_FALSE(second->editor().state().panels.isCodeModeWindowPresented);
    EXPECT_FALSE(shell->model().activeAlert().has_value());

    // From the application menu: the editor in front.
    // (The first editor's code window may hold the focus: the application is told directly.)
    QApplication::setActiveWindow(second);
    ASSERT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == second; }));
    emit shell->menu().aboutToShow();
    item(shell->menu(), QStringLiteral("Show Code"))->trigger();
    EXPECT_TRUE(second->editor().state().panels.isCodeModeWindowPresented);
}

TEST_F(ApplicationShellTest, AddToExistingReachesThePreferredEditor)
{
    signIn();
    EditorWindow* first = openEditor();
    EditorWindow* second = openEditor();
    std::map<EditorWindow*, int> appended;
    for (EditorWindow* window : {first, second})
        window->editor().windowActionHooks().appendCapturedSessionToTimeline =
            [&appended, window](const EditorSession&) { ++appended[window]; };
    first->activateWindow();
    ASSERT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == first; }));
    ShellCapturePresentation presentation(shell->navigator(), shell->opener(),
                                          shell->model().editorWindowNotices());
    EXPECT_TRUE(presentation.appendCaptureSessionToExistingEditor(
        buildEditorSession(QUrl::fromLocalFile(video), std::nullopt)));
    EXPECT_EQ(appended[first], 1);
    EXPECT_EQ(appended[second], 0);
}

} // namespace
} // namespace frambolt
