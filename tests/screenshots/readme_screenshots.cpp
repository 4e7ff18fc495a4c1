// Makes the README's pictures from the running application: the same shell scripts/run starts,
// on a virtual display with openbox, a fresh home and the local identity emulator. It signs up,
// opens a generated recording in an editor, writes a caption on it, opens the export options
// and exports, then keeps one frame of the exported file.
//
//   readme_screenshots <output folder>
//
// scripts/screenshots runs it under tests/support/run_isolated.sh --x11 --sound. Nothing
// compares the pictures; they are remade whenever the look changes.
#include "app/windows/shell/application_shell.h"
#include "app/windows/shell/application_startup.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/main_window/sign_in_widget.h"
#include "app/windows/shell/window_navigator.h"
#include "app/support/app_model_test_support.h"

#include "editor/canvas/canvas_controller.h"
#include "editor/model/editor_look_edit.h"
#include "editor/editor_settings.h"
#include "editor/export/export_controller.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/workspace/workspace_controller.h"
#include "editor/preview/preview_controller.h"
#include "editor/preview/preview_playback.h"
#include "editor/ui/preview/live_preview_stage_widget.h"
#include "editor/ui/chrome_button.h"
#include "editor/ui/shell/editor_top_bar.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/export/export_options_panel.h"
#include "platform/secret_store.h"

#include "support/auth_emulator.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "support/window_manager.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QAbstractButton>
#include <QPushButton>
#include <QScreen>

#include <cstdio>
#include <memory>

namespace frambolt::screenshots {
namespace {

int failed(const char* what, ApplicationShell* shell = nullptr)
{
    std::fprintf(stderr, "readme_screenshots: %s\n", what);
    if (shell)
        std::fprintf(stderr, "%s\n",
                     qPrintable(shell->model().appLog().logs().join(QLatin1Char('\n'))));
    return 1;
}

bool clickButton(QWidget& root, const QString& text)
{
    for (auto* button : root.findChildren<QAbstractButton*>())
        if (button->text() == text) {
            button->click();
            return true;
        }
    return false;
}

// The part of the screen a widget covers, with a margin, as the screen shows it.
QPixmap screenAround(const QWidget& widget, int margin)
{
    const QRect area = QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size())
                           .adjusted(-margin, -margin, margin, margin);
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                        area.height());
}

// The window with the window manager's frame, as the screen shows it.
QPixmap screenOfWindow(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                        frame.height());
}

