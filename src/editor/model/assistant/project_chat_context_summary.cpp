/*
 * Turns a reading of the open editor into plain text for an assistant request, one short labelled
 * line per fact. Small formatters come first, then a summary for each subject (selection, look,
 * presets, tracks, media library), and the two context functions at the end join those into a full
 * or a focused text with a blank line between sections. The functions work only on their arguments
 * and on preset tables, and keep no changing state, so they can be called in any order. Missing or
 * unknown stored values become a default word or drop their line.
 */
#include "editor/model/assistant/project_chat_context_summary.h"

#include "capture/capture_options.h"
#include "core/json.h"
#include "editor/model/assistant/assistant_json.h"
#include "editor/model/assistant/caption_replacement_text.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "render/backgrounds/background_presets.h"
#include "render/editor_options.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Fixed two decimals with the unit attached, so 3.456 prints as "3.46s". Ranges are made by
// joining two of these with a hyphen, as in "2.00s-3.50s".
QString seconds(double value)
{
    return QString::asprintf("%.2fs", value);
}

QString twoDecimals(double value)
{
    return QString::asprintf("%.2f", value);
}

// Rounded half away from zero; a value that is not a number prints as 0.
QString whole(double value)
{
    // The finite test has to come first, because rounding an infinity or a NaN to an integer gives
    // no defined result. Infinity therefore prints as 0 too, while 2.5 gives "3" and -2.5 gives
    // "-3".
    return std::isfinite(value) ? QString::number(static_cast<qint64>(std::llround(value)))
                                : QStringLiteral("0");
}

QString fileName(const QUrl& url)
{
    // Works on the path text alone, so the file need not exist. "/a/b/clip.mov" gives "clip.mov",
    // and the folders stay out of the summary.
    return QFileInfo(url.path()).fileName();
}

QString mediaTypeLabel(EditorMediaType type)
{
    return type == EditorMediaType::video ? QStringLiteral("video") : QStringLiteral("image");
}

const TimelineTrack* firstTrackOf(const TimelineProject& timeline, TimelineTrackKind kind)
{
    // Only the first track of the kind counts; later tracks of the same kind are not looked at.
    // The result points into the timeline passed in, so it must not be kept longer than that
    // timeline, and it is null when there is no such track.
    const auto track = std::ranges::find(timeline.tracks, kind, &TimelineTrack::kind);
    return track == timeline.tracks.end() ? nullptr : &*track;
}

QString placementTitle(const std::optional<QString>& raw)
{
    // An absent value and one that names no known placement end up the same: both read as the
    // center.
    const auto placement = raw ? enumFromRawValue<PositionGridPlacement>(QStringView(*raw))
                               : std::optional<PositionGridPlacement>();
    return title(placement.value_or(PositionGridPlacement::center));
}

QString timingName(const std::optional<QString>& raw, const QString& fallback)
{
    // The enum lookup serves only as a check. The stored raw value itself is printed when it is
    // known, not a display title, which matches the raw-value fallback that the caller passes.
    if (raw && enumFromRawValue<ZoomAnimationTiming>(QStringView(*raw)))
        return *raw;
    return fallback;
}

