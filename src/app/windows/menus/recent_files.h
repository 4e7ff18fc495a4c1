#pragma once

// The user's recent work as the tray menu and the editor's "Open Recent" submenu show it:
// the latest project documents and the latest video and image captures, read from disk on
// every call (nothing is cached).
//
// Thread contract: any thread; the functions only list folders.

#include <QDateTime>
#include <QUrl>

#include <functional>
#include <vector>

namespace frambolt {

struct RecentFileEntry {
    QUrl url;             // standardised file URL
    QDateTime modifiedAt; // modification date, else creation date, else invalid (sorts last)
    bool operator==(const RecentFileEntry&) const = default;
};

struct RecentCaptures {
    std::vector<QUrl> videos;
    std::vector<QUrl> images;
    bool operator==(const RecentCaptures&) const = default;
};

namespace RecentFiles {

// Items of a section shown directly, and in all (the rest in its "More" submenu).
inline constexpr int previewLimit = 5;
inline constexpr int expandedLimit = 24;
// The "Open Recent" submenu of the editor's File menu.
inline constexpr int openRecentLimit = 10;

// "mp4", "mov", "m4v", "avi", "mkv", "webm" / "png", "jpg", "jpeg", "heic", "tif", "tiff",
// "gif", "bmp", "webp", compared with the lower-cased extension.
bool isVideoExtension(const QString& extension);
bool isImageExtension(const QString& extension);
// A lower-cased name starting with "recording-", "camera-", "screenshot-", "nano-banana-" or
// "export-" and a video or image extension.
bool isCaptureFile(const QUrl& url);
// Extension "zel" or "frambolt", any case.
bool isProjectFile(const QUrl& url);

// At most `limit` entries of the folders (each listed once, not recursively, hidden files
// skipped) that `include` accepts, newest first; equal dates keep their listing order; a file
// reached twice is listed once; an unlistable folder is skipped.
std::vector<RecentFileEntry> recentFiles(const std::vector<QUrl>& folders, int limit,
                                         const std::function<bool(const QUrl&)>& include);

// The newest project documents of the projects folder; empty when it is unavailable.
std::vector<QUrl> latestProjectURLs(int limit);

// The newest captures of the capture search folders: the 4 × limit newest capture files of
// all kinds are classified, so an old image can be crowded out by many newer videos.
RecentCaptures latestCaptureURLs(int limit);

} // namespace RecentFiles

} // namespace frambolt
