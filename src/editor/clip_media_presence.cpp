/*
 * Tells whether a local movie file has sound, and whether a clip's source is missing according to
 * the caller's existence check.
 */
#include "editor/clip_media_presence.h"

#include "media/media_probe.h"

#include <QFileInfo>

namespace frambolt {

bool mediaHasAudioTrack(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    // The probe runs last, only for an existing file with one of these extensions; a failed probe
    // counts as no audio.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension != QLatin1String("mov") && extension != QLatin1String("mp4") &&
        extension != QLatin1String("m4v"))
        return false;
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
