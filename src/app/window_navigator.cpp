/*
 * Keeps a map from project file to editor window, so that opening a project twice leads to the
 * same window. Opening looks in the map first and calls the factory only on a miss; a rename moves
 * the entry, and the window's destruction removes it. Windows of sessions without a project file
 * are shown but never enter the map.
 */
#include "app/window_navigator.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace frambolt {

WindowNavigator::WindowNavigator(EditorWindowFactory factory, QObject* parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
}

QString WindowNavigator::windowKey(const QUrl& projectFile)
{
    const QString path = projectFile.isLocalFile() ? projectFile.toLocalFile() : projectFile.path();
    const QFileInfo info(path);
    // Empty when the file does not exist; "/p/x/../a" then becomes "/p/a" through the fallback,
    // without symbolic links being resolved.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QWidget* WindowNavigator::editorWindow(const QUrl& projectFile) const
{
    const auto it = m_windows.find(windowKey(projectFile));
    return it == m_windows.end() ? nullptr : it->second.data();
}

QWidget* WindowNavigator::openEditorWindow(const EditorSession& session)
{
    if (session.projectFileURL) {
        // A window found here is reused as it is: the new session is not passed to it and
        // `editorWindowOpened` is not emitted.
        if (QWidget* existing = editorWindow(*session.projectFileURL)) {
            if (existing->isMinimized())
                existing->showNormal();
            existing->show();
            existing->raise();
            existing->activateWindow();
            return existing;
        }
    }
    QWidget* window = m_factory ? m_factory(session) : nullptr;
    if (!window)
        return nullptr;
    window->setObjectName(QStringLiteral("frambolt.editor.window"));
    // Closing deletes the window, which is what triggers `unregister` below.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (session.projectFileURL) {
        m_windows[windowKey(*session.projectFileURL)] = window;
        connect(window, &QObject::destroyed, this, [this, window] { unregister(window); });
    }
    window->show();
    window->raise();
    window->activateWindow();
    emit editorWindowOpened(window);
    return window;
}

void WindowNavigator::projectFileRenamed(const QUrl& from, const QUrl& to)
{
    // The old file no longer exists, so its key is found among the registered windows by
    // the key it had when it was registered.
    const QString oldKey = windowKey(from);
    auto it = m_windows.find(oldKey);
    if (it == m_windows.end())
        return;
    // Copied before the erase, which destroys the map's own pointer.
    QPointer<QWidget> window = it->second;
    m_windows.erase(it);
    if (window)
        m_windows[windowKey(to)] = window;
}

void WindowNavigator::unregister(QWidget* window)
{
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        // Qt clears a `QPointer` before it emits `destroyed`, so the null test is the one that
        // catches the dying window. Searching by value also works after a rename has changed the
        // key.
        if (it->second.isNull() || it->second.data() == window)
            it = m_windows.erase(it);
        else
            ++it;
    }
}

} // namespace frambolt
