#pragma once

// Opening files outside a recording: the open panel, the latest capture, files handed to the
// application (command line, a second launch, a drop, the recent-files menus), and the steps
// behind them: copying outside media into the shared media library, opening a project or a
// media file in an editor, and turning an image or video into a new project of its own.
//
// Every step reports through the log; failures that stop a file also publish an alert. The
// active project's timeline and editor session, and the latest capture, follow what was
// opened.
//
// Thread contract: main thread only. Every operation runs to its end synchronously (the open
// panel blocks until it is answered).

#include "project/editor_session.h"

#include <QUrl>

#include <optional>
#include <vector>

namespace frambolt {

class AccountGate;
class ActiveProject;
class AppAlert;
class AppLog;
class AppModelDialogs;
class CaptureFlow;
class WindowNavigator;

// What the opener reports to, asks and moves; all outlive the opener.
struct ProjectAssetOpenerParts {
    AppLog& log;
    // The open panel and the desktop's default application.
    AppModelDialogs& dialogs;
    // The failures that stop a file.
    AppAlert& alert;
    // The timeline and the editor session that follow what was opened.
    ActiveProject& project;
    // Asks for usage access before every opening.
    AccountGate& gate;
    // Keeps the latest capture and the mouse-trace sidecars.
    CaptureFlow& capture;
};

// "zel" or "frambolt", compared lower-cased.
bool isProjectAssetFile(const QUrl& url);

class ProjectAssetOpener {
public:
    // The navigator opens and focuses the editor windows; it outlives the opener.
    ProjectAssetOpener(ProjectAssetOpenerParts parts, WindowNavigator& navigator);

    // After the usage gate: asks for one project, image or video and opens it in an editor
    // (media copied into the library first, without a project file of its own).
    void openProjectFromPanel();
    // After the usage gate: opens the latest capture in the desktop's default application,
    // or the media library's folder when there is none.
    void openLastProject();
    // After the usage gate: opens each existing file in its own editor, an image or video as
    // a new project. Missing files, files that are neither projects nor media, and non-file
    // URLs are skipped; a failure stops only its own file.
    void openProjectAssetsFromExternal(const std::vector<QUrl>& urls);

    // The URL to open for an outside file: a media file is copied into its kind folder of the
    // library (moved when it lies in the captures folder, with its mouse-trace sidecar); a
    // file of no media kind is returned as it is. None after a failed import.
    std::optional<QUrl> resolvedDroppedExternalAssetURL(const QUrl& url);
    // Opens a project file (focusing its window when it is open) or a media file in an editor.
    void openProjectAsset(const QUrl& url);
    // True when an image or video was opened as a new project with a new project file.
    bool openDroppedMediaAsNewProjectIfPossible(const QUrl& url);

    // Publishes the session as the active one and opens (or focuses) its window.
    void openEditor(const EditorSession& session);
    // Creates the library folders and moves stray files into their kind folders; failures
    // are logged and the caller goes on with what the library holds.
    void prepareSharedMediaLibraryForProjectLoading();

private:
    // True (logged and alerted, by name and reason) when the picture, movie or sound at `url`
    // cannot be decoded as its name promises; other files are left to their own opening.
    // Runs on the calling thread: it reads the file's header, index and first frame.
    bool refuseUndecodableMedia(const QUrl& url);
    void openProjectDocument(const QUrl& asset);
    void openMediaAsset(const QUrl& asset);

    AppLog& m_log;
    AppModelDialogs& m_dialogs;
    AppAlert& m_alert;
    ActiveProject& m_project;
    AccountGate& m_gate;
    CaptureFlow& m_capture;
    WindowNavigator& m_navigator;
};

} // namespace frambolt
