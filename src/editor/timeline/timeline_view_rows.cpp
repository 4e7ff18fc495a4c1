/*
 * Turns the editing context into the rows the timeline bar draws, and decides which titles and
 * badges fit on a clip. timelineRows gathers the screen clips and segments once and hands them to
 * one builder per kind, giving screen, camera and audio rows followed by one or two annotation
 * rows. The first three share fillClipRow for their content and hidden state. Annotations go
 * through forEachTimelineAnnotation, which presents live and stored ones alike; the row count
 * summary uses the same walk, so its numbers agree with the rows built.
 */
#include "editor/timeline/timeline_view_rows.h"

#include "core/json.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/model/timeline/linked_audio_preference.h"
#include "editor/model/timeline/timeline_clip_lists.h"
#include "editor/model/clips/clip_media_presence.h"
#include "project/timeline_queries.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

QColor systemTint(int r, int g, int b, double opacity)
{
    QColor color(r, g, b);
    color.setAlphaF(float(opacity));
    return color;
}

const QColor kAnnotationGrey = QColor(136, 136, 136);

// The facts of one annotation that the rows read, from the live list or a stored look.
struct AnnotationFacts {
    // Exactly one of the two pointers is set, and each accessor reads the stored one when the live
    // one is null. Both are borrowed from the walk, so the facts must not be kept after the visit
    // returns.
    const EditorAnnotation* live = nullptr;
    const ZelAnnotation* stored = nullptr;

    QUuid id() const { return live ? live->id : stored->id; }
    bool isText() const
    {
        return (live ? live->geometry : stored->geometry).kind() ==
               ZelAnnotationGeometry::Kind::text;
    }
    // A stored annotation without a hidden flag counts as visible.
    bool isHidden() const { return live ? live->isHidden : stored->isHidden.value_or(false); }
    std::optional<double> startTime() const { return live ? live->startTime : stored->startTime; }
    std::optional<double> duration() const { return live ? live->duration : stored->duration; }
    QString title() const { return live ? timelineTitle(*live) : timelineTitle(*stored); }
};

// Calls `visit(owner, facts)` for every annotation of every screen segment, in track order.
template <class Visit>
void forEachTimelineAnnotation(const TimelineEditingContext& context,
                               const std::vector<const TimelineClip*>& segments, Visit&& visit)
{
    const EditorTimelineState& state = context.state();
    const std::optional<QUuid> owner = context.ownerScreenClipID();
    // Made at most once per walk, and only when some segment has neither a look of its own nor a
    // baseline to use. It is declared outside the loop because the facts passed to the visitor
    // point into it.
    std::optional<ZelEditorState> working;
    for (const TimelineClip* clip : segments) {
        // The owner's annotations come from the live list, and its stored look is not read.
        // Without an owner this comparison is false for each segment, so the live list is not
        // visited at all.
        if (owner == clip->id) {
            for (const EditorAnnotation& annotation : state.annotations)
                visit(*clip, AnnotationFacts{&annotation, nullptr});
            continue;
        }
        const std::vector<ZelAnnotation>* stored = nullptr;
        // The segment's own look wins, then the project's baseline, then the working state.
        // Segments that fall back share the same annotations, so a visitor can meet one annotation
        // id several times.
        if (clip->editorState) {
            stored = &clip->editorState->annotations;
        } else if (state.currentProjectBaselineEditorState) {
            stored = &state.currentProjectBaselineEditorState->annotations;
        } else {
            if (!working)
                working = context.currentEditorState();
            stored = &working->annotations;
        }
        for (const ZelAnnotation& annotation : *stored)
            visit(*clip, AnnotationFacts{nullptr, &annotation});
    }
}

// The length the annotation items measure against: the latest end of the screen segments,
// else the project's opening length.
double annotationLayoutDuration(const TimelineEditingContext& context,
                                const std::vector<const TimelineClip*>& segments)
{
    // Segments from 0 to 4 s and from 4 to 9 s give 9. With no segments, or only ends at or below
    // zero, the baseline duration is used.
    double latest = 0;
    for (const TimelineClip* clip : segments)
        latest = std::max(latest, clip->startTime + clip->duration);
    return latest > 0 ? latest : context.state().currentProjectBaselineDuration;
}

