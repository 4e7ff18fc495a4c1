/*
 * Turns the text of an assistant reply into typed edit operations. decodeProjectChatOperations
 * tries the payload candidates found in the reply, and for each one control passes down from the
 * envelope to its operations and their caption segments, with small key readers at the bottom. The
 * decoders return std::expected, so a failure text travels up to the envelope unchanged, and one
 * bad segment rejects its whole candidate instead of leaving a partial edit. Nothing is kept
 * between calls, and the member readers return pointers into the parsed value, which must outlive
 * them.
 */
#include "editor/model/assistant/project_chat_operation.h"

#include "core/json.h"
#include "editor/model/assistant/json_payload_scan.h"

#include <cmath>
#include <initializer_list>

namespace frambolt {

namespace {

// A member that is present and not null.
const AssistantJson* presentMember(const AssistantJson& object, const char* key)
{
    // Treating null as absent keeps the search over alternative keys going: {"clipID": null,
    // "clipId": "..."} is read from the second key.
    const AssistantJson* value = assistantMember(object, key);
    return value && !value->is_null() ? value : nullptr;
}

std::optional<double> finiteDecimal(const QString& text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // Only plain decimal notation: "inf", "nan" and hexadecimal forms are not numbers here.
    for (const QChar c : trimmed) {
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
              c == QLatin1Char('+') || c == QLatin1Char('e') || c == QLatin1Char('E')))
            return std::nullopt;
    }
    // The character filter does not prove that the text is a number: an empty string, "1-2" and
    // "e" all pass it and are refused here. A value too large for a double, such as "1e999", is
    // refused by the check that follows.
    const double number = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

struct SegmentFailure {
    QString message;
};

// First usable text over the keys; a non-string value fails.
std::expected<std::optional<QString>, QString> firstString(const AssistantJson& object,
                                                           std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const AssistantJson* value = presentMember(object, key);
        if (!value)
            continue;
        if (!value->is_string())
            return std::unexpected(QStringLiteral("Expected to decode String for key \"%1\".")
                                       .arg(QLatin1String(key)));
        // Blank text does not end the search: {"text": "  ", "value": "Hi"} gives "Hi". If nothing
        // usable is found, the result is an empty optional and not an error, so the caller decides
        // whether the text is required.
        const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::optional<QString>();
}

// Has three outcomes: a finite number, an empty optional when no key holds a usable one, or an
// error for a boolean, an array or an object. A string that is no number is skipped, so
// {"startTime": "soon", "startSeconds": 4} gives 4, while {"startTime": true, "startSeconds": 4}
// fails at the first key.
std::expected<std::optional<double>, QString> firstDouble(const AssistantJson& object,
                                                          std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const AssistantJson* value = presentMember(object, key);
        if (!value)
            continue;
        if (value->is_number()) {
            const double number = value->get<double>();
            if (std::isfinite(number))
                return number;
            continue;
        }
        if (value->is_string()) {
            if (auto number = finiteDecimal(QString::fromStdString(value->get<std::string>())))
                return number;
            continue;
        }
        return std::unexpected(
            QStringLiteral("Expected to decode Double for key \"%1\".").arg(QLatin1String(key)));
    }
    return std::optional<double>();
}

// A string that is not a UUID is passed over like a missing key, but a value of another type is an
// error. For an optional field such as a caption's id, "c1" therefore reads as no id and the
// caption is still accepted.
std::expected<std::optional<QUuid>, QString> firstUuid(const AssistantJson& object,
                                                       std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const AssistantJson* value = presentMember(object, key);
        if (!value)
            continue;
        if (!value->is_string())
            return std::unexpected(QStringLiteral("Expected to decode String for key \"%1\".")
                                       .arg(QLatin1String(key)));
        if (auto id = assistantUuidValue(value))
            return id;
    }
    return std::optional<QUuid>();
}

// Turns the empty result of firstUuid into an error. Malformed UUID text is thus reported as
// missing too, under the first key of the list, whichever key held it. The list must not be empty,
// because its first entry is read for the message.
std::expected<QUuid, QString> requiredUuid(const AssistantJson& object,
                                           std::initializer_list<const char*> keys)
{
    auto id = firstUuid(object, keys);
    if (!id)
        return std::unexpected(id.error());
    // The outer test above asks whether reading failed; this one asks whether a successful reading
    // found nothing.
    if (!*id)
        return std::unexpected(QStringLiteral("No value associated with key \"%1\": Required "
                                              "UUID field was missing.")
                                   .arg(QLatin1String(*keys.begin())));
    return **id;
}

std::expected<ZelEditorState, QString> editorStateMember(const AssistantJson& object)
{
    const AssistantJson* value = presentMember(object, "editorState");
    if (!value)
        return std::unexpected(QStringLiteral("No value associated with key \"editorState\"."));
    // The member is converted to a Json value for the decoder that project data shares. A failure
    // is reported by a fixed text that does not say which field was at fault.
    auto state = decodeJsonValue<ZelEditorState>(Json(*value));
    if (!state)
        return std::unexpected(QStringLiteral("The editorState could not be read."));
    return *state;
}

} // namespace

