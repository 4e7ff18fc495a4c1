/*
 * Turns the publish section of a project, and the copy a generation returns, into JSON and back,
 * and works out small facts from them. A `readJson` and `writeJson` pair shares its key names, so
 * a key renamed in one must be renamed in the other. The readers nest: the state reader pulls in
 * chapters, attachments, shares and submissions, and one bad element there fails the whole read.
 * The remaining functions keep the share history in order and estimate token use. They hold no
 * state of their own and return new values.
 */
#include "project/project_publish_state.h"

#include "project/file_system.h"

#include <QTextBoundaryFinder>

#include "core/enum_cases.h"

#include <algorithm>

namespace frambolt {

namespace {

using Kind = ZelProjectPublishCoverAttachment::Kind;

// These texts are stored in project files. Changing one makes attachments saved with the old text
// unreadable, and with them the publish section that holds them.
constexpr EnumTextTable<Kind, 5> kCoverAttachmentKindNames{{
    {Kind::videoFrame, "videoFrame"},
    {Kind::backgroundFrame, "backgroundFrame"},
    {Kind::cameraFrame, "cameraFrame"},
    {Kind::coverStyle, "coverStyle"},
    {Kind::referenceImage, "referenceImage"},
}};

} // namespace

QString rawValue(ZelProjectPublishCoverAttachment::Kind kind)
{
    return enumText(kCoverAttachmentKindNames, kind);
}

std::optional<ZelProjectPublishCoverAttachment::Kind>
coverAttachmentKindFromRawValue(const QString& raw)
{
    // A text that is not in the table gives no value; the comparison is left to the table, and the
    // JSON reader turns the missing value into an error.
    return enumFromText(kCoverAttachmentKindNames, raw);
}

QString ZelProjectPublishCoverAttachment::id() const
{
    // Decoding the path makes "/a%20b.png" and "/a b.png" give the same identity. Only the path is
    // used, so scheme, host and query play no part.
    const QString path = FileSystem::standardizedFileURL(url).path(QUrl::FullyDecoded);
    return rawValue(kind) + QLatin1Char('|') + path;
}

std::vector<ZelProjectPublishFramboltShare>
historyRecordingShare(std::vector<ZelProjectPublishFramboltShare> history,
                      ZelProjectPublishFramboltShare share)
{
    // Removing the old entry first keeps share IDs unique and saves a place. With 20 entries,
    // recording a known ID goes 20, 19, 20 and nothing falls off; a new ID goes to 21 and the last
    // entry is cut.
    std::erase_if(history, [&](const auto& entry) { return entry.shareID == share.shareID; });
    history.insert(history.begin(), std::move(share));
    if (history.size() > kMaxFramboltShareHistory)
        history.resize(kMaxFramboltShareHistory);
    return history;
}

std::vector<ZelProjectPublishFramboltShare> displayedShareHistory(const ZelProjectPublishState& s)
{
    // Reading a state does not shorten its history, so a longer list from a file is cut here, for
    // display only. The state itself stays as it was.
    if (!s.framboltShareHistory.empty()) {
        const auto count = std::min(s.framboltShareHistory.size(), kMaxFramboltShareHistory);
        return {s.framboltShareHistory.begin(), s.framboltShareHistory.begin() + count};
    }
    const auto& last = s.lastFramboltShareSubmission;
    // A share entry has no optional ID, URL or time, so a submission lacking one of them cannot be
    // shown and the list stays empty.
    if (!last || !last->remoteID || !last->remoteURL || !last->submittedAt)
        return {};
    ZelProjectPublishFramboltShare share;
    share.shareID = *last->remoteID;
    share.publicURL = *last->remoteURL;
    share.title = QStringLiteral("Frambolt video");
    share.sharedAt = *last->submittedAt;
    // 86400 seconds are 24 hours, counted from the submission. The submission records neither
    // expiry, view limit nor size, so these fields get fixed values.
    share.expiresAt = last->submittedAt->addSecs(86400);
    share.maxViews = 20;
    share.fileSizeBytes = 0;
    return {share};
}

std::int64_t perceivedCharacterCount(const QString& text)
{
    // The finder starts at position 0, and every step moves to the end of the next cluster until
    // it returns -1. "ab" stops at 1 and 2 and counts 2; an "e" followed by a combining accent
    // counts 1 although the string holds two code units; empty text counts 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    std::int64_t count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

std::int64_t publishMetadataOutputTokenSpend(const GeminiPublishPackage& package)
{
    // Chapter start times and the JSON around the texts are not part of the estimate.
    std::int64_t characters = perceivedCharacterCount(package.youtubeTitle) +
                              perceivedCharacterCount(package.youtubeDescription) +
                              perceivedCharacterCount(package.xPostText) +
                              perceivedCharacterCount(package.coverText);
    for (const QString& keyword : package.keywords)
        characters += perceivedCharacterCount(keyword);
    for (const GeminiPublishChapter& chapter : package.chapters)
        characters += perceivedCharacterCount(chapter.title);
    // Adding 3 before the integer division rounds up: 8 characters give 11 / 4 = 2, 9 give 12 / 4
    // = 3, and 0 give 0.
    return (characters + 3) / 4;
}

void readJson(const JsonObjectReader& in, ZelProjectPublishChapter& out)
{
    out.startSeconds = in.required<double>("startSeconds");
    out.title = in.required<QString>("title");
}

void writeJson(JsonObjectWriter& out, const ZelProjectPublishChapter& in)
{
    out.put("startSeconds", in.startSeconds);
    out.put("title", in.title);
}

void readJson(const JsonObjectReader& in, ZelProjectPublishCoverAttachment& out)
{
    // The kind has no fallback: an unknown text throws instead of passing as the default
    // `videoFrame`, which would mislabel the attachment.
    const auto kind = coverAttachmentKindFromRawValue(in.required<QString>("kind"));
    if (!kind)
        throw JsonDecodeError("kind: unknown value");
    out.kind = *kind;
    out.url = in.required<QUrl>("url");
}

void writeJson(JsonObjectWriter& out, const ZelProjectPublishCoverAttachment& in)
{
    out.put("kind", rawValue(in.kind));
    out.put("url", in.url);
}

void readJson(const JsonObjectReader& in, ZelProjectPublishFramboltShare& out)
{
    out.shareID = in.required<QString>("shareID");
    out.publicURL = in.required<QUrl>("publicURL");
    out.title = in.required<QString>("title");
    out.sharedAt = in.required<QDateTime>("sharedAt");
    out.expiresAt = in.required<QDateTime>("expiresAt");
    out.maxViews = in.required<std::int64_t>("maxViews");
    out.fileSizeBytes = in.required<std::int64_t>("fileSizeBytes");
    // The one key of a share that may be missing, as in an entry built from the last submission.
    // The writer leaves it out when unset.
    out.storagePath = in.optional<QString>("storagePath");
}

void writeJson(JsonObjectWriter& out, const ZelProjectPublishFramboltShare& in)
{
    out.put("shareID", in.shareID);
    out.put("publicURL", in.publicURL);
    out.put("title", in.title);
    out.put("sharedAt", in.sharedAt);
    out.put("expiresAt", in.expiresAt);
    out.put("maxViews", in.maxViews);
    out.put("fileSizeBytes", in.fileSizeBytes);
    out.putIfPresent("storagePath", in.storagePath);
}

void readJson(const JsonObjectReader& in, ZelProjectPublishPlatformStatus& out)
{
    out.remoteID = in.optional<QString>("remoteID");
    out.remoteURL = in.optional<QUrl>("remoteURL");
    out.submittedAt = in.optional<QDateTime>("submittedAt");
}

void writeJson(JsonObjectWriter& out, const ZelProjectPublishPlatformStatus& in)
{
    out.putIfPresent("remoteID", in.remoteID);
    out.putIfPresent("remoteURL", in.remoteURL);
    out.putIfPresent("submittedAt", in.submittedAt);
}

// Every field is assigned, also when its key is missing, so nothing from an earlier use of `out`
// survives. Missing texts and lists become empty, the other fields become unset.
void readJson(const JsonObjectReader& in, ZelProjectPublishState& out)
{
    out.contentPrompt = in.valueOr<QString>("contentPrompt", {});
    out.coverPrompt = in.valueOr<QString>("coverPrompt", {});
    out.coverText = in.valueOr<QString>("coverText", {});
    out.youtubeTitle = in.valueOr<QString>("youtubeTitle", {});
    out.youtubeDescription = in.valueOr<QString>("youtubeDescription", {});
    out.keywords = in.valueOr<std::vector<QString>>("keywords", {});
    out.chapters = in.valueOr<std::vector<ZelProjectPublishChapter>>("chapters", {});
    out.xPostText = in.valueOr<QString>("xPostText", {});
    out.attachedVideoURL = in.optional<QUrl>("attachedVideoURL");
    out.coverImageURL = in.optional<QUrl>("coverImageURL");
    out.coverAttachments =
        in.valueOr<std::vector<ZelProjectPublishCoverAttachment>>("coverAttachments", {});
    out.lastGeneratedAt = in.optional<QDateTime>("lastGeneratedAt");
    out.lastCoverGeneratedAt = in.optional<QDateTime>("lastCoverGeneratedAt");
    out.framboltShareHistory =
        in.valueOr<std::vector<ZelProjectPublishFramboltShare>>("framboltShareHistory", {});
    out.lastFramboltShareSubmission =
        in.optional<ZelProjectPublishPlatformStatus>("lastFramboltShareSubmission");
    out.lastYouTubeSubmission =
        in.optional<ZelProjectPublishPlatformStatus>("lastYouTubeSubmission");
    out.lastXSubmission = in.optional<ZelProjectPublishPlatformStatus>("lastXSubmission");
}

// Texts and lists are written even when empty, while unset optional fields leave no key. The
// reader treats a missing key as empty or unset, so both forms read back to an equal state.
void writeJson(JsonObjectWriter& out, const ZelProjectPublishState& in)
{
    out.put("contentPrompt", in.contentPrompt);
    out.put("coverPrompt", in.coverPrompt);
    out.put("coverText", in.coverText);
    out.put("youtubeTitle", in.youtubeTitle);
    out.put("youtubeDescription", in.youtubeDescription);
    out.put("keywords", in.keywords);
    out.put("chapters", in.chapters);
    out.put("xPostText", in.xPostText);
    out.putIfPresent("attachedVideoURL", in.attachedVideoURL);
    out.putIfPresent("coverImageURL", in.coverImageURL);
    out.put("coverAttachments", in.coverAttachments);
    out.putIfPresent("lastGeneratedAt", in.lastGeneratedAt);
    out.putIfPresent("lastCoverGeneratedAt", in.lastCoverGeneratedAt);
    out.put("framboltShareHistory", in.framboltShareHistory);
    out.putIfPresent("lastFramboltShareSubmission", in.lastFramboltShareSubmission);
    out.putIfPresent("lastYouTubeSubmission", in.lastYouTubeSubmission);
    out.putIfPresent("lastXSubmission", in.lastXSubmission);
}

void readJson(const JsonObjectReader& in, GeminiPublishChapter& out)
{
    out.startSeconds = in.required<double>("startSeconds");
    out.title = in.required<QString>("title");
}

void writeJson(JsonObjectWriter& out, const GeminiPublishChapter& in)
{
    out.put("startSeconds", in.startSeconds);
    out.put("title", in.title);
}

// Missing keys become empty, so a partial answer is accepted. A chapter inside it still needs both
// its start time and its title.
void readJson(const JsonObjectReader& in, GeminiPublishPackage& out)
{
    out.youtubeTitle = in.valueOr<QString>("youtubeTitle", {});
    out.youtubeDescription = in.valueOr<QString>("youtubeDescription", {});
    out.keywords = in.valueOr<std::vector<QString>>("keywords", {});
    out.chapters = in.valueOr<std::vector<GeminiPublishChapter>>("chapters", {});
    out.xPostText = in.valueOr<QString>("xPostText", {});
    out.coverText = in.valueOr<QString>("coverText", {});
}

void writeJson(JsonObjectWriter& out, const GeminiPublishPackage& in)
{
    out.put("youtubeTitle", in.youtubeTitle);
    out.put("youtubeDescription", in.youtubeDescription);
    out.put("keywords", in.keywords);
    out.put("chapters", in.chapters);
    out.put("xPostText", in.xPostText);
    out.put("coverText", in.coverText);
}

} // namespace frambolt