bool isAudioCleaned(const TimelineClip& clip, const TimelineProject& timeline,
                    const LinkedAudioMedia& media)
{
    // A clip whose own source is already cleaned needs no linked audio clip.
    if (isCleanvoiceAppliedAudioSource(clip))
        return true;
    const TimelineTrack* audio = firstTrack(timeline, TimelineTrackKind::audio);
    if (!audio)
        return false;
    // Cleaned audio is preferred over every other linked clip, so the clip that plays is a
    // cleaned one exactly when one is linked and present.
    return std::ranges::any_of(audio->clips, [&](const TimelineClip& candidate) {
        // Without an exists callback, a linked cleaned clip is taken to be present.
        return candidate.linkedClipID == clip.id && isCleanvoiceAppliedAudioClip(candidate) &&
               (!media.exists || media.exists(candidate.sourceURL));
    });
}

// Hidden when every clip is hidden (and then shows none of them), content when any exists.
template <class Clip, class MakeItem>
void fillClipRow(EditorTimelineTrackRow& row, const std::vector<Clip>& clips, MakeItem&& makeItem)
{
    // Lets one function take lists of clips as well as lists of pointers to clips, such as the one
    // the screen row passes.
    const auto clipOf = [](const Clip& entry) -> const TimelineClip& {
        if constexpr (std::is_pointer_v<Clip>)
            return *entry;
        else
            return entry;
    };
    row.hasContent = !clips.empty();
    // The empty test is needed because all_of is true for an empty list, which would mark a row
    // without clips as hidden.
    row.isHidden = !clips.empty() && std::ranges::all_of(clips, [&](const Clip& entry) {
        return clipOf(entry).isHidden;
    });
    if (row.isHidden)
        return;
    row.clips.reserve(clips.size());
    // One visible clip is enough to list them all: with two of three clips hidden, the row still
    // gets three items, and makeItem carries over each clip's own hidden flag.
    for (const Clip& entry : clips)
        row.clips.push_back(makeItem(clipOf(entry)));
}

// Makes the bare row only. The caller fills in content, hidden state and items, or leaves them at
// their defaults for the placeholder row.
EditorTimelineTrackRow annotationRow(bool text)
{
    EditorTimelineTrackRow row;
    row.id = text ? timeline_row_id::textAnnotations() : timeline_row_id::shapeAnnotations();
    row.title = text ? QStringLiteral("Text") : QStringLiteral("Annotations");
    row.tint = kAnnotationGrey;
    row.emptyStateText = QStringLiteral("No clips");
    return row;
}

QString toolTitle(EditorTool tool)
{
    switch (tool) {
    case EditorTool::select: return QStringLiteral("Select");
    case EditorTool::draw: return QStringLiteral("Draw");
    case EditorTool::rectangle: return QStringLiteral("Rectangle");
    case EditorTool::text: return QStringLiteral("Text");
    case EditorTool::html: return QStringLiteral("HTML Element");
    case EditorTool::blur: return QStringLiteral("Blur Box");
    case EditorTool::highlight: return QStringLiteral("Highlight");
    }
    // Reached only by a value outside the enumerators listed above.
    return QStringLiteral("Select");
}

// Gives nothing for other geometries and for blank text, which sends both timelineTitle overloads
// to the tool's name. Trimming comes first, so line breaks at the ends vanish and only inner ones
// become spaces: " Hello\nworld " gives "Hello world".
std::optional<QString> textTitle(const ZelAnnotationGeometry& geometry)
{
    const auto* text = geometry.asText();
    if (!text)
        return std::nullopt;
    QString trimmed = text->value.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    trimmed.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return trimmed;
}

} // namespace

QString timelineTitle(const EditorAnnotation& annotation)
{
    return textTitle(annotation.geometry).value_or(toolTitle(annotation.tool));
}

QString timelineTitle(const ZelAnnotation& annotation)
{
    if (auto title = textTitle(annotation.geometry))
        return *title;
    // A stored tool name that matches no EditorTool is titled as the select tool.
    return toolTitle(enumFromRawValue<EditorTool>(QStringView(annotation.toolRawValue))
                         .value_or(EditorTool::select));
}

TimelineAnnotationRowSummary timelineAnnotationRowSummary(const TimelineEditingContext& context)
{
    TimelineAnnotationRowSummary summary;
    // Counts what is drawn, not distinct annotations: two segments that both fall back to a
    // baseline with three shapes count six.
    forEachTimelineAnnotation(context, currentScreenTrackClips(context.timeline()),
                              [&](const TimelineClip&, const AnnotationFacts& facts) {
                                  const bool visible = !facts.isHidden();
                                  if (facts.isText()) {
                                      ++summary.textAnnotationCount;
                                      summary.visibleTextAnnotationCount += visible;
                                  } else {
                                      ++summary.shapeAnnotationCount;
                                      summary.visibleShapeAnnotationCount += visible;
                                  }
                              });
    return summary;
}

