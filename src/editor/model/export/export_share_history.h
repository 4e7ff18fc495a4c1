#pragma once

// What the export panel's card of share links shows: the newest links of the project, whether
// each is still active and when it expires, and the state of the share upload under way. The
// card only reads; only links of the web (http and https) are ever opened from it.
//
// Thread contract: pure functions, callable from any thread.

#include "project/project_publish_state.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace frambolt {

// The status of the latest share action, kept beside the project's share history.
struct FramboltShareStatus {
    std::optional<QString> message; // e.g. an upload failure; shown when not empty
    bool messageIsError = false;
    bool isSubmitting = false; // a share upload runs

    bool operator==(const FramboltShareStatus&) const = default;
};

inline constexpr std::size_t kShownShareHistoryRows = 3;

// The first three entries of the history (newest first), or all of a shorter one.
std::vector<ZelProjectPublishFramboltShare>
shownShareHistory(const std::vector<ZelProjectPublishFramboltShare>& history);

// The share's title, or "Frambolt video" when it has none.
QString shareDisplayTitle(const ZelProjectPublishFramboltShare& share);

bool isShareActive(const ZelProjectPublishFramboltShare& share, const QDateTime& now);

// "Expires in 6 days" while active, "Expired 2 days ago" afterwards.
QString framboltShareExpiryText(const ZelProjectPublishFramboltShare& share, const QDateTime& now);

// When the link was made, in the user's locale: "Mar 2, 2026, 2:05 PM".
QString shareDateText(const QDateTime& sharedAt, const QLocale& locale = QLocale());

// The line in place of rows when the history is empty.
QString emptyShareHistoryText(bool isSubmitting);

// Whether a stored link may be handed to the browser: an http or https URL with a host.
// Anything else (file:, javascript:, data:, a custom scheme) is never opened.
bool isOpenableShareLink(const QUrl& url);

} // namespace frambolt