QString backgroundDescription(const ZelEditorState& look)
{
    // A mode that cannot be read counts as wallpaper, so the text still names a background.
    const auto mode =
        enumFromRawValue<EditorBackgroundMode>(QStringView(look.backgroundModeRawValue))
            .value_or(EditorBackgroundMode::wallpaper);
    switch (mode) {
    case EditorBackgroundMode::wallpaper: {
        // When no preset has this ID, the stored ID is printed in place of a name, so the model
        // still sees what the look refers to. The gradient case below does the same.
        const auto preset = wallpaperPreset(look.selectedWallpaperPresetID);
        return QStringLiteral("Wallpaper (%1)")
            .arg(preset ? preset->name : look.selectedWallpaperPresetID);
    }
    case EditorBackgroundMode::gradient: {
        const auto& presets = gradientPresets();
        const auto preset =
            std::ranges::find(presets, look.selectedGradientPresetID, &GradientPreset::id);
        const auto style =
            enumFromRawValue<EditorGradientStyle>(QStringView(look.selectedGradientStyleRawValue))
                .value_or(EditorGradientStyle::linear);
        const char* styleName = style == EditorGradientStyle::radial    ? "Radial"
                                : style == EditorGradientStyle::angular ? "Angular"
                                                                        : "Linear";
        return QStringLiteral("Gradient (%1, %2)")
            .arg(preset != presets.end() ? preset->name : look.selectedGradientPresetID,
                 QString::fromLatin1(styleName));
    }
    case EditorBackgroundMode::color: return QStringLiteral("Color");
    case EditorBackgroundMode::image:
        return look.uploadedBackgroundURL
                   ? QStringLiteral("Image (%1)").arg(fileName(*look.uploadedBackgroundURL))
                   : QStringLiteral("Image");
    case EditorBackgroundMode::video:
        return look.uploadedBackgroundVideoURL
                   ? QStringLiteral("Video (%1)").arg(fileName(*look.uploadedBackgroundVideoURL))
                   : QStringLiteral("Video");
    }
    // Each case above returns, so this is reached only by a mode value outside the listed ones. It
    // keeps the function returning a string on every path.
    return QStringLiteral("Color");
}

QString cursorStyleLabel(const std::optional<QString>& raw)
{
    switch (resolvedCursorStyle(raw).value_or(RecordingCursorStyle::defaultStyle)) {
    case RecordingCursorStyle::light: return QStringLiteral("Light");
    case RecordingCursorStyle::contrast: return QStringLiteral("Contrast");
    case RecordingCursorStyle::custom: return QStringLiteral("Custom");
    default: return QStringLiteral("Default");
    }
}

QString sceneTransitionTitle(const std::optional<QString>& raw)
{
    // There is no default style here, unlike placements and cursor styles: an absent or unknown
    // transition reads as "None".
    const auto style = raw ? enumFromRawValue<ScreenSceneTransitionStyle>(QStringView(*raw))
                           : std::optional<ScreenSceneTransitionStyle>();
    return style ? title(*style) : QStringLiteral("None");
}

QString toolName(const QString& raw)
{
    // Built once on first use and then only read. A tool missing from the table is labelled
    // "Select", so a new tool needs an entry here to appear under its own name.
    static const QHash<QString, QString> names = {
        {QStringLiteral("select"), QStringLiteral("Select")},
        {QStringLiteral("draw"), QStringLiteral("Draw")},
        {QStringLiteral("rectangle"), QStringLiteral("Rectangle")},
        {QStringLiteral("text"), QStringLiteral("Text")},
        {QStringLiteral("html"), QStringLiteral("HTML Element")},
        {QStringLiteral("blur"), QStringLiteral("Blur Box")},
        {QStringLiteral("highlight"), QStringLiteral("Highlight")},
    };
    return names.value(raw, QStringLiteral("Select"));
}

QString volumePercent(double volume)
{
    // Clamped before scaling, so a stored volume of 1.5 reads as "100%" and a negative one as
    // "0%"; 0.256 becomes "26%".
    return whole(std::clamp(volume, 0.0, 1.0) * 100) + QLatin1Char('%');
}

std::optional<QUuid> selectedIDOf(const ProjectChatEditorReading& reading, TimelineTrackKind kind)
{
    // Kinds without a selection of their own, such as the overlay track, give none. Their clips
    // therefore never get the "selected" tag in the track listing.
    switch (kind) {
    case TimelineTrackKind::screen: return reading.selectedScreenClipID;
    case TimelineTrackKind::camera: return reading.selectedCameraClipID;
    case TimelineTrackKind::audio: return reading.selectedAudioClipID;
    default: return std::nullopt;
    }
}

} // namespace

