#pragma once

// The publish section of a project document ("projectPublish"): prompts, publish copy,
// attached export and cover, cover ingredients, share links and the last submission to each
// outlet. Also the publish copy a generation returns (`GeminiPublishPackage`), read by the
// same rules. Every key of the section may be missing; a present value of the wrong type,
// or one bad nested element, fails the whole section.

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt {

struct ZelProjectPublishChapter {
    double startSeconds = 0;
    QString title;

    bool operator==(const ZelProjectPublishChapter&) const = default;
};

struct ZelProjectPublishCoverAttachment {
    enum class Kind { videoFrame, backgroundFrame, cameraFrame, coverStyle, referenceImage };

    Kind kind = Kind::videoFrame;
    QUrl url;

    // Kind text, "|", then the path of the URL with "." and ".." segments resolved, so two
    // spellings of one file share an identity (while equality still compares the URLs).
    QString id() const;

    bool operator==(const ZelProjectPublishCoverAttachment&) const = default;
};

QString rawValue(ZelProjectPublishCoverAttachment::Kind kind);
std::optional<ZelProjectPublishCoverAttachment::Kind>
coverAttachmentKindFromRawValue(const QString& raw);

// One share link made for the project; identified by `shareID`.
struct ZelProjectPublishFramboltShare {
    QString shareID;
    QUrl publicURL;
    QString title;
    QDateTime sharedAt;
    QDateTime expiresAt;
    std::int64_t maxViews = 0;
    std::int64_t fileSizeBytes = 0;
    std::optional<QString> storagePath;

    const QString& id() const { return shareID; }
    bool operator==(const ZelProjectPublishFramboltShare&) const = default;
};

// The result of one submission to an outlet; every field may be absent.
struct ZelProjectPublishPlatformStatus {
    std::optional<QString> remoteID;
    std::optional<QUrl> remoteURL;
    std::optional<QDateTime> submittedAt;

    bool operator==(const ZelProjectPublishPlatformStatus&) const = default;
};

struct ZelProjectPublishState {
    QString contentPrompt;
    QString coverPrompt;
    QString coverText;
    QString youtubeTitle;
    QString youtubeDescription;
    std::vector<QString> keywords;
    std::vector<ZelProjectPublishChapter> chapters;
    QString xPostText;
    std::optional<QUrl> attachedVideoURL;
    std::optional<QUrl> coverImageURL;
    std::vector<ZelProjectPublishCoverAttachment> coverAttachments;
    std::optional<QDateTime> lastGeneratedAt;
    std::optional<QDateTime> lastCoverGeneratedAt;
    std::vector<ZelProjectPublishFramboltShare> framboltShareHistory;
    std::optional<ZelProjectPublishPlatformStatus> lastFramboltShareSubmission;
    std::optional<ZelProjectPublishPlatformStatus> lastYouTubeSubmission;
    std::optional<ZelProjectPublishPlatformStatus> lastXSubmission;

    bool operator==(const ZelProjectPublishState&) const = default;
};

inline constexpr std::size_t kMaxFramboltShareHistory = 20;

// The history after recording a share: any entry with the same share ID is removed, the new
// one goes to the front and the list is cut to its first 20 entries.
std::vector<ZelProjectPublishFramboltShare>
historyRecordingShare(std::vector<ZelProjectPublishFramboltShare> history,
                      ZelProjectPublishFramboltShare share);

// The history a loaded state shows: its first 20 entries; or, when the history is empty and
// the last share submission has ID, URL and time, one entry built from that submission
// (title "Frambolt video", valid for 24 hours, 20 views, size 0, no storage path).
std::vector<ZelProjectPublishFramboltShare> displayedShareHistory(const ZelProjectPublishState& s);

struct GeminiPublishChapter {
    double startSeconds = 0;
    QString title;

    bool operator==(const GeminiPublishChapter&) const = default;
};

// Generated publish copy; every key may be missing, and all six are always written.
struct GeminiPublishPackage {
    QString youtubeTitle;
    QString youtubeDescription;
    std::vector<QString> keywords;
    std::vector<GeminiPublishChapter> chapters;
    QString xPostText;
    QString coverText;

    bool operator==(const GeminiPublishPackage&) const = default;
};

// The user-perceived characters (grapheme clusters) of a text: what AI estimates count.
std::int64_t perceivedCharacterCount(const QString& text);

// Output tokens the generated copy cost, estimated as its user-perceived characters (titles,
// description, keywords, chapter titles, post and cover text) divided by 4, rounded up.
std::int64_t publishMetadataOutputTokenSpend(const GeminiPublishPackage& package);

void readJson(const JsonObjectReader& in, ZelProjectPublishChapter& out);
void writeJson(JsonObjectWriter& out, const ZelProjectPublishChapter& in);
void readJson(const JsonObjectReader& in, ZelProjectPublishCoverAttachment& out);
void writeJson(JsonObjectWriter& out, const ZelProjectPublishCoverAttachment& in);
void readJson(const JsonObjectReader& in, ZelProjectPublishFramboltShare& out);
void writeJson(JsonObjectWriter& out, const ZelProjectPublishFramboltShare& in);
void readJson(const JsonObjectReader& in, ZelProjectPublishPlatformStatus& out);
void writeJson(JsonObjectWriter& out, const ZelProjectPublishPlatformStatus& in);
void readJson(const JsonObjectReader& in, ZelProjectPublishState& out);
void writeJson(JsonObjectWriter& out, const ZelProjectPublishState& in);
void readJson(const JsonObjectReader& in, GeminiPublishChapter& out);
void writeJson(JsonObjectWriter& out, const GeminiPublishChapter& in);
void readJson(const JsonObjectReader& in, GeminiPublishPackage& out);
void writeJson(JsonObjectWriter& out, const GeminiPublishPackage& in);

} // namespace frambolt
