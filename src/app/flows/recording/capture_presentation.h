#pragma once

// What the recording flow asks of the application's windows: the capture preview card, the
// editors a capture opens in or is added to, the import of a capture into the media library,
// and hiding the application's own windows while a capture runs. The application shell
// installs the one over its window navigator; without it the defaults below stand in: they
// remember the card and the sessions and import nothing.
//
// Thread contract: main thread only.

#include "capture/capture_options.h"
#include "project/editor_session.h"

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

// The windows a capture hid, for their restore; only the presentation that hid them reads them.
using CaptureHiddenWindows = std::vector<QPointer<QObject>>;

// What the card shows of a screenshot beyond its file: the picture as taken (its thumbnail,
// so the file is not decoded again) and whether that picture reached the clipboard.
struct CapturePreviewStill {
    QImage image;
    bool copiedToClipboard = false;
};

struct CapturePreviewHandlers {
    std::function<void()> openEditor;
    std::optional<std::function<void()>> addToExisting;
    std::function<void()> saveToDesktop;
    std::function<void()> discard;
    // A line the card shows about the take ("Microphone lost from 0:05 to the end"); empty
    // when there is nothing to say.
    QString notice;
    // A screenshot's picture and clipboard outcome; none for a recording.
    std::optional<CapturePreviewStill> still;
};

class CapturePresentation {
public:
    virtual ~CapturePresentation() = default;

    // Shows the card for `session`; a card still shown is closed first and its save runs.
    virtual void showCapturePreview(const EditorSession& session, CapturePreviewHandlers handlers)
    {
        if (previewHandlers && previewHandlers->saveToDesktop)
            previewHandlers->saveToDesktop();
        previewSession = session;
        previewHandlers = std::move(handlers);
    }
    // Open editor windows now.
    virtual int editorWindowCount() const { return 0; }
    // Hands the session to the preferred open editor; false when none is open.
    virtual bool appendCaptureSessionToExistingEditor(const EditorSession& session)
    {
        Q_UNUSED(session);
        return false;
    }
    // Opens the session in a new editor window (or focuses its project's window).
    virtual void openEditor(const EditorSession& session) { openedSessions.push_back(session); }
    // The media library file a capture file is used from; none after a failed import (which
    // logged and alerted).
    virtual std::optional<QUrl> resolvedDroppedExternalAssetURL(const QUrl& url) { return url; }

    // Hides the application's windows for a capture and returns them for the restore:
    // for a display capture every visible, non-minimised window; otherwise only the
    // windows marked `kHideForAnyCaptureProperty` (settings, logs, the recording bar), never
    // the captured window itself. A presentation without windows hides none.
    virtual CaptureHiddenWindows hideWindowsForCapture(CaptureMode mode)
    {
        Q_UNUSED(mode);
        return {};
    }
    // Shows the windows again without activating them.
    virtual void restoreWindows(const CaptureHiddenWindows& windows) { Q_UNUSED(windows); }

    static constexpr const char* kHideForAnyCaptureProperty = "frambolt.hideForAnyCapture";

    std::optional<EditorSession> previewSession;
    std::optional<CapturePreviewHandlers> previewHandlers;
    std::vector<EditorSession> openedSessions;
};

} // namespace frambolt
