/*
 * Holds JsonTextWriter to the exact bytes of nlohmann's dump, and JsonValueCache to the bytes of
 * an encoding made without it. The writer tests build a tree, fixed or random from a set seed, and
 * send it through written() in one call or through writeShuffled() member by member in random
 * order; both must match reference(). The cache tests use small records that count how often a
 * shared value is encoded, so they can tell reuse from work done again. A byte that differs
 * anywhere is a failure, since stored documents are expected to stay the same.
 */
#include "core/boxed_optional.h"
#include "core/json.h"
#include "core/json_text_writer.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace frambolt;

namespace {

// What the stored text has always been: nlohmann JSON's own pretty dump of the tree.
std::string reference(const Json& tree)
{
    // Indents by two spaces and leaves non-ASCII text unescaped. The strict handler throws on
    // ill-formed UTF-8 instead of replacing it, which the refusal test relies on.
    return tree.dump(2, ' ', false, Json::error_handler_t::strict);
}

std::string written(const Json& tree)
{
    JsonTextWriter out;
    out.writeTree(tree);
    return out.take().toStdString();
}

// Writes a tree with every object's members in the given order of their keys, so that the
// writer has to put them back in key order itself.
void writeShuffled(JsonTextWriter& out, const Json& tree, QRandomGenerator& random)
{
    // Containers are opened and closed by hand at every depth, so nested objects are shuffled too.
    // Scalars go through writeTree, which must therefore work in the middle of a document, right
    // after a key or inside an array.
    if (tree.is_object()) {
        std::vector<std::string> keys;
        for (auto it = tree.begin(); it != tree.end(); ++it)
            keys.push_back(it.key());
        std::shuffle(keys.begin(), keys.end(), random);
        out.beginObject();
        for (const std::string& key : keys) {
            out.key(key);
            writeShuffled(out, tree.at(key), random);
        }
        out.endObject();
    } else if (tree.is_array()) {
        out.beginArray();
        for (const Json& element : tree)
            writeShuffled(out, element, random);
        out.endArray();
    } else {
        out.writeTree(tree);
    }
}

Json randomScalar(QRandomGenerator& random)
{
    // bounded(7) gives 0 to 6, and the string case takes 6. Cases 2 and 3 use the same 64 random
    // bits as signed and as unsigned, which covers negative numbers and those above the signed
    // maximum.
    switch (random.bounded(7)) {
    case 0: return nullptr;
    case 1: return random.bounded(2) == 1;
    case 2: return static_cast<std::int64_t>(random.generate64());
    case 3: return random.generate64();
    case 4: {
        // Any finite double, from its bits.
        double d = std::numeric_limits<double>::quiet_NaN();
        // Starting from NaN makes the loop draw at least once; it draws again while the bits spell
        // NaN or an infinity, which the writer would refuse.
        while (!std::isfinite(d))
            d = std::bit_cast<double>(random.generate64());
        return d;
    }
    // Eighths are exact in binary, and some are whole: 16 / 8.0 is the double 2.0, which has to be
    // written as 2.0 and not as the integer 2.
    case 5: return random.bounded(-1000, 1000) / 8.0;
    default: {
        // Each piece is well-formed UTF-8 on its own, so any row of them is too and the strict
        // dump cannot throw. Up to five are joined, and none gives an empty string.
        static const char* const pieces[] = {"a",
                                             "Z",
                                             "\"",
                                             "\\",
                                             "\n",
                                             "\x01",
                                             "\x7f",
                                             "/",
                                             "\xc3\xa9",
                                             "\xe6\x97\xa5",
                                             "\xf0\x9f\x98\x80",
                                             " "};
        std::string text;
        for (int i = random.bounded(6); i > 0; --i)
            text += pieces[random.bounded(int(std::size(pieces)))];
        return text;
    }
    }
}

Json randomTree(QRandomGenerator& random, int depth)
{
    // A depth of zero forces a scalar, which ends the recursion. Above that, scalar, array and
    // object are equally likely.
    const int kind = depth <= 0 ? 0 : random.bounded(3);
    if (kind == 0)
        return randomScalar(random);
    if (kind == 1) {
        // Made as an array from the start: a default Json that gets no elements would stay null
        // instead of []. The object below needs the same.
        Json array = Json::array();
        for (int i = random.bounded(5); i > 0; --i)
            array.push_back(randomTree(random, depth - 1));
        return array;
    }
    // Chosen to catch a wrong key order, which goes by bytes: B, _, a, a0, ab, b. annotationColor
    // comes before annotations, because after the common start the capital C sorts before the
    // small s. A key drawn twice just replaces its earlier value.
    static const char* const keys[] = {"a",    "b",    "B", "_",  "ab",          "a0",
                                       "zoom", "Zoom", "é", "\t", "annotations", "annotationColor",
                                       ""};
    Json object = Json::object();
    for (int i = random.bounded(7); i > 0; --i)
        object[keys[random.bounded(int(std::size(keys)))]] = randomTree(random, depth - 1);
    return object;
}

} // namespace

