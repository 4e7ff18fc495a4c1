/*
 * Checks the extension and the file's existence first, so MediaProbe is asked only about local
 * movies that are there; a failed probe counts as no sound.
 */
#include "editor/model/clips/clip_media_presence.h"

#include "media/media_probe.h"

#include <QFileInfo>

namespace frambolt {

bool isMovieURL(const QUrl& url)
{
    // Only the part after the last dot counts: "take.final.MOV" is a movie.
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    return suffix == QLatin1String("mov") || suffix == QLatin1String("mp4") ||
           suffix == QLatin1String("m4v");
}

bool mediaHasAudioTrack(const QUrl& url)
{
    if (!url.isLocalFile() || !isMovieURL(url))
        return false;
    const QString path = url.toLocalFile();
    if (!QFileInfo::exists(path))
        return false;
    auto info = MediaProbe::probe(path);
    return info && info->hasAudio;
}

bool isOfflineClip(const TimelineClip& clip, const FileExistence& exists)
{
    return !exists(clip.sourceURL);
}

} // namespace frambolt
