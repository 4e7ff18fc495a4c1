/*
 * Derives what a badge shows from the task item and the time passed in, reading no clock and
 * keeping no state. Progress and remaining time both come from elapsedSeconds set against the
 * estimate, and a task in a state other than Running is shown as queued. The accessible name
 * reuses the title and status text, so a change of wording there reaches it too.
 */
#include "editor/model/preview/preview_ai_task_badges.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace frambolt {

namespace {

constexpr double kProgressCap = 0.96;
constexpr double kFinishingRemainder = 1;

const QString kSeparator = QStringLiteral(" \u2022 ");

// Seconds since the task started, 0 for a queued one or a start still ahead.
double elapsedSeconds(const PreviewAITaskItem& item, const QDateTime& now)
{
    const auto* running = std::get_if<ai_task::Running>(&item.state);
    if (!running)
        return 0;
    return std::max(double(running->startedAt.msecsTo(now)) / 1000.0, 0.0);
}

} // namespace

QString previewAITaskTitle(PreviewAITaskKind kind)
{
    // A kind other than captions gets the audio wording, here and in the two functions below, so a
    // new kind needs its own case in all three.
    return kind == PreviewAITaskKind::captions ? QStringLiteral("Generate captions")
                                               : QStringLiteral("Clean audio");
}

QString previewAITaskSymbol(PreviewAITaskKind kind)
{
    return kind == PreviewAITaskKind::captions ? QStringLiteral("captions.bubble.fill")
                                               : QStringLiteral("sparkles");
}

QString previewAITaskStatusVerb(PreviewAITaskKind kind)
{
    return kind == PreviewAITaskKind::captions ? QStringLiteral("Generating")
                                               : QStringLiteral("Cleaning");
}

QColor previewAITaskAccentColor(const PreviewAITaskItem& item)
{
    if (std::holds_alternative<ai_task::Running>(item.state))
        return QColor(52, 199, 89);
    return QColor::fromRgbF(1, 1, 1, 0.88f);
}

double previewAITaskProgress(const PreviewAITaskItem& item, const QDateTime& now)
{
    if (!std::holds_alternative<ai_task::Running>(item.state))
        return 0;
    // The comparison also turns a not-a-number estimate into 1. With an estimate of 20 s, 5 s
    // elapsed give 0.25 and 30 s give 1.5, cut to 0.96.
    const double estimate = item.estimatedDuration >= 1 ? item.estimatedDuration : 1.0;
    return std::min(elapsedSeconds(item, now) / estimate, kProgressCap);
}

QString previewAITaskStatusText(const PreviewAITaskItem& item, const QDateTime& now)
{
    if (!std::holds_alternative<ai_task::Running>(item.state))
        return QStringLiteral("Queued") + kSeparator + QStringLiteral("est ") +
               formattedPreviewAITaskDuration(item.estimatedDuration);
    const double remaining = item.estimatedDuration - elapsedSeconds(item, now);
    // Negated so that not-a-number ends here as well. Beyond this test more than 1 s remains,
    // which rounds up to at least 2: 20 s less 3.2 s reads "17s left".
    if (!(remaining > kFinishingRemainder))
        return QStringLiteral("Finishing");
    return previewAITaskStatusVerb(item.kind) + kSeparator +
           formattedPreviewAITaskDuration(remaining) + QStringLiteral(" left");
}

QString formattedPreviewAITaskDuration(double seconds)
{
    // Not-a-number and values beyond whole seconds show as the largest count we write.
    constexpr double kLargest = double(std::numeric_limits<int>::max());
    // Not-a-number becomes 1, and the upper bound keeps large values within the range of the
    // integer conversion.
    const double rounded = std::isnan(seconds) ? 1.0 : std::min(std::ceil(seconds), kLargest);
    const long long n = (long long)rounded;
    const long long m = std::max(n, 1LL);
    // Tested after rounding, so 59.2 becomes 60 and reads "1m 0s" rather than "60s".
    if (n >= 60)
        return QStringLiteral("%1m %2s").arg(m / 60).arg(m % 60);
    return QStringLiteral("%1s").arg(m);
}

QString previewAITaskAccessibleName(const PreviewAITaskItem& item, const QDateTime& now)
{
    return previewAITaskTitle(item.kind) + QStringLiteral(", ") + item.clipName +
           QStringLiteral(", ") + previewAITaskStatusText(item, now);
}

} // namespace frambolt
