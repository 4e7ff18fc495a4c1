/*
 * Exercises the JSON form of a project's publishing data and the share history rules built on it.
 * Decoding tolerates missing and null members but rejects a wrong type anywhere, while encoding
 * writes the text and list members even when empty and leaves out unset optional ones. The history
 * tests then check how a new share is recorded and how a list is produced for display, including
 * from an older single-submission record.
 */
#include "project/project_publish_state.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The text must be well-formed JSON; what the tests vary is the shape of the parsed value.
std::expected<ZelProjectPublishState, JsonCodecError> decodePublishState(const char* text)
{
    return decodeJsonValue<ZelProjectPublishState>(Json::parse(text));
}

// A complete share except for the optional storage path. It is decoded alone and also embedded in
// the full state below.
const char* kShare = R"({"shareID": "s1", "publicURL": "https://frambolt.example/s/s1",
    "title": "Demo", "sharedAt": "2025-03-01T09:30:00Z", "expiresAt": "2025-03-02T09:30:00Z",
    "maxViews": 20, "fileSizeBytes": 1024})";

// Optional members such as the cover image URL must not appear in the output, which the exact
// comparison enforces.
TEST(ZelProjectPublishState, EmptyObjectReadsEmptyAndWritesTheTenAlwaysKeys)
{
    auto state = decodePublishState("{}");
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, ZelProjectPublishState{});
    EXPECT_EQ(toJson(*state), Json::parse(R"({
        "contentPrompt": "", "coverPrompt": "", "coverText": "", "youtubeTitle": "",
        "youtubeDescription": "", "xPostText": "", "keywords": [], "chapters": [],
        "coverAttachments": [], "framboltShareHistory": []})"));
}

TEST(ZelProjectPublishState, NullReadsAsMissing)
{
    // Covers one list, one optional URL and one optional record, since each kind has its own way
    // of being empty.
    auto state =
        decodePublishState(R"({"keywords": null, "coverImageURL": null, "lastXSubmission": null})");
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->keywords.empty());
    EXPECT_FALSE(state->coverImageURL);
    EXPECT_FALSE(state->lastXSubmission);
}

TEST(ZelProjectPublishState, FullStateRoundTrips)
{
    const std::string text = std::string(R"({
        "contentPrompt": "c", "coverPrompt": "p", "coverText": "Hook", "youtubeTitle": "T",
        "youtubeDescription": "D", "keywords": ["a", "b"], "xPostText": "x",
        "chapters": [{"startSeconds": 12.5, "title": "Intro"}],
        "attachedVideoURL": "file:///tmp/My%20Export.mp4",
        "coverImageURL": "file:///tmp/cover.png",
        "coverAttachments": [{"kind": "cameraFrame", "url": "file:///tmp/cam.png"}],
        "lastGeneratedAt": "2025-03-01T09:30:00Z", "lastCoverGeneratedAt": "2025-03-01T09:31:00Z",
        "framboltShareHistory": [)") +
                             kShare + R"(],
        "lastFramboltShareSubmission": {"remoteID": "s1"},
        "lastYouTubeSubmission": {"remoteID": "v", "remoteURL": "https://youtu.example/v",
                                  "submittedAt": "2025-03-01T09:32:00Z"},
        "lastXSubmission": {}})";
    // Keeping the parsed input lets the round trip compare values instead of text, so spacing in
    // the literal does not matter.
    const Json stored = Json::parse(text);
    auto state = decodeJsonValue<ZelProjectPublishState>(stored);
    ASSERT_TRUE(state);
    // The stored URL is percent-encoded, and the local path has a real space again.
    EXPECT_EQ(state->attachedVideoURL->toLocalFile(), QStringLiteral("/tmp/My Export.mp4"));
    EXPECT_EQ(state->lastFramboltShareSubmission->remoteID, QStringLiteral("s1"));
    EXPECT_FALSE(state->lastFramboltShareSubmission->remoteURL);
    // Also proves that the empty last submission comes back as an empty object and is not dropped
    // as if it were unset.
    EXPECT_EQ(toJson(*state), stored);
}

TEST(ZelProjectPublishState, ChapterStartMayBeAnInteger)
{
    // JSON writers often drop the fraction from whole numbers, so 12 must be accepted where 12.5
    // is.
    auto state = decodePublishState(R"({"chapters": [{"startSeconds": 12, "title": "A"}]})");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->chapters[0].startSeconds, 12.0);
}

TEST(ZelProjectPublishState, ShareWithoutStoragePathWritesNoKey)
{
    auto share = decodeJsonValue<ZelProjectPublishFramboltShare>(Json::parse(kShare));
    ASSERT_TRUE(share);
    EXPECT_FALSE(share->storagePath);
    EXPECT_FALSE(toJson(*share).contains("storagePath"));
    EXPECT_EQ(share->id(), QStringLiteral("s1"));
}

