#pragma once

#include "project/frambolt_media_folder.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <map>
#include <vector>

namespace frambolt {

// A file-system operation of FileSystem that failed: which folder or file, and why.
struct FileSystemError {
    enum class Code {
        createFolderFailed, // a product folder could not be created
        moveFailed,         // a media file could not be moved into its kind folder
        copyFailed,         // a file could not be copied into the media library
    };
    Code code = Code::createFolderFailed;
    QString path;   // the folder that could not be created, or the file that could not move or copy
    QString reason; // the system's explanation, may be empty

    // "Could not create the folder <path>." / "Could not move <path> into the media library." /
    // "Could not copy <path> into the media library.", followed by the reason when there is one.
    QString description() const;
    bool operator==(const FileSystemError&) const = default;
};

// What one tidying run of the media library did. Files moved before a failure stay moved and
// are listed in `moved`, so references to them can still be rewritten.
struct MediaLibraryBackfill {
    std::map<QString, QUrl> moved;         // old path → new standardized file URL
    std::vector<FileSystemError> failures; // files that stayed where they were, in visit order

    // Paths (such as the gallery's favourites) with every moved file's old path replaced by
    // the standardized path of its new place; the others unchanged, in the given order.
    std::vector<QString> relocatedPaths(const std::vector<QString>& paths) const;

    bool operator==(const MediaLibraryBackfill&) const = default;
};

// The one place that knows where the application keeps its files:
//
//   <data>/Frambolt/Captures                       recordings and screenshots
//   <data>/Frambolt/Projects                       project documents
//   <data>/Frambolt/Projects/Versions              one folder per project's version history
//   <data>/Frambolt/Projects/Media/{Images,Videos,Sounds,JSON}   the shared media library
//
// where <data> is the user's data folder (XDG_DATA_HOME, normally ~/.local/share). Every
// folder getter creates the folder it returns (an existing folder is not an error) and
// returns it as built. File URLs handed out otherwise are standardized: "." and ".."
// removed, symbolic links not resolved. Paths compare as exact, case-sensitive strings.
//
// Stateless; every function may be called from any thread. Tidying the library is not
// guarded against a concurrent run: its owner runs it on the main thread.
class FileSystem {
public:
    static std::expected<QUrl, FileSystemError> framboltOutputDirectory();
    static std::expected<QUrl, FileSystemError> framboltProjectsDirectory();
    static std::expected<QUrl, FileSystemError> framboltProjectVersionsRootDirectory();
    // The media library root, after creating it and the four kind folders in kind order.
    static std::expected<QUrl, FileSystemError> framboltMediaDirectory();
    static std::expected<QUrl, FileSystemError> framboltMediaDirectory(FramboltMediaFolder kind);

    // Where a referenced media file is now. Returns the reference itself when a file exists
    // there; else the same file name in the file's kind folder; else, for references inside
    // the projects folder or the media library, a kind-folder entry whose name equals the
    // reference's name ignoring case, or that the free-name rule derived from it
    // (take.mov → take-2.mov). Only an unambiguous match is taken: when several entries fit
    // one of these rules, the reference stays unresolved. Never fails: on any failure the
    // standardized reference is returned.
    static QUrl resolveFramboltMediaURL(const QUrl& url);

    // Moves every media file of the library that is not at the top of its kind folder there,
    // under a free name. Hidden files, files in hidden folders, symbolic links and files of
    // no kind stay. A file that cannot be moved is recorded in `failures` and the run goes on.
    // Fails only when the library folders cannot be created.
    static std::expected<MediaLibraryBackfill, FileSystemError> backfillFramboltMediaLibrary();

    // Containment in the media library root and the captures folder (creating it); false
    // when that folder cannot be obtained.
    static bool isInsideFramboltMediaDirectory(const QUrl& url);
    static bool isInsideFramboltOutputDirectory(const QUrl& url);

    // The user's desktop folder, or ~/Desktop; standardized. Creates nothing.
    static QUrl userDesktopDirectory();
    // The folders searched for recent captures, in order: "Videos" kind folder, "Images" kind
    // folder, captures folder; each standardized. A folder that cannot be created is left out.
    static std::vector<QUrl> recentCaptureSearchDirectories();

    // A file name free in `directory` (nothing, file or folder, at its path): the name itself,
    // else stem-2.ext, stem-3.ext, … (archive.tar.gz → archive.tar-2.gz, README → README-2).
    // Standardized. Never fails.
    static QUrl uniqueFileURL(const QString& fileName, const QUrl& directory);
    // The free-name rule's `attempt`-th choice for `fileName` (1: the name itself, then
    // take-2.mov, take-3.mov, …).
    static QString numberedFileName(const QString& fileName, qint64 attempt);

    // Whether `url` lies in `root` (the root counts as inside itself); both are standardized
    // first and compared as paths, so /a/Media2 is not inside /a/Media.
    static bool isInsideDirectory(const QUrl& url, const QUrl& root);

    // The file URL with an absolute path (a relative one is taken from the working folder)
    // without "." and ".." components or duplicate or trailing slashes; other URLs unchanged.
    // The one form in which file URLs are compared: two URLs name the same file when their
    // standardized forms are equal. Touches no disk (links are not resolved).
    static QUrl standardizedFileURL(const QUrl& url);
    // The same for a local path; an empty path stays empty.
    static QString standardizedFilePath(const QString& path);

private:
    static std::expected<QUrl, FileSystemError> framboltApplicationSupportDirectory();
    static std::expected<QUrl, FileSystemError> framboltMediaRootDirectory();
};

// Whether two URLs name the same file: their standardized forms are equal.
bool sameStandardizedFile(const QUrl& a, const QUrl& b);

// Whether a file exists at a file URL's path; readers of the timeline take this as a
// parameter so tests can take clips offline without touching the disk.
using FileExistence = std::function<bool(const QUrl&)>;
bool fileExistsAtURL(const QUrl& url);

} // namespace frambolt
