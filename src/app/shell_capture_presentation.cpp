/*
 * Connects the capture flow to the windows: previews and the window count go to the navigator,
 * opening and dropped files to the opener. Appending a capture goes over the notification bus
 * instead, addressed to one editor by its window number. Both references are kept, so the
 * navigator and the opener must outlive this object.
 */
#include "app/shell_capture_presentation.h"

#include "app/notification_bus.h"
#include "app/project_asset_opener.h"
#include "app/window_navigator.h"

#include <QApplication>

#include <algorithm>

namespace frambolt {

ShellCapturePresentation::ShellCapturePresentation(WindowNavigator& navigator,
                                                   ProjectAssetOpener& opener)
    : m_navigator(navigator), m_opener(opener)
{
}

void ShellCapturePresentation::showCapturePreview(const EditorSession& session,
                                                  CapturePreviewHandlers handlers)
{
    // Stored before the navigator runs, so code called during the presentation already finds the
    // session.
    previewSession = session;
    m_navigator.showCapturePreview(session, std::move(handlers.openEditor),
                                   std::move(handlers.addToExisting),
                                   std::move(handlers.saveToDesktop), std::move(handlers.discard));
}

int ShellCapturePresentation::editorWindowCount() const
{
    return static_cast<int>(m_navigator.editorWindows().size());
}

bool ShellCapturePresentation::appendCaptureSessionToExistingEditor(const EditorSession& session)
{
    const std::vector<QWidget*> editors = m_navigator.editorWindows();
    if (editors.empty())
        return false;
    QWidget* active = QApplication::activeWindow();
    // The active window may be null or not an editor, so it is used only when it is in the list;
    // otherwise the first editor takes the capture.
    QWidget* preferred = std::find(editors.begin(), editors.end(), active) != editors.end()
                             ? active
                             : editors.front();
    // Every observer of this name is called, and the window number tells them which editor is
    // meant. The post is synchronous, so they have run before the focus changes.
    NotificationBus::instance().post(
        notification_names::framboltAppendCaptureSessionToEditor,
        {{QStringLiteral("windowNumber"), QVariant::fromValue(qulonglong(preferred->winId()))},
         {QStringLiteral("session"), QVariant::fromValue(session)}});
    WindowNavigator::focus(preferred);
    return true;
}

void ShellCapturePresentation::openEditor(const EditorSession& session)
{
    openedSessions.push_back(session);
    m_opener.openEditor(session);
}

std::optional<QUrl> ShellCapturePresentation::resolvedDroppedExternalAssetURL(const QUrl& url)
{
    return m_opener.resolvedDroppedExternalAssetURL(url);
}

} // namespace frambolt