TimelineRowCountSummary timelineRowCountSummary(const TimelineEditingContext& context)
{
    const TimelineAnnotationRowSummary summary = timelineAnnotationRowSummary(context);
    // Two rows only when both kinds exist. Having one kind or none gives a single row, and hidden
    // annotations count like visible ones.
    const int annotationRows =
        summary.textAnnotationCount >= 1 && summary.shapeAnnotationCount >= 1 ? 2 : 1;
    // The 3 stands for the screen, camera and audio rows, which timelineRows adds even when they
    // are empty. The total is therefore 4 or 5 and has to change along with the rows built there.
    return {annotationRows + 3, annotationRows};
}

namespace {

EditorTimelineTrackRow screenRow(const TimelineProject& timeline, double duration,
                                 const LinkedAudioMedia& media,
                                 const std::vector<const TimelineClip*>& screenClips)
{
    EditorTimelineTrackRow screen;
    screen.id = timeline_row_id::screen();
    screen.title = QStringLiteral("Layers");
    screen.tint = systemTint(255, 149, 0, 0.95);
    screen.emptyStateText = QStringLiteral("No clips");
    fillClipRow(screen, screenClips, [&](const TimelineClip& clip) {
        EditorTimelineClipItem item;
        // The prefix differs per row kind, which keeps item ids apart across rows.
        item.id = QStringLiteral("clip_screen_") + uuidString(clip.id);
        item.title = clip.name;
        item.startTime = std::max(clip.startTime, 0.0);
        // Cut to the timeline's length first and raised to the minimum extent last, so a clip of
        // zero length still gets an item with some width.
        item.duration = std::max(std::min(clip.duration, duration), kMinimumClipExtent);
        item.isHidden = clip.isHidden;
        item.isAudioCleaned = isAudioCleaned(clip, timeline, media);
        item.sourceClipID = clip.id;
        item.mediaType =
            isMovieURL(clip.sourceURL) ? EditorMediaType::video : EditorMediaType::image;
        item.selectionTarget = selection::Screen{clip.id};
        return item;
    });
    return screen;
}

EditorTimelineTrackRow cameraRow(const TimelineProject& timeline, double duration,
                                 const LinkedAudioMedia& media,
                                 const std::vector<TimelineClip>& segments)
{
    EditorTimelineTrackRow camera;
    camera.id = timeline_row_id::camera();
    camera.title = QStringLiteral("Camera");
    camera.tint = systemTint(0, 199, 190, 0.92);
    camera.emptyStateText = QStringLiteral("No Camera");
    // Content and hidden state are judged on the fitted clips, not on the camera track as stored.
    fillClipRow(camera, cameraClipsFittedToSegments(timeline, segments),
                [&](const TimelineClip& clip) {
                    // Camera items take their range from timelineDisplayRange with the clip's
                    // segment, as annotation items do, where the screen and audio rows clamp the
                    // clip's own times.
                    const TimelineDisplayRange range = timelineDisplayRange(
                        duration, screenSegment(clip, segments), clip.startTime, clip.duration);
                    EditorTimelineClipItem item;
                    item.id = QStringLiteral("clip_camera_") + uuidString(clip.id);
                    item.title = clip.name;
                    item.startTime = range.start;
                    item.duration = range.duration;
                    item.isHidden = clip.isHidden;
                    item.isAudioCleaned = isAudioCleaned(clip, timeline, media);
                    item.selectionTarget = selection::Camera{clip.id};
                    return item;
                });
    return camera;
}

EditorTimelineTrackRow audioRow(const TimelineProject& timeline, double duration)
{
    EditorTimelineTrackRow audio;
    audio.id = timeline_row_id::audio();
    audio.title = QStringLiteral("Audio");
    audio.tint = systemTint(52, 199, 89, 0.9);
    audio.emptyStateText = QStringLiteral("No clips");
    // Only the standalone clips get items here. Linked cleaned audio shows through isAudioCleaned
    // on the screen and camera items instead.
    fillClipRow(audio, standaloneEditorAudioClips(timeline), [&](const TimelineClip& clip) {
        EditorTimelineClipItem item;
        item.id = QStringLiteral("clip_audio_") + uuidString(clip.id);
        item.title = clip.name;
        item.startTime = std::max(clip.startTime, 0.0);
        item.duration = std::max(std::min(clip.duration, duration), kMinimumClipExtent);
        item.isHidden = clip.isHidden;
        item.selectionTarget = selection::Audio{clip.id};
        return item;
    });
    return audio;
}

// The text and shape rows (one row saying there are none when there are neither), from one
// walk over every annotation that counts both kinds and makes both rows' items.
void appendAnnotationRows(std::vector<EditorTimelineTrackRow>& rows,
                          const TimelineEditingContext& context,
                          const std::vector<const TimelineClip*>& screenClips,
                          const std::vector<TimelineClip>& segments,
                          const std::optional<TimelineClipRenderWindow>& annotationRenderWindow,
                          const TimelineItemInteraction& interaction)
{
    const double duration = context.timelineDuration();
    // Holds pointers into the caller's segments, which must not change while the lookup is in use.
    QHash<QUuid, const TimelineClip*> lookup;
    for (const TimelineClip& segment : segments)
        lookup.insert(segment.id, &segment);
    const double layoutDuration = annotationLayoutDuration(context, screenClips);
    // When the whole layout is shorter than the minimum extent, the minimum shrinks to the
    // layout's length, so that an item cannot be forced past the end.
    const double least = std::min(layoutDuration, kMinimumClipExtent);
    TimelineAnnotationRowSummary summary;
    std::vector<EditorTimelineClipItem> textItems;
    std::vector<EditorTimelineClipItem> shapeItems;
    // A segment without a look of its own draws the baseline's or the working state's
    // annotations, so one annotation can be drawn once per segment. Its first copy keeps the
    // plain id; every later one adds its segment's, so each copy has its own hit region.
    QSet<QUuid> named;
    forEachTimelineAnnotation(
        context, screenClips, [&](const TimelineClip& clip, const AnnotationFacts& facts) {
            const bool text = facts.isText();
            const bool visible = !facts.isHidden();
            // Counted ahead of the window test, so whether a row exists or is hidden does not
            // depend on which part of the timeline is in view.
            if (text) {
                ++summary.textAnnotationCount;
                summary.visibleTextAnnotationCount += visible;
            } else {
                ++summary.shapeAnnotationCount;
                summary.visibleShapeAnnotationCount += visible;
            }
            // Keeps the start at least the minimum length before the end. In a layout of 10 s with
            // a minimum m, an annotation starting at 12 is moved to 10 - m and gets the length m.
            const double start = std::min(std::max(facts.startTime().value_or(0), 0.0),
                                          std::max(layoutDuration - least, 0.0));
            // Without a duration the annotation runs to the end of the layout: in 10 s, one
            // starting at 3 gets 7. A duration that reaches past the end is cut there, so 5 s
            // starting at 8 becomes 2, as long as the minimum is no larger than that.
            const double length =
                std::min(std::max(facts.duration().value_or(layoutDuration), least),
                         std::max(layoutDuration - start, least));
            const TimelineClip* segment = lookup.value(clip.id, nullptr);
            const TimelineDisplayRange range =
                timelineDisplayRange(duration, segment, start, length);
            const QUuid annotationID = facts.id();
            // Noted before the window test can drop the item. Otherwise, scrolling the first copy
            // out of view would hand the plain id to a later copy, and ids would change with the
            // scroll position.
            const bool repeated = named.contains(annotationID);
            if (!repeated)
                named.insert(annotationID);
            const auto makeID = [&] {
                QString id = QStringLiteral("clip_annotation_") + uuidString(annotationID);
                if (repeated)
                    id += QLatin1Char('_') + uuidString(clip.id);
                return id;
            };
            EditorTimelineClipItem item;
            item.startTime = range.start;
            item.duration = range.duration;
            // The times and the target are set ahead of the window test, which is given the item.
            // Title and hidden flag are filled in only for items that stay.
            item.selectionTarget = selection::Annotation{clip.id, annotationID};
            // The window test reads the id only for the hovered item: most items far from
            // the view are dropped before their id is made.
            const bool idTested = interaction.hoveredClipID.has_value();
            if (idTested)
                item.id = makeID();
            // Without a window every annotation is kept.
            if (annotationRenderWindow && !shouldIncludeTimelineClipInRenderWindow(
                                              item, *annotationRenderWindow, interaction, duration))
                return;
            if (!idTested)
                item.id = makeID();
            item.title = facts.title();
            item.isHidden = !visible;
            (text ? textItems : shapeItems).push_back(std::move(item));
        });
    // The placeholder is a text row without content, and it matches the single annotation row that
    // timelineRowCountSummary reports for this case.
    if (summary.textAnnotationCount == 0 && summary.shapeAnnotationCount == 0) {
        rows.push_back(annotationRow(true));
        return;
    }
    const auto appendRow = [&](bool text, int count, int visibleCount,
                               std::vector<EditorTimelineClipItem>& items) {
        if (count == 0)
            return;
        EditorTimelineTrackRow row = annotationRow(text);
        // Follows the count and not the items, so a row whose items all lie outside the window
        // still has content and an empty clip list.
        row.hasContent = true;
        row.isHidden = visibleCount == 0;
        // With every annotation of the kind hidden, the row stays but lists no items, as
        // fillClipRow does for clips.
        if (!row.isHidden)
            row.clips = std::move(items);
        rows.push_back(std::move(row));
    };
    // The text row comes before the shape row when both exist.
    appendRow(true, summary.textAnnotationCount, summary.visibleTextAnnotationCount, textItems);
    appendRow(false, summary.shapeAnnotationCount, summary.visibleShapeAnnotationCount, shapeItems);
}

} // namespace

