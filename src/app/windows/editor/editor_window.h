#pragma once

#include "app/windows/editor/editor_account_parts.h"
#include "app/windows/menus/tray_menu.h"
#include "cloud/ai/ai_access.h"
#include "project/editor_session.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace frambolt {

class CameraSource;
class CaptureControl;
class EditorCaptionServices;
class EditorEventMonitors;
class EditorWindowNotices;
class EditorWorkspace;
class FramboltEditorView;
class PermissionGuide;
class SettingsStore;
class SystemSleepMonitor;
class ToastService;

// What an editor window shows of the application and reaches it through; every part outlives
// the window.
struct EditorWindowParts {
    // The AI features' and the publish panel's account, usage, settings and log; the quick
    // recordings' capture sources, format and log.
    EditorAccountParts account;
    // The AI access port every AI feature of the window shares.
    AIAccess ai;
    // The Capture menu's stored shortcuts and the recording state it follows.
    const SettingsStore& settings;
    const CaptureControl& capture;
    // The permission guide a quick recording opens.
    PermissionGuide& guide;
    // The application's camera reader, which the lane recordings share; none for a window on
    // its own, whose lane recordings read the cameras themselves.
    std::shared_ptr<CameraSource> camera;
    // The application's toasts; none for a window on its own, whose notices go to the log.
    ToastService* toasts = nullptr;
};

// What to do with a closing window whose project could not be saved.
struct UnsavedCloseDecision {
    enum class Kind { saveElsewhere, closeWithoutSaving, keepOpen };
    Kind kind = Kind::keepOpen;
    QUrl url; // the other file, for saveElsewhere
};

// The window of one project: a menu bar with the application, File, Capture and Window
// commands around the project's editor workspace (content 1360 × 900, at least 1024 × 768).
// The editor is built from the session and started when the window is first shown. Each
// window gets a number of its own at creation; the editor window notices that name a window
// act only in that one, and the menu commands only in the focused editor window.
//
// Closing saves the project through the save chain and waits for the write; when it cannot
// be saved, the window offers to save it elsewhere instead of losing the work silently.
//
// Thread contract: main thread only.
class EditorWindow : public QMainWindow {
    Q_OBJECT
    // The number the window answers to in the editor window notices; unique within the
    // process.
    Q_PROPERTY(int editorWindowNumber READ editorWindowNumber CONSTANT)
public:
    // With `parts` (the window copies them), the Capture menu follows the recording state and
    // stored shortcuts, and the AI features, publishing and quick recordings reach the
    // account; without them the window runs alone. The window listens to `notices` and its menu
    // announces there; its export hears the system's sleep and wake from `sleepMonitor`. `notices`,
    // `editorSettings` (the editor's stored settings) and `sleepMonitor` outlive the window.
    EditorWindow(const EditorSession& session, const EditorWindowParts* parts,
                 EditorWindowNotices& notices, const MenuCommands& commands,
                 QSettings& editorSettings, SystemSleepMonitor& sleepMonitor,
                 QWidget* parent = nullptr);
    ~EditorWindow() override;

    const EditorSession& session() const { return m_session; }
    FramboltEditorView& editor() { return *m_editor; }
    EditorWorkspace& workspace() { return *m_workspace; }
    int editorWindowNumber() const { return m_windowNumber; }
    const EditorEventMonitors& monitors() const { return *m_monitors; }
    // The project file the editor saves into; none until it has one.
    std::optional<QUrl> projectFileURL() const;

    // Asked when the project cannot be saved on close; by default a dialog.
    using UnsavedCloseChooser = std::function<UnsavedCloseDecision(const QString& reason)>;
    void setUnsavedCloseChooser(UnsavedCloseChooser chooser)
    {
        m_unsavedCloseChooser = std::move(chooser);
    }

    // Saves the project once more and, when that fails, asks what to do (the chooser): true
    // when the window may go (saved, saved elsewhere, or the user chose to lose the changes),
    // false when the user keeps it open. Closing and quitting both ask this.
    bool settleUnsavedProject();

    // This window is the application's focused window (menu commands act only there).
    bool isFocusedEditorWindow() const;

signals:
    // The editor's project file changed (a first save, a rename).
    void projectFileURLChanged(const QUrl& url);
    // "Duplicate Project" made a copy: its window should open (the navigator's job).
    void openEditorWindowRequested(const EditorSession& session);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Media dropped on the window (inner targets such as the stage take theirs first).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void observeNotices(EditorWindowNotices& notices, SystemSleepMonitor& sleepMonitor);
    // Version history, duplicate, save panel, the editor's alert and the closing teardown.
    void connectProjectMenuCommands();
    // The constructor's steps after the workspace is built: deleting, the clipboard's and the
    // recordings' toasts and the lane recordings' hooks; the AI, publish and export services;
    // pasting, dropping and appending media.
    void connectTimelineCommands();
    void connectEditorServices();
    void logSaveFailures();
    void connectMediaImports();
    UnsavedCloseDecision askWhatToDoWithUnsavedProject(const QString& reason);
    void showEditorAlert();

    EditorSession m_session;
    std::optional<EditorWindowParts> m_parts;
    int m_windowNumber = 0;
    FramboltEditorView* m_editor = nullptr;
    EditorCaptionServices* m_captionServices = nullptr; // a child, made after the editor
    EditorWorkspace* m_workspace = nullptr;
    std::unique_ptr<EditorEventMonitors> m_monitors; // key and click, from start-up on
    UnsavedCloseChooser m_unsavedCloseChooser;
    bool m_hasAppeared = false;
    bool m_closed = false;
    QPointer<QMessageBox> m_alert; // the editor's alert while it is shown
};

} // namespace frambolt
