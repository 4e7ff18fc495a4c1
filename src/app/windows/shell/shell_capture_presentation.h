#pragma once

// The recording flow's view of the application's windows: the capture preview card of the
// window navigator, its editor windows, and the media import of the asset opener.
//
// Thread contract: main thread only.

#include "app/flows/recording/capture_presentation.h"

namespace frambolt {

class EditorWindowNotices;
class ProjectAssetOpener;
class WindowNavigator;

class ShellCapturePresentation final : public CapturePresentation {
public:
    ShellCapturePresentation(WindowNavigator& navigator, ProjectAssetOpener& opener,
                             EditorWindowNotices& notices);

    void showCapturePreview(const EditorSession& session, CapturePreviewHandlers handlers) override;
    int editorWindowCount() const override;
    // Hands the session to the preferred editor window (see
    // WindowNavigator::preferredEditorWindowForInteraction) and brings that window forward.
    bool appendCaptureSessionToExistingEditor(const EditorSession& session) override;
    void openEditor(const EditorSession& session) override;
    std::optional<QUrl> resolvedDroppedExternalAssetURL(const QUrl& url) override;
    CaptureHiddenWindows hideWindowsForCapture(CaptureMode mode) override;
    void restoreWindows(const CaptureHiddenWindows& windows) override;

private:
    WindowNavigator& m_navigator;
    ProjectAssetOpener& m_opener;
    EditorWindowNotices& m_notices;
};

} // namespace frambolt
