/*
 * Passes the recording flow's window requests on to the navigator, the asset opener, the editor
 * notices and the window-hiding helpers. On the way it records the previewed session and the
 * opened ones in the inherited previewSession and openedSessions, and has freed memory given back
 * around the life of the preview card. What hideWindowsForCapture returns is the record
 * restoreWindows needs to bring the same windows back, so the caller keeps it for the length of
 * the capture.
 */
#include "app/windows/shell/shell_capture_presentation.h"

#include "app/windows/shell/capture_window_hiding.h"
#include "app/windows/shell/process_memory.h"
#include "app/windows/shell/project_asset_opener.h"
#include "app/model/editor_window_notices.h"
#include "app/windows/shell/window_navigator.h"
#include "core/main_thread_check.h"
#include "core/process_allocator.h"

#include <QWidget>

namespace frambolt {

ShellCapturePresentation::ShellCapturePresentation(WindowNavigator& navigator,
                                                   ProjectAssetOpener& opener,
                                                   EditorWindowNotices& notices)
    : m_navigator(navigator), m_opener(opener), m_notices(notices)
{
}

void ShellCapturePresentation::showCapturePreview(const EditorSession& session,
                                                  CapturePreviewHandlers handlers)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    previewSession = session;
    // The four action callbacks are moved out of the by-value `handlers`, so those members must
    // not be used after this call.
    m_navigator.showCapturePreview(session, std::move(handlers.openEditor),
                                   std::move(handlers.addToExisting),
                                   std::move(handlers.saveToDesktop), std::move(handlers.discard),
                                   handlers.notice, handlers.still);
    // The capture's frames, encoder and thumbnail decoder were freed into the allocator's
    // arenas: the bar's process gives them back once the card is up and again once it closed.
    releaseFreedMemoryLater();
    // Asked for only after the card was shown; with no panel there is no closing to wait for, and
    // just the release scheduled above takes place.
    if (QWidget* panel = m_navigator.capturePreviewPanel().panel())
        releaseFreedMemoryAfterClosing(*panel);
}

int ShellCapturePresentation::editorWindowCount() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return static_cast<int>(m_navigator.editorWindows().size());
}

bool ShellCapturePresentation::appendCaptureSessionToExistingEditor(const EditorSession& session)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QWidget* preferred = m_navigator.preferredEditorWindowForInteraction();
    // False tells the caller that no editor took the session; nothing was emitted or focused.
    if (!preferred)
        return false;
    // The editor answers to its own window number.
    if (const std::optional<int> number = WindowNavigator::editorWindowNumber(preferred))
        emit m_notices.appendCaptureSessionToEditor(*number, session);
    WindowNavigator::focus(preferred);
    return true;
}

void ShellCapturePresentation::openEditor(const EditorSession& session)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Grows by one entry per call, so a session opened twice is listed twice.
    openedSessions.push_back(session);
    m_opener.openEditor(session);
}

std::optional<QUrl> ShellCapturePresentation::resolvedDroppedExternalAssetURL(const QUrl& url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_opener.resolvedDroppedExternalAssetURL(url);
}

CaptureHiddenWindows ShellCapturePresentation::hideWindowsForCapture(CaptureMode mode)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return hideApplicationWindowsForCapture(mode);
}

void ShellCapturePresentation::restoreWindows(const CaptureHiddenWindows& windows)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    restoreApplicationWindows(windows);
}

} // namespace frambolt
