// Damaged and hostile replies of the document database: read as errors, never as a value
// out of range or a crash.

#include "cloud/document_client.h"

#include "cloud_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Puts one count value into the reply of an aggregation query, an array with a single result. The
// argument is raw JSON, so a case can also supply a value of the wrong type.
QByteArray countReply(const QByteArray& count)
{
    return R"([{"result":{"aggregateFields":{"count":)" + count + "}}}]";
}

TEST(DocumentReplyDecodingTest, ACountIsAWholeNumberInRange)
{
    // A case without an expected number must fail with `dataLoss`. The value may come as a string
    // of digits or as a double, so 7.0 reads as 7, while 2.5 has a fraction, -3 is negative and
    // 1e300 is too large.
    const struct {
        const char* count;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {R"({"integerValue":"7"})", 7},
        {R"({"doubleValue":7.0})", 7},
        {R"({"integerValue":"0"})", 0},
        {R"({"doubleValue":2.5})", std::nullopt},
        {R"({"integerValue":"-3"})", std::nullopt},
        {R"({"doubleValue":1e300})", std::nullopt},
        // 2^63 - 1 becomes 2^63 as a double, one beyond the largest count.
        {R"({"integerValue":"9223372036854775807"})", std::nullopt},
        {R"({"stringValue":"7"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const auto count = decodeCountReply(test::httpReply(200, countReply(c.count)));
        if (c.expected) {
            ASSERT_TRUE(count.has_value());
            EXPECT_EQ(*count, *c.expected);
        } else {
            ASSERT_FALSE(count.has_value());
            EXPECT_EQ(count.error().code, DocumentError::dataLoss);
        }
    }
}

TEST(DocumentReplyDecodingTest, ABodyNestedBeyondTheLimitIsUnreadable)
{
    // Builds a document whose field `a` is `depth` arrays inside each other, so the whole body is
    // `depth` + 2 levels deep.
    const auto nested = [](int depth) {
        return QByteArray(R"({"fields":{"a":)") + QByteArray(depth, '[') + QByteArray(depth, ']') +
               "}}";
    };
    const QString root = QStringLiteral("projects/p/databases/(default)/documents");
    // The document and the fields object are two levels of their own.
    const auto deepest =
        decodeDocumentReply(test::httpReply(200, nested(HttpResponse::maximumJsonDepth - 2)),
                            QStringLiteral("users/u"), root);
    ASSERT_TRUE(deepest.has_value());
    EXPECT_TRUE(deepest->fields.contains("a"));

    // The first depth makes a body one level over the limit, which pins the exact boundary. The
    // second is deep enough that a parser recursing once per level could run out of stack.
    for (const int depth : {HttpResponse::maximumJsonDepth - 1, 100'000}) {
        SCOPED_TRACE(depth);
        const auto tooDeep = decodeDocumentReply(test::httpReply(200, nested(depth)),
                                                 QStringLiteral("users/u"), root);
        ASSERT_FALSE(tooDeep.has_value());
        EXPECT_EQ(tooDeep.error().code, DocumentError::dataLoss);
        // An error reply made of nothing but brackets has no code or message to read. The error
        // code can then come only from the HTTP status, here 400.
        const auto error = decodeQueryReply(
            test::httpReply(400, QByteArray(depth, '[') + QByteArray(depth, ']')), root);
        ASSERT_FALSE(error.has_value());
        EXPECT_EQ(error.error().code, DocumentError::invalidArgument);
    }
}

} // namespace
} // namespace frambolt
