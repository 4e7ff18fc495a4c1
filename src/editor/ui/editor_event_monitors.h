#pragma once

// The editor's key and click monitors: application-wide event filters, so that they see every
// key press and mouse press of the application for as long as they are installed, in every
// window. Each editor installs its own; the key monitor acts only while its editor's window
// is the application's key window, so with several editors open exactly one acts on a key.
//
// Thread contract: main thread only.

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;
class QWindow;

namespace frambolt {

class EditorReadPort;
class KeyboardController;
class WorkspaceController;

// True when `widget` or one of its parents is a text input that accepts typing.
bool isEditableTextInput(const QWidget* widget);

class EditorEventMonitors {
public:
    // `window` is the editor's top-level window.
    EditorEventMonitors(const EditorReadPort& reads, WorkspaceController& workspace,
                        KeyboardController& keyboard, QWidget* window);
    ~EditorEventMonitors();
    EditorEventMonitors(const EditorEventMonitors&) = delete;
    EditorEventMonitors& operator=(const EditorEventMonitors&) = delete;

    // Key presses in the editor's window go to the editor's keyboard commands
    // (KeyboardController::handleEditorKeyDown), with whether a text input holds the keyboard;
    // a key the editor used up is claimed from the menus' shortcuts, every other key passes
    // on. Installing twice installs once.
    void installKeyMonitor();
    // Mouse presses anywhere: while a sidebar text input holds the keyboard, a press that
    // does not land on a text input ends that focus once the press has been delivered. The
    // press always passes on.
    void installSidebarFocusClickMonitor();
    void removeKeyMonitor();
    void removeSidebarFocusClickMonitor();
    bool hasKeyMonitor() const { return m_keyMonitor != nullptr; }
    bool hasSidebarFocusClickMonitor() const { return m_clickMonitor != nullptr; }

private:
    const EditorReadPort& m_reads;
    WorkspaceController& m_workspace;
    KeyboardController& m_keyboard;
    QPointer<QWidget> m_window;
    std::unique_ptr<QObject> m_keyMonitor;
    std::unique_ptr<QObject> m_clickMonitor;
};

} // namespace frambolt
