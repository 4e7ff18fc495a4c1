/*
 * Checks the JSON record codec through a small record that has a field of each kind that needs
 * care: UUID, URL, date, number, optional and list. decodeJsonRecord fills a Sample through
 * readJson, and encodeJsonRecord turns it back into bytes through writeJson. Most tests start from
 * the good document of sampleBytes, change one thing and look at the decoded value, the written
 * text or the refusal. The last two tests call the number and UUID helpers directly.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace frambolt;

namespace {

struct Sample {
    QUuid id;
    QUrl url;
    QDateTime at;
    double value = 0;
    std::optional<QString> note;
    std::vector<std::int64_t> counts;
    bool operator==(const Sample&) const = default;
};

// The three ways to read a key differ when it is absent: required fails the whole decode, optional
// leaves the note empty, and valueOr gives an empty list. A key that is present with a wrong type
// still fails, as the counts cases in RejectsMalformedValues show.
void readJson(const JsonObjectReader& in, Sample& out)
{
    out.id = in.required<QUuid>("id");
    out.url = in.required<QUrl>("url");
    out.at = in.required<QDateTime>("at");
    out.value = in.required<double>("value");
    out.note = in.optional<QString>("note");
    out.counts = in.valueOr<std::vector<std::int64_t>>("counts", {});
}

void writeJson(JsonObjectWriter& out, const Sample& in)
{
    out.put("id", in.id);
    out.put("url", in.url);
    out.put("at", in.at);
    out.put("value", in.value);
    out.putIfPresent("note", in.note);
    out.put("counts", in.counts);
}

// The extra text goes in after the last member and before the closing brace, so it has to begin
// with a comma. The keys stand out of order on purpose: sorted output then has to come from the
// encoder.
QByteArray sampleBytes(const char* extra = "")
{
    return QByteArray(R"({"value": 1.5, "url": "file:///tmp/a%20b.mov",
        "id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "at": "2025-03-01T10:30:00+01:00",
        "note": null)") +
           extra + "}";
}

} // namespace

TEST(Json, WritesSortedKeysUpperCaseUuidUtcDateAndEncodedFileUrl)
{
    auto decoded = decodeJsonRecord<Sample>(sampleBytes());
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->note.has_value()) << "null reads as absent";
    EXPECT_EQ(decoded->url.toLocalFile(), QStringLiteral("/tmp/a b.mov"));

    auto bytes = encodeJsonRecord(*decoded);
    ASSERT_TRUE(bytes);
    const QString text = QString::fromUtf8(*bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("\"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D\"")));
    // 10:30 at +01:00 is 09:30 in UTC; the offset itself is not kept.
    EXPECT_TRUE(text.contains(QStringLiteral("\"2025-03-01T09:30:00Z\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"file:///tmp/a%20b.mov\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("note")));
    EXPECT_LT(text.indexOf(QStringLiteral("\"at\"")), text.indexOf(QStringLiteral("\"counts\"")));
    EXPECT_LT(text.indexOf(QStringLiteral("\"id\"")), text.indexOf(QStringLiteral("\"url\"")));

    auto again = decodeJsonRecord<Sample>(*bytes);
    ASSERT_TRUE(again);
    // QDateTime compares points in time, so the +01:00 date equals the UTC one read back.
    EXPECT_EQ(*again, *decoded);
    EXPECT_EQ(*encodeJsonRecord(*again), *bytes) << "encode is byte-stable";
}

// A URL reads as the one its own bytes read back to: written loosely, or in its written form.
TEST(Json, UrlsReadTheSameAfterTheirOwnRoundTrip)
{
    // In a URL %23 is a # that belongs to the path, while a bare # starts the fragment. Decoding
    // and encoding must not turn one into the other.
    for (const char* url :
         {"file:///tmp/a%20b.mov", "file:///home/user/Movi###ses/Camera.mov", "file:///a%23b.mov",
          "https://example.com/s?id=1&x=%20y#t=10", "file:///home/user/%E6%97%A5%E6%9C%AC.mov"}) {
        const QByteArray bytes = QByteArray(R"({"value": 0, "url": ")") + url +
                                 R"(", "id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
                                 "at": "2025-03-01T10:30:00Z"})";
        const auto first = decodeJsonRecord<Sample>(bytes);
        ASSERT_TRUE(first) << url;
        const auto written = encodeJsonRecord(*first);
        ASSERT_TRUE(written) << url;
        const auto again = decodeJsonRecord<Sample>(*written);
        ASSERT_TRUE(again) << url;
        EXPECT_EQ(again->url, first->url) << url;
        EXPECT_EQ(encodeJsonRecord(*again), written) << url;
    }
}

TEST(Json, RejectsMalformedValues)
{
    // Several of these would pass a lenient parser: a UUID in braces, a date without a time, 30
    // February, a number inside a string. 2.5 is refused for an integer list, where 3.0 is
    // accepted.
    const char* cases[] = {
        R"(, "id": "not-a-uuid")",           R"(, "id": "{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}")",
        R"(, "at": "1 March 2025")",         R"(, "at": "2025-03-01")",
        R"(, "at": "2025-02-30T10:00:00Z")", R"(, "url": "")",
        R"(, "url": "http://exa mple.com")", R"(, "value": "1.5")",
        R"(, "counts": [1, 2.5])",           R"(, "counts": {"a": 1})",
    };
    for (const char* extra : cases) {
        // Later duplicate keys win in the parser, so each case overrides one good value.
        EXPECT_FALSE(decodeJsonRecord<Sample>(sampleBytes(extra))) << extra;
    }
    EXPECT_FALSE(decodeJsonRecord<Sample>("{\"value\": 1}")) << "missing required keys";
    EXPECT_FALSE(decodeJsonRecord<Sample>("not json"));
    EXPECT_FALSE(decodeJsonRecord<Sample>("[1, 2]"));
}

TEST(Json, AcceptsLowerCaseUuidsWholeFloatsAsIntegersAndFractionalDates)
{
    auto decoded = decodeJsonRecord<Sample>(
        sampleBytes(R"(, "counts": [3.0, 4], "at": "2025-03-01T09:30:00.250Z")"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->counts, (std::vector<std::int64_t>{3, 4}));
    const QString text = QString::fromUtf8(*encodeJsonRecord(*decoded));
    // The .250 is accepted on reading but dropped on writing, so a date with a fraction does not
    // survive a round trip unchanged.
    EXPECT_TRUE(text.contains(QStringLiteral("\"2025-03-01T09:30:00Z\""))) << "whole seconds";
}

TEST(Json, RefusesNonFiniteNumbersWithoutOutput)
{
    auto decoded = decodeJsonRecord<Sample>(sampleBytes());
    ASSERT_TRUE(decoded);
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        // A copy of a record known to encode, so the number is the one possible cause of the
        // refusal. nlohmann's own dump would write null here, which could not be read back as a
        // required double.
        Sample s = *decoded;
        s.value = bad;
        auto bytes = encodeJsonRecord(s);
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error(), JsonCodecError::failedToEncode);
    }
}

TEST(Json, NumbersRoundTripExactly)
{
    // Compared without a tolerance: the text must carry enough digits to give back the very same
    // double.
    for (double v : {0.1, 1.0 / 3.0, 0.9725925925925926, 1e-300, -123456.789, 5e15}) {
        auto reparsed = parseJsonBytes(encodeJsonRecord(v).value());
        ASSERT_TRUE(reparsed);
        EXPECT_EQ(jsonToDouble(*reparsed), v);
    }
    // This is 2^53 + 1, which a double cannot hold; a detour through one would give
    // 9007199254740992.
    const Json big = Json::parse("9007199254740993");
    EXPECT_EQ(jsonToInt(big), 9007199254740993LL);
}

TEST(Json, UuidStringsAreTheUpperCaseCanonicalForm)
{
    for (const QString& text : {QStringLiteral("00000000-0000-0000-0000-000000000000"),
                                QStringLiteral("ffffffff-ffff-ffff-ffff-ffffffffffff"),
                                QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"),
                                QStringLiteral("f0e1d2c3-b4a5-9687-7869-5a4b3c2d1e0f")}) {
        const QUuid id = QUuid::fromString(text);
        EXPECT_EQ(uuidString(id), text.toUpper());
        EXPECT_EQ(parseUuid(uuidString(id)), id);
    }
    const QUuid random = QUuid::createUuid();
    EXPECT_EQ(uuidString(random), random.toString(QUuid::WithoutBraces).toUpper());
}
