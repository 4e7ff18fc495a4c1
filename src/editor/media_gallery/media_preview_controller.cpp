/*
 * Keeps the previewed media item, its player and its transport in step with what the workspace
 * says is open. A notice from the workspace leads to followWorkspace(), which presents or releases
 * an item; for movies and sounds the player arrives later through the opener's callback. From then
 * on a timer copies the player's time into the workspace's transport state, which the seek, scrub
 * and playback methods also write. File facts take a separate path: they are read on a worker,
 * kept by item id, and dropped on each scan.
 */
#include "editor/media_gallery/media_preview_controller.h"

#include "editor/preview/preview_media_player.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"
#include "core/thread_hand_off.h"

#include <QFutureWatcher>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// At or below this volume the sound counts as off, both for the icon and for the player's mute
// switch.
constexpr double kMutedVolume = 0.0001;
constexpr double kKnownDuration = 0.05; // seconds; shorter durations count as unknown

// Runs `work` on the pool and `done` with its result on the main thread while `owner` lives.
template <class Result, class Work, class Done>
void runOnWorker(QObject* owner, Work work, Done done)
{
    // The owner is the watcher's parent and the connection's context, so destroying the owner also
    // ends the delivery: `done` is then not called on a dead object.
    auto* watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, owner, [watcher, done] {
        done(watcher->future().takeResult());
        watcher->deleteLater();
    });
    // The future is set after the connection is made, so even work that finishes at once is
    // reported.
    watcher->setFuture(runOnPool(*QThreadPool::globalInstance(), std::move(work)));
}

} // namespace

MediaGalleryPreviewController::MediaGalleryPreviewController(MediaGalleryPreviewSheet& sheet,
                                                             MediaGalleryPreviewHooks& hooks,
                                                             MediaGalleryPreviewSource& gallery,
                                                             TimelineWaveformRequests& waveforms,
                                                             QObject* parent)
    : QObject(parent), m_workspace(sheet), m_hooks(hooks), m_gallery(gallery),
      m_waveforms(waveforms), m_opener(ffmpegPreviewPlayerOpener())
{
    m_tick.setInterval(1000 / 30);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &MediaGalleryPreviewController::tick);
    // This function and the follower below capture `this`, which is why the destructor replaces
    // both with empty ones. The hooks are held by reference and must outlive the controller.
    m_hooks.setMediaGalleryPreviewResolvedDuration([this] { return resolvedDuration(); });
    // Every scan, whoever asked for it (the drawer's Refresh, its showing, an import): a file
    // replaced on disk since is read again.
    m_gallery.followScans(this, [this] { forgetAllFacts(); });
    m_hooks.setMediaGalleryPreviewFollower([this] { followWorkspace(); });
}

MediaGalleryPreviewController::~MediaGalleryPreviewController()
{
    m_hooks.setMediaGalleryPreviewFollower({});
    // The opener's callback captures this object too, so a pending open is given up before the
    // members go.
    m_opener->cancel();
    m_hooks.setMediaGalleryPreviewResolvedDuration({});
}

void MediaGalleryPreviewController::followWorkspace()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_workspace.hasMediaGalleryPreviewItem()) {
        if (m_item)
            release();
        return;
    }
    const auto& wanted = m_gallery.previewItem();
    // The sheet can be open with no item to show, in which case whatever was presented is let go.
    // An item equal to the present one is left alone, so repeated notices do not reopen its player
    // or disturb playback.
    if (!wanted)
        release();
    else if (!m_item || *m_item != *wanted)
        present(*wanted);
}

void MediaGalleryPreviewController::present(const MediaGalleryItem& item)
{
    // Releasing comes before the new item is stored, because release() needs the old item's id to
    // give up its facts load.
    if (m_item)
        release();
    m_item = item;
    // Images and JSON get no player, so their duration stays 0 and the transport methods return
    // without effect.
    if (item.kind == MediaGalleryAssetKind::video || item.kind == MediaGalleryAssetKind::sound) {
        PreviewPlayerRequest request;
        request.path = item.url.toLocalFile();
        request.audioOnly = item.kind == MediaGalleryAssetKind::sound;
        // The callback does not check which item it belongs to; it relies on release() having
        // cancelled any earlier open.
        m_opener->open(request, [this](std::unique_ptr<PreviewMediaPlayer> player) {
            if (player) // else a file the player cannot open: no duration, no transport
                adoptPlayer(std::move(player));
        });
    }
    emit changed();
    emit transportChanged();
}

void MediaGalleryPreviewController::adoptPlayer(std::unique_ptr<PreviewMediaPlayer> player)
{
    m_player = std::move(player);
    m_player->pause();
    // The player comes prepared at 0:00 with that frame decoded; a seek there would throw the
    // frame away and decode it again before the sheet shows anything.
    if (m_player->currentTime() != 0)
        m_player->seek(0);
    applyVolumeToPlayer();
    m_playing = false;
    m_duration = std::max(m_player->duration(), 0.0);
    m_player->setFrameHandler([this] { emit frameChanged(); });
    // Playback's end puts both times exactly on the duration, wherever the last tick had read
    // them.
    m_player->setEndHandler([this] {
        m_playing = false;
        const double end = resolvedDuration();
        setTimes(end, end);
        emit transportChanged();
    });
    // The timer runs as long as there is a player, paused or not; release() stops it.
    m_tick.start();
    emit changed();
    emit transportChanged();
}

