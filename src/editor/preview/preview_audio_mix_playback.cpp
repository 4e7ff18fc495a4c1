/*
 * Keeps one mixed sound file in step with the source identity the host reports.
 * configureAudioPlayerIfNeeded() compares that identity with the pending and the loaded one; a new
 * one passes through the delay timer, startBuild() on a pool worker and completeBuild() back on
 * the main thread. The identity travels with the build, so a late result can be told from a wanted
 * one. What is pending and loaded is read through m_loaded and written through m_loadedWriter.
 */
#include "editor/preview/preview_audio_mix_playback.h"

#include "editor/model/editor_log.h"
#include "editor/preview/preview_audio_mix.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>

namespace frambolt {

// Outlives the playback for builds still running: they find no owner and remove their file.
struct PreviewAudioMixPlayback::Shared {
    PreviewAudioMixPlayback* owner = nullptr; // main thread only
};

PreviewAudioMixPlayback::PreviewAudioMixPlayback(EditorStateWriter<LoadedSourceState>& loaded,
                                                 PreviewAudioMixHost host,
                                                 PreviewMediaPlayerFactory playerFactory,
                                                 PreviewAudioMixBuilder builder, QObject* parent)
    : QObject(parent), m_loadedWriter(loaded), m_loaded(loaded.read()), m_host(std::move(host)),
      m_playerFactory(std::move(playerFactory)), m_builder(std::move(builder)),
      m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    m_delay.setSingleShot(true);
    m_delay.setInterval(kPreviewAudioBuildDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &PreviewAudioMixPlayback::startBuild);
}

PreviewAudioMixPlayback::~PreviewAudioMixPlayback()
{
    // The destructor and the build's hand-over both use this pointer on the main thread, so
    // clearing it needs no lock.
    m_shared->owner = nullptr;
    m_delay.stop();
    m_player.reset();
    if (m_loaded.previewAudioFileURL)
        QFile::remove(m_loaded.previewAudioFileURL->toLocalFile());
    m_loadedWriter.write()->previewAudioFileURL.reset();
}

bool PreviewAudioMixPlayback::isMixedAudioActive() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A player alone is not enough: after an edit the old mix stays loaded until
    // configureAudioPlayerIfNeeded() runs, and its identity then differs from the host's. After a
    // failed build the identities match but there is no player.
    return m_player && m_loaded.loadedPreviewAudioSourceIdentity == m_host.sourceIdentity();
}

void PreviewAudioMixPlayback::configureAudioPlayerIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<QString> identity = m_host.sourceIdentity();
    if (!identity || !m_builder) {
        cancelPendingPreviewAudioBuild();
        resetPreviewAudioPlayback(true);
        return;
    }
    if (m_loaded.pendingPreviewAudioSourceIdentity == identity)
        return; // that build is under way
    if (m_loaded.loadedPreviewAudioSourceIdentity == identity)
        return; // built already, with or without success
    // Asked only for a new identity: most edits leave the sounds as they were.
    const std::optional<PreviewAudioBuildRequest> request = m_host.buildRequest();
    // Neither identity field is set on this path, so the next call asks for a request again.
    if (!request) {
        cancelPendingPreviewAudioBuild();
        resetPreviewAudioPlayback(true);
        return;
    }
    // Clearing the pending identity also disowns a build already running. With A being built and B
    // now reported, B becomes pending and A's result is discarded in completeBuild().
    cancelPendingPreviewAudioBuild();
    resetPreviewAudioPlayback(true);
    // The video players get their own sound back while the new mix is built.
    m_host.updatePlayerMutedState();
    m_loadedWriter.write()->pendingPreviewAudioSourceIdentity = identity;
    m_waitingRequest = request;
    // The full delay runs again for each new identity: A at 0 ms and B at 80 ms give one build,
    // for B, at about 200 ms.
    m_delay.start();
}

// Does not interrupt a worker that has already begun; its result is dropped later because the
// pending identity no longer matches.
void PreviewAudioMixPlayback::cancelPendingPreviewAudioBuild()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_delay.stop();
    m_waitingRequest.reset();
    m_loadedWriter.write()->pendingPreviewAudioSourceIdentity.reset();
}