QString projectChatMediaKindLabel(const QUrl& url)
{
    // The kind is judged by the file name's last suffix, not by the content. Lowercasing makes
    // "Clip.MOV" a video; any suffix not in this list, or none at all, gives "image".
    static const QStringList video = {QStringLiteral("mov"), QStringLiteral("mp4"),
                                      QStringLiteral("m4v")};
    return video.contains(QFileInfo(url.path()).suffix().toLower()) ? QStringLiteral("video")
                                                                    : QStringLiteral("image");
}

std::optional<TimelineClip> projectChatActiveScreenClip(const ProjectChatEditorReading& reading)
{
    // The clip is returned as a copy because the search runs over this local vector, which is gone
    // once the function returns.
    const std::vector<TimelineClip> clips = editorScreenClips(reading.timeline);
    const TimelineClip* clip =
        timelineClipAt(reading.playbackTime, clips, kProjectChatPlayheadTolerance);
    return clip ? std::optional(*clip) : std::nullopt;
}

std::optional<TimelineClip> projectChatSelectedClip(const ProjectChatEditorReading& reading,
                                                    TimelineTrackKind kind)
{
    const std::optional<QUuid> id = selectedIDOf(reading, kind);
    const TimelineTrack* track = firstTrackOf(reading.timeline, kind);
    if (!id || !track)
        return std::nullopt;
    // An ID that is no longer on the track gives none, just like no selection. Callers then move
    // on to their next choice instead of describing some other clip.
    const auto clip = std::ranges::find(track->clips, *id, &TimelineClip::id);
    return clip == track->clips.end() ? std::nullopt : std::optional(*clip);
}

QString projectChatPresetListSummary(const QStringList& names, int visibleCount)
{
    // The clamp keeps a negative or too large count within the list. Three names with a count of 2
    // give "A, B +1 more"; with a count of 3 the tail is left out.
    const int shown = std::clamp(visibleCount, 0, int(names.size()));
    QString text = names.mid(0, shown).join(QStringLiteral(", "));
    if (names.size() > shown)
        text += QStringLiteral(" +%1 more").arg(names.size() - shown);
    return text;
}

QString projectChatAnnotationSummary(const ZelAnnotation& annotation)
{
    QStringList lines = {QStringLiteral("Selected annotation: ") +
                         toolName(annotation.toolRawValue)};
    // The geometry is asked for each shape in turn, and only a shape it really holds adds a line.
    if (const auto* path = annotation.geometry.asPath())
        lines << QStringLiteral("- Path points: %1").arg(path->points.size());
    // Width and height are printed without their sign, while x and y are printed as stored.
    if (const auto* rect = annotation.geometry.asRect()) {
        lines << QStringLiteral("- Rect: x %1, y %2, w %3, h %4")
                     .arg(twoDecimals(rect->rect.x), twoDecimals(rect->rect.y),
                          twoDecimals(std::abs(rect->rect.width)),
                          twoDecimals(std::abs(rect->rect.height)));
    }
    if (const auto* text = annotation.geometry.asText())
        lines << QStringLiteral("- Text: ") + projectChatSnippet(text->value, 80);
    // No start time means no timing line at all. A missing or negative duration collapses the
    // range onto its start: start 2 with duration 1.5 gives "2.00s-3.50s", without a duration
    // "2.00s-2.00s".
    if (annotation.startTime) {
        const double start = *annotation.startTime;
        const double end =
            annotation.duration && *annotation.duration >= 0 ? start + *annotation.duration : start;
        lines << QStringLiteral("- Timing: ") + seconds(start) + QLatin1Char('-') + seconds(end);
    }
    if (annotation.rectFillStyleRawValue) {
        if (const auto fill = enumFromRawValue<AnnotationRectFillStyle>(
                QStringView(*annotation.rectFillStyleRawValue))) {
            // Indexed by the enum's integer value, so the order here must follow
            // AnnotationRectFillStyle, and a new fill style needs an entry at its place. A raw
            // value that is no known style never gets here and prints no fill line.
            static const char* names[] = {"None", "Color", "Image", "Video"};
            lines << QStringLiteral("- Fill: ") + QString::fromLatin1(names[int(*fill)]);
        }
    }
    if (annotation.rectFillMediaURL)
        lines << QStringLiteral("- Fill media: ") + fileName(*annotation.rectFillMediaURL);
    if (annotation.isHidden.value_or(false))
        lines << QStringLiteral("- Hidden: yes");
    return lines.join(QLatin1Char('\n'));
}

