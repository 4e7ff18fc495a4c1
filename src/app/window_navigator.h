#pragma once

#include "project/editor_session.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>

class QWidget;

namespace frambolt {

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
    int registeredWindowCount() const { return static_cast<int>(m_windows.size()); }

signals:
    void editorWindowOpened(QWidget* window);

private:
    void unregister(QWidget* window);

    EditorWindowFactory m_factory;
    std::map<QString, QPointer<QWidget>> m_windows;
};

} // namespace frambolt