// With `clearLoadedIdentity` false the recorded identity survives, which is how a failed build is
// remembered. With true, the same identity may be built again.
void PreviewAudioMixPlayback::resetPreviewAudioPlayback(bool clearLoadedIdentity)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_host.clearFastPath();
    if (m_player)
        m_player->pause();
    // Released before the file is removed, since Windows refuses to delete a file that is held
    // open.
    m_player.reset();
    if (clearLoadedIdentity)
        m_loadedWriter.write()->loadedPreviewAudioSourceIdentity.reset();
    if (m_loaded.previewAudioFileURL)
        QFile::remove(m_loaded.previewAudioFileURL->toLocalFile());
    m_loadedWriter.write()->previewAudioFileURL.reset();
    m_loadedWriter.write()->lastAudioSeekTime = kNeverSeekedTime;
}

void PreviewAudioMixPlayback::startBuild()
{
    if (!m_waitingRequest || !m_loaded.pendingPreviewAudioSourceIdentity)
        return;
    // Taking the request out leaves nothing for a second timeout to build. The pending identity
    // stays set while the worker runs, which keeps configureAudioPlayerIfNeeded() from starting
    // the same build twice.
    const PreviewAudioBuildRequest request = *std::exchange(m_waitingRequest, std::nullopt);
    const QString identity = *m_loaded.pendingPreviewAudioSourceIdentity;
    const QString path = previewAudioTemporaryPath();
    // The worker gets copies and the shared block but not `this`, so the playback may be destroyed
    // while the mix is being written.
    startOnPool(*QThreadPool::globalInstance(),
                [builder = m_builder, shared = m_shared, request, identity, path] {
                    const auto built = builder(request, path);
                    const QString failure = built ? QString() : built.error();
                    // A builder that failed may have left a partly written file.
                    if (!built)
                        QFile::remove(path);
                    invokeOnThreadOf(QCoreApplication::instance(), [shared, path, identity, failure,
                                                                    ok = built.has_value()] {
                        if (shared->owner)
                            shared->owner->completeBuild(ok ? std::optional(path) : std::nullopt,
                                                         identity, failure);
                        else if (ok)
                            QFile::remove(path);
                    });
                });
}

void PreviewAudioMixPlayback::completeBuild(const std::optional<QString>& path,
                                            const QString& identity, const QString& failure)
{
    // Both are compared because the sources can change without configureAudioPlayerIfNeeded()
    // having run since; the pending identity alone would then still match.
    if (m_loaded.pendingPreviewAudioSourceIdentity != identity ||
        m_host.sourceIdentity() != identity) {
        if (path)
            QFile::remove(*path); // stale: a newer build or no mix is wanted
        emit buildFinished();
        return;
    }
    m_loadedWriter.write()->pendingPreviewAudioSourceIdentity.reset();
    std::unique_ptr<PreviewMediaPlayer> player;
    // The 0 is the maximum pixel size, which has no meaning for sound; true asks for audio only
    // and false for no looping.
    if (path)
        player = m_playerFactory({*path, 0, true, false});
    // Reached by a failed build and by a file the player could not open. In the second case
    // `failure` is empty, so the log falls back to its own sentence.
    if (!player) {
        if (path)
            QFile::remove(*path);
        qCWarning(lcEditorPreview).noquote()
            << "Editor: preview audio mix failed:"
            << (failure.isEmpty() ? QStringLiteral("the mixed file could not be played.")
                                  : failure);
        m_loadedWriter.write()->loadedPreviewAudioSourceIdentity = identity;
        m_host.clearFastPath();
        // False keeps the identity stored just above; clearing it would start the same failing
        // build at the next configure call.
        resetPreviewAudioPlayback(false);
        m_host.updatePlayerMutedState();
        emit buildFinished();
        return;
    }
    player->setVolume(1.0);
    m_player = std::move(player);
    m_loadedWriter.write()->previewAudioFileURL = QUrl::fromLocalFile(*path);
    m_loadedWriter.write()->loadedPreviewAudioSourceIdentity = identity;
    m_host.clearFastPath();
    // Kept within the timeline: with a duration of 20 s, a playhead at -0.5 gives 0 and one at 25
    // gives 20.
    const double t = std::min(m_host.timelineDuration(), std::max(m_host.playbackTime(), 0.0));
    m_loadedWriter.write()->lastAudioSeekTime = t;
    m_player->seek(t);
    m_host.updatePlayerMutedState();
    // File time equals timeline time, so a playhead at or past the end of the mix has nothing left
    // to play.
    if (m_host.isPlaybackActive() && m_host.playbackTime() < m_player->duration())
        m_player->play(1.0);
    emit buildFinished();
}

} // namespace frambolt