QString projectChatClipSummary(const TimelineClip& clip, const QString& label)
{
    QStringList lines = {
        label + QStringLiteral(": ") + clip.name,
        QStringLiteral("- Media: %1 (%2)")
            .arg(fileName(clip.sourceURL), projectChatMediaKindLabel(clip.sourceURL)),
        QStringLiteral("- Timeline: ") + seconds(clip.startTime) + QLatin1Char('-') +
            seconds(clip.startTime + clip.duration),
    };
    if (clip.sourceStartOffset > 0)
        lines << QStringLiteral("- Source offset: ") + seconds(clip.sourceStartOffset);
    // Only departures from the normal state are listed, from the source offset down to the hidden
    // flag. The small margin keeps a volume that differs from 1 merely by floating-point error
    // from adding a line.
    if (std::abs(clip.audioVolume - 1) > 0.0001)
        lines << QStringLiteral("- Volume: ") + volumePercent(clip.audioVolume);
    if (clip.isMuted)
        lines << QStringLiteral("- Muted: yes");
    if (clip.isHidden)
        lines << QStringLiteral("- Hidden: yes");
    // A clip without a look of its own gets no zoom line. In the pattern, the percent sign after
    // the first marker is literal text, since only a percent sign followed by a number is
    // replaced.
    if (clip.editorState) {
        lines << QStringLiteral("- Clip zoom: %1% with %2 keyframes")
                     .arg(whole(clip.editorState->mediaZoomPercent))
                     .arg(clip.editorState->mediaZoomKeyframes.size());
    }
    return lines.join(QLatin1Char('\n'));
}

QString projectChatSelectionSummary(const ProjectChatEditorReading& reading)
{
    // Exactly one subject is described, and the order of the tests is the priority. A selected
    // annotation wins over any selected clip.
    if (reading.selectedAnnotation)
        return projectChatAnnotationSummary(*reading.selectedAnnotation);
    // Row order is priority as well: with both a screen and a camera clip selected, only the
    // screen clip is described.
    const struct {
        TimelineTrackKind kind;
        const char* label;
    } rows[] = {{TimelineTrackKind::screen, "Selected screen clip"},
                {TimelineTrackKind::camera, "Selected camera clip"},
                {TimelineTrackKind::audio, "Selected audio clip"}};
    for (const auto& row : rows) {
        if (const auto clip = projectChatSelectedClip(reading, row.kind))
            return projectChatClipSummary(*clip, QString::fromLatin1(row.label));
    }
    // With nothing selected, the clip under the playhead stands in. The label says so, to keep the
    // model from taking it for a selection.
    if (const auto active = projectChatActiveScreenClip(reading))
        return projectChatClipSummary(
            *active, QStringLiteral("Background inspector with active screen clip"));
    return QStringLiteral("Background inspector with no active clip");
}

