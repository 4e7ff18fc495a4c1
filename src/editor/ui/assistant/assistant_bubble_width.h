#pragma once

// The width of a message bubble in the assistant pane: 260 while progress details show,
// else the text measured with word wrap within 236 points (less the spinner's 20 while the
// reply starts) plus the bubble's padding, from 44 to 260. Measurements are kept in one
// process-wide cache of 2,048 entries shared by all windows.
//
// Thread contract: main thread only (the cache is not locked).

#include <QString>

namespace frambolt {

inline constexpr double kAssistantBubbleMaximumWidth = 260;
inline constexpr double kAssistantBubbleMinimumWidth = 44;

double assistantBubbleWidth(const QString& text, bool showsInlineThinking,
                            bool showsProgressDetails);
// Entries measured so far and kept (for tests and measurements).
int assistantBubbleMeasurementCount();

} // namespace frambolt
