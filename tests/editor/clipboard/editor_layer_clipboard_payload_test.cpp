/*
 * Pins down the JSON form in which a copied editor layer travels over the clipboard: which keys
 * are written for each kind, how values are spelled, and which documents are refused with which
 * message. payloadOf builds a filled payload for a kind; the tests encode it and then look at the
 * bytes, the parsed tree or the decoded copy. The refusal test works from the other end:
 * screenDocumentWith encodes a valid screen payload, alters the parsed tree and dumps it again for
 * the decoder. The helpers share no mutable state, so the tests can run in any order.
 */
#include "editor/model/clipboard/editor_layer_clipboard_payload.h"

#include "editor/support/editor_test_support.h"
#include "editor/support/timeline_editing_test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using PasteKind = EditorLayerPasteboardKind;
using Reason = EditorLayerPayloadRefusal::Reason;

// Fixed ids keep the expected text constant. This one has digits only, so it looks the same in
// either letter case; kOwnerID below has letters and therefore shows in the golden text that ids
// are written in upper case without braces.
const QUuid kClipID(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
const QUuid kOwnerID(QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"));

// The id is overwritten with a constant so that payloads built by separate calls compare equal,
// which the plain-text test relies on when it calls payloadOf twice.
TimelineClip sampleClip()
{
    TimelineClip clip = test::screenClip(10, 5);
    clip.id = kClipID;
    return clip;
}

// A payload of each kind as the copy commands fill it.
EditorLayerPasteboardPayload payloadOf(PasteKind kind)
{
    EditorLayerPasteboardPayload payload;
    payload.kind = kind;
    payload.sourceTimelineStart = 10;
    payload.sourceDuration = 5;
    switch (kind) {
    case PasteKind::screen:
        payload.screenClip = sampleClip();
        payload.screenClip->editorState = test::minimalEditorState();
        // An optional that holds an empty vector is not the same as an unset one: it must be
        // written as [] and not be left out. The same goes for captionOwners in the audio case.
        payload.cameraClips = std::vector<TimelineClip>{};
        payload.sourceOwnerScreenClipID = kClipID;
        payload.sourceLocalStart = 0;
        break;
    case PasteKind::camera:
        payload.cameraClip = sampleClip();
        payload.sourceOwnerScreenClipID = kOwnerID;
        payload.sourceLocalStart = 1.5;
        break;
    case PasteKind::audio:
        payload.audioClip = sampleClip();
        payload.captionOwners = std::vector<EditorLayerPasteboardCaptionOwner>{};
        payload.sourceLocalStart = 0;
        break;
    case PasteKind::annotation:
        payload.annotation = serializeAnnotation(test::textAnnotation(11, 2));
        payload.sourceOwnerScreenClipID = kOwnerID;
        payload.sourceLocalStart = 1;
        break;
    case PasteKind::zoomKeyframe:
        // The default values matter here, because the golden text spells them out, for example an
        // animationDuration of 0.8 and a zoomPercent of 100.
        payload.zoomKeyframe = ZelZoomKeyframe{};
        payload.sourceOwnerScreenClipID = kOwnerID;
        payload.sourceLocalStart = 2;
        payload.sourceZoomLocalAnimationDuration = 0.4;
        break;
    }
    return payload;
}

// Expects the bytes to be a JSON object, since array elements have no key to read. Nested keys are
// not collected.
std::vector<std::string> topLevelKeys(const QByteArray& bytes)
{
    const Json document = Json::parse(bytes.begin(), bytes.end());
    std::vector<std::string> keys;
    for (auto it = document.begin(); it != document.end(); ++it)
        keys.push_back(it.key());
    // Sorted so that the comparison is about which keys exist and not about the order in which the
    // parser yields them.
    std::ranges::sort(keys);
    return keys;
}

// Searches depth first through arrays and objects alike, so a null buried in a nested clip is
// found as well as one at the top. Strings, numbers, booleans and empty containers end the
// recursion with false.
bool containsNull(const Json& value)
{
    if (value.is_null())
        return true;
    if (value.is_structured()) {
        for (const Json& item : value) {
            if (containsNull(item))
                return true;
        }
    }
    return false;
}

TEST(EditorLayerClipboardPayloadTest, EachKindWritesExactlyItsKeysCompactAndReadsBackEqual)
{
    // The keys shared by the five kinds. A case below lists what its kind adds, and the two lists
    // together must match exactly, so an additional key fails the test just as a missing one does.
    const std::vector<std::string> common = {"kind", "schema", "sourceDuration",
                                             "sourceTimelineStart"};
    const struct {
        PasteKind kind;
        std::vector<std::string> keys;
    } cases[] = {
        {PasteKind::screen,
         {"cameraClips", "screenClip", "sourceLocalStart", "sourceOwnerScreenClipID"}},
        {PasteKind::camera, {"cameraClip", "sourceLocalStart", "sourceOwnerScreenClipID"}},
        {PasteKind::audio, {"audioClip", "captionOwners", "sourceLocalStart"}},
        {PasteKind::annotation, {"annotation", "sourceLocalStart", "sourceOwnerScreenClipID"}},
        {PasteKind::zoomKeyframe,
         {"sourceLocalStart", "sourceOwnerScreenClipID", "sourceZoomLocalAnimationDuration",
          "zoomKeyframe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        const EditorLayerPasteboardPayload payload = payloadOf(c.kind);
        const auto bytes = encodeEditorLayerPayload(payload);
        // ASSERT leaves the whole test here, because the lines below dereference the result and
        // that is valid only after success.
        ASSERT_TRUE(bytes) << bytes.error().toStdString();
        std::vector<std::string> expected = common;
        expected.insert(expected.end(), c.keys.begin(), c.keys.end());
        // Appending breaks the order of the common list, and topLevelKeys returns sorted keys, so
        // the joined list has to be sorted before the two are compared.
        std::ranges::sort(expected);
        EXPECT_EQ(topLevelKeys(*bytes), expected);
        // JSON escapes a line break inside a string, so a raw one could come only from indented
        // output.
        EXPECT_FALSE(bytes->contains('\n'));
        EXPECT_FALSE(bytes->contains("\": ")); // compact: no space after a key
        const Json tree = Json::parse(bytes->begin(), bytes->end());
        // An unset optional must leave its key out altogether; a key with the value null would be
        // a different document.
        EXPECT_FALSE(containsNull(tree));
        EXPECT_EQ(tree["kind"], rawValue(c.kind).toStdString());
        EXPECT_EQ(tree["schema"], "frambolt.editor.layer.v1");
        const auto decoded = decodeEditorLayerPayload(*bytes);
        ASSERT_TRUE(decoded) << decoded.error().message().toStdString();
        // Equality of the whole payload also catches a value that was changed or lost deeper
        // inside, which the check of the top-level keys cannot see.
        EXPECT_EQ(*decoded, payload);
    }
    // Empty lists stay present and empty.
    const auto screen = encodeEditorLayerPayload(payloadOf(PasteKind::screen));
    EXPECT_TRUE(screen->contains("\"cameraClips\":[]"));
    const auto audio = encodeEditorLayerPayload(payloadOf(PasteKind::audio));
    EXPECT_TRUE(audio->contains("\"captionOwners\":[]"));
}

TEST(EditorLayerClipboardPayloadTest, AKeyframePayloadReadsAsItsGoldenText)
{
    EditorLayerPasteboardPayload payload = payloadOf(PasteKind::zoomKeyframe);
    // Only the id and the time of the keyframe are set; its remaining values in the golden text
    // are the defaults of ZelZoomKeyframe.
    payload.zoomKeyframe->id = kClipID;
    payload.zoomKeyframe->time = 6;
    payload.sourceTimelineStart = 12;
    payload.sourceDuration = 0.4;
    // Fixes the text byte for byte: keys in alphabetical order at both levels, and whole numbers
    // of floating type with a fraction, so a time of 6 reads 6.0. A change that breaks this
    // comparison changes the stored format.
    const QByteArray golden =
        R"({"kind":"zoomKeyframe","schema":"frambolt.editor.layer.v1","sourceDuration":0.4,)"
        R"("sourceLocalStart":2.0,"sourceOwnerScreenClipID":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE",)"
        R"("sourceTimelineStart":12.0,"sourceZoomLocalAnimationDuration":0.4,)"
        R"("zoomKeyframe":{"anchorX":0.5,"anchorY":0.5,"animationDuration":0.8,)"
        R"("animationTimingRawValue":"easeInOut","id":"11111111-2222-3333-4444-555555555555",)"
        R"("offsetX":0.0,"offsetY":0.0,"perspectiveAmount":0.5,"rotationXDegrees":0.0,)"
        R"("rotationYDegrees":0.0,"rotationZDegrees":0.0,"time":6.0,"zoomPercent":100.0}})";
    // The fallback turns a failed encode into an ordinary mismatch against an empty text, so the
    // line below still runs.
    EXPECT_EQ(encodeEditorLayerPayload(payload).value_or(""), golden);
    // Decodes the literal and not the encoder's output, so a matching mistake in both directions
    // cannot cancel out.
    EXPECT_EQ(decodeEditorLayerPayload(golden).value_or(EditorLayerPasteboardPayload{}), payload);
}

TEST(EditorLayerClipboardPayloadTest, DatesAreSecondsSince2001AndAbsentValuesStayAbsent)
{
    EditorLayerPasteboardPayload payload = payloadOf(PasteKind::audio);
    // The time is given in UTC; in local time the expected number would depend on the machine's
    // time zone.
    payload.audioClip->audioProcessingMetadata =
        TimelineClipAudioProcessingMetadata{QStringLiteral("cleanvoice"), std::nullopt,
                                            QDateTime(QDate(2001, 1, 2), QTime(0, 0, 30), Qt::UTC)};
    const auto bytes = encodeEditorLayerPayload(payload);
    ASSERT_TRUE(bytes);
    const Json tree = Json::parse(bytes->begin(), bytes->end());
    // Counted from midnight UTC on 1 January 2001: one day is 86400 s, and 30 s more gives 86430.
    EXPECT_EQ(tree["audioClip"]["audioProcessingMetadata"]["processedAt"].get<double>(), 86430.0);
    EXPECT_FALSE(tree["audioClip"].contains("linkedClipID"));
    EXPECT_FALSE(tree["audioClip"]["audioProcessingMetadata"].contains("originalSourceURL"));
    EXPECT_EQ(decodeEditorLayerPayload(*bytes).value_or(EditorLayerPasteboardPayload{}), payload);
}

TEST(EditorLayerClipboardPayloadTest, ACameraPayloadWithoutItsClipStillReads)
{
    // Besides the missing cameraClip, this document has an unknown key and whole numbers where the
    // encoder writes fractions, and none of these makes it unreadable. Code that uses a decoded
    // payload must therefore check that the clip for its kind is there.
    const QByteArray bytes = R"({"schema":"frambolt.editor.layer.v1","kind":"camera",)"
                             R"("sourceTimelineStart":1,"sourceDuration":2,"extra":{"a":1}})";
    const auto decoded = decodeEditorLayerPayload(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->kind, PasteKind::camera);
    EXPECT_FALSE(decoded->cameraClip);
}

// The document of a screen layer copy with one value replaced.
QByteArray screenDocumentWith(const std::function<void(Json&)>& change)
{
    // Starting from a document that the encoder itself produced means that a refusal comes from
    // the change alone. The callback gets the tree by reference and may also erase a key.
    const auto bytes = encodeEditorLayerPayload(payloadOf(PasteKind::screen));
    Json tree = Json::parse(bytes->begin(), bytes->end());
    change(tree);
    return QByteArray::fromStdString(tree.dump());
}

TEST(EditorLayerClipboardPayloadTest, DamagedForeignAndUnsafeDocumentsAreRefusedWithTheirMessage)
{
    // A later schema has its own wording, because the data is not damaged; the other refusals in
    // the table share the sentence built by the lambda below.
    const QString newer = QStringLiteral("This layer comes from a newer Frambolt and cannot be "
                                         "pasted.");
    const auto unreadable = [](const QString& reason) {
        return QStringLiteral("The copied layer could not be read: %1.").arg(reason);
    };
    // One byte above the limit, and made of spaces, which are not a JSON document either.
    // Expecting the size message shows that the length is checked before the bytes are parsed.
    QByteArray huge(kEditorLayerPayloadMaximumBytes + 1, ' ');
    // The first two rows differ in how the schema fails: a capital F makes it unknown, while v2
    // makes it newer. The number 1e999 is beyond the range of a double and has to be reported as
    // invalid JSON, not read as infinity.
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"letter case of the schema",
         screenDocumentWith([](Json& j) { j["schema"] = "Frambolt.editor.layer.v1"; }),
         unreadable(QStringLiteral("unknown schema \"Frambolt.editor.layer.v1\""))},
        {"a later schema",
         screenDocumentWith([](Json& j) { j["schema"] = "frambolt.editor.layer.v2"; }), newer},
        {"a kind that is no layer", screenDocumentWith([](Json& j) { j["kind"] = "overlay"; }),
         unreadable(QStringLiteral("unknown kind \"overlay\""))},
        {"no length", screenDocumentWith([](Json& j) { j.erase("sourceDuration"); }),
         unreadable(QStringLiteral("missing key sourceDuration"))},
        {"a start that is text",
         screenDocumentWith([](Json& j) { j["sourceTimelineStart"] = "10"; }),
         unreadable(QStringLiteral("sourceTimelineStart: expected a number"))},
        {"a web address as media", screenDocumentWith([](Json& j) {
             // Still a well-formed absolute URL, so what refuses it is its scheme.
             j["screenClip"]["sourceURL"] = "https://example.com/take.mov";
         }),
         unreadable(QStringLiteral("a media reference is not an absolute file URL"))},
        {"a relative file",
         screenDocumentWith([](Json& j) { j["screenClip"]["sourceURL"] = "file:take.mov"; }),
         unreadable(QStringLiteral("a media reference is not an absolute file URL"))},
        {"a background from another host", screenDocumentWith([](Json& j) {
             // The scheme is right here, but the address names a host. It also shows that the
             // check reaches URLs inside the nested editor state and not just the clip's own
             // source.
             j["screenClip"]["editorState"]["uploadedBackgroundURL"] = "file://host/a.png";
         }),
         unreadable(QStringLiteral("a media reference is not an absolute file URL"))},
        {"an endless number",
         R"({"schema":"frambolt.editor.layer.v1","kind":"camera",)"
         R"("sourceTimelineStart":1e999,"sourceDuration":2})",
         unreadable(QStringLiteral("it is not valid JSON"))},
        {"not JSON", "{\"schema\":", unreadable(QStringLiteral("it is not valid JSON"))},
        {"not an object", "[1,2]", unreadable(QStringLiteral("the data is not a JSON object"))},
        {"more than 64 MiB", huge, unreadable(QStringLiteral("it is larger than 64 MiB"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = decodeEditorLayerPayload(c.bytes);
        ASSERT_FALSE(decoded);
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(decoded.error().message().toStdString(), c.message.toStdString());
    }
}

TEST(EditorLayerClipboardPayloadTest, PlainTextIsAPayloadOnlyWhenItsSchemaIsOurs)
{
    const QString copied =
        QString::fromUtf8(encodeEditorLayerPayload(payloadOf(PasteKind::camera)).value());
    EXPECT_EQ(decodeEditorLayerPayloadText(copied).value_or(EditorLayerPasteboardPayload{}),
              payloadOf(PasteKind::camera));

    // The texts cover no JSON at all, the wrong letter case, an object without a schema, an array
    // that merely contains a similar string, and broken JSON. The message must be empty so that
    // pasting ordinary text reports nothing. decodeEditorLayerPayload does give a message for the
    // same wrong letter case, so the two entry points are not interchangeable.
    for (const QString& text :
         {QStringLiteral("hello"), QStringLiteral("{\"schema\":\"Frambolt.editor.layer.v1\"}"),
          QStringLiteral("{\"kind\":\"camera\"}"), QStringLiteral("[\"frambolt.editor.layer\"]"),
          QStringLiteral("{not json")}) {
        SCOPED_TRACE(text.toStdString());
        const auto decoded = decodeEditorLayerPayloadText(text);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().reason, Reason::notAPayload);
        EXPECT_TRUE(decoded.error().message().isEmpty());
    }
    // This text has no sourceTimelineStart or sourceDuration, yet the reason is the newer schema:
    // the version decides before missing keys count.
    const auto newer = decodeEditorLayerPayloadText(
        QStringLiteral("{\"schema\":\"frambolt.editor.layer.v2\",\"kind\":\"screen\"}"));
    ASSERT_FALSE(newer);
    EXPECT_EQ(newer.error().reason, Reason::newerSchema);
}

} // namespace
} // namespace frambolt