TEST(JsonTextWriter, WritesTheBytesOfNlohmannDumpForTrickyValues)
{
    const char* const documents[] = {
        R"({"text": "quote \" backslash \\ slash / tab \t nl \n cr \r ff \f bs \b"})",
        R"(["\u0000\u0001\u001f\u007f", "é 日本 😀", "\ud83d\ude00", ""])",
        R"([-9223372036854775808, 9223372036854775807, 18446744073709551615, 0, -1])",
        R"([0.1, 1e21, 1e-7, 1e15, 1e16, 1.5, 100.0, 2.0, 1e300, 5e-324, -0.0, 0.0])",
        R"([1.7976931348623157e308, 2.2250738585072014e-308, 123456789012345680.0, 0.30000000000000004])",
        R"({"a": {}, "b": [], "c": [[]], "d": [{}], "e": {"f": {"g": {}}}, "h": [[], {}, [[{}]]]})",
        R"({"B": 1, "a": 2, "_": 3, "Z": 4, "aa": 5, "a ": 6, "é": 7, "\n": 8, "": 9})",
        R"([true, false, null, {"x": null}])",
        R"({})",
        R"([])",
        R"("just a string")",
        R"(0.9725925925925926)",
    };
    for (const char* document : documents) {
        const Json tree = Json::parse(document);
        EXPECT_EQ(written(tree), reference(tree)) << document;
    }
}

TEST(JsonTextWriter, PutsMembersWrittenOutOfOrderInKeyOrderKeepingTheLastOfAKey)
{
    // A fixed seed gives the same trees on each run, so a failure can be repeated.
    QRandomGenerator random(11);
    for (int i = 0; i < 300; ++i) {
        const Json tree = randomTree(random, 4);
        EXPECT_EQ(written(tree), reference(tree));
        JsonTextWriter out;
        writeShuffled(out, tree, random);
        const std::string shuffled = out.take().toStdString();
        ASSERT_EQ(shuffled, reference(tree)) << tree.dump();
    }

    // A key written twice: the later value stands, as it would in a map.
    JsonTextWriter out;
    out.beginObject();
    out.key("b");
    out.writeInteger(1);
    out.key("a");
    out.beginArray();
    out.writeInteger(2);
    out.endArray();
    // Comes back to a key already written, with another one in between, so the writer has to both
    // sort and drop the earlier 1.
    out.key("b");
    out.writeString(std::string_view("later"));
    out.endObject();
    EXPECT_EQ(out.take().toStdString(), reference(Json::parse(R"({"a": [2], "b": "later"})")));
}

TEST(JsonTextWriter, WritesQStringsAndUuidsAsTheirUtf8AndUpperCaseForms)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("plain ASCII"),
        QStringLiteral("tab\tquote\"back\\slash\x01"),
        QStringLiteral("caf\u00e9 \u65e5\u672c"),
        QString::fromUtf8("\xf0\x9f\x98\x80 smile"),
        QString(QChar(0xd800)) + QStringLiteral("lone surrogate"),
    };
    // The expected text goes through QString's own conversion to UTF-8. That conversion puts a
    // replacement in place of the lone surrogate, and writeString must do the same rather than
    // fail.
    for (const QString& text : texts) {
        JsonTextWriter out;
        out.writeString(text);
        EXPECT_EQ(out.take().toStdString(), reference(Json(text.toStdString())))
            << text.toStdString();
    }
    for (const QUuid& id : {QUuid(), QUuid::createUuid(), QUuid::createUuid(),
                            QUuid(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"))}) {
        JsonTextWriter out;
        out.writeUuid(id);
        EXPECT_EQ(out.take().toStdString(), reference(Json(uuidString(id).toStdString())));
    }
}

TEST(JsonTextWriter, RefusesIllFormedUtf8AndNonFiniteNumbersWithNoBytes)
{
    const char* const bad[] = {"\xff",    "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                               "\xe6\x97"};
    for (const char* text : bad) {
        // A good element stands before the bad one, so the trouble shows up after writing has
        // begun; the result must still be an error and not a partial document.
        const Json tree = Json::array({"fine", Json(std::string(text))});
        EXPECT_THROW(reference(tree), Json::type_error) << "nlohmann refuses it too";
        const auto bytes = encodeJsonRecord(tree);
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error(), JsonCodecError::failedToEncode);
    }
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        // The same number is refused on both routes, from a typed vector and from a ready-made
        // tree.
        EXPECT_FALSE(encodeJsonRecord(std::vector<double>{1.0, value}));
        EXPECT_FALSE(encodeJsonRecord(Json::object({{"x", value}})));
    }
}