void MediaGalleryPreviewController::release()
{
    // With nothing presented no signal is sent, so calling this twice is harmless.
    if (!m_item && !m_player)
        return;
    if (m_item)
        cancelFactsLoad(m_item->id());
    m_tick.stop();
    m_opener->cancel();
    if (m_player)
        m_player->pause();
    m_player.reset();
    m_item.reset();
    m_playing = false;
    m_resumeAfterScrub = false;
    m_duration = 0;
    // The transport lives in the workspace and outlasts the item, so times and scrubbing flag are
    // cleared for the next one.
    setTimes(0, 0, false);
    emit changed();
    emit transportChanged();
}

void MediaGalleryPreviewController::dismiss()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_workspace.dismissMediaGalleryPreview();
    // The player is let go at once, without waiting for a notice. If the notice has already come,
    // there is no item left and this call does nothing.
    followWorkspace();
}

double MediaGalleryPreviewController::resolvedDuration() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The player is asked first, since its duration may become known only after opening. The
    // stored value is the fallback, and 0 means unknown: NaN, infinity and negative values do not
    // get out.
    if (m_player) {
        const double duration = m_player->duration();
        if (std::isfinite(duration) && duration > 0)
            return duration;
    }
    return std::isfinite(m_duration) && m_duration > 0 ? m_duration : 0.0;
}

double MediaGalleryPreviewController::displayedTime() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& transport = m_workspace.mediaGalleryPreviewTransport();
    return transport.isMediaGalleryPreviewScrubbing ? transport.mediaGalleryPreviewScrubTime
                                                    : transport.mediaGalleryPreviewCurrentTime;
}

bool MediaGalleryPreviewController::isScrubbing() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_workspace.mediaGalleryPreviewTransport().isMediaGalleryPreviewScrubbing;
}

QString MediaGalleryPreviewController::volumeIconName() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_volume <= kMutedVolume)
        return QStringLiteral("speaker.slash.fill");
    // The louder icon starts at exactly 0.45.
    return m_volume < 0.45 ? QStringLiteral("speaker.wave.1.fill")
                           : QStringLiteral("speaker.wave.2.fill");
}

void MediaGalleryPreviewController::setTimes(double current, double scrub,
                                             std::optional<bool> scrubbing)
{
    // The whole state is copied, changed and written back, so its other fields survive. Without a
    // value for `scrubbing` the flag stays as it was.
    MediaGalleryPreviewTransportState transport = m_workspace.mediaGalleryPreviewTransport();
    transport.mediaGalleryPreviewCurrentTime = current;
    transport.mediaGalleryPreviewScrubTime = scrub;
    if (scrubbing)
        transport.isMediaGalleryPreviewScrubbing = *scrubbing;
    m_workspace.setMediaGalleryPreviewTransport(transport);
}

void MediaGalleryPreviewController::tick()
{
    if (!m_player)
        return;
    const double seconds = m_player->currentTime();
    // During a scrub the player's time is ignored; otherwise each tick would pull the handle back
    // from where the user holds it.
    if (std::isfinite(seconds) && !isScrubbing())
        setTimes(std::max(seconds, 0.0), std::max(seconds, 0.0));
    if (const double duration = resolvedDuration(); duration > kKnownDuration)
        m_duration = duration;
    // The player has the last word on whether it is playing, which corrects the flag when playback
    // stops by itself.
    m_playing = m_player->isPlaying();
    emit transportChanged();
}

void MediaGalleryPreviewController::applyVolumeToPlayer()
{
    if (!m_player)
        return;
    m_player->setVolume(m_volume);
    m_player->setMuted(m_volume <= kMutedVolume);
}

void MediaGalleryPreviewController::togglePlayback()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_player)
        return;
    if (m_playing) {
        m_player->pause();
        m_playing = false;
        emit transportChanged();
        return;
    }
    const double duration = resolvedDuration();
    // Within 0.05 seconds of the end counts as the end: with a duration of 10 seconds, pressing
    // play at 9.95 or later starts again from 0.
    if (duration > kKnownDuration && m_player->currentTime() >= duration - kKnownDuration) {
        m_player->seek(0); // at the end: from the start again
        setTimes(0, 0);
    }
    applyVolumeToPlayer();
    m_player->play(1.0);
    m_playing = true;
    emit transportChanged();
}

void MediaGalleryPreviewController::skip(double seconds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Counts from the displayed time, so a skip during a scrub starts at the handle and not at the
    // player's position.
    seek(displayedTime() + seconds, m_playing);
}