TEST(ZelProjectPublishState, WrongTypesAndBadNestedRecordsFailTheSection)
{
    // One bad element fails the entire decode; it is not skipped or replaced by a default. The
    // rows cover wrong types at the top level, wrong types inside lists, an unknown kind, missing
    // required members, an unreadable date and an invalid URL.
    const char* cases[] = {
        R"({"keywords": "one"})",
        R"({"coverText": 5})",
        R"({"chapters": {}})",
        R"({"chapters": [{"startSeconds": "0:12", "title": "A"}]})",
        R"({"coverAttachments": [{"kind": "poster", "url": "file:///tmp/a.png"}]})",
        R"({"coverAttachments": [{"kind": "videoFrame"}]})",
        R"({"framboltShareHistory": [{"shareID": "s", "publicURL": "https://a.example/s",
            "sharedAt": "2025-03-01T09:30:00Z", "expiresAt": "2025-03-01T09:30:00Z",
            "maxViews": 1, "fileSizeBytes": 1}]})", // no title
        R"({"lastGeneratedAt": "yesterday"})",
        R"({"coverImageURL": "http://exa mple.com/%zz"})",
    };
    for (const char* text : cases)
        EXPECT_FALSE(decodePublishState(text)) << text;
}

TEST(ZelProjectPublishState, CoverAttachmentIdentityResolvesDotSegments)
{
    const ZelProjectPublishCoverAttachment a{ZelProjectPublishCoverAttachment::Kind::videoFrame,
                                             QUrl::fromLocalFile("/tmp/a/../b.png")};
    const ZelProjectPublishCoverAttachment b{ZelProjectPublishCoverAttachment::Kind::videoFrame,
                                             QUrl(QStringLiteral("file:///tmp/b.png"))};
    // The identity joins the kind and the cleaned path, so two spellings of one file share it.
    // Equality still compares the URLs as given, and therefore differs.
    EXPECT_EQ(a.id(), QStringLiteral("videoFrame|/tmp/b.png"));
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
}

// Sets nothing but the identifier, which is what the history rules are checked by.
ZelProjectPublishFramboltShare share(const char* id)
{
    ZelProjectPublishFramboltShare s;
    s.shareID = QString::fromLatin1(id);
    return s;
}

TEST(ZelProjectPublishState, RecordingAShareKeepsNewestFirstUniqueAndAtMostTwenty)
{
    std::vector<ZelProjectPublishFramboltShare> history;
    // Each call returns a new list with the share in front. After 25 calls the cap of 20 has
    // pushed out 0 to 4, leaving 24 first and 5 last.
    for (int i = 0; i < 25; ++i)
        history = historyRecordingShare(history, share(std::to_string(i).c_str()));
    ASSERT_EQ(history.size(), 20u);
    EXPECT_EQ(history.front().shareID, QStringLiteral("24"));
    EXPECT_EQ(history.back().shareID, QStringLiteral("5"));

    // Recording an identifier already in the list moves it to the front, so the size stays at 20
    // and nothing else is lost.
    history = historyRecordingShare(history, share("10"));
    EXPECT_EQ(history.size(), 20u);
    EXPECT_EQ(history.front().shareID, QStringLiteral("10"));
    EXPECT_EQ(
        std::ranges::count(history, QStringLiteral("10"), &ZelProjectPublishFramboltShare::shareID),
        1);
}

TEST(ZelProjectPublishState, LegacySubmissionBecomesAOneEntryHistory)
{
    ZelProjectPublishState state;
    const QDateTime at = QDateTime::fromString(QStringLiteral("2025-03-01T09:30:00Z"), Qt::ISODate);
    state.lastFramboltShareSubmission =
        ZelProjectPublishPlatformStatus{QStringLiteral("abc"), QUrl("https://a.example/abc"), at};
    // With no history, the old submission is turned into one entry. Values it never stored are
    // filled in: a default title, an expiry of 86400 s (one day) after submission, 20 views and a
    // size of 0.
    auto shown = displayedShareHistory(state);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].shareID, QStringLiteral("abc"));
    EXPECT_EQ(shown[0].title, QStringLiteral("Frambolt video"));
    EXPECT_EQ(shown[0].expiresAt, at.addSecs(86400));
    EXPECT_EQ(shown[0].maxViews, 20);
    EXPECT_EQ(shown[0].fileSizeBytes, 0);
    EXPECT_FALSE(shown[0].storagePath);

    // The expiry is derived from the submission time, and without that time no entry is produced.
    state.lastFramboltShareSubmission->submittedAt.reset();
    EXPECT_TRUE(displayedShareHistory(state).empty());

    // A stored history longer than the cap is cut to 20 for display.
    for (int i = 0; i < 30; ++i)
        state.framboltShareHistory.push_back(share(std::to_string(i).c_str()));
    EXPECT_EQ(displayedShareHistory(state).size(), 20u);
}

TEST(GeminiPublishPackage, MissingKeysReadEmptyAndAllSixAreWritten)
{
    auto package = decodeJsonValue<GeminiPublishPackage>(
        Json::parse(R"({"youtubeTitle": "T", "youtubeDescription": "D"})"));
    ASSERT_TRUE(package);
    EXPECT_TRUE(package->keywords.empty());
    EXPECT_TRUE(package->coverText.isEmpty());
    // Two members were read but six are written, so empty ones are included.
    EXPECT_EQ(toJson(*package).size(), 6u);
    // Chapter starts must be numbers here too; a clock-style string fails the decode.
    EXPECT_FALSE(decodeJsonValue<GeminiPublishPackage>(
        Json::parse(R"({"chapters": [{"startSeconds": "00:12", "title": "A"}]})")));
}

} // namespace
} // namespace frambolt