std::vector<EditorTimelineTrackRow>
timelineRows(const TimelineEditingContext& context,
             const std::optional<TimelineClipRenderWindow>& annotationRenderWindow,
             const TimelineItemInteraction& interaction)
{
    const TimelineProject& timeline = context.timeline();
    const double duration = context.timelineDuration();
    const LinkedAudioMedia& media = context.services().media;
    const std::vector<const TimelineClip*> screenClips = currentScreenTrackClips(timeline);
    // Has to live until the annotation rows are built, because their lookup points into it.
    const std::vector<TimelineClip> segments = segmentsWithoutLooks(timeline);
    std::vector<EditorTimelineTrackRow> rows;
    // Five is the most there can be: three fixed rows and two for annotations.
    rows.reserve(5);
    rows.push_back(screenRow(timeline, duration, media, screenClips));
    rows.push_back(cameraRow(timeline, duration, media, segments));
    rows.push_back(audioRow(timeline, duration));
    appendAnnotationRows(rows, context, screenClips, segments, annotationRenderWindow, interaction);
    return rows;
}

// Text annotations keep their label down to a width of 18, where 18 - 10 leaves the required 8. On
// the other rows a clip must be wider than 72, so 72 shows nothing and 73 shows the title. A blank
// title gives no label at any width.
std::optional<QString> timelineClipLabelText(const EditorTimelineClipItem& item,
                                             const QString& rowID, double clipWidth)
{
    const QString title = item.title.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    if (rowID == timeline_row_id::textAnnotations()) {
        // Twice the padding that timelineClipTitleLayout sets for the same width, 5 up to 72 and 8
        // above it, so the two have to change together.
        const double inset = clipWidth <= 72 ? 10 : 16;
        return clipWidth - inset >= 8 ? std::optional(title) : std::nullopt;
    }
    return clipWidth > 72 ? std::optional(title) : std::nullopt;
}

