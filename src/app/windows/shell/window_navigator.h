#pragma once

#include "app/model/state/app_model_state.h"
#include "app/windows/capture/capture_preview_panel.h"
#include "app/windows/settings/frambolt_settings_view.h"
#include "project/editor_session.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <optional>

class QWidget;

namespace frambolt {

class AppFlows;
class AppModel;
class EditorWindowNotices;

class AccountWindowHost;

// Opens each project in its own editor window and finds that window again. Windows are
// registered under the project file's canonical path, so the same file reached through a
// symbolic link or a path with ".." still finds its one window.
//
// Thread contract: main thread only.
class WindowNavigator : public QObject {
    Q_OBJECT
public:
    // Builds the window of a session; the navigator shows and registers it.
    using EditorWindowFactory = std::function<QWidget*(const EditorSession&)>;

    explicit WindowNavigator(EditorWindowFactory factory, QObject* parent = nullptr);
    ~WindowNavigator() override;

    // The registration key of a project file: its canonical path when the file exists, else
    // its absolute path with "." and ".." resolved.
    static QString windowKey(const QUrl& projectFile);

    // Brings the registered window of the session's project file forward, or opens a new
    // editor window for the session (registered when the session has a project file).
    QWidget* openEditorWindow(const EditorSession& session);
    // The open editor window of a project file, or null.
    QWidget* editorWindow(const QUrl& projectFile) const;
    // Keeps the window of a renamed project file registered under its new name.
    void projectFileRenamed(const QUrl& from, const QUrl& to);
    // Registers an open editor window under the project file it now edits (a first save gives
    // a new project its file), dropping what it was registered under; none unregisters it.
    // Another window registered under the same file loses that entry.
    void setProjectURL(QWidget* window, const std::optional<QUrl>& projectFile);
    // Un-minimises the window, brings it to the front and activates it.
    static void focus(QWidget* window);
    int registeredWindowCount() const { return static_cast<int>(m_windows.size()); }
    // The open editor windows in the order they were opened, with or without a project file.
    std::vector<QWidget*> editorWindows() const;
    // The editor window a menu command acts on, first match wins: the active window when it
    // is an editor window, the last opened one that is visible and not minimised, the last
    // opened one; null when no editor window is open.
    QWidget* preferredEditorWindowForInteraction() const;
    // The number an editor window answers to in the editor window notices: its
    // `editorWindowNumber` property; none for a window without one.
    static std::optional<int> editorWindowNumber(const QWidget* window);
    // Brings the preferred editor window forward and asks it, through `notices`, to show its
    // code; false (nothing asked) when no editor window is open.
    bool showCodeWindowForPreferredEditor(EditorWindowNotices& notices);

    // The capture preview card shown after a capture (see CapturePreviewPanel).
    void showCapturePreview(const EditorSession& session, std::function<void()> onOpenEditor,
                            std::optional<std::function<void()>> onAddToExisting,
                            std::function<void()> onSaveToDesktop, std::function<void()> onDiscard,
                            const QString& notice = {},
                            const std::optional<CapturePreviewStill>& still = std::nullopt)
    {
        m_capturePreview.showCapturePreview(session, std::move(onOpenEditor),
                                            std::move(onAddToExisting), std::move(onSaveToDesktop),
                                            std::move(onDiscard), notice, still);
    }
    void dismissCapturePreview(bool runHandler)
    {
        m_capturePreview.dismissCapturePreview(runHandler);
    }
    CapturePreviewPanel& capturePreviewPanel() { return m_capturePreview; }
    void setCaptureRunning(bool running) { m_capturePreview.setCaptureRunning(running); }

    // The model and services of the settings window; without them openSettingsWindow does
    // nothing.
    void attachSettingsWindow(AppModel& model, AppFlows& flows, SettingsWindowServices services);
    // Selects `tab` (when given) in the model, then shows the one settings window with a fresh
    // view, creating it at the first call, and brings it to the front.
    void openSettingsWindow(std::optional<FramboltSettingsTab> tab = std::nullopt);
    // The settings window once it exists, else null.
    QWidget* settingsWindow() const;
    // What builds the updates window; without it openUpdatesWindow does nothing.
    void attachUpdatesWindow(std::function<QWidget*()> factory);
    // Shows the one updates window, creating it at the first call, and brings it to the
    // front. It is kept when closed.
    void openUpdatesWindow();
    // The updates window once it exists, else null.
    QWidget* updatesWindow() const { return m_updatesWindow.get(); }

    // The signed-in user's AI usage window: one window, fresh content at each opening.
    QWidget* openAIUsageLogWindow(AppModel& model);
    QWidget* aiUsageLogWindow() const;
    // The administrator's user management window (960 x 680): one window, reused, with a new
    // view at each opening. Returns the window.
    QWidget* openManageUsersWindow(AppModel& model);

signals:
    void editorWindowOpened(QWidget* window);
    void settingsWindowCreated(QWidget* window);

private:
    void unregister(QWidget* window);

    EditorWindowFactory m_factory;
    std::map<QString, QPointer<QWidget>> m_windows;
    std::vector<QPointer<QWidget>> m_openWindows;
    CapturePreviewPanel m_capturePreview;
    AppModel* m_settingsModel = nullptr;
    AppFlows* m_settingsFlows = nullptr;
    SettingsWindowServices m_settingsServices;
    std::unique_ptr<QWidget> m_settingsWindow;
    std::function<QWidget*()> m_updatesWindowFactory;
    std::unique_ptr<QWidget> m_updatesWindow;
    std::unique_ptr<AccountWindowHost> m_aiUsageLogWindow;
    std::unique_ptr<AccountWindowHost> m_manageUsersWindow;
};

} // namespace frambolt