bool save(const QPixmap& picture, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    const bool saved = picture.save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

int run(const QDir& output)
{
    test::TempHome home;
    test::WindowManager manager;
    if (!manager.manages())
        return failed("openbox could not be started");
    // A calm desktop behind the windows instead of the server's black (ImageMagick sets the
    // root window's background and leaves).
    const QString backdrop = home.filePath(QStringLiteral("backdrop.png"));
    QProcess::execute(QStringLiteral("convert"),
                      {QStringLiteral("-size"), QStringLiteral("1920x1080"),
                       QStringLiteral("gradient:#23314d-#4b6b8f"), backdrop});
    QProcess::execute(QStringLiteral("display"),
                      {QStringLiteral("-window"), QStringLiteral("root"), backdrop});
    test::AuthEmulator emulator;
    if (!emulator.start())
        return failed(qPrintable(emulator.error()));

    // A recording to edit: a moving test pattern with a tone, 1080p.
    const QString recording = home.filePath(QStringLiteral("Product tour.mp4"));
    test::GeneratedVideo video;
    video.width = 1920;
    video.height = 1080;
    video.seconds = 6;
    if (!test::generateVideo(recording, video))
        return failed("ffmpeg could not make the recording");

    AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
    options.environment = emulator.applicationEnvironment();
    options.dialogs = std::make_shared<test::FirstChoiceDialogs>();
    ApplicationShell shell(std::move(options));
    shell.start();
    if (!test::waitFor(
            [&] { return shell.startup().outcome() != ApplicationStartup::Outcome::pending; },
            60000))
        return failed("the application did not start", &shell);

    // Sign up in the local emulator; the recording bar follows.
    auto* dialog = shell.mainWindow().findChild<SignInDialog*>();
    if (!dialog || !clickButton(*dialog, QStringLiteral("Don't have an account? Sign Up")))
        return failed("no sign-in window", &shell);
    dialog->findChild<QLineEdit*>(QStringLiteral("signInEmail"))
        ->setText(QStringLiteral("reader@example.test"));
    dialog->findChild<QLineEdit*>(QStringLiteral("signInPassword"))
        ->setText(QStringLiteral("readme-pictures-1"));
    clickButton(*dialog, QStringLiteral("Create Account"));
    auto& bar = dynamic_cast<RecordingBarPanel&>(shell.recordingBar());
    if (!test::waitFor([&] { return bar.isVisible() && bar.bar()->isVisible(); }, 60000))
        return failed("the recording bar did not show", &shell);
    test::spinEventLoop(500);
    save(screenAround(*bar.bar(), 24), output, QStringLiteral("recording-bar.png"));

    // The recording in its editor, with a caption over it.
    shell.openFiles({recording});
    EditorWindow* window = nullptr;
    if (!test::waitFor(
            [&] {
                const auto windows = shell.navigator().editorWindows();
                window = windows.empty() ? nullptr : qobject_cast<EditorWindow*>(windows.front());
                return window && window->isVisible();
            },
            60000))
        return failed("no editor window opened", &shell);
    FramboltEditorView& editor = window->editor();
    window->setGeometry(
        QGuiApplication::primaryScreen()->availableGeometry().adjusted(80, 60, -80, -140));
    editor.setPlaybackTime(1.5, true);
    editor.controllers().workspace().setActiveTool(EditorTool::text);
    editor.commitLook([](EditorLookEdit& edit) {
        edit.inspector().textAnnotationContent = QStringLiteral("Welcome to the product tour");
    });
    const QSizeF stage(1600, 900);
    const QRectF media(0, 0, 1600, 900);
    editor.controllers().canvas().handleCanvasGestureEnded({800, 760}, {800, 760}, media, stage);
    editor.controllers().workspace().setActiveTool(EditorTool::select);
    editor.deselectAllEditorElements();
    // The stage shows the frame under the playhead once its decoder has it and the renderer
    // has composed it; on a busy machine that takes a while.
    editor.setPlaybackTime(1.5, true);
    auto* stageWidget = window->findChild<LivePreviewStageWidget*>();
    if (!stageWidget)
        return failed("the editor has no stage", &shell);
    if (!test::waitFor(
            [&] {
                return !stageWidget->lastFrame().isNull() &&
                       std::abs(stageWidget->lastFrameTime() - 1.5) < 0.05;
            },
            60000))
        return failed("the stage showed no frame", &shell);
    test::spinEventLoop(500);
    save(screenOfWindow(*window), output, QStringLiteral("editor.png"));

    // The export options the top bar opens.
    const QString exports = home.filePath(QStringLiteral("Exports"));
    QDir().mkpath(exports);
    editor.controllers().exports().setExportDirectory(QUrl::fromLocalFile(exports));
    editor.controllers().workspace().changeStoredSettings([](EditorSettings& settings) {
        settings.setExportTarget(EditorExportTarget::video);
        settings.setExportResolution(EditorExportResolution::p1080);
        settings.setExportFPS(EditorExportFPS::fps30);
    });
    auto* panel = window->findChild<ExportOptionsPanel*>();
    if (!panel)
        return failed("the editor has no export options", &shell);
    auto* topBar =
        static_cast<EditorTopBar*>(window->workspace().slotWidget(WorkspaceSlot::topBar));
    if (ChromeButton* exportButton = topBar->control(QStringLiteral("top_export_action")))
        exportButton->click();
    if (!test::waitFor([&] { return panel->isVisible(); }, 10000))
        return failed("the export options did not open", &shell);
    test::spinEventLoop(500);
    save(screenOfWindow(*window), output, QStringLiteral("export-options.png"));
    panel->hide();

    // The export, and a frame of the file it wrote.
    editor.controllers().exports().startExport(false);
    if (!test::waitFor([&] { return !editor.state().exportProgress.isExporting; }, 10 * 60'000))
        return failed("the export did not end", &shell);
    const auto written = editor.controllers().exports().lastExportOutputURL();
    if (!written || !QFileInfo::exists(written->toLocalFile()))
        return failed("the export wrote no file", &shell);
    const QString frame = output.filePath(QStringLiteral("export-frame.png"));
    if (!test::runFfmpeg({QStringLiteral("-ss"), QStringLiteral("2"), QStringLiteral("-i"),
                          written->toLocalFile(), QStringLiteral("-frames:v"), QStringLiteral("1"),
                          QStringLiteral("-vf"), QStringLiteral("scale=1280:-2"), frame}))
        return failed("ffmpeg could not read the export");
    std::printf("wrote %s\n", qPrintable(frame));

    window->close();
    test::waitFor([&] { return shell.navigator().editorWindows().empty(); }, 30000);
    return 0;
}

} // namespace
} // namespace frambolt::screenshots

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Frambolt"));
    QApplication::setOrganizationName(QStringLiteral("Frambolt"));
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 2) {
        std::fprintf(stderr, "usage: readme_screenshots <output folder>\n");
        return 2;
    }
    const QDir output(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    if (!QDir().mkpath(output.path()))
        return frambolt::screenshots::failed("the output folder cannot be made");
    return frambolt::screenshots::run(output);
}