QString projectChatEditorStateSummary(const ProjectChatEditorReading& reading)
{
    const ZelEditorState& look = reading.currentEditorState;
    const auto ratio = enumFromRawValue<EditorCanvasRatio>(QStringView(look.canvasRatioRawValue))
                           .value_or(EditorCanvasRatio::ratio16x9);
    // Shared by the zoom and the layer transition lines, so both report the same timing when none
    // is stored or the stored one is unknown.
    const QString defaultTiming = rawValue(ZoomAnimationTiming::easeInOut);
    // Absent optional fields print their defaults: width, height and stroke opacity as 100%,
    // stroke width as 0, keeping the aspect as yes. A normalized width of 0.667 reads as "67%".
    // Markers are filled from the lowest number up, so in the layout line the first call takes %1
    // to %9 and the second %10 and %11; the arguments must stay in that order.
    QStringList lines = {
        QStringLiteral("Active editor state:"),
        QStringLiteral("- Canvas ratio: ") + rawValue(ratio),
        QStringLiteral("- Background: ") + backgroundDescription(look),
        QStringLiteral("- Main media layout: position %1, content %2, keeps aspect %3, width "
                       "%4%, height %5%, padding %6, corner radius %7, stroke %8 @ %9%, shadow "
                       "%10, blur %11")
            .arg(placementTitle(look.mediaContainerPositionRawValue),
                 placementTitle(look.mediaContentPositionRawValue),
                 look.mediaContainerKeepsAspectRatio.value_or(true) ? QStringLiteral("yes")
                                                                    : QStringLiteral("no"),
                 whole(look.mediaContainerWidthNormalized.value_or(1) * 100),
                 whole(look.mediaContainerHeightNormalized.value_or(1) * 100),
                 whole(look.paddingAmount), whole(look.cornerRadius),
                 whole(look.mediaStrokeWidth.value_or(0)),
                 whole(look.mediaStrokeOpacity.value_or(1) * 100))
            .arg(whole(look.shadowStrength), whole(look.layerBlur)),
        QStringLiteral("- Media zoom: %1% at (%2, %3) with %4 keyframes, timing %5, duration %6")
            .arg(whole(look.mediaZoomPercent), twoDecimals(look.mediaZoomAnchorX),
                 twoDecimals(look.mediaZoomAnchorY))
            .arg(look.mediaZoomKeyframes.size())
            .arg(timingName(look.mediaZoomAnimationTimingRawValue, defaultTiming),
                 seconds(look.mediaZoomAnimationDuration)),
        QStringLiteral("- Media presentation: move x %1, move y %2, tilt x %3 deg, turn y %4 "
                       "deg, roll z %5 deg, perspective %6")
            .arg(whole(look.mediaZoomOffsetX), whole(look.mediaZoomOffsetY),
                 whole(look.mediaZoomRotationXDegrees), whole(look.mediaZoomRotationYDegrees),
                 whole(look.mediaZoomRotationZDegrees),
                 twoDecimals(look.mediaZoomPerspectiveAmount)),
        QStringLiteral("- Cursor overlay: %1 at %2")
            .arg(cursorStyleLabel(look.cursorStyleRawValue),
                 look.cursorSizeRawValue.value_or(QStringLiteral("100%"))),
        QStringLiteral("- Layer transition: %1, motion blur %2")
            .arg(timingName(look.layerAnimationTimingRawValue, defaultTiming),
                 look.layerMotionBlurEnabled ? QStringLiteral("on") : QStringLiteral("off")),
        QStringLiteral("- Scene transition: ") +
            sceneTransitionTitle(look.sceneTransitionStyleRawValue),
    };
    return lines.join(QLatin1Char('\n'));
}