TimelineClipTitleLayout timelineClipTitleLayout(const EditorTimelineClipItem& item,
                                                const QString& rowID, double clipWidth)
{
    TimelineClipTitleLayout layout;
    layout.label = timelineClipLabelText(item, rowID, clipWidth);
    // Without a label the layout keeps its default padding, which the badge's room below is then
    // measured with.
    if (layout.label)
        layout.padding = rowID == timeline_row_id::textAnnotations() && clipWidth <= 72 ? 5 : 8;
    const bool mayShowBadge =
        (rowID == timeline_row_id::screen() || rowID == timeline_row_id::camera()) &&
        item.isAudioCleaned;
    if (mayShowBadge) {
        // The labelled badge needs more room when it shares the clip with a title. A titled camera
        // clip 100 wide has 100 - 16 = 84 inside and gets the labelled badge; at 99 it has 83 and
        // gets the icon. Below 14 the badge keeps its default.
        const double inner = std::max(clipWidth - 2 * layout.padding, 0.0);
        if (inner >= (layout.label ? 84 : 56))
            layout.badge = TimelineCleanedAudioBadgeDisplayMode::labeled;
        else if (inner >= 14)
            layout.badge = TimelineCleanedAudioBadgeDisplayMode::iconOnly;
    }
    return layout;
}

} // namespace frambolt
