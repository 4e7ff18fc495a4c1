#pragma once

#include "project/editor_session.h"

#include <QObject>

namespace frambolt {

// What the application asks of its open editor windows. The menus, the window navigator and
// the capture flow emit these; every editor window listens and acts only on what is meant for
// it: the focused window for the menu commands, the numbered window for the others. Window
// numbers are the editors' own (`EditorWindow::editorWindowNumber`).
//
// Thread contract: main thread only; listeners run synchronously, in connection order.
class EditorWindowNotices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The File menu's "Save to Version History", for the focused editor window.
    void saveFocusedEditorToVersionHistory();
    // The File menu's "Duplicate Project", for the focused editor window.
    void duplicateFocusedEditorProject();
    // The editor window numbered `windowNumber` presents its code window.
    void showEditorCode(int windowNumber);
    // The editor window numbered `windowNumber` appends the captured `session` to its
    // timeline.
    void appendCaptureSessionToEditor(int windowNumber, const EditorSession& session);
};

} // namespace frambolt
