#pragma once

// The publish panel's small rules: chapter time stamps, the credential order, the share
// title, the generated-metadata test, the instructions and token estimate of a metadata run,
// the status line the top card shows and the cover progress bar.
//
// Thread contract: pure functions; any thread.

#include "editor/model/document/project_snapshot.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace frambolt {

// The default-cover notice: stored as a status, never shown by the top card.
extern const QString kHiddenDefaultCoverStatus;

// A chapter start as "mm:ss" below an hour, else "h:mm:ss"; the fraction is dropped and a
// negative start reads 00:00. A start that is not finite or lies beyond a signed 64-bit whole
// number reads 00:00 as well.
QString projectPublishFormattedTimestamp(double seconds);

// The credential a publish action uses: the environment's value when it holds more than
// blanks, else the fallback when it does; both trimmed. None otherwise.
std::optional<QString> preferredProjectPublishSecret(const std::optional<QString>& environmentValue,
                                                     const std::optional<QString>& fallback);

// What a publish action says without its access token: the service's sentence, then where
// the token goes on this system (the environment variable `variable`, read when Frambolt
// starts); the settings window has no field for it.
QString missingPublishTokenMessage(const QString& serviceSentence, const QString& variable);

// The title of a share link: the YouTube title, else the video's file name without its
// extension, else "Frambolt video" (all trimmed).
QString projectPublishShareTitle(const QString& youtubeTitle, const QUrl& fallbackURL);

// Whether the form already holds generated copy: a cover hook, title, description, keyword,
// X post or chapter.
bool projectPublishHasGeneratedMetadata(const ProjectPublishForm& form);

// The user's prompt (trimmed, left out when empty) followed by the fixed requirement lines.
QString projectPublishComposedMetadataInstructions(const QString& contentPrompt);

struct PublishMetadataTokenEstimate {
    std::int64_t input = 0; // at least 1000
    std::int64_t total = 0; // input + 800

    bool operator==(const PublishMetadataTokenEstimate&) const = default;
};
// Characters of the context, captions and instructions divided by 4 (rounded up), 800 more
// with a preview picture, raised to at least 1000 input tokens.
PublishMetadataTokenEstimate projectPublishMetadataTokenEstimate(std::int64_t characters,
                                                                 bool hasPreviewImage);

// The text shown when a metadata run cannot start at all.
QString projectPublishMetadataAccessMessage(bool aiTokenLimitReached, bool hasAuthenticatedSession,
                                            const QString& accountAIUsageDisplay);

// The status line the top card shows: none for an empty text; a non-error text is hidden while
// metadata is generated; the default-cover notice is never shown.
std::optional<QString> projectPublishVisibleStatusMessage(const std::optional<QString>& message,
                                                          bool isError, bool isGeneratingMetadata);

// The cover progress bar's value: elapsed over expected seconds within 0…1; 0 when the
// expected duration is not positive.
double projectPublishProgressValue(double elapsedSeconds, double expectedSeconds);

} // namespace frambolt