void MediaGalleryPreviewController::seek(double seconds, bool shouldResume)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_player)
        return;
    // With a duration of 12 and a displayed time of 8, skipping by 10 gives 18 and is cut to 12,
    // while skipping by -10 gives -2 and becomes 0. Without a known duration there is no upper
    // limit.
    double target = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    if (const double duration = resolvedDuration(); duration > kKnownDuration)
        target = std::min(target, duration);
    setTimes(target, target);
    m_player->seek(target);
    if (shouldResume)
        m_player->play(1.0);
    else
        m_player->pause();
    m_playing = shouldResume;
    emit transportChanged();
}

void MediaGalleryPreviewController::setScrubbing(bool scrubbing)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_player)
        return;
    if (scrubbing) {
        // A repeated start must not go further: the first one has paused the player, so the wish
        // to resume would be overwritten with false.
        if (isScrubbing())
            return;
        m_resumeAfterScrub = m_playing;
        const double current =
            m_workspace.mediaGalleryPreviewTransport().mediaGalleryPreviewCurrentTime;
        setTimes(current, current, true);
        if (m_playing) {
            m_player->pause();
            m_playing = false;
        }
        emit transportChanged();
        return;
    }
    // The target is read from the workspace's transport, where the drag leaves it. The flag must
    // be cleared here because seek() does not touch it, and ticks would go on ignoring the
    // player's time.
    const double target = m_workspace.mediaGalleryPreviewTransport().mediaGalleryPreviewScrubTime;
    setTimes(m_workspace.mediaGalleryPreviewTransport().mediaGalleryPreviewCurrentTime, target,
             false);
    seek(target, m_resumeAfterScrub);
    m_resumeAfterScrub = false;
}

void MediaGalleryPreviewController::setVolume(double volume)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // NaN has to be caught separately, since clamp would let it through. The volume is stored even
    // without a player and applied to the next one adopted.
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
    applyVolumeToPlayer();
    emit transportChanged();
}

void MediaGalleryPreviewController::addToEditor()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!canAddToEditor())
        return;
    // The item must be handed over before dismiss(), which ends in release() and empties m_item.
    m_gallery.addToTimeline(*m_item);
    dismiss();
}

bool MediaGalleryPreviewController::canDelete() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_item && FileSystem::isInsideFramboltMediaDirectory(m_item->url);
}

bool MediaGalleryPreviewController::canAddToEditor() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_item && m_item->kind != MediaGalleryAssetKind::json;
}

MediaGalleryPreviewMetadataState
MediaGalleryPreviewController::metadataState(const MediaGalleryItem& item) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto found = m_metadataStates.find(item.id());
    // An item never asked for and one still loading look the same here: both give the default
    // state.
    return found == m_metadataStates.end() ? MediaGalleryPreviewMetadataState{} : found->second;
}

std::optional<MediaFileFacts>
MediaGalleryPreviewController::facts(const MediaGalleryItem& item) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto found = m_facts.find(item.id());
    return found == m_facts.end() ? std::nullopt : std::optional(found->second);
}

void MediaGalleryPreviewController::ensureFactsLoaded(const MediaGalleryItem& item)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString id = item.id();
    // An entry exists from the start of a load, so repeated calls neither start a second one nor
    // read finished facts again.
    if (m_metadataStates.contains(id))
        return;
    m_metadataStates[id] = MediaGalleryPreviewMetadataState{};
    // The token tells apart loads of the same id. If load 1 is cancelled and load 2 started, the
    // late result of 1 finds token 2 and is dropped, leaving the entry for the newer load.
    const quint64 token = ++m_nextFactsToken;
    m_factsLoads[id] = token;
    runOnWorker<MediaFileFacts>(
        this, [item] { return readMediaFileFacts(item); },
        [this, item, id, token](const MediaFileFacts& facts) {
            const auto load = m_factsLoads.find(id);
            if (load == m_factsLoads.end() || load->second != token)
                return; // given up meanwhile
            m_factsLoads.erase(load);
            m_facts[id] = facts;
            m_metadataStates[id] = {MediaGalleryPreviewMetadataState::Phase::ready,
                                    mediaGalleryPreviewMetadata(item, facts)};
            emit changed();
        });
}

void MediaGalleryPreviewController::cancelFactsLoad(const QString& id)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Only an unfinished load is undone; facts already read stay. The worker is not interrupted,
    // but its result no longer finds its token, and removing the state lets a later request start
    // afresh.
    if (m_factsLoads.erase(id) > 0)
        m_metadataStates.erase(id);
}

void MediaGalleryPreviewController::forgetAllFacts()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Clearing the loads as well keeps a read begun before the scan from storing its outdated
    // result afterwards.
    m_factsLoads.clear();
    m_metadataStates.clear();
    m_facts.clear();
    emit changed();
}

void MediaGalleryPreviewController::ensureWaveformLoaded(const MediaGalleryItem& item)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_waveforms.ensureTimelineWaveformLoaded(item.url, true);
}

} // namespace frambolt
