/*
 * Converts annotations between the stored record and the editor's working form, and keeps lists of
 * them ordered and complete. Reading goes through editorAnnotations: each record is deserialised,
 * records with an unknown tool drop out, and the canvas-anchored captions left then share one
 * bottom anchor per source clip. Writing goes through serializeAnnotations, whose result lacks the
 * dropped records, so keepingUnreadableAnnotations has to merge them back from the previous stored
 * list before that list is replaced. The functions keep no state between calls and work on their
 * arguments alone.
 */
#include "editor/model/canvas/editor_annotation.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace frambolt {

namespace {

constexpr double kMinimumTimelineDuration = 0.1;
constexpr double kMinimumAnnotationSpan = 0.05;
constexpr double kOrderTolerance = 0.0001;

double unitComponent(double value)
{
    // NaN needs its own test because every comparison with it is false, so std::clamp would hand
    // it back unchanged. Infinities are handled by the clamp and become 0 or 1.
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

RGBAColorData clampedColor(const RGBAColorData& color)
{
    return {unitComponent(color.red), unitComponent(color.green), unitComponent(color.blue),
            unitComponent(color.alpha)};
}

// Colours read from a record are limited to 0…1; everything else passes through.
template <class T>
T readValue(const T& value)
{
    return value;
}
// Overload resolution prefers this non-template form for optional colours, so the field macro in
// deserializeAnnotation clamps them without naming them. An absent colour stays absent.
std::optional<RGBAColorData> readValue(const std::optional<RGBAColorData>& value)
{
    return value ? std::optional(clampedColor(*value)) : std::nullopt;
}

AnnotationGeometry storedGeometry(const AnnotationGeometry& geometry)
{
    AnnotationGeometry stored = geometry;
    if (auto* rect = stored.asRect()) {
        rect->rect.width = std::abs(rect->rect.width);
        rect->rect.height = std::abs(rect->rect.height);
    }
    return stored;
}

bool isCanvasAnchoredCaption(const EditorAnnotation& annotation)
{
    if (!annotation.isCaption() || !annotation.geometry.asText())
        return false;
    // Absent or unknown anchors take the caption default, which is the canvas.
    return annotation.textBottomMarginAnchorRawValue != QStringLiteral("layer");
}

double finiteAnnotationValueOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

std::optional<EditorTool> annotationToolFromRawValue(const QString& raw)
{
    return enumFromRawValue<EditorTool>(QStringView(raw));
}

QString uuidOrderString(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

ZelAnnotation serializeAnnotation(const EditorAnnotation& annotation)
{
    ZelAnnotation record;
    record.id = annotation.id;
    record.toolRawValue = rawValue(annotation.tool);
    record.roleRawValue = annotation.roleRawValue;
    record.sourceClipID = annotation.sourceClipID;
    record.geometry = storedGeometry(annotation.geometry);
    record.color = annotation.color;
// Expands to one assignment per listed field. Reading expands the same list, so a field added
// there is declared, written and read together.
#define FRAMBOLT_COPY_FIELD(Type, name) record.name = annotation.name;
    FRAMBOLT_EDITOR_ANNOTATION_COPIED_FIELDS(FRAMBOLT_COPY_FIELD)
#undef FRAMBOLT_COPY_FIELD
    if (annotation.isHidden)
        record.isHidden = true;
    // A visible annotation does not write false into the record; reading treats an absent flag as
    // false, so the state survives a round trip.
    return record;
}

std::vector<ZelAnnotation> serializeAnnotations(const std::vector<EditorAnnotation>& annotations)
{
    std::vector<ZelAnnotation> records;
    records.reserve(annotations.size());
    for (const EditorAnnotation& annotation : annotations)
        records.push_back(serializeAnnotation(annotation));
    return records;
}

std::optional<EditorAnnotation> deserializeAnnotation(const ZelAnnotation& record)
{
    const std::optional<EditorTool> tool = annotationToolFromRawValue(record.toolRawValue);
    if (!tool)
        return std::nullopt;
    EditorAnnotation annotation;
    annotation.id = record.id;
    annotation.tool = *tool;
    annotation.roleRawValue = record.roleRawValue;
    annotation.sourceClipID = record.sourceClipID;
    annotation.geometry = record.geometry;
    // Limits are applied on reading only: a stored component of 1.2 becomes 1 here, and
    // serialising later writes that 1 back.
    annotation.color = clampedColor(record.color);
#define FRAMBOLT_READ_FIELD(Type, name) annotation.name = readValue(record.name);
    FRAMBOLT_EDITOR_ANNOTATION_COPIED_FIELDS(FRAMBOLT_READ_FIELD)
#undef FRAMBOLT_READ_FIELD
    annotation.isHidden = record.isHidden.value_or(false);
    return annotation;
}

QSizeF annotationReferenceSize(const QString& canvasRatioRawValue)
{
    double width = 1920;
    // Each width is 1080 times the ratio, for example 1080 × 3 / 4 = 810.
    switch (enumFromRawValue<EditorCanvasRatio>(QStringView(canvasRatioRawValue))
                .value_or(EditorCanvasRatio::ratio16x9)) {
    case EditorCanvasRatio::ratio16x9: width = 1920; break;
    case EditorCanvasRatio::ratio4x3: width = 1440; break;
    case EditorCanvasRatio::ratio1x1: width = 1080; break;
    case EditorCanvasRatio::ratio3x4: width = 810; break;
    case EditorCanvasRatio::ratio9x16: width = 607.5; break;
    }
    return {width, 1080};
}

std::vector<EditorAnnotation> editorAnnotations(const ZelEditorState& state,
                                                const AnnotationLayoutContext& layout)
{
    const QSizeF reference = annotationReferenceSize(state.canvasRatioRawValue);
    std::vector<EditorAnnotation> annotations;
    annotations.reserve(state.annotations.size());
    for (const ZelAnnotation& record : state.annotations) {
        if (auto annotation = deserializeAnnotation(record))
            annotations.push_back(std::move(*annotation));
    }
    // Without a live preview the text is measured at the reference size. The anchors are fractions
    // of the reference height in either case.
    return normalizedCaptionBottomAnchors(std::move(annotations),
                                          layout.previewMediaSize.value_or(reference), reference,
                                          layout.measureTextBox);
}

std::vector<EditorAnnotation>
normalizedCaptionBottomAnchors(std::vector<EditorAnnotation> annotations,
                               const QSizeF& layoutMediaSize, const QSizeF& referenceSize,
                               const TextBoxMeasurer& measureTextBox)
{
    // Groups by source clip (captions without one form their own group), anchored by the
    // group's first caption in list order.
    std::vector<std::pair<std::optional<QUuid>, double>> anchors;
    for (EditorAnnotation& annotation : annotations) {
        if (!isCanvasAnchoredCaption(annotation))
            continue;
        auto group = std::ranges::find(anchors, annotation.sourceClipID,
                                       &std::pair<std::optional<QUuid>, double>::first);
        if (group == anchors.end()) {
            double anchor = 0;
            // A stored anchor on the group's first caption wins without measuring anything.
            // Anchors stored on later captions of the group are overwritten below.
            if (annotation.textBottomAnchorNormalized) {
                anchor = finiteAnnotationValueOr(*annotation.textBottomAnchorNormalized, 0);
            } else {
                // Not null here, because isCanvasAnchoredCaption has already required text
                // geometry.
                const auto* text = annotation.geometry.asText();
                const double height =
                    measureTextBox
                        ? measureTextBox(annotation, text->value, layoutMediaSize, 1.0).height()
                        : 0.0;
                // Distance from the box's lower edge to the canvas bottom, with point.y as the
                // box's vertical centre. With y = 0.8, a height of 108 and a reference height of
                // 1080 this gives 1 - 0.8 - 108 / 2160 = 0.15. The max keeps a zero reference
                // height from dividing by zero.
                anchor =
                    1.0 - text->point.y - height / (2.0 * std::max(referenceSize.height(), 1.0));
            }
            anchors.emplace_back(annotation.sourceClipID,
                                 std::clamp(finiteAnnotationValueOr(anchor, 0), 0.0, 1.0));
            group = std::prev(anchors.end());
        }
        // The first caption receives the value too, so a second pass over the same list finds it
        // stored and changes nothing.
        annotation.textBottomAnchorNormalized = group->second;
    }
    return annotations;
}

AnnotationResolvedTiming resolvedAnnotationTiming(const EditorAnnotation& annotation,
                                                  double timelineDuration)
{
    // std::max would return a NaN first argument, so NaN is replaced explicitly. Zero and negative
    // timelines are raised to 0.1 s.
    const double total = std::isnan(timelineDuration)
                             ? kMinimumTimelineDuration
                             : std::max(timelineDuration, kMinimumTimelineDuration);
    const double span = std::min(total, kMinimumAnnotationSpan);
    double start = annotation.startTime.value_or(0);
    if (std::isnan(start) || start < 0)
        start = 0;
    // Leaves room for the shortest span before the end. On a 10 s timeline a start of 12 becomes
    // 9.95, and the duration is then cut to 0.05, so the annotation ends at 10.
    start = std::min(start, std::max(total - span, 0.0));
    double duration = annotation.duration.value_or(total);
    duration = std::isnan(duration) ? span : std::max(duration, span);
    // Needs the final start, so it must come after the start is clamped. An absent duration was
    // read as the whole timeline and is cut here to what remains.
    duration = std::min(duration, std::max(total - start, span));
    return {start, duration, start + duration};
}

std::vector<ZelAnnotation> keepingUnreadableAnnotations(std::vector<ZelAnnotation> updated,
                                                        const std::vector<ZelAnnotation>& previous)
{
    std::set<QUuid> present;
    for (const ZelAnnotation& record : updated)
        present.insert(record.id);
    std::optional<QUuid> predecessor;
    for (const ZelAnnotation& record : previous) {
        // Known records only move the insertion point. One that is missing from `updated` counts
        // as deleted and is not restored.
        if (annotationToolFromRawValue(record.toolRawValue)) {
            predecessor = record.id;
            continue;
        }
        if (present.contains(record.id))
            continue;
        auto position = updated.begin();
        // The position is looked up afresh for each record because every insertion invalidates
        // earlier iterators. If the predecessor is no longer in `updated`, the record goes to the
        // front.
        if (predecessor) {
            auto found = std::ranges::find(updated, *predecessor, &ZelAnnotation::id);
            if (found != updated.end())
                position = std::next(found);
        }
        position = updated.insert(position, record);
        present.insert(record.id);
        // Makes runs of unknown records keep their order: with A, X, Y, C stored, X and Y unknown
        // and A, C updated, X goes after A and Y after X.
        predecessor = record.id;
    }
    return updated;
}

// One body serves both list types, since each element has a startTime and an id.
template <class Annotation>
static void sortInTimelineOrder(std::vector<Annotation>& annotations)
{
    std::ranges::stable_sort(annotations, [](const Annotation& a, const Annotation& b) {
        const double startA = a.startTime.value_or(0);
        const double startB = b.startTime.value_or(0);
        if (std::abs(startA - startB) > kOrderTolerance)
            return startA < startB;
        return uuidOrderString(a.id) < uuidOrderString(b.id);
    });
}

void sortAnnotationsInTimelineOrder(std::vector<EditorAnnotation>& annotations)
{
    sortInTimelineOrder(annotations);
}

void sortAnnotationsInTimelineOrder(std::vector<ZelAnnotation>& annotations)
{
    sortInTimelineOrder(annotations);
}

} // namespace frambolt
