/*
 * Turns the shared clean-up task state into what one clip shows: a status, a button title, whether
 * the button is enabled, and a status line. Each function tests its cases in order and the first
 * match wins, with a running clean-up of this clip ahead of everything else. Nothing is stored, so
 * the answers agree when they are asked with the same state.
 */
#include "editor/model/audio/cleanup_presentation.h"

#include <algorithm>

namespace frambolt {

namespace {

// Both parts are needed: a target left set after the work has stopped does not count as running.
bool cleanupRunsFor(const AudioCleanupTaskState& tasks, const QUuid& clipID)
{
    return tasks.isCleaningAudio && tasks.audioCleaningTargetClipID == clipID;
}

bool cleanupWaitsFor(const AudioCleanupTaskState& tasks, const QUuid& clipID)
{
    return std::ranges::find(tasks.pendingAudioCleanupClipIDs, clipID) !=
           tasks.pendingAudioCleanupClipIDs.end();
}

} // namespace

// Waiting in the queue is not reflected here; a queued clip keeps its unavailable, cleaned or not
// cleaned status.
CleanvoiceStatusDescriptor cleanvoiceStatusDescriptor(const AudioCleanupTaskState& tasks,
                                                      const QUuid& clipID, bool canClean,
                                                      bool playsCleanedAudio)
{
    if (cleanupRunsFor(tasks, clipID))
        return {CleanvoiceStatusKind::cleaning, QStringLiteral("Cleaning"),
                QStringLiteral("Frambolt AI is processing this clip's audio and will swap in the "
                               "cleaned result automatically.")};
    if (!canClean)
        return {
            CleanvoiceStatusKind::unavailable, QStringLiteral("Unavailable"),
            QStringLiteral("Frambolt could not find an editable audio source for this clip yet.")};
    // Reached only when the clip can be cleaned, so a clip with cleaned audio but canClean false
    // reads "Unavailable".
    if (playsCleanedAudio)
        return {CleanvoiceStatusKind::cleaned, QStringLiteral("Cleaned"),
                QStringLiteral("Frambolt AI cleaned audio is currently applied to this layer.")};
    return {CleanvoiceStatusKind::notCleaned, QStringLiteral("Not cleaned"),
            QStringLiteral("This layer is still using its current source audio.")};
}

QString cleanupButtonTitle(const AudioCleanupTaskState& tasks, const QUuid& clipID)
{
    if (cleanupRunsFor(tasks, clipID))
        return QStringLiteral("Cleaning audio");
    if (cleanupWaitsFor(tasks, clipID))
        return QStringLiteral("Queued Clean Audio");
    // Another clip is being cleaned. With A running, B pending and C neither, the titles are
    // "Cleaning audio", "Queued Clean Audio" and "Queue Clean Audio".
    if (tasks.isCleaningAudio)
        return QStringLiteral("Queue Clean Audio");
    return QStringLiteral("Clean audio");
}

bool isCleanupButtonEnabled(const AudioCleanupTaskState& tasks, const QUuid& clipID, bool canClean,
                            bool canUseBackend)
{
    // A clean-up of another clip does not disable the button, which is then titled as queueing.
    return !cleanupRunsFor(tasks, clipID) && !cleanupWaitsFor(tasks, clipID) && canClean && canUseBackend;
}

std::optional<CleanupStatusLine> cleanupStatusLine(const AudioCleanupTaskState& tasks,
                                                   const QUuid& clipID)
{
    if (cleanupRunsFor(tasks, clipID))
        return CleanupStatusLine{CleanupStatusLineKind::progress,
                                 QStringLiteral("Cleaning audio...")};
    if (cleanupWaitsFor(tasks, clipID))
        return CleanupStatusLine{CleanupStatusLineKind::queued,
                                 QStringLiteral("Queued audio cleanup...")};
    // The error and the message below are not matched against clipID, so any clip neither running
    // nor queued shows them. An error shows only while no target is set, and then hides the
    // message.
    if (tasks.audioCleaningErrorMessage && !tasks.audioCleaningTargetClipID)
        return CleanupStatusLine{CleanupStatusLineKind::error, *tasks.audioCleaningErrorMessage};
    if (tasks.audioCleaningMessage)
        return CleanupStatusLine{CleanupStatusLineKind::message, *tasks.audioCleaningMessage};
    return std::nullopt;
}

} // namespace frambolt
