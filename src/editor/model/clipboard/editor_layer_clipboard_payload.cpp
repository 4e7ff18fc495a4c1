/*
 * Turns a copied editor layer into JSON bytes and back. Encoding writes the payload with the
 * project's JSON writers, then parses that text again to change the clip dates into seconds since
 * 2001. Decoding runs the other way: size and syntax, schema tag, dates back to text, typed
 * reading, a check of every media URL, and last the zoom migration. Both decoders end in the same
 * document step and differ in how they refuse input that is no payload at all.
 */
#include "editor/model/clipboard/editor_layer_clipboard_payload.h"

#include "project/zoom_keyframe_migration.h"

#include <QDir>
#include <QDateTime>

#include <cmath>
#include <functional>

namespace frambolt {

// Declared ahead because decodeDocument reads the payload through fromJson before these overloads
// are defined.
void readJson(const JsonObjectReader& in, EditorLayerPasteboardCaptionOwner& out);
void writeJson(JsonObjectWriter& out, const EditorLayerPasteboardCaptionOwner& in);
void readJson(const JsonObjectReader& in, EditorLayerPasteboardPayload& out);
void writeJson(JsonObjectWriter& out, const EditorLayerPasteboardPayload& in);

namespace {

// Keys under which the document holds a single clip. A new key holding clips has to be added here,
// or its dates skip the conversion in both directions, and to mediaURLs, or its files go
// unchecked.
constexpr std::string_view kClipKeys[] = {"screenClip", "cameraClip", "audioClip"};
constexpr std::string_view kClipListKey = "cameraClips";

// Seconds since 2001-01-01 00:00:00 UTC, the clipboard's date scale.
const QDateTime& referenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

// The dates of a clip record are the only dates of the document: an audio processing time.
void convertClipDates(Json& clip, const std::function<void(Json&)>& convert)
{
    if (!clip.is_object())
        return;
    // Missing or non-object metadata is passed over, so a clip without audio processing needs no
    // special case. A processedAt that is present is handed on even when null, which both
    // converters reject by throwing.
    const auto metadata = clip.find("audioProcessingMetadata");
    if (metadata == clip.end() || !metadata->is_object())
        return;
    const auto processedAt = metadata->find("processedAt");
    if (processedAt != metadata->end())
        convert(*processedAt);
}

void convertDocumentDates(Json& document, const std::function<void(Json&)>& convert)
{
    for (std::string_view key : kClipKeys) {
        const auto clip = document.find(key);
        if (clip != document.end())
            convertClipDates(*clip, convert);
    }
    const auto clips = document.find(kClipListKey);
    if (clips != document.end() && clips->is_array()) {
        for (Json& clip : *clips)
            convertClipDates(clip, convert);
    }
}

// Replaces a date string by seconds with a millisecond fraction: 90.5 seconds after the reference
// date becomes 90500 ms and then 90.5. Earlier dates come out negative.
void writeDateAsReferenceSeconds(Json& value)
{
    const auto date = value.is_string()
                          ? parseInternetDate(QString::fromStdString(value.get<std::string>()))
                          : std::nullopt;
    if (!date)
        throw JsonEncodeError("invalid date");
    value = double(referenceDate().msecsTo(*date)) / 1000.0;
}

void readDateFromReferenceSeconds(Json& value)
{
    if (!value.is_number())
        throw JsonDecodeError("audioProcessingMetadata: processedAt: expected a number");
    const double seconds = value.get<double>();
    // The bound keeps the product below in range: 1e11 seconds are 1e14 milliseconds, well within
    // a qint64.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e11)
        throw JsonDecodeError("audioProcessingMetadata: processedAt: out of range");
    // Rounding matters because a product can land just under a whole number: 1.005 * 1000 is
    // slightly less than 1005, and truncation would lose a millisecond.
    const QDateTime date = referenceDate().addMSecs(qint64(std::llround(seconds * 1000)));
    // Goes back as text, the form in which the typed clip reader expects its dates.
    value = internetDateString(date).toStdString();
}

bool isAbsoluteFileURL(const QUrl& url)
{
    return url.isValid() && url.scheme() == QStringLiteral("file") && url.host().isEmpty() &&
           QDir::isAbsolutePath(url.path());
}

void collectLookURLs(const ZelEditorState& state, std::vector<QUrl>& urls)
{
    for (const auto& url : {state.cursorCustomImageURL, state.uploadedBackgroundURL,
                            state.uploadedBackgroundVideoURL}) {
        if (url)
            urls.push_back(*url);
    }
    if (state.cursorCustomImageURLsByKind) {
        for (const auto& [kind, url] : *state.cursorCustomImageURLsByKind)
            urls.push_back(url);
    }
    for (const ZelAnnotation& annotation : state.annotations) {
        if (annotation.rectFillMediaURL)
            urls.push_back(*annotation.rectFillMediaURL);
    }
}

void collectClipURLs(const TimelineClip& clip, std::vector<QUrl>& urls)
{
    // Added without a test, so a clip with an empty source URL makes the whole document be
    // refused.
    urls.push_back(clip.sourceURL);
    if (clip.appliedAudioSourceURL)
        urls.push_back(*clip.appliedAudioSourceURL);
    if (clip.audioProcessingMetadata && clip.audioProcessingMetadata->originalSourceURL)
        urls.push_back(*clip.audioProcessingMetadata->originalSourceURL);
    // A clip's own look can name further files: cursor images, backgrounds and media fills of its
    // annotations.
    if (clip.editorState)
        collectLookURLs(*clip.editorState, urls);
}

// Every file the document points at.
std::vector<QUrl> mediaURLs(const EditorLayerPasteboardPayload& payload)
{
    std::vector<QUrl> urls;
    // Pointers are used so that the clips are not copied into the initializer list.
    for (const auto* clip : {&payload.screenClip, &payload.cameraClip, &payload.audioClip}) {
        if (*clip)
            collectClipURLs(**clip, urls);
    }
    for (const TimelineClip& clip : payload.cameraClips.value_or(std::vector<TimelineClip>{}))
        collectClipURLs(clip, urls);
    if (payload.annotation && payload.annotation->rectFillMediaURL)
        urls.push_back(*payload.annotation->rectFillMediaURL);
    for (const auto& owner :
         payload.captionOwners.value_or(std::vector<EditorLayerPasteboardCaptionOwner>{})) {
        for (const ZelAnnotation& annotation : owner.annotations) {
            if (annotation.rectFillMediaURL)
                urls.push_back(*annotation.rectFillMediaURL);
        }
    }
    return urls;
}

EditorLayerPayloadRefusal unreadable(QString detail)
{
    return {EditorLayerPayloadRefusal::Reason::unreadable, std::move(detail)};
}

// Takes the document by value because the dates are rewritten in place before the typed read. A
// failure at any step refuses the whole document; no partial payload is returned.
std::expected<EditorLayerPasteboardPayload, EditorLayerPayloadRefusal> decodeDocument(Json document)
{
    if (!document.is_object())
        return std::unexpected(unreadable(QStringLiteral("the data is not a JSON object")));
    const auto schema = document.find("schema");
    if (schema == document.end() || !schema->is_string())
        return std::unexpected(unreadable(QStringLiteral("it has no schema")));
    const QString tag = QString::fromStdString(schema->get<std::string>());
    if (tag != kEditorLayerPayloadSchema) {
        // The schema prefix followed by a dot and another version marks a payload of a different
        // version, which gets its own message. A tag that merely begins with the prefix, without
        // the dot, falls through to unknown.
        if (tag.startsWith(kEditorLayerPayloadSchemaPrefix + QLatin1Char('.')))
            return std::unexpected(
                EditorLayerPayloadRefusal{EditorLayerPayloadRefusal::Reason::newerSchema, {}});
        return std::unexpected(unreadable(QStringLiteral("unknown schema \"%1\"").arg(tag)));
    }
    try {
        // Has to come before fromJson, which would otherwise meet numbers where the clip reader
        // wants date strings.
        convertDocumentDates(document, readDateFromReferenceSeconds);
    } catch (const JsonDecodeError& error) {
        return std::unexpected(unreadable(QString::fromUtf8(error.what())));
    }
    EditorLayerPasteboardPayload payload;
    try {
        payload = fromJson<EditorLayerPasteboardPayload>(document);
    } catch (const JsonDecodeError& error) {
        return std::unexpected(unreadable(QString::fromUtf8(error.what())));
    }
    // Checked on the typed payload rather than the raw JSON, so one walk covers clips, looks,
    // annotations and caption owners. One bad reference is enough to refuse.
    for (const QUrl& url : mediaURLs(payload)) {
        if (!isAbsoluteFileURL(url))
            return std::unexpected(
                unreadable(QStringLiteral("a media reference is not an absolute file URL")));
    }
    // A pasted look is read like a loaded one: its zoom converted once, here.
    if (payload.screenClip)
        migrateClipZoom(*payload.screenClip);
    return payload;
}

} // namespace

// These strings are part of the clipboard format; changing one makes payloads copied earlier
// unreadable.
QString rawValue(EditorLayerPasteboardKind kind)
{
    switch (kind) {
    case EditorLayerPasteboardKind::screen: return QStringLiteral("screen");
    case EditorLayerPasteboardKind::camera: return QStringLiteral("camera");
    case EditorLayerPasteboardKind::audio: return QStringLiteral("audio");
    case EditorLayerPasteboardKind::annotation: return QStringLiteral("annotation");
    case EditorLayerPasteboardKind::zoomKeyframe: return QStringLiteral("zoomKeyframe");
    }
    return {};
}

std::optional<EditorLayerPasteboardKind> editorLayerPasteboardKindFromRawValue(const QString& raw)
{
    // Inverts rawValue by trying each kind, so the strings are spelled in one place. A new kind
    // must join this list too, or it could be written but not read back.
    for (EditorLayerPasteboardKind kind :
         {EditorLayerPasteboardKind::screen, EditorLayerPasteboardKind::camera,
          EditorLayerPasteboardKind::audio, EditorLayerPasteboardKind::annotation,
          EditorLayerPasteboardKind::zoomKeyframe}) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

void readJson(const JsonObjectReader& in, EditorLayerPasteboardCaptionOwner& out)
{
    out.ownerScreenClipID = in.required<QUuid>("ownerScreenClipID");
    out.annotations = in.required<std::vector<ZelAnnotation>>("annotations");
}

void writeJson(JsonObjectWriter& out, const EditorLayerPasteboardCaptionOwner& in)
{
    out.put("ownerScreenClipID", in.ownerScreenClipID);
    out.put("annotations", in.annotations);
}

void readJson(const JsonObjectReader& in, EditorLayerPasteboardPayload& out)
{
    out.schema = in.required<QString>("schema");
    const QString kind = in.required<QString>("kind");
    const auto parsed = editorLayerPasteboardKindFromRawValue(kind);
    // An unknown kind ends the read with an exception, which decodeDocument turns into an
    // unreadable refusal.
    if (!parsed)
        throw JsonDecodeError("unknown kind \"" + kind.toStdString() + "\"");
    out.kind = *parsed;
    // Nothing here ties these members to the kind: a payload of kind screen can arrive without a
    // screenClip, so users of the payload must test what they need.
    out.screenClip = in.optional<TimelineClip>("screenClip");
    out.cameraClips = in.optional<std::vector<TimelineClip>>("cameraClips");
    out.cameraClip = in.optional<TimelineClip>("cameraClip");
    out.audioClip = in.optional<TimelineClip>("audioClip");
    out.annotation = in.optional<ZelAnnotation>("annotation");
    out.zoomKeyframe = in.optional<ZelZoomKeyframe>("zoomKeyframe");
    out.captionOwners =
        in.optional<std::vector<EditorLayerPasteboardCaptionOwner>>("captionOwners");
    out.sourceOwnerScreenClipID = in.optional<QUuid>("sourceOwnerScreenClipID");
    out.sourceTimelineStart = in.required<double>("sourceTimelineStart");
    out.sourceDuration = in.required<double>("sourceDuration");
    out.sourceLocalStart = in.optional<double>("sourceLocalStart");
    out.sourceZoomLocalAnimationDuration = in.optional<double>("sourceZoomLocalAnimationDuration");
}

void writeJson(JsonObjectWriter& out, const EditorLayerPasteboardPayload& in)
{
    out.put("schema", in.schema);
    out.put("kind", rawValue(in.kind));
    // Absent members leave no key behind, matching the optional reads above. Names have to stay
    // the same in both functions.
    out.putIfPresent("screenClip", in.screenClip);
    out.putIfPresent("cameraClips", in.cameraClips);
    out.putIfPresent("cameraClip", in.cameraClip);
    out.putIfPresent("audioClip", in.audioClip);
    out.putIfPresent("annotation", in.annotation);
    out.putIfPresent("zoomKeyframe", in.zoomKeyframe);
    out.putIfPresent("captionOwners", in.captionOwners);
    out.putIfPresent("sourceOwnerScreenClipID", in.sourceOwnerScreenClipID);
    out.put("sourceTimelineStart", in.sourceTimelineStart);
    out.put("sourceDuration", in.sourceDuration);
    out.putIfPresent("sourceLocalStart", in.sourceLocalStart);
    out.putIfPresent("sourceZoomLocalAnimationDuration", in.sourceZoomLocalAnimationDuration);
}

std::expected<QByteArray, QString>
encodeEditorLayerPayload(const EditorLayerPasteboardPayload& payload)
{
    try {
        JsonTextWriter text;
        writeJsonValue(text, payload);
        const QByteArray pretty = text.take();
        // The text is parsed again because the date conversion works on a JSON tree, not on the
        // writer's output.
        Json document = Json::parse(pretty.begin(), pretty.end());
        convertDocumentDates(document, writeDateAsReferenceSeconds);
        // Written without indentation, which keeps the clipboard data small.
        return QByteArray::fromStdString(document.dump());
    } catch (const std::exception& error) {
        return std::unexpected(QString::fromUtf8(error.what()));
    }
}

QString EditorLayerPayloadRefusal::message() const
{
    switch (reason) {
    // An empty message lets the caller stay silent when the clipboard simply holds something else.
    case Reason::notAPayload: return {};
    case Reason::newerSchema:
        return QStringLiteral("This layer comes from a newer Frambolt and cannot be pasted.");
    case Reason::unreadable:
        // The detail completes the sentence, so it is a clause without a final period: "The copied
        // layer could not be read: it has no schema."
        return QStringLiteral("The copied layer could not be read: %1.").arg(detail);
    }
    return {};
}

std::expected<EditorLayerPasteboardPayload, EditorLayerPayloadRefusal>
decodeEditorLayerPayload(const QByteArray& bytes)
{
    // Tested before parsing, so oversized data costs no parse; exactly the maximum is still
    // accepted.
    if (bytes.size() > kEditorLayerPayloadMaximumBytes)
        return std::unexpected(unreadable(QStringLiteral("it is larger than 64 MiB")));
    // The parser refuses numbers out of the range of a double: every number read is finite.
    Json document = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (document.is_discarded())
        return std::unexpected(unreadable(QStringLiteral("it is not valid JSON")));
    return decodeDocument(std::move(document));
}

// Plain text may be anything the user copied, so whatever does not look like a payload gets the
// default refusal instead of an error. Only once the schema carries the known prefix are failures
// reported in detail: {"a":1} is not a payload, while a payload with a broken date is unreadable.
std::expected<EditorLayerPasteboardPayload, EditorLayerPayloadRefusal>
decodeEditorLayerPayloadText(const QString& text)
{
    const EditorLayerPayloadRefusal notAPayload;
    const QByteArray bytes = text.toUtf8();
    // The size is measured on the UTF-8 bytes, not on the characters of the string. The look at
    // the first character spares ordinary text a parse.
    if (bytes.size() > kEditorLayerPayloadMaximumBytes || !text.trimmed().startsWith(u'{'))
        return std::unexpected(notAPayload);
    Json document = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::unexpected(notAPayload);
    const auto schema = document.find("schema");
    if (schema == document.end() || !schema->is_string() ||
        !QString::fromStdString(schema->get<std::string>())
             .startsWith(kEditorLayerPayloadSchemaPrefix))
        return std::unexpected(notAPayload);
    return decodeDocument(std::move(document));
}

} // namespace frambolt
