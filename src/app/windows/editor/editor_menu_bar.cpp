/*
 * Builds the editor window's menus out of a set of commands, where an empty command gives a
 * greyed-out item. The File and Capture menus have fill functions that clear and rebuild them,
 * because their contents change while the window is open. File is refilled each time it opens;
 * Capture is refilled when the recording state or a shortcut setting changes. The signal handlers
 * copy the commands, so the caller's set need not outlive the build.
 */
#include "app/windows/editor/editor_menu_bar.h"

#include "app/flows/capture/capture_control.h"
#include "app/services/global_hot_key_registration.h"
#include "platform/settings_store.h"
#include "app/windows/menus/recent_files_menu.h"
#include "app/model/editor_window_notices.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace frambolt {

namespace {

QAction* add(QMenu* menu, const QString& title, const std::function<void()>& action,
             const QKeySequence& shortcut = {})
{
    QAction* item = menu->addAction(title);
    item->setShortcut(shortcut);
    // An empty command leaves the item visible but disabled and unconnected, since calling an
    // empty std::function would throw.
    item->setEnabled(static_cast<bool>(action));
    if (action)
        QObject::connect(item, &QAction::triggered, menu, [action] { action(); });
    return item;
}

void fillFileMenu(QMenu* file, EditorWindowNotices* notices, const MenuCommands& c)
{
    // QMenu::clear deletes only actions the menu owns, and a submenu's action belongs to the
    // submenu. Without this loop each refill would leave another recent files submenu behind as a
    // child. Nested submenus go with their parents, so direct children are enough.
    for (QMenu* submenu : file->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        file->removeAction(submenu->menuAction());
        submenu->deleteLater();
    }
    file->clear();
    add(file, QStringLiteral("Open Project..."), c.openProject, QKeySequence(Qt::CTRL | Qt::Key_O));
    appendOpenRecentMenu(*file, c.openRecentFile);
    file->addSeparator();
    // The item keeps the plain pointer, so the notices object must outlive this menu.
    add(file, QStringLiteral("Save to Version History"),
        [notices] { emit notices->saveFocusedEditorToVersionHistory(); });
    add(file, QStringLiteral("Duplicate Project"),
        [notices] { emit notices->duplicateFocusedEditorProject(); });
}

void fillCaptureMenu(QMenu* capture, const SettingsStore* settings, const CaptureControl* flow,
                     const MenuCommands& c)
{
    capture->clear();
    add(capture, QStringLiteral("Show Recording Bar"), c.showRecordingBar);
    capture->addSeparator();
    // Without a settings store the default shortcuts are used.
    const ShortcutSettings shortcuts =
        settings ? ShortcutSettings::load(*settings) : ShortcutSettings{};
    const auto select = [&](CaptureMode mode) -> std::function<void()> {
        // The empty function has to be passed on as it is: a lambda wrapped around it would count
        // as a command, and add would enable an item that cannot run.
        if (!c.startSelection)
            return {};
        return [start = c.startSelection, mode] { start(mode); };
    };
    add(capture, QStringLiteral("Select Display"), select(CaptureMode::display),
        selectionKeySequence(shortcuts, CaptureMode::display));
    add(capture, QStringLiteral("Select Window"), select(CaptureMode::window),
        selectionKeySequence(shortcuts, CaptureMode::window));
    add(capture, QStringLiteral("Select Area"), select(CaptureMode::region),
        selectionKeySequence(shortcuts, CaptureMode::region));
    // Pause and Stop exist only during a recording; at other times the menu ends with the three
    // selection items.
    if (!flow || !flow->recordingState().isRecording)
        return;
    const RecordingState& recording = flow->recordingState();
    QAction* pause = add(capture,
                         recording.isRecordingPaused ? QStringLiteral("Resume Recording")
                                                     : QStringLiteral("Pause Recording"),
                         c.pauseOrResumeRecording);
    // This can only narrow what add decided: an item without a command stays disabled, and one
    // with a command is disabled while the recording is stopping or a pause change is under way.
    // Stop Recording is not held back this way.
    pause->setEnabled(pause->isEnabled() && !recording.isStoppingRecording &&
                      !recording.isChangingRecordingPauseState);
    add(capture, QStringLiteral("Stop Recording"), c.stopRecording);
}

} // namespace

void buildEditorMenuBar(QMenuBar& bar, QWidget& window, const SettingsStore* settings,
                        const CaptureControl* recording, EditorWindowNotices& notices,
                        const MenuCommands& c)
{
    QMenu* app = bar.addMenu(QStringLiteral("Frambolt"));
    add(app, QStringLiteral("Show settings"), c.showSettings,
        QKeySequence(Qt::CTRL | Qt::Key_Comma));
    add(app, QStringLiteral("Check for Updates..."), c.checkForUpdates);
    app->addSeparator();
    add(app, QStringLiteral("Quit app"), c.quit, QKeySequence::Quit);

    QMenu* file = bar.addMenu(QStringLiteral("File"));
    // Filled now as well as on opening, so that Ctrl+O works before the menu has been opened once.
    fillFileMenu(file, &notices, c);
    // The recent projects are read from disk each time the menu opens.
    QObject::connect(file, &QMenu::aboutToShow, file,
                     [file, notices = &notices, c] { fillFileMenu(file, notices, c); });

    QMenu* capture = bar.addMenu(QStringLiteral("Capture"));
    fillCaptureMenu(capture, settings, recording, c);
    // Both objects are needed to follow changes; if either is null, the Capture menu keeps its
    // first contents.
    if (settings && recording) {
        // The menu's shortcuts work while it is closed, so it follows changes at once.
        QPointer<const SettingsStore> watchedSettings(settings);
        // The refill reads both objects whichever of them sent the signal, so each is watched in
        // case the other outlives it.
        QPointer<const CaptureControl> watchedRecording(recording);
        const auto refill = [capture, watchedSettings, watchedRecording, c] {
            if (watchedSettings && watchedRecording)
                fillCaptureMenu(capture, watchedSettings.data(), watchedRecording.data(), c);
        };
        // The menu is the context object, so the connections end with it and refill never runs on
        // a deleted menu.
        QObject::connect(recording, &CaptureControl::recordingStateChanged, capture, refill);
        QObject::connect(settings, &SettingsStore::valueChanged, capture,
                         [refill](const QString& key) {
                             // Other settings are ignored, so storing an unrelated value does not
                             // rebuild the menu.
                             if (ShortcutSettings::isShortcutKey(key))
                                 refill();
                         });
    }

    QMenu* windowMenu = bar.addMenu(QStringLiteral("Window"));
    // The pointer reads null once the window is destroyed, and Minimize then does nothing.
    QPointer<QWidget> target(&window);
    add(
        windowMenu, QStringLiteral("Minimize"),
        [target] {
            if (target)
                target->showMinimized();
        },
        QKeySequence(Qt::CTRL | Qt::Key_M));
    windowMenu->addSeparator();
    add(windowMenu, QStringLiteral("Show Code"), c.showCode);
    add(windowMenu, QStringLiteral("Show Logs"), c.showLogs);
}

} // namespace frambolt