QString projectChatPresetSummary()
{
    // Wallpaper and gradient names come from the render tables and follow them by themselves. The
    // other lines are fixed text and have to be edited by hand when those options change.
    QStringList wallpapers;
    for (const auto& preset : wallpaperPresets())
        wallpapers << preset.name;
    QStringList gradients;
    for (const auto& preset : gradientPresets())
        gradients << preset.name;
    return QStringList{
        QStringLiteral("Editor presets and options:"),
        QStringLiteral("- Canvas ratios: 16:9, 4:3, 1:1, 3:4, 9:16"),
        QStringLiteral("- Background modes: Wallpaper, Gradient, Color, Image, Video"),
        QStringLiteral("- Wallpaper presets: ") +
            projectChatPresetListSummary(wallpapers, kProjectChatPresetNamesShown),
        QStringLiteral("- Gradient presets: ") +
            projectChatPresetListSummary(gradients, kProjectChatPresetNamesShown),
        QStringLiteral("- Main media presets: Default, 2/3, 1/2, Full"),
        QStringLiteral("- Camera PiP presets: Default, 1/3, 1/2, Full"),
        QStringLiteral("- Camera PiP shapes: Square, Circle, Portrait, Landscape"),
    }
        .join(QLatin1Char('\n'));
}

QString projectChatClipSectionSummary(const ProjectChatEditorReading& reading,
                                      TimelineTrackKind kind, const QString& title, int maxCount)
{
    const TimelineTrack* track = firstTrackOf(reading.timeline, kind);
    // A missing track and an empty one read the same, as "none".
    if (!track || track->clips.empty())
        return title + QStringLiteral(": none");
    // Sorted as a copy, because the reading is const and its track order must stay as it is. The
    // stable sort keeps clips with equal start times in track order.
    std::vector<TimelineClip> clips = track->clips;
    std::ranges::stable_sort(clips, {}, &TimelineClip::startTime);
    const std::optional<QUuid> selected = selectedIDOf(reading, kind);
    // Only the screen track has an active clip. For the other kinds this stays empty, and an empty
    // optional equals no clip ID, so the tag tests below need no extra check.
    std::optional<QUuid> active;
    if (kind == TimelineTrackKind::screen) {
        if (const auto clip = projectChatActiveScreenClip(reading))
            active = clip->id;
    }
    QStringList lines = {QStringLiteral("%1: %2 clip/segment(s)").arg(title).arg(clips.size())};
    const int shown = std::clamp(maxCount, 0, int(clips.size()));
    for (int i = 0; i < shown; ++i) {
        const TimelineClip& clip = clips[std::size_t(i)];
        // Name and kind go in through a single call, so a clip name that contains "%2" is not
        // filled in as a marker. The times are appended outside the pattern.
        QString line = QStringLiteral("- %1 \u2022 %2 \u2022 ")
                           .arg(clip.name, projectChatMediaKindLabel(clip.sourceURL)) +
                       seconds(clip.startTime) + QLatin1Char('-') +
                       seconds(clip.startTime + clip.duration);
        QStringList tags;
        if (clip.id == selected)
            tags << QStringLiteral("selected");
        if (clip.id == active)
            tags << QStringLiteral("active");
        if (!tags.isEmpty())
            line += QStringLiteral(" [") + tags.join(QStringLiteral(", ")) + QLatin1Char(']');
        lines << line;
    }
    // The heading has already given the full count; this line tells how many were left out. With
    // 11 clips and a limit of 8, eight are listed, followed by "- +3 more".
    if (int(clips.size()) > shown)
        lines << QStringLiteral("- +%1 more").arg(int(clips.size()) - shown);
    return lines.join(QLatin1Char('\n'));
}

QString projectChatTimelineSummary(const ProjectChatEditorReading& reading)
{
    // One limit for each of the four sections, so a crowded track cannot push out the others. The
    // annotation count at the end comes from the current look alone.
    const int n = kProjectChatClipsPerTrack;
    return QStringList{
        QStringLiteral("Timeline tracks: screen clips are the primary image/video segments. "
                       "Users may call these segments, scenes, clips, or image/video layers."),
        projectChatClipSectionSummary(reading, TimelineTrackKind::screen,
                                      QStringLiteral("Screen image/video segments"), n),
        projectChatClipSectionSummary(reading, TimelineTrackKind::camera,
                                      QStringLiteral("Camera layers"), n),
        projectChatClipSectionSummary(reading, TimelineTrackKind::audio, QStringLiteral("Audio"),
                                      n),
        projectChatClipSectionSummary(reading, TimelineTrackKind::overlay,
                                      QStringLiteral("Overlay"), n),
        QStringLiteral("Annotations: %1").arg(reading.currentEditorState.annotations.size()),
    }
        .join(QLatin1Char('\n'));
}