const AssistantJson* assistantMember(const AssistantJson& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    // A key whose value is null still gives a pointer here; callers that want null to count as
    // absent go through presentMember.
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Accepts a null pointer, so the result of assistantMember can be passed in without a check.
std::optional<QUuid> assistantUuidValue(const AssistantJson* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return parseUuid(QString::fromStdString(value->get<std::string>()).trimmed());
}

// The forgiving counterpart of firstDouble: a value of the wrong type gives none instead of an
// error, so the caller cannot tell it from an absent one.
std::optional<double> assistantDoubleValue(const AssistantJson* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number()) {
        const double number = value->get<double>();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value->is_string())
        return finiteDecimal(QString::fromStdString(value->get<std::string>()));
    return std::nullopt;
}

// Like the other two factories, it sets only the fields its kind uses and leaves the rest at their
// defaults. The defaulted comparison covers every field, so a stray value in an unused one would
// make two equal edits compare unequal.
ProjectChatOperation ProjectChatOperation::replaceProjectEditorState(ZelEditorState state)
{
    ProjectChatOperation op;
    op.kind = Kind::replaceProjectEditorState;
    op.editorState = std::move(state);
    return op;
}

ProjectChatOperation ProjectChatOperation::replaceClipEditorState(QUuid clipID,
                                                                  ZelEditorState state)
{
    ProjectChatOperation op;
    op.kind = Kind::replaceClipEditorState;
    op.clipID = clipID;
    op.editorState = std::move(state);
    return op;
}

// Both IDs have the same type, so swapping them compiles: the owner, the clip that shows the
// captions, comes first and the source clip second.
ProjectChatOperation
ProjectChatOperation::replaceSourceCaptionSegments(QUuid ownerClipID, QUuid sourceClipID,
                                                   std::vector<ProjectChatCaptionSegment> segments)
{
    ProjectChatOperation op;
    op.kind = Kind::replaceSourceCaptionSegments;
    op.ownerClipID = ownerClipID;
    op.sourceClipID = sourceClipID;
    op.segments = std::move(segments);
    return op;
}

// Only the text is required. The fields are read in a fixed order and the first one that fails
// decides the error.
std::expected<ProjectChatCaptionSegment, QString>
decodeProjectChatCaptionSegment(const AssistantJson& value)
{
    if (!value.is_object())
        return std::unexpected(QStringLiteral("Expected to decode a caption segment object."));
    ProjectChatCaptionSegment segment;
    auto text = firstString(value, {"text", "value"});
    if (!text)
        return std::unexpected(text.error());
    if (!*text)
        return std::unexpected(QStringLiteral("No value associated with key \"text\": Caption "
                                              "segment text is required."));
    segment.text = **text;

    auto start = firstDouble(value, {"startTime", "startSeconds"});
    if (!start)
        return std::unexpected(start.error());
    // A missing start counts as 0 and a negative one is raised to 0, so a decoded segment never
    // begins before the timeline does.
    segment.startTime = start->value_or(0) >= 0 ? start->value_or(0) : 0;
    auto end = firstDouble(value, {"endTime", "endSeconds"});
    if (!end)
        return std::unexpected(end.error());
    // End and duration are both read before either is chosen, so a wrongly typed endTime rejects
    // the segment even when a duration is given.
    auto duration = firstDouble(value, {"duration"});
    if (!duration)
        return std::unexpected(duration.error());
    // An explicit duration wins over an end time. The end is measured from the start as already
    // clamped: a start of -2 with an end of 3 gives 3 seconds, not 5. An end before the start
    // gives 0, and so does having neither value.
    if (*duration)
        segment.duration = std::max(**duration, 0.0);
    else if (*end)
        segment.duration = std::max(**end - segment.startTime, 0.0);

    auto id = firstUuid(value, {"id", "annotationID", "annotationId"});
    if (!id)
        return std::unexpected(id.error());
    segment.id = *id;

    // The second key is tried only when the first is absent or null. Timings that are present but
    // unreadable fail the segment and do not fall back. Without either key the field stays unset,
    // which differs from an empty list.
    const AssistantJson* timings = presentMember(value, "wordAnimationTimings");
    if (!timings)
        timings = presentMember(value, "wordTimings");
    if (timings) {
        auto decoded = decodeJsonValue<std::vector<CaptionWordTiming>>(Json(*timings));
        if (!decoded)
            return std::unexpected(QStringLiteral("The word timings could not be read."));
        segment.wordAnimationTimings = std::move(*decoded);
    }
    return segment;
}

