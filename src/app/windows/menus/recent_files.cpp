/*
 * Lists the newest project documents and captures by scanning folders on disk. The two entry
 * points, one for projects and one for captures, pick their folders and a name filter and pass
 * both to recentFiles, which merges the listings, drops repeats, sorts by date and trims. The
 * capture path then splits the merged list into videos and images by extension. Trimming comes
 * after filtering and sorting, so foreign or older files never take a place from a newer match.
 * The only state kept between calls is the two constant extension sets.
 */
#include "app/windows/menus/recent_files.h"

#include "capture/recording/recording_input_records.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace frambolt::RecentFiles {

namespace {

// Only the part after the last dot counts: "clip.final.MP4" gives "mp4", and a name without a dot
// gives an empty string, which is in neither extension set.
QString lowerSuffix(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).suffix().toLower();
}

QDateTime entryDate(const QFileInfo& info)
{
    const QDateTime modified = info.lastModified();
    if (modified.isValid())
        return modified;
    return info.birthTime(); // invalid when the file system keeps none: sorts last
}

// Newest first; an invalid date is the distant past. Stable, so equal dates keep their order.
void sortNewestFirst(std::vector<RecentFileEntry>& entries)
{
    // The comparison must stay a strict ordering, or std::stable_sort has undefined behaviour.
    // With b undated, a goes first only if it has a date, so two undated entries compare as equal;
    // an undated a never precedes a dated b.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RecentFileEntry& a, const RecentFileEntry& b) {
                         if (!b.modifiedAt.isValid())
                             return a.modifiedAt.isValid();
                         if (!a.modifiedAt.isValid())
                             return false;
                         return a.modifiedAt > b.modifiedAt;
                     });
}

QFileInfoList listFolder(const QUrl& folder, bool* ok)
{
    // Both checks run before the listing, so a missing or unreadable folder yields an empty list.
    // Name order here is what decides between files of equal date later.
    const QDir dir(folder.toLocalFile());
    *ok = dir.exists() && dir.isReadable();
    if (!*ok)
        return {};
    // Symbolic links are followed; only regular files are kept by the callers.
    return dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

bool isVideoExtension(const QString& extension)
{
    // Built on the first call and only read afterwards; C++ makes that first initialisation
    // thread-safe, which the any-thread contract relies on.
    static const QSet<QString> extensions{"mp4", "mov", "m4v", "avi", "mkv", "webm"};
    return extensions.contains(extension.toLower());
}

bool isImageExtension(const QString& extension)
{
    static const QSet<QString> extensions{"png",  "jpg", "jpeg", "heic", "tif",
                                          "tiff", "gif", "bmp",  "webp"};
    return extensions.contains(extension.toLower());
}

bool isCaptureFile(const QUrl& url)
{
    const QString suffix = lowerSuffix(url);
    // The extension is tested first, so a file such as "recording-1.txt" is turned down whatever
    // its prefix.
    if (!isVideoExtension(suffix) && !isImageExtension(suffix))
        return false;
    // The name is lower-cased before the prefix tests, so "Recording-1.mp4" matches "recording-".
    // The fileKind compared below is used as it stands and can match only if it is lower case
    // itself.
    const QString name = QFileInfo(url.toLocalFile()).fileName().toLower();
    for (const char* prefix : {"recording-", "screenshot-", "nano-banana-", "export-"})
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    // The files of their own the recording's inputs leave ("camera-").
    for (const RecordingInputRecord& input : recordingInputRecords())
        if (input.footprint.kind == RecordingInputFootprint::Kind::ownFile &&
            name.startsWith(input.footprint.fileKind + QLatin1Char('-')))
            return true;
    return false;
}

bool isProjectFile(const QUrl& url)
{
    return FramboltMediaFolders::isProjectFile(url);
}

// Collects from all folders before it sorts, since the newest files may lie in the last folder.
// Cost therefore grows with the size of the folders, not with `limit`.
std::vector<RecentFileEntry> recentFiles(const std::vector<QUrl>& folders, int limit,
                                         const std::function<bool(const QUrl&)>& include)
{
    if (limit < 1)
        return {};
    std::vector<RecentFileEntry> entries;
    QSet<QString> seen;
    for (const QUrl& folder : folders) {
        // `ok` is not looked at afterwards: an unlistable folder comes back as an empty list and
        // the loop below has nothing to do.
        bool ok = false;
        const QFileInfoList listed = listFolder(folder, &ok);
        for (const QFileInfo& info : listed) {
            // Standardising comes before the filter and the duplicate test, so both see the same
            // form of path that is returned to the caller.
            const QUrl url = FileSystem::standardizedFileURL(QUrl::fromLocalFile(info.filePath()));
            if (include && !include(url))
                continue;
            if (!info.isFile())
                continue;
            if (seen.contains(url.toLocalFile()))
                continue;
            // Recorded only once a file is accepted. If the same folder is passed twice, the
            // second pass finds every accepted path here and adds nothing.
            seen.insert(url.toLocalFile());
            entries.push_back({url, entryDate(info)});
        }
    }
    sortNewestFirst(entries);
    // The cast is sound because limits below 1 returned at the top; a negative one would become a
    // huge unsigned value.
    if (entries.size() > static_cast<std::size_t>(limit))
        entries.resize(static_cast<std::size_t>(limit));
    return entries;
}

// The filter runs inside recentFiles, so `limit` counts project files only: ten unrelated newer
// files in the folder do not shorten the result.
std::vector<QUrl> latestProjectURLs(int limit)
{
    if (limit <= 0)
        return {};
    const auto folder = FileSystem::framboltProjectsDirectory();
    if (!folder)
        return {};
    std::vector<QUrl> urls;
    for (const RecentFileEntry& entry : recentFiles({*folder}, limit, isProjectFile))
        urls.push_back(entry.url);
    return urls;
}

RecentCaptures latestCaptureURLs(int limit)
{
    RecentCaptures captures;
    if (limit <= 0)
        return captures;
    const std::vector<QUrl> folders = FileSystem::recentCaptureSearchDirectories();
    if (folders.empty())
        return captures;
    // True only when both lists have reached the limit, so a run of videos does not end the search
    // while images are still short.
    const auto full = [&] {
        return captures.videos.size() >= static_cast<std::size_t>(limit) &&
               captures.images.size() >= static_cast<std::size_t>(limit);
    };
    // With a limit of 24, up to 96 captures are classified. If the newest 96 are all videos, the
    // image list stays empty.
    for (const RecentFileEntry& entry : recentFiles(folders, limit * 4, isCaptureFile)) {
        const QString suffix = lowerSuffix(entry.url);
        if (isVideoExtension(suffix))
            captures.videos.push_back(entry.url);
        else if (isImageExtension(suffix))
            captures.images.push_back(entry.url);
        if (full())
            break;
    }
    // One list can pass the limit while the other is still filling. With a limit of 5, twelve
    // videos newer than the fifth image are all collected, then cut to the five newest.
    const auto cap = [limit](std::vector<QUrl>& list) {
        if (list.size() > static_cast<std::size_t>(limit))
            list.resize(static_cast<std::size_t>(limit));
    };
    cap(captures.videos);
    cap(captures.images);
    return captures;
}

} // namespace frambolt::RecentFiles
