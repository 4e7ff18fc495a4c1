#pragma once

// Brings generated publish copy into the house format: the X post as a hook, one to three
// depth lines and a call to action without emoji, hashtags or mentions; the YouTube
// description as five fixed sections; the cover hook as at most five words. Text in, text
// out; never fails. Pure; any thread.

#include "project/project_publish_state.h"

#include <QString>

#include <vector>

namespace frambolt::PublishMetadataFormatter {

// The empty text when nothing usable is left.
QString normalizedXPostText(const QString& text);
QString normalizedYouTubeDescription(const QString& text,
                                     const std::vector<GeminiPublishChapter>& chapters,
                                     const std::vector<QString>& keywords);
QString normalizedCoverText(const QString& text, const QString& fallbackTitle);

// "04:07" below an hour, "1:02:05" from an hour on; negative starts read as 0.
QString chapterTime(double startSeconds);
// Whether a line reads as an invitation ("Watch …", "… use …").
bool looksLikeCallToAction(const QString& candidate);

} // namespace frambolt::PublishMetadataFormatter
