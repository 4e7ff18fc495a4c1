#pragma once

#include "app/tray_menu.h"
#include "project/editor_session.h"

#include <QMainWindow>

#include <optional>

class QLabel;
class QSettings;

namespace frambolt {

class AppModel;
class FramboltEditorView;

// The window of one project: a menu bar with the application, File, Capture and Window
// commands around the project's editor (content 1360 × 900, at least 1024 × 768). The editor
// is built from the session; when the window is first shown it takes up its project file
// and saves the project once. Until the editing views exist, the content summarises the
// project.
//
// Thread contract: main thread only.
class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    // With a model, the Capture menu follows its recording state and stored shortcuts.
    // `editorSettings` holds the editor's stored settings and outlives the window.
    EditorWindow(const EditorSession& session, const AppModel* model, const MenuCommands& commands,
                 QSettings& editorSettings, QWidget* parent = nullptr);
    ~EditorWindow() override;

    const EditorSession& session() const { return m_session; }
    FramboltEditorView& editor() { return *m_editor; }
    // The project file the editor saves into; none until it has one.
    std::optional<QUrl> projectFileURL() const;

signals:
    // The editor's project file changed (a first save, a rename).
    void projectFileURLChanged(const QUrl& url);

protected:
    void showEvent(QShowEvent* event) override;
    // Waits for the project's last write, so its save status is final before the window goes.
    void closeEvent(QCloseEvent* event) override;

private:
    void showProjectFile();

    EditorSession m_session;
    FramboltEditorView* m_editor = nullptr;
    QLabel* m_projectFileLabel = nullptr;
    bool m_hasAppeared = false;
};

} // namespace frambolt
