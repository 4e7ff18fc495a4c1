/*
 * Turns the text of a reply that failed the strict reading into an envelope of edit operations.
 * Each JSON candidate found in the text is parsed, its operation objects are brought to a
 * canonical type name where one can be found, and each type is then built in its own way: partial
 * editor states are merged onto a look from the base project, layout adjustments are expanded, and
 * the rest goes to the strict decoder. One failing operation discards its whole candidate, and the
 * next candidate is tried. No state is kept between calls.
 */
#include "editor/model/assistant/operation_repair.h"

#include "core/json.h"
#include "editor/model/assistant/json_payload_scan.h"
#include "editor/model/assistant/layout_adjustment.h"
#include "editor/model/assistant/operation_application.h"

#include <QSet>

#include <array>

namespace frambolt {

namespace {

// Entries must be lower-case with underscores, because projectChatCanonicalOperationType compares
// them with a name already brought to that form; an entry such as "Adjust-Zoom" would never match.
// The names are also compared with object keys, so a new entry can make an operation without a
// usable type read as a layout adjustment just for having a field of that name.
constexpr std::array kLayoutNames = {"adjustment",
                                     "adjustments",
                                     "layout",
                                     "layout_adjustment",
                                     "adjust_layout",
                                     "update_layout",
                                     "zoom",
                                     "zooms",
                                     "adjust_zoom",
                                     "adjust_zooms",
                                     "center_zoom",
                                     "center_zooms",
                                     "position",
                                     "alignment",
                                     "align",
                                     "align_zoom",
                                     "align_zooms",
                                     "center_media",
                                     "vertical_center",
                                     "center_vertical",
                                     "horizontal_center",
                                     "center_horizontal",
                                     "adjust_vertical_alignment",
                                     "vertical_alignment",
                                     "set_vertical_alignment",
                                     "center_vertical_alignment",
                                     "align_vertical",
                                     "align_vertically",
                                     "center_vertically",
                                     "adjust_horizontal_alignment",
                                     "horizontal_alignment",
                                     "set_horizontal_alignment",
                                     "center_horizontal_alignment",
                                     "align_horizontal",
                                     "align_horizontally",
                                     "center_horizontally",
                                     "adjust_position",
                                     "adjust_media_position",
                                     "update_position",
                                     "update_media_position",
                                     "adjust_zoom_keyframes",
                                     "update_zoom_keyframes",
                                     "center_zoom_keyframes"};

// Only 17 and 18 use detail: the name of the bad field for 17, the type as the reply wrote it for
// 18. A new code needs its own case, or the default branch reports it as an unsupported type.
ProjectChatOperationError repairError(int code, const QString& detail = {})
{
    switch (code) {
    case 2: return {2, QStringLiteral("Nimbra returned an empty operations payload.")};
    case 12: return {12, QStringLiteral("Nimbra returned an operation without a type.")};
    case 13:
        return {13, QStringLiteral("Nimbra targeted a clip editor state but did not include "
                                   "editorState data.")};
    case 14:
        return {14, QStringLiteral("Nimbra targeted the project editor state but did not include "
                                   "editorState data.")};
    case 16:
        return {16, QStringLiteral("Frambolt could not prepare the current editor state for "
                                   "Nimbra's operation.")};
    case 17:
        return {17, QStringLiteral("Nimbra returned an operation with a missing or invalid %1.")
                        .arg(detail)};
    default:
        return {18, QStringLiteral("Nimbra returned unsupported operation type \"%1\". Supported "
                                   "operation types are replace_clip_editor_state, "
                                   "replace_project_editor_state, and "
                                   "replace_source_caption_segments.")
                        .arg(detail)};
    }
}

// Needs a JSON string, since get throws on any other kind; callers check is_string first.
QString stringOf(const AssistantJson& value)
{
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> canonicalOfValue(const AssistantJson* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return projectChatCanonicalOperationType(stringOf(*value));
}

// Comparison form of a text: words joined by single blanks, lower-cased.
QString comparableText(const QString& text)
{
    return text.simplified().toLower();
}

std::optional<QString> textGeometryValue(const AssistantJson& annotation)
{
    const AssistantJson* geometry = assistantMember(annotation, "geometry");
    if (!geometry || !geometry->is_object())
        return std::nullopt;
    const AssistantJson* kind = assistantMember(*geometry, "kind");
    const AssistantJson* value = assistantMember(*geometry, "value");
    if (!kind || !kind->is_string() || kind->get<std::string>() != "text" || !value ||
        !value->is_string())
        return std::nullopt;
    return stringOf(*value);
}

std::optional<std::string> stringId(const AssistantJson& annotation)
{
    const AssistantJson* id = assistantMember(annotation, "id");
    if (!id || !id->is_string())
        return std::nullopt;
    return id->get<std::string>();
}

// An empty array passes, since all_of holds over nothing. So an empty "operations" list still
// counts as a list and ends in error 2, and an empty "annotations" list merges as no change.
bool isArrayOfObjects(const AssistantJson* value)
{
    if (!value || !value->is_array())
        return false;
    return std::all_of(value->begin(), value->end(),
                       [](const AssistantJson& item) { return item.is_object(); });
}

void mergeObject(const AssistantJson& partial, AssistantJson& target);

// Starts from the full base list, so layers the partial does not mention stay, in their old order.
// With base A, B and a partial of B and C, B is merged in place and C is appended, giving A, B, C.
// A partial list can change or add layers but not remove one.
AssistantJson mergedAnnotations(const AssistantJson& base, const AssistantJson& partial)
{
    AssistantJson result = base;
    for (const AssistantJson& annotation : partial) {
        const auto id = stringId(annotation);
        bool merged = false;
        if (id) {
            for (AssistantJson& existing : result) {
                if (stringId(existing) == id) {
                    mergeObject(annotation, existing);
                    merged = true;
                    break;
                }
            }
        }
        // The annotation has no ID, or one the list does not hold yet. The search runs over
        // result, so a later entry with the same ID merges into this one instead of being added
        // twice.
        if (!merged)
            result.push_back(annotation);
    }
    return result;
}

// Fields the partial leaves out keep their value. Objects merge field by field, "annotations"
// lists of objects merge by ID, and everything else, other arrays and null included, replaces the
// old value whole. With {"a": {"x": 1, "y": 2}} and a partial {"a": {"y": 3}} the result is {"a":
// {"x": 1, "y": 3}}. Both arguments must be objects, since the loop reads keys.
void mergeObject(const AssistantJson& partial, AssistantJson& target)
{
    for (auto it = partial.begin(); it != partial.end(); ++it) {
        const auto current = target.find(it.key());
        if (current != target.end()) {
            if (it.key() == "annotations" && isArrayOfObjects(&*current) &&
                isArrayOfObjects(&it.value())) {
                *current = mergedAnnotations(*current, it.value());
                continue;
            }
            if (current->is_object() && it.value().is_object()) {
                mergeObject(it.value(), *current);
                continue;
            }
        }
        target[it.key()] = it.value();
    }
}

// Runs after the merge and compares base with partial, because merged already holds the new text.
// If base has "Hello", a layer reads "hello " and the partial sets "Hola", that layer's geometry
// value becomes "Hola". Without this step only the field would change and the layer would keep the
// old words.
void propagateTextContentChange(const AssistantJson& base, const AssistantJson& partial,
                                AssistantJson& merged)
{
    const AssistantJson* newValue = assistantMember(partial, "textAnnotationContent");
    if (!newValue || !newValue->is_string())
        return;
    const QString newText = stringOf(*newValue);
    // A blank new text leaves the layers as they are.
    if (newText.trimmed().isEmpty())
        return;
    const AssistantJson* oldValue = assistantMember(base, "textAnnotationContent");
    const QString oldText = oldValue && oldValue->is_string() ? stringOf(*oldValue) : QString();
    const QString oldForm = comparableText(oldText);
    // Case and spacing do not count: going from "Hello  World" to "hello world" is no change here
    // and touches no layer.
    if (comparableText(newText) == oldForm)
        return;
    const auto annotations = merged.find("annotations");
    if (annotations == merged.end() || !isArrayOfObjects(&*annotations))
        return;

    // The old layers are looked up in base, because the merge may already have rewritten a layer's
    // text. Their IDs then tie them to the merged list.
    QSet<QString> oldIDs;
    if (const AssistantJson* baseList = assistantMember(base, "annotations");
        isArrayOfObjects(baseList)) {
        for (const AssistantJson& annotation : *baseList) {
            if (comparableText(textGeometryValue(annotation).value_or(QString())) != oldForm)
                continue;
            if (const auto id = stringId(annotation))
                oldIDs.insert(QString::fromStdString(*id));
        }
    }
    // Candidates come from the merged list, so a text layer the partial just added can be chosen
    // and one it just hid cannot. A missing isHidden reads as visible.
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < annotations->size(); ++i) {
        const AssistantJson& annotation = (*annotations)[i];
        const AssistantJson* hidden = assistantMember(annotation, "isHidden");
        const bool isHidden = hidden && hidden->is_boolean() && hidden->get<bool>();
        if (textGeometryValue(annotation) && !isHidden)
            candidates.push_back(i);
    }
    std::vector<std::size_t> targets;
    for (std::size_t i : candidates) {
        const auto id = stringId((*annotations)[i]);
        if (id && oldIDs.contains(QString::fromStdString(*id)))
            targets.push_back(i);
    }
    // No visible layer is known to have shown the old text. A single visible text layer is then
    // the only possible target; with two or more, none is changed.
    if (targets.empty() && candidates.size() == 1)
        targets = candidates;
    for (std::size_t i : targets) {
        auto geometry = (*annotations)[i].find("geometry");
        if (geometry != (*annotations)[i].end() && geometry->is_object())
            (*geometry)["value"] = *newValue;
    }
}

// The type names handed to the layout adjustments; every high-level alias reads "layout"
// once normalised.
bool isAdjustmentType(const QString& type)
{
    static const QStringList names{
        QStringLiteral("adjustment"),    QStringLiteral("adjustments"),
        QStringLiteral("layout"),        QStringLiteral("layout_adjustment"),
        QStringLiteral("adjust_layout"), QStringLiteral("update_layout"),
        QStringLiteral("zoom"),          QStringLiteral("position"),
        QStringLiteral("alignment"),     QStringLiteral("align")};
    return names.contains(type);
}

struct CandidateOperations {
    std::optional<QString> mode;
    std::vector<AssistantJson> objects;
};

} // namespace

// " Replace-Clip-Editor-State " becomes "replace_clip_editor_state", and "replaceClipEditorState"
// matches through the run-together spelling. Layout names are listed only with underscores, so
// "Adjust-Zoom" gives "layout" but "adjustZoom" gives none.
std::optional<QString> projectChatCanonicalOperationType(const QString& name)
{
    const QString form = name.trimmed().replace(QLatin1Char('-'), QLatin1Char('_')).toLower();
    if (form == QLatin1String("replace_clip_editor_state") ||
        form == QLatin1String("replaceclipeditorstate"))
        return QStringLiteral("replace_clip_editor_state");
    if (form == QLatin1String("replace_project_editor_state") ||
        form == QLatin1String("replaceprojecteditorstate"))
        return QStringLiteral("replace_project_editor_state");
    if (form == QLatin1String("replace_source_caption_segments") ||
        form == QLatin1String("replacesourcecaptionsegments"))
        return QStringLiteral("replace_source_caption_segments");
    for (const char* layout : kLayoutNames) {
        if (form == QLatin1String(layout))
            return QStringLiteral("layout");
    }
    return std::nullopt;
}

// Looks for the type in four places: "type" itself, an object nested under a type name, other
// fields that may name it, and last a bare layout key. "type" comes first so that an ordinary
// field of a well-formed operation, such as "position", is not taken for its type. When nothing
// fits, the operation comes back as it was and the caller reports the error.
AssistantJson projectChatNormalizedOperationDictionary(const AssistantJson& operation)
{
    if (!operation.is_object())
        return operation;
    if (const auto canonical = canonicalOfValue(assistantMember(operation, "type"))) {
        AssistantJson result = operation;
        result["type"] = canonical->toStdString();
        return result;
    }
    for (auto it = operation.begin(); it != operation.end(); ++it) {
        if (!it.value().is_object())
            continue;
        const auto canonical = projectChatCanonicalOperationType(QString::fromStdString(it.key()));
        if (!canonical)
            continue;
        AssistantJson inner = it.value();
        inner["type"] = canonical->toStdString();
        // Outer fields only fill gaps. {"replace_clip_editor_state": {"editorState": {}},
        // "clipID": "A"} gives the inner object with its type and "clipID" added, while an
        // unusable outer "type" cannot overwrite the one just set.
        for (auto other = operation.begin(); other != operation.end(); ++other) {
            if (other.key() != it.key() && !inner.contains(other.key()))
                inner[other.key()] = other.value();
        }
        return inner;
    }
    for (const char* key :
         {"operation", "operationType", "operation_type", "kind", "name", "action", "intent"}) {
        if (const auto canonical = canonicalOfValue(assistantMember(operation, key))) {
            AssistantJson result = operation;
            result["type"] = canonical->toStdString();
            return result;
        }
    }
    // Only layout is accepted from a key whose value is not an object, as in {"zoom": 1.5}. The
    // field itself stays in the result, so the adjustment code still receives its value.
    for (auto it = operation.begin(); it != operation.end(); ++it) {
        if (projectChatCanonicalOperationType(QString::fromStdString(it.key())) ==
            QStringLiteral("layout")) {
            AssistantJson result = operation;
            result["type"] = "layout";
            return result;
        }
    }
    return operation;
}

// Goes through JSON: base is encoded, the partial is merged in and the result is decoded again, so
// what the decoder rejects comes back as code 0. Code 16 is kept for a base that cannot be
// encoded, where the reply is not the cause. The partial must be an object; the callers in this
// file check that first.
std::expected<ZelEditorState, ProjectChatOperationError>
projectChatMergedEditorState(const ZelEditorState& base, const AssistantJson& partial)
{
    AssistantJson baseJson;
    try {
        baseJson = AssistantJson(toJson(base));
    } catch (const std::exception&) {
        return std::unexpected(repairError(16));
    }
    if (!baseJson.is_object())
        return std::unexpected(repairError(16));
    // A copy, because baseJson must still hold the old text and layers when
    // propagateTextContentChange compares them.
    AssistantJson merged = baseJson;
    mergeObject(partial, merged);
    propagateTextContentChange(baseJson, partial, merged);
    auto state = decodeJsonValue<ZelEditorState>(Json(merged));
    if (!state)
        return std::unexpected(ProjectChatOperationError{
            0, QStringLiteral("The data couldn't be read because it isn't in the correct "
                              "format.")});
    return *state;
}

// Each candidate fills an envelope of its own, so operations from two candidates are never mixed.
// last carries the most recent error and is returned when the candidates run out.
std::expected<ProjectChatOperationEnvelope, ProjectChatOperationError>
repairedProjectChatOperations(const QString& replyText, const ZelProjectFile& baseProject,
                              const ProjectChatOperationError& strictError)
{
    ProjectChatOperationError last = strictError;
    const QStringList candidates = projectChatJSONPayloadCandidates(replyText);
    for (const QString& candidate : candidates) {
        const auto parsed = parseAssistantJson(candidate);
        if (!parsed || !(parsed->is_object() || parsed->is_array())) {
            last = {0, QStringLiteral("The data couldn't be read because it isn't in the correct "
                                      "format.")};
            continue;
        }
        CandidateOperations found;
        if (parsed->is_object()) {
            if (const AssistantJson* mode = assistantMember(*parsed, "mode");
                mode && mode->is_string())
                found.mode = stringOf(*mode);
            const AssistantJson* list = assistantMember(*parsed, "operations");
            // Without a usable "operations" list the whole object is taken as a single operation,
            // which covers a reply of just one bare operation object.
            if (isArrayOfObjects(list))
                found.objects.assign(list->begin(), list->end());
            else
                found.objects.push_back(*parsed);
        } else {
            // Skipped without touching last, so such an array does not hide the error of an
            // earlier candidate.
            if (!isArrayOfObjects(&*parsed))
                continue;
            found.objects.assign(parsed->begin(), parsed->end());
        }

        ProjectChatOperationEnvelope envelope{found.mode, {}};
        std::optional<ProjectChatOperationError> failure;
        for (const AssistantJson& object : found.objects) {
            const AssistantJson op = projectChatNormalizedOperationDictionary(object);
            const AssistantJson* typeValue = assistantMember(op, "type");
            if (!typeValue || !typeValue->is_string()) {
                failure = repairError(12);
                break;
            }
            const QString typeAsRead = stringOf(*typeValue);
            const QString type = typeAsRead.trimmed().toLower();
            if (type == QLatin1String("replace_clip_editor_state")) {
                const AssistantJson* idValue = assistantMember(op, "clipID");
                if (!idValue)
                    idValue = assistantMember(op, "clipId");
                const auto clipID = assistantUuidValue(idValue);
                if (!clipID) {
                    failure = repairError(17, QStringLiteral("clipID"));
                    break;
                }
                const AssistantJson* partial = assistantMember(op, "editorState");
                if (!partial || !partial->is_object()) {
                    failure = repairError(13);
                    break;
                }
                auto baseState = projectChatBaseEditorState(*clipID, baseProject);
                if (!baseState) {
                    failure = baseState.error();
                    break;
                }
                auto state = projectChatMergedEditorState(*baseState, *partial);
                if (!state) {
                    failure = state.error();
                    break;
                }
                envelope.operations.push_back(
                    ProjectChatOperation::replaceClipEditorState(*clipID, std::move(*state)));
            } else if (type == QLatin1String("replace_project_editor_state")) {
                const AssistantJson* partial = assistantMember(op, "editorState");
                if (!partial || !partial->is_object()) {
                    failure = repairError(14);
                    break;
                }
                auto state = projectChatMergedEditorState(baseProject.editorState, *partial);
                if (!state) {
                    failure = state.error();
                    break;
                }
                envelope.operations.push_back(
                    ProjectChatOperation::replaceProjectEditorState(std::move(*state)));
            } else if (isAdjustmentType(type)) {
                auto expanded = projectChatRepairedHighLevelAdjustmentOperations(op, baseProject);
                if (!expanded) {
                    failure = expanded.error();
                    break;
                }
                // One adjustment can turn into several operations. They keep their order, because
                // operations are applied in list order.
                for (auto& operation : *expanded)
                    envelope.operations.push_back(std::move(operation));
            } else {
                auto strict = decodeProjectChatOperation(op);
                if (!strict) {
                    failure = repairError(18, typeAsRead);
                    break;
                }
                envelope.operations.push_back(std::move(*strict));
            }
        }
        if (failure) {
            last = *failure;
            continue;
        }
        if (envelope.operations.empty()) {
            last = repairError(2);
            continue;
        }
        return envelope;
    }
    return std::unexpected(last);
}

} // namespace frambolt
