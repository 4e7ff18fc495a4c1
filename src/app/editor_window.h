#pragma once

#include "app/tray_menu.h"
#include "project/editor_session.h"

#include <QMainWindow>

namespace frambolt {

// The window of one project: a menu bar with the application, File, Capture and Window
// commands around the project's editor content (content 1360 × 900, at least 1024 × 768).
//
// Thread contract: main thread only.
class AppModel;

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    // `content` becomes the central widget (a summary of the session when null). With a
    // model, the Capture menu follows its recording state and stored shortcuts.
    EditorWindow(const EditorSession& session, const MenuCommands& commands,
                 QWidget* content = nullptr, QWidget* parent = nullptr);
    EditorWindow(const EditorSession& session, const AppModel* model, const MenuCommands& commands,
                 QWidget* content = nullptr, QWidget* parent = nullptr);

    const EditorSession& session() const { return m_session; }

private:
    EditorSession m_session;
};

} // namespace frambolt