QString projectChatMediaLibrarySummary(const std::vector<MediaGalleryItem>& items, int maxPerKind)
{
    if (items.empty())
        return QStringLiteral("Shared media library: unavailable or not loaded yet");
    QStringList lines = {QStringLiteral("Shared media library:")};
    const struct {
        MediaGalleryAssetKind kind;
        const char* name;
    } kinds[] = {{MediaGalleryAssetKind::image, "Image"},
                 {MediaGalleryAssetKind::video, "Video"},
                 {MediaGalleryAssetKind::sound, "Sound"},
                 {MediaGalleryAssetKind::json, "JSON"}};
    for (const auto& kind : kinds) {
        // Holds pointers into the caller's list, which outlives this call, so sorting moves no
        // items. A kind without items is skipped and gets no line.
        std::vector<const MediaGalleryItem*> ofKind;
        for (const MediaGalleryItem& item : items) {
            if (item.kind == kind.kind)
                ofKind.push_back(&item);
        }
        if (ofKind.empty())
            continue;
        // Newest first; an item without any date sorts last.
        const auto date = [](const MediaGalleryItem* item) {
            // The import date goes first; the modification date is used only when there is none.
            if (item->importedDate)
                return std::optional(*item->importedDate);
            return item->contentModificationDate;
        };
        // Two undated items compare as equal in both directions, which sorting requires, and the
        // stable sort then keeps their library order. An undated item never comes before a dated
        // one.
        std::ranges::stable_sort(ofKind, [&](const MediaGalleryItem* a, const MediaGalleryItem* b) {
            const auto da = date(a);
            const auto db = date(b);
            if (!db)
                return da.has_value();
            return da && *da > *db;
        });
        QStringList names;
        const int shown = std::clamp(maxPerKind, 0, int(ofKind.size()));
        for (int i = 0; i < shown; ++i)
            names << fileName(ofKind[std::size_t(i)]->url);
        // The names are filled in last, so a percent marker inside a file name cannot be replaced
        // by a later argument. Seven images with a limit of 5 show "7 file(s)", five names and "+2
        // more".
        QString line = QStringLiteral("- %1: %2 file(s) [%3]")
                           .arg(QString::fromLatin1(kind.name))
                           .arg(ofKind.size())
                           .arg(names.join(QStringLiteral(", ")));
        if (int(ofKind.size()) > shown)
            line += QStringLiteral(" +%1 more").arg(int(ofKind.size()) - shown);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QString projectChatFallbackBaseProjectJSON(const QString& codeModeText,
                                           const ZelProjectFile& snapshot)
{
    // Trimming serves only the test. A draft with any visible text is returned unchanged and
    // unparsed, and takes precedence over the snapshot.
    if (!codeModeText.trimmed().isEmpty())
        return codeModeText;
    const auto data = ZelProjectService().encodedData(snapshot);
    // A snapshot that cannot be encoded becomes an empty object, so the caller still gets JSON
    // text.
    if (!data)
        return QStringLiteral("{}");
    return QString::fromUtf8(*data);
}

QString projectChatDebugPreview(const QString& text, int limit)
{
    QString line = text;
    // Line breaks become visible two-character marks before trimming and cutting. Breaks at the
    // ends therefore survive the trim, and each mark counts as two towards the limit: "a", a break
    // and "b" count as 4.
    line.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    line.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    line = line.trimmed();
    // Counted and cut by graphemes, so an emoji or accented letter is not split. The three dots
    // come on top of the limit.
    if (graphemeCount(line) > limit)
        return graphemePrefix(line, limit) + QStringLiteral("...");
    return line.isEmpty() ? QStringLiteral("<empty>") : line;
}

QString projectChatDebugReplySummary(const OpenAIProjectChatReply& reply)
{
    // Absent and empty texts both count as 0. The line reports sizes and flags only, never the
    // reply's wording.
    const auto length = [](const std::optional<QString>& text) {
        return text ? graphemeCount(*text) : 0;
    };
    const bool summary = reply.proposalSummary && !reply.proposalSummary->isEmpty();
    return QStringList{
        QStringLiteral("transport=") + transportCaseName(reply.transport),
        QStringLiteral("assistantChars=") + QString::number(graphemeCount(reply.assistantMessage)),
        QStringLiteral("summary=") + (summary ? QStringLiteral("true") : QStringLiteral("false")),
        QStringLiteral("operationsChars=") + QString::number(length(reply.proposedOperationsJSON)),
        QStringLiteral("projectChars=") + QString::number(length(reply.proposedProjectJSON)),
        QStringLiteral("tokens=") + QString::number(reply.totalTokensUsed.value_or(0)),
    }
        .join(QLatin1Char(' '));
}

namespace {

// The opening sections shared by both context texts. The project file is given with its stored
// path or a note that it is unsaved, and only when asked for; the source media is always reduced
// to its file name.
QString headerSections(const ProjectChatEditorReading& reading, bool withFile)
{
    QStringList sections = {QStringLiteral("Project title: ") + reading.projectTitleStem +
                            QStringLiteral(".zel")};
    if (withFile) {
        sections << QStringLiteral("Project file: ") +
                        reading.projectFilePath.value_or(
                            QStringLiteral("Unsaved autosave project"));
    }
    sections << QStringLiteral("Source media: %1 (%2)")
                    .arg(fileName(reading.sourceURL), mediaTypeLabel(reading.mediaType));
    sections << QStringLiteral("Playhead: ") + seconds(reading.playbackTime) +
                    QStringLiteral(" / ") + seconds(reading.timelineDuration);
    sections << QStringLiteral("Inspector focus:\n") + projectChatSelectionSummary(reading);
    return sections.join(QStringLiteral("\n\n"));
}

} // namespace

QString projectChatContextSummary(const ProjectChatEditorReading& reading,
                                  const std::optional<QString>& currentUserMessage)
{
    // An empty draft is reported as not loaded. Otherwise only its length is given, not its text.
    const qsizetype draft = graphemeCount(reading.codeModeText);
    return QStringList{
        headerSections(reading, true),
        projectChatRecentHistorySummary(reading.transcript, currentUserMessage,
                                        kProjectChatHistoryMessages),
        projectChatEditorStateSummary(reading),
        projectChatPresetSummary(),
        projectChatTimelineSummary(reading),
        projectChatMediaLibrarySummary(reading.mediaLibrary, kProjectChatMediaFilesPerKind),
        QStringLiteral("Stored project chat messages: %1").arg(reading.transcript.size()),
        draft == 0 ? QStringLiteral("Code Mode draft: not loaded yet")
                   : QStringLiteral("Code Mode draft: %1 characters").arg(draft),
    }
        .join(QStringLiteral("\n\n"));
}

QString projectChatFocusedContextSummary(const ProjectChatEditorReading& reading,
                                         const std::optional<QString>& currentUserMessage)
{
    // Leaves out the project file, the look, the presets, the media library and the message and
    // draft counts, and closes with a line naming the mode. Selection and tracks remain, since
    // they show which clip an edit is about.
    return QStringList{
        headerSections(reading, false),
        projectChatRecentHistorySummary(reading.transcript, currentUserMessage,
                                        kProjectChatHistoryMessages),
        projectChatTimelineSummary(reading),
        QStringLiteral("Mode: focused surgical edit"),
    }
        .join(QStringLiteral("\n\n"));
}

} // namespace frambolt
