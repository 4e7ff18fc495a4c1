/*
 * Walks the timeline's clips on the main thread, picks local movie files by extension and hands
 * each new path to a one-thread pool that probes it. The set of requested paths is touched only on
 * the main thread, so it needs no lock.
 */
#include "editor/audio/media_probe_prefetch.h"

#include "core/main_thread_check.h"
#include "media/media_probe.h"
#include "core/thread_hand_off.h"

#include <QFileInfo>

namespace frambolt {

namespace {

bool isProbedMovie(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    // Lower-cased, so "Take.MOV" matches too.
    const QString extension = QFileInfo(url.toLocalFile()).suffix().toLower();
    return extension == QLatin1String("mov") || extension == QLatin1String("mp4") ||
           extension == QLatin1String("m4v");
}

} // namespace

MediaProbePrefetcher::MediaProbePrefetcher()
{
    m_pool.setMaxThreadCount(1);
}

MediaProbePrefetcher::~MediaProbePrefetcher()
{
    // Clearing first matters: waiting alone would let every queued probe run before the destructor
    // returned.
    m_pool.clear();
    m_pool.waitForDone();
}

void MediaProbePrefetcher::prefetch(const TimelineProject& timeline)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (const TimelineTrack& track : timeline.tracks) {
        for (const TimelineClip& clip : track.clips) {
            if (!isProbedMovie(clip.sourceURL))
                continue;
            const QString path = clip.sourceURL.toLocalFile();
            // A path stays in the set even if its file turns out to be missing, so it is not
            // queued again.
            if (!m_requested.insert(path).second)
                continue;
            // The task captures its own copy of the path and nothing of the timeline.
            startOnPool(m_pool, [path] {
                if (QFileInfo::exists(path))
                    (void)MediaProbe::probe(path);
            });
        }
    }
}

} // namespace frambolt
