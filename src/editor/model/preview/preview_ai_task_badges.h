#pragma once

// What the preview's badges of caption and audio clean-up tasks say: the title and symbol of
// a task's kind, an estimated progress and remaining time from the time it started and its
// expected duration (the tasks report nothing in between), and the text for assistive tools.

#include "editor/model/timeline/timeline_support_types.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace frambolt {

QString previewAITaskTitle(PreviewAITaskKind kind);      // "Generate captions", "Clean audio"
QString previewAITaskSymbol(PreviewAITaskKind kind);     // an icon of editor_icons
QString previewAITaskStatusVerb(PreviewAITaskKind kind); // "Generating", "Cleaning"
QColor previewAITaskAccentColor(const PreviewAITaskItem& item); // white 0.88 queued, green running

// 0 while queued; running: the elapsed share of the estimate (at least 1 s), at most 0.96, so
// the bar never fills while the task runs. A start in the future counts as no time elapsed.
double previewAITaskProgress(const PreviewAITaskItem& item, const QDateTime& now);

// "Queued • est 8s"; running: "Generating • 17s left", or "Finishing" with 1 s or less left.
QString previewAITaskStatusText(const PreviewAITaskItem& item, const QDateTime& now);

// Seconds rounded up to whole ones, at least 1: "45s", from a minute on "1m 0s".
QString formattedPreviewAITaskDuration(double seconds);

// "<title>, <clip name>, <status>".
QString previewAITaskAccessibleName(const PreviewAITaskItem& item, const QDateTime& now);

} // namespace frambolt