// Large documents take their first buffer from the size the last large one reached: one after
// another, larger and smaller, each still gives exactly the reference bytes.
TEST(JsonTextWriter, LargeDocumentsOneAfterAnotherKeepTheirBytes)
{
    QRandomGenerator random(7);
    // The sizes go down, up and down again, so a document meets a size remembered from a larger
    // one as well as from a smaller one.
    for (const int clips : {5000, 600, 20000, 4000}) {
        Json tree = Json::object();
        Json list = Json::array();
        for (int i = 0; i < clips; ++i)
            list.push_back({{"id", i}, {"name", "clip " + std::to_string(i)}, {"start", i * 0.5}});
        tree["clips"] = std::move(list);
        tree["title"] = "bench";
        JsonTextWriter out;
        writeShuffled(out, tree, random);
        const QByteArray bytes = out.take();
        EXPECT_EQ(bytes.toStdString(), reference(tree)) << clips;
        // Proves that the documents are large: the smallest, with 600 clips, must pass 30000
        // bytes.
        EXPECT_GT(bytes.size(), clips * 50) << clips;
    }
}

namespace cached {

// A record whose encodings are counted, shared between records through boxes.
struct Look {
    std::string colour;
    std::vector<double> stops;
};
// Counts calls of writeJson for a Look. A look taken from the cache skips that call, so the count
// shows what was really encoded.
int encodings = 0;
void writeJson(JsonObjectWriter& out, const Look& look)
{
    ++encodings;
    out.put("colour", QString::fromStdString(look.colour));
    out.put("stops", look.stops);
}

struct Clip {
    int id = 0;
    BoxedOptional<Look> look;
};
void writeJson(JsonObjectWriter& out, const Clip& clip)
{
    out.put("id", clip.id);
    // Passes on the shared value behind the box, so that clips holding the same look can share one
    // encoding.
    out.putSharedIfPresent("look", clip.look.sharedValue());
}

struct Document {
    std::vector<Clip> clips;
    BoxedOptional<Look> cover;
};
void writeJson(JsonObjectWriter& out, const Document& document)
{
    out.put("clips", document.clips);
    out.putSharedIfPresent("cover", document.cover.sharedValue());
}

} // namespace cached

// A document encoded again with a cache gives the bytes of a fresh encoding, re-encoding only
// the looks that changed or that sit at another depth.
TEST(JsonValueCache, ReencodesOnlyTheSharedValuesThatChanged)
{
    // Three different looks, with first stops of 0, 0.5 and 1.0. The cover shares the first one
    // but sits nearer the root, so its lines are indented less and the cached text of the clip's
    // look does not fit it.
    cached::Document document;
    for (int i = 0; i < 3; ++i)
        document.clips.push_back({i, cached::Look{"blue", {0.5 * i, 1.0}}});
    document.cover = document.clips[0].look; // the same look, less deep

    JsonValueCache cache;
    // Sets the counter to zero, encodes, and copies the count out before returning. That is why
    // the bare fresh() calls in the expectations below may raise the counter without spoiling a
    // result.
    const auto encodingsOf = [&](auto&& encode) {
        cached::encodings = 0;
        const std::string bytes = encode();
        return std::pair(bytes, cached::encodings);
    };
    const auto withCache = [&] { return encodeJsonRecord(document, &cache)->toStdString(); };
    const auto fresh = [&] { return encodeJsonRecord(document)->toStdString(); };

    EXPECT_EQ(encodingsOf(withCache), encodingsOf(fresh)); // nothing cached yet: 4 encodings
    EXPECT_EQ(encodingsOf(withCache), std::pair(fresh(), 0));

    document.clips[1].look->colour = "red"; // written through its box: a look of its own
    document.clips.push_back({7, document.clips[2].look});
    // The one encoding is the red look. The new clip shares the look of clips[2] at the same depth
    // and costs nothing.
    EXPECT_EQ(encodingsOf(withCache), std::pair(fresh(), 1));
    // Three looks at clip depth (the first, the red one and the one shared by two clips) plus the
    // first look again at cover depth. The look that red replaced is gone.
    EXPECT_EQ(cache.size(), 4u);

    // Looks no document uses any more are let go.
    document.clips.resize(1);
    document.cover.reset();
    EXPECT_EQ(encodingsOf(withCache), std::pair(fresh(), 0));
    // The look of clips[0] at its own depth is what remains. Its encoding at cover depth goes too,
    // although the look itself is still in use.
    EXPECT_EQ(cache.size(), 1u);
}

// The cache lends a document's buffer to the next one only once its bytes are let go.
TEST(JsonValueCache, NeverWritesOverADocumentStillHeld)
{
    cached::Document document;
    document.clips.push_back({1, cached::Look{"blue", {1.0}}});
    JsonValueCache cache;
    const QByteArray held = *encodeJsonRecord(document, &cache);
    // A real copy of the characters. A second QByteArray would share the buffer of held and change
    // along with it, so the last check could not fail.
    const std::string heldText = held.toStdString();
    // Each round's result is a temporary that dies with its statement, which frees its buffer for
    // the next round, while the buffer of held stays in use throughout.
    for (int round = 0; round < 3; ++round) {
        document.clips.push_back({round + 2, cached::Look{"green", {2.0 * round}}});
        EXPECT_EQ(encodeJsonRecord(document, &cache)->toStdString(),
                  encodeJsonRecord(document)->toStdString());
    }
    EXPECT_EQ(held.toStdString(), heldText);
}
