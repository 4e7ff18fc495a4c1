#pragma once

// What the clean-up section of an audio pane says for a clip: the status card, the button's
// title and whether it may be pressed, and the status line under it.
//
// Thread contract: pure functions of their arguments.

#include "editor/model/captions/caption_task_state.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace frambolt {

enum class CleanvoiceStatusKind { cleaning, unavailable, cleaned, notCleaned };

struct CleanvoiceStatusDescriptor {
    CleanvoiceStatusKind kind = CleanvoiceStatusKind::notCleaned;
    QString title;
    QString detail;
};

// Cleaning (this clip runs), else Unavailable (nothing to clean), else Cleaned (it plays
// cleaned audio), else Not cleaned. A clip waiting in the queue shows its normal state.
CleanvoiceStatusDescriptor cleanvoiceStatusDescriptor(const AudioCleanupTaskState& tasks,
                                                      const QUuid& clipID, bool canClean,
                                                      bool playsCleanedAudio);

// "Cleaning audio", "Queued Clean Audio", "Queue Clean Audio" or "Clean audio".
QString cleanupButtonTitle(const AudioCleanupTaskState& tasks, const QUuid& clipID);
// Disabled while this clip runs or waits, or unless it can be cleaned and the backend may be
// used.
bool isCleanupButtonEnabled(const AudioCleanupTaskState& tasks, const QUuid& clipID, bool canClean,
                            bool canUseBackend);

enum class CleanupStatusLineKind { progress, queued, error, message };
struct CleanupStatusLine {
    CleanupStatusLineKind kind = CleanupStatusLineKind::message;
    QString text;
    bool operator==(const CleanupStatusLine&) const = default;
};
// The line under the button; none when nothing applies. The error shows only while no run
// has a target.
std::optional<CleanupStatusLine> cleanupStatusLine(const AudioCleanupTaskState& tasks,
                                                   const QUuid& clipID);

} // namespace frambolt