// Reads the type first, since it decides which other members are required. The names must match
// exactly, and an unknown one is an error, so a single unfamiliar operation makes the whole
// envelope fail.
std::expected<ProjectChatOperation, QString> decodeProjectChatOperation(const AssistantJson& value)
{
    if (!value.is_object())
        return std::unexpected(QStringLiteral("Expected to decode an operation object."));
    const AssistantJson* type = presentMember(value, "type");
    if (!type)
        return std::unexpected(QStringLiteral("No value associated with key \"type\"."));
    if (!type->is_string())
        return std::unexpected(QStringLiteral("Expected to decode String for key \"type\"."));
    const std::string name = type->get<std::string>();

    if (name == "replace_project_editor_state") {
        auto state = editorStateMember(value);
        if (!state)
            return std::unexpected(state.error());
        return ProjectChatOperation::replaceProjectEditorState(std::move(*state));
    }
    if (name == "replace_clip_editor_state") {
        auto clipID = requiredUuid(value, {"clipID", "clipId"});
        if (!clipID)
            return std::unexpected(clipID.error());
        auto state = editorStateMember(value);
        if (!state)
            return std::unexpected(state.error());
        return ProjectChatOperation::replaceClipEditorState(*clipID, std::move(*state));
    }
    if (name == "replace_source_caption_segments") {
        auto owner = requiredUuid(value, {"ownerClipID", "ownerClipId"});
        if (!owner)
            return std::unexpected(owner.error());
        auto source = requiredUuid(value, {"sourceClipID", "sourceClipId"});
        if (!source)
            return std::unexpected(source.error());
        const AssistantJson* list = presentMember(value, "segments");
        if (!list)
            return std::unexpected(QStringLiteral("No value associated with key \"segments\"."));
        if (!list->is_array())
            return std::unexpected(
                QStringLiteral("Expected to decode Array for key \"segments\"."));
        // An empty array is accepted and gives an operation without segments; only an absent, null
        // or non-array value is refused.
        std::vector<ProjectChatCaptionSegment> segments;
        segments.reserve(list->size());
        for (const auto& item : *list) {
            auto segment = decodeProjectChatCaptionSegment(item);
            if (!segment)
                return std::unexpected(segment.error());
            segments.push_back(std::move(*segment));
        }
        return ProjectChatOperation::replaceSourceCaptionSegments(*owner, *source,
                                                                  std::move(segments));
    }
    return std::unexpected(QStringLiteral("Cannot initialize OperationType from invalid String "
                                          "value %1")
                               .arg(QString::fromStdString(name)));
}

// The mode is optional and kept as written, without a check against known names. An empty
// operations list succeeds here and is turned down only by decodeProjectChatOperations.
std::expected<ProjectChatOperationEnvelope, QString>
decodeProjectChatOperationEnvelope(const AssistantJson& value)
{
    if (!value.is_object())
        return std::unexpected(QStringLiteral("Expected to decode Dictionary but found another "
                                              "type."));
    ProjectChatOperationEnvelope envelope;
    if (const AssistantJson* mode = presentMember(value, "mode")) {
        if (!mode->is_string())
            return std::unexpected(QStringLiteral("Expected to decode String for key \"mode\"."));
        envelope.mode = QString::fromStdString(mode->get<std::string>());
    }
    const AssistantJson* list = presentMember(value, "operations");
    if (!list)
        return std::unexpected(QStringLiteral("No value associated with key \"operations\"."));
    if (!list->is_array())
        return std::unexpected(QStringLiteral("Expected to decode Array for key \"operations\"."));
    envelope.operations.reserve(list->size());
    for (const auto& item : *list) {
        auto op = decodeProjectChatOperation(item);
        if (!op)
            return std::unexpected(op.error());
        envelope.operations.push_back(std::move(*op));
    }
    return envelope;
}

std::expected<ProjectChatOperationEnvelope, ProjectChatOperationError>
decodeProjectChatOperations(const QString& replyText)
{
    const QStringList candidates = projectChatJSONPayloadCandidates(replyText);
    if (candidates.isEmpty())
        return std::unexpected(ProjectChatOperationError{
            1, QStringLiteral("Nimbra returned operations that were not valid JSON.")});
    // Each failing candidate overwrites this, so the error describes the last one tried: an empty
    // list followed by broken JSON reports code 0, not 2. The list is not empty at this point, so
    // the loop either returns or sets it.
    ProjectChatOperationError last;
    for (const QString& candidate : candidates) {
        const auto parsed = parseAssistantJson(candidate);
        if (!parsed) {
            last = {0, QStringLiteral("The data couldn't be read because it isn't in the "
                                      "correct format.")};
            continue;
        }
        auto envelope = decodeProjectChatOperationEnvelope(*parsed);
        if (!envelope) {
            last = {0, envelope.error()};
            continue;
        }
        // An empty envelope does not end the search, because a later candidate may hold the real
        // operations.
        if (envelope->operations.empty()) {
            last = {2, QStringLiteral("Nimbra returned an empty operations payload.")};
            continue;
        }
        return std::move(*envelope);
    }
    return std::unexpected(last);
}

} // namespace frambolt
