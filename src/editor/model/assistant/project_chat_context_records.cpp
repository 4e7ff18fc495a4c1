/*
 * Builds the records that describe the open project to the assistant and turns them into JSON
 * text. One builder makes a broad conversation record; the others make a caption or a focused edit
 * record whose target comes from the selection, a screen clip first, then camera, then audio.
 * Captions are stored as annotations of screen clips and name the clip they belong to by
 * sourceClipID, so for a camera or audio clip the builders look up the screen clips involved. An
 * edit builder returns none when no target fits. The toJson overloads map the records, and
 * projectChatEncodedJSON writes the text.
 */
#include "editor/model/assistant/project_chat_context_records.h"

#include "core/json.h"
#include "editor/model/assistant/project_chat_context_summary.h"
#include "editor/model/assistant/request_routing.h"
#include "editor/model/captions/look_to_all.h"
#include "editor/model/timeline/editor_timeline.h"
#include "project/timeline_queries.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <set>

namespace frambolt {

namespace {

using nlohmann::json;

std::string text(const QString& value)
{
    return value.toStdString();
}

std::string uuid(const QUuid& id)
{
    return uuidString(id).toStdString();
}

// A number the model can read: a value that is not finite would encode as null.
double number(double value)
{
    return std::isfinite(value) ? value : 0;
}

// Starts from json::array() because a default json value is null: an empty list must encode as [],
// not null.
json strings(const QStringList& list)
{
    json array = json::array();
    for (const QString& item : list)
        array.push_back(text(item));
    return array;
}

// The switch has no default, and a value outside the named kinds reads as "screen".
QString kindName(TimelineTrackKind kind)
{
    switch (kind) {
    case TimelineTrackKind::screen: return QStringLiteral("screen");
    case TimelineTrackKind::camera: return QStringLiteral("camera");
    case TimelineTrackKind::audio: return QStringLiteral("audio");
    case TimelineTrackKind::overlay: return QStringLiteral("overlay");
    case TimelineTrackKind::caption: return QStringLiteral("caption");
    }
    return QStringLiteral("screen");
}

// Takes only these style fields of the project's look and leaves its annotations out. The key
// names matter beyond this function: a note in addFocusedNotes sends the assistant to
// projectBaseline.canvasRatioRawValue by name.
json toJson(const ProjectChatProjectBaselineContext& baseline)
{
    const ZelEditorState& look = baseline.look;
    json object = {
        {"canvasRatioRawValue", text(look.canvasRatioRawValue)},
        {"backgroundModeRawValue", text(look.backgroundModeRawValue)},
        {"backgroundBlur", number(look.backgroundBlur)},
        {"paddingAmount", number(look.paddingAmount)},
        {"cornerRadius", number(look.cornerRadius)},
        {"insetAmount", number(look.insetAmount)},
        {"shadowStrength", number(look.shadowStrength)},
        {"layerBlur", number(look.layerBlur)},
        {"layerMotionBlurEnabled", look.layerMotionBlurEnabled},
        {"selectedWallpaperPresetID", text(look.selectedWallpaperPresetID)},
        {"selectedGradientPresetID", text(look.selectedGradientPresetID)},
        {"selectedGradientStyleRawValue", text(look.selectedGradientStyleRawValue)},
    };
    // Optional fields are left out when unset rather than written as null; the overloads below
    // follow the same rule.
    if (look.mediaContainerPositionRawValue)
        object["mediaContainerPositionRawValue"] = text(*look.mediaContainerPositionRawValue);
    if (look.mediaContentPositionRawValue)
        object["mediaContentPositionRawValue"] = text(*look.mediaContentPositionRawValue);
    if (look.sceneTransitionStyleRawValue)
        object["sceneTransitionStyleRawValue"] = text(*look.sceneTransitionStyleRawValue);
    return object;
}

json toJson(const ProjectChatFocusedClipContext& clip)
{
    json object = {
        {"clipID", uuid(clip.clipID)},
        {"kindRawValue", text(clip.kindRawValue)},
        {"name", text(clip.name)},
        {"sourceURL", text(clip.sourceURL)},
        {"startTime", number(clip.startTime)},
        {"duration", number(clip.duration)},
        {"sourceStartOffset", number(clip.sourceStartOffset)},
    };
    if (clip.linkedClipID)
        object["linkedClipID"] = uuid(*clip.linkedClipID);
    // The qualified name picks the look's serialiser declared in frambolt itself, not one of the
    // toJson overloads of this unnamed namespace. The look goes out with its annotations, whose
    // IDs the text targets refer to.
    if (clip.editorState)
        object["editorState"] = frambolt::toJson(*clip.editorState);
    return object;
}

json toJson(const ProjectChatTextTargetContext& target)
{
    json object = {
        {"clipID", uuid(target.clipID)},
        {"clipName", text(target.clipName)},
        {"clipKindRawValue", text(target.clipKindRawValue)},
        {"targetKind", text(target.targetKind)},
        {"updateField", text(target.updateField)},
        {"text", text(target.text)},
    };
    if (target.annotationID)
        object["annotationID"] = uuid(*target.annotationID);
    if (target.roleRawValue)
        object["roleRawValue"] = text(*target.roleRawValue);
    if (target.sourceClipID)
        object["sourceClipID"] = uuid(*target.sourceClipID);
    if (target.startTime)
        object["startTime"] = number(*target.startTime);
    if (target.duration)
        object["duration"] = number(*target.duration);
    return object;
}

// currentCaptions is written even when it is empty, so a clip without captions still gives the
// key, with [].
json toJson(const ProjectChatCaptionTargetContext& target)
{
    json captions = json::array();
    for (const auto& caption : target.currentCaptions) {
        captions.push_back({{"id", uuid(caption.id)},
                            {"text", text(caption.text)},
                            {"startTime", number(caption.startTime)},
                            {"duration", number(caption.duration)}});
    }
    return {
        {"ownerClipID", uuid(target.ownerClipID)},
        {"ownerClipName", text(target.ownerClipName)},
        {"sourceClipID", uuid(target.sourceClipID)},
        {"sourceClipName", text(target.sourceClipName)},
        {"sourceKindRawValue", text(target.sourceKindRawValue)},
        {"sourceClipStartTime", number(target.sourceClipStartTime)},
        {"sourceClipDuration", number(target.sourceClipDuration)},
        {"currentCaptions", captions},
    };
}

// Copies the clips out of the pointer list, since screenSegment is given a vector of values. The
// result is a snapshot; changing it does not touch the timeline.
std::vector<TimelineClip> screenTrackClips(const TimelineProject& timeline)
{
    std::vector<TimelineClip> clips;
    for (const TimelineClip* clip : currentScreenTrackClips(timeline))
        clips.push_back(*clip);
    return clips;
}

// Both conditions are needed: an annotation that has the clip's ID but another role is not a
// caption, and a caption of another clip on the same segment is not this clip's.
bool isCaptionOfSourceClip(const ZelAnnotation& annotation, const QUuid& source)
{
    return annotation.roleRawValue == QStringLiteral("caption") &&
           annotation.sourceClipID == source;
}

// A missing isHidden means visible. A text geometry decides alone, so a blank one gives false
// without a look at htmlContent; the HTML content counts only for an annotation without text
// geometry.
bool showsText(const ZelAnnotation& annotation)
{
    if (annotation.isHidden.value_or(false))
        return false;
    if (const auto* geometry = annotation.geometry.asText())
        return !geometry->value.trimmed().isEmpty();
    return annotation.toolRawValue == QStringLiteral("html") && annotation.htmlContent &&
           !annotation.htmlContent->trimmed().isEmpty();
}

// Fills what the caption and the focused record share. The schema, the request mode, the targets,
// the notes and the supported operations are left for the caller to set.
ProjectChatFocusedEditContext focusedBase(const ProjectChatEditorReading& reading,
                                          const ZelProjectFile& baseProject)
{
    ProjectChatFocusedEditContext record;
    record.projectID = baseProject.projectID;
    record.projectTitle = baseProject.title;
    record.playheadSeconds = reading.playbackTime;
    record.timelineDurationSeconds = reading.timelineDuration;
    record.selectionSummary = projectChatSelectionSummary(reading);
    record.timelineSummary = projectChatTimelineSummary(reading);
    return record;
}

// Focus clips without repeats: the first entry of a clip wins.
class FocusClips {
public:
    // The look is passed in because it is found differently for each kind: a screen clip's from
    // the reading, a camera clip's from its styling state, an audio clip's from its own state or
    // the current one. As repeats are dropped, the primary clips must be added before the clips
    // that merely show text, so that they also come first in the list.
    void add(const TimelineClip& clip, TimelineTrackKind kind, const ZelEditorState& look)
    {
        if (!m_ids.insert(clip.id.toString()).second)
            return;
        ProjectChatFocusedClipContext context;
        context.clipID = clip.id;
        context.kindRawValue = kindName(kind);
        context.name = clip.name;
        // Only the file name goes into the record: "/media/takes/intro.mov" becomes "intro.mov".
        context.sourceURL = QFileInfo(clip.sourceURL.path()).fileName();
        context.startTime = clip.startTime;
        context.duration = clip.duration;
        context.sourceStartOffset = clip.sourceStartOffset;
        context.linkedClipID = clip.linkedClipID;
        context.editorState = look;
        m_clips.push_back(std::move(context));
    }
    // Hands out the list itself so that projectChatFocusedEditContext can move it into the record;
    // the object is not used after that.
    std::vector<ProjectChatFocusedClipContext>& clips() { return m_clips; }

private:
    std::set<QString> m_ids;
    std::vector<ProjectChatFocusedClipContext> m_clips;
};

} // namespace

nlohmann::json toJson(const ProjectChatConversationContext& record)
{
    return {
        {"schema", kProjectChatConversationSchema},
        {"requestMode", "conversation"},
        {"projectTitle", text(record.projectTitle)},
        {"projectFilePath", text(record.projectFilePath)},
        {"sourceMediaFilename", text(record.sourceMediaFilename)},
        {"sourceMediaType", text(record.sourceMediaType)},
        {"playheadSeconds", number(record.playheadSeconds)},
        {"timelineDurationSeconds", number(record.timelineDurationSeconds)},
        {"selectionSummary", text(record.selectionSummary)},
        {"editorStateSummary", text(record.editorStateSummary)},
        {"timelineSummary", text(record.timelineSummary)},
        {"annotationCount", record.annotationCount},
        {"storedChatMessageCount", record.storedChatMessageCount},
    };
}

nlohmann::json toJson(const ProjectChatFocusedEditContext& record)
{
    json object = {
        {"schema", text(record.schema)},
        {"requestMode", text(record.requestMode)},
        {"projectID", uuid(record.projectID)},
        {"projectTitle", text(record.projectTitle)},
        {"playheadSeconds", number(record.playheadSeconds)},
        {"timelineDurationSeconds", number(record.timelineDurationSeconds)},
        {"selectionSummary", text(record.selectionSummary)},
        {"timelineSummary", text(record.timelineSummary)},
        {"primaryTargetReason", text(record.primaryTargetReason)},
        {"notes", strings(record.notes)},
        {"supportedOperations", strings(record.supportedOperations)},
    };
    if (record.primaryTargetClipID)
        object["primaryTargetClipID"] = uuid(*record.primaryTargetClipID);
    if (record.primaryTargetKindRawValue)
        object["primaryTargetKindRawValue"] = text(*record.primaryTargetKindRawValue);
    if (record.projectBaseline)
        object["projectBaseline"] = toJson(*record.projectBaseline);
    // The three lists are written even when empty, unlike the optional targets above. A caption
    // record fills no focusClips, so it carries "focusClips": [] and no projectBaseline.
    json focus = json::array();
    for (const auto& clip : record.focusClips)
        focus.push_back(toJson(clip));
    object["focusClips"] = focus;
    json targets = json::array();
    for (const auto& target : record.textTargets)
        targets.push_back(toJson(target));
    object["textTargets"] = targets;
    json captions = json::array();
    for (const auto& target : record.captionTargets)
        captions.push_back(toJson(target));
    object["captionTargets"] = captions;
    return object;
}

std::optional<QString> projectChatEncodedJSON(const nlohmann::json& record)
{
    try {
        // nlohmann::json keeps its keys sorted.
        return QString::fromStdString(record.dump(2, ' ', false, json::error_handler_t::strict));
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// Walks the screen track and keeps each segment whose look holds at least one caption of the
// source clip. A segment appears once however many captions it holds, and the order is that of the
// track, so front() in the callers is the first such segment. An empty result means that no
// segment carries captions of this clip.
std::vector<TimelineClip>
projectChatCaptionOwnerScreenClips(const ProjectChatEditorReading& reading,
                                   const QUuid& sourceClipID)
{
    std::vector<TimelineClip> owners;
    for (const TimelineClip* clip : currentScreenTrackClips(reading.timeline)) {
        const ZelEditorState look = reading.editorState(*clip);
        if (std::ranges::any_of(look.annotations, [&](const ZelAnnotation& annotation) {
                return isCaptionOfSourceClip(annotation, sourceClipID);
            }))
            owners.push_back(*clip);
    }
    return owners;
}

ProjectChatConversationContext
projectChatConversationContext(const ProjectChatEditorReading& reading)
{
    ProjectChatConversationContext record;
    // The stem has no extension, so "Demo" is shown as "Demo.zel".
    record.projectTitle = reading.projectTitleStem + QStringLiteral(".zel");
    record.projectFilePath =
        reading.projectFilePath.value_or(QStringLiteral("Unsaved autosave project"));
    record.sourceMediaFilename = QFileInfo(reading.sourceURL.path()).fileName();
    record.sourceMediaType = reading.mediaType == EditorMediaType::video ? QStringLiteral("video")
                                                                         : QStringLiteral("image");
    record.playheadSeconds = reading.playbackTime;
    record.timelineDurationSeconds = reading.timelineDuration;
    record.selectionSummary = projectChatSelectionSummary(reading);
    record.editorStateSummary = projectChatEditorStateSummary(reading);
    record.timelineSummary = projectChatTimelineSummary(reading);
    // Counts the annotations of the look being edited, not those of all clips in the timeline.
    record.annotationCount = int(reading.currentEditorState.annotations.size());
    record.storedChatMessageCount = int(reading.transcript.size());
    return record;
}

// Collects the captions that ownerScreenClip carries for sourceClip. For a selected screen clip
// both arguments are the same clip; for camera and audio they differ, and the start and duration
// written are those of the source, while the captions come from the owner's look.
ProjectChatCaptionTargetContext
projectChatCaptionTargetContext(const ProjectChatEditorReading& reading,
                                const TimelineClip& sourceClip, TimelineTrackKind sourceKind,
                                const TimelineClip& ownerScreenClip)
{
    std::vector<ZelAnnotation> captions;
    for (const ZelAnnotation& annotation : reading.editorState(ownerScreenClip).annotations) {
        if (isCaptionOfSourceClip(annotation, sourceClip.id))
            captions.push_back(annotation);
    }
    std::ranges::stable_sort(captions, [](const ZelAnnotation& a, const ZelAnnotation& b) {
        const double sa = a.startTime.value_or(0);
        const double sb = b.startTime.value_or(0);
        if (std::abs(sa - sb) <= 0.0001)
            return uuidString(a.id) < uuidString(b.id);
        return sa < sb;
    });
    ProjectChatCaptionTargetContext target;
    target.ownerClipID = ownerScreenClip.id;
    target.ownerClipName = ownerScreenClip.name;
    target.sourceClipID = sourceClip.id;
    target.sourceClipName = sourceClip.name;
    target.sourceKindRawValue = kindName(sourceKind);
    target.sourceClipStartTime = sourceClip.startTime;
    target.sourceClipDuration = sourceClip.duration;
    // A caption without a start is reported at the start of the source clip, so for a clip
    // beginning at 12.0 it gets 12.0; a missing duration becomes 0. An annotation with the caption
    // role but no text geometry has no text to revise and is left out.
    for (const ZelAnnotation& caption : captions) {
        if (const auto* geometry = caption.geometry.asText()) {
            target.currentCaptions.push_back({caption.id, geometry->value,
                                              caption.startTime.value_or(sourceClip.startTime),
                                              caption.duration.value_or(0)});
        }
    }
    return target;
}

// Picks the owner from the selection and gives none when no selected clip leads to one, without
// falling back to the clip at the playhead as the focused context does. A selected screen clip is
// accepted even when it has no captions yet; its currentCaptions is then empty. A camera clip
// without a matching segment does not end the search: the audio selection is tried next.
std::optional<ProjectChatFocusedEditContext>
projectChatCaptionEditContext(const ProjectChatEditorReading& reading,
                              const ZelProjectFile& baseProject)
{
    ProjectChatFocusedEditContext record = focusedBase(reading, baseProject);
    if (const auto screen = projectChatSelectedClip(reading, TimelineTrackKind::screen)) {
        record.captionTargets.push_back(
            projectChatCaptionTargetContext(reading, *screen, TimelineTrackKind::screen, *screen));
        record.primaryTargetClipID = screen->id;
        record.primaryTargetReason =
            QStringLiteral("The selected screen clip owns the visible caption annotations.");
    } else if (const auto camera = projectChatSelectedClip(reading, TimelineTrackKind::camera);
               camera && screenSegment(*camera, screenTrackClips(reading.timeline)) != nullptr) {
        // The list in the condition above was a temporary and is gone by now, so it is built again
        // under a name. The owner is copied out at once and does not depend on the list
        // afterwards.
        const std::vector<TimelineClip> segments = screenTrackClips(reading.timeline);
        const TimelineClip owner = *screenSegment(*camera, segments);
        record.captionTargets.push_back(
            projectChatCaptionTargetContext(reading, *camera, TimelineTrackKind::camera, owner));
        record.primaryTargetClipID = owner.id;
        record.primaryTargetReason = QStringLiteral(
            "Camera-driven captions are rendered from the owner screen clip annotations.");
    } else if (const auto audio = projectChatSelectedClip(reading, TimelineTrackKind::audio)) {
        const std::vector<TimelineClip> owners =
            projectChatCaptionOwnerScreenClips(reading, audio->id);
        // One or two owners are described, each as a target of its own with the same source clip.
        // With no owner there are no captions to revise, and with three or more the request is not
        // narrowed down to this record.
        if (owners.empty() || owners.size() >= 3)
            return std::nullopt;
        for (const TimelineClip& owner : owners) {
            record.captionTargets.push_back(
                projectChatCaptionTargetContext(reading, *audio, TimelineTrackKind::audio, owner));
        }
        record.primaryTargetClipID = owners.front().id;
        record.primaryTargetReason = QStringLiteral(
            "Audio-driven captions are rendered from the owner screen clip annotations.");
    } else {
        return std::nullopt;
    }
    record.schema = QString::fromLatin1(kProjectChatCaptionSchema);
    record.requestMode = QStringLiteral("caption_segments");
    // Holds for all three branches: the primary target is the screen clip that carries the
    // captions, even when a camera or audio clip is selected. The selected clip is found in
    // sourceClipID of the caption targets.
    record.primaryTargetKindRawValue = QStringLiteral("screen");
    // These notes travel in the record as guidance for the assistant, so the names in them, such
    // as currentCaptions and startTime, have to match the keys written by toJson.
    record.notes = {
        QStringLiteral("Caption style, placement, and unrelated annotations are preserved locally "
                       "in Frambolt."),
        QStringLiteral("Return only revised caption text/timing segments for the targeted source "
                       "clip."),
        QStringLiteral("Captions and subtitles are translatable text layers; translate the "
                       "provided currentCaptions directly when the user asks for another "
                       "language."),
        QStringLiteral("Use absolute timeline seconds for segment startTime values."),
    };
    // The only operation offered here, which fits the note that style, placement and other
    // annotations stay local. The name is one of the canonical types in operation_repair.cpp.
    record.supportedOperations = {QStringLiteral("replace_source_caption_segments")};
    return record;
}

// Lists the texts in the order of the clips and, within a clip, of its annotations. The values are
// trimmed copies for reading; the annotation in editorState remains what an edit must change.
// Clips without a look, hidden annotations and blank texts give no entry.
std::vector<ProjectChatTextTargetContext>
projectChatTextTargetContexts(const std::vector<ProjectChatFocusedClipContext>& focusClips)
{
    std::vector<ProjectChatTextTargetContext> targets;
    for (const auto& clip : focusClips) {
        if (!clip.editorState)
            continue;
        for (const ZelAnnotation& annotation : clip.editorState->annotations) {
            if (annotation.isHidden.value_or(false))
                continue;
            // The path tells the assistant which field to change, for example
            // editorState.annotations[id=X].geometry.value for the annotation with ID X. It uses
            // the ID rather than a position, because a partial annotations list is merged by ID.
            const QString field =
                QStringLiteral("editorState.annotations[id=%1].").arg(uuidString(annotation.id));
            const auto target = [&](const QString& kind, const QString& path,
                                    const QString& value) {
                ProjectChatTextTargetContext t;
                t.clipID = clip.clipID;
                t.clipName = clip.name;
                t.clipKindRawValue = clip.kindRawValue;
                t.targetKind = kind;
                t.updateField = field + path;
                t.annotationID = annotation.id;
                t.roleRawValue = annotation.roleRawValue;
                t.sourceClipID = annotation.sourceClipID;
                t.text = value;
                t.startTime = annotation.startTime;
                t.duration = annotation.duration;
                targets.push_back(std::move(t));
            };
            if (const auto* geometry = annotation.geometry.asText()) {
                const QString value = geometry->value.trimmed();
                if (!value.isEmpty()) {
                    target(annotation.roleRawValue == QStringLiteral("caption")
                               ? QStringLiteral("captionAnnotationGeometry")
                               : QStringLiteral("textAnnotationGeometry"),
                           QStringLiteral("geometry.value"), value);
                }
            }
            // Checked apart from the text geometry, not instead of it: an annotation that has both
            // a text geometry and HTML content gives two targets with the same annotationID and
            // different updateField values.
            if (annotation.toolRawValue == QStringLiteral("html") && annotation.htmlContent) {
                const QString value = annotation.htmlContent->trimmed();
                if (!value.isEmpty())
                    target(QStringLiteral("htmlAnnotationContent"), QStringLiteral("htmlContent"),
                           value);
            }
        }
    }
    // Cuts from the end. The focus clips start with those from the selection, so their texts are
    // kept ahead of the texts of clips added only for showing text.
    if (targets.size() > std::size_t(kProjectChatMaxTextTargets))
        targets.resize(std::size_t(kProjectChatMaxTextTargets));
    return targets;
}

namespace {

// The primary target from the selection (else the screen clip at the playhead) and the clips it
// draws on; false when there is none, or when the selected sound's captions live in too many
// segments for a focused context.
bool focusOnSelection(ProjectChatFocusedEditContext& record, FocusClips& focus,
                      const ProjectChatEditorReading& reading,
                      const std::vector<TimelineClip>& segments, bool captionsLikely)
{
    const auto screenKind = QStringLiteral("screen");
    if (const auto screen = projectChatSelectedClip(reading, TimelineTrackKind::screen)) {
        record.primaryTargetClipID = screen->id;
        record.primaryTargetKindRawValue = screenKind;
        record.primaryTargetReason = QStringLiteral(
            "The selected screen clip owns the visible editor state for the current edit.");
        focus.add(*screen, TimelineTrackKind::screen, reading.editorState(*screen));
    } else if (const auto camera = projectChatSelectedClip(reading, TimelineTrackKind::camera)) {
        const TimelineClip* owner = screenSegment(*camera, segments);
        // The same selection has two targets. For a caption request it is the owner segment, where
        // the captions are stored; for other edits, or without an owner, it is the camera clip. In
        // both cases the camera clip comes first in the focus list and the owner, if there is one,
        // follows.
        if (captionsLikely && owner) {
            record.primaryTargetClipID = owner->id;
            record.primaryTargetKindRawValue = screenKind;
            record.primaryTargetReason = QStringLiteral(
                "Camera-driven captions are rendered from the owner screen clip editor state.");
        } else {
            record.primaryTargetClipID = camera->id;
            record.primaryTargetKindRawValue = QStringLiteral("camera");
            record.primaryTargetReason =
                QStringLiteral("The selected camera clip is the smallest local edit target.");
        }
        focus.add(*camera, TimelineTrackKind::camera,
                  cameraClipStylingState(*camera, reading.currentEditorState));
        if (owner)
            focus.add(*owner, TimelineTrackKind::screen, reading.editorState(*owner));
    } else if (const auto audio = projectChatSelectedClip(reading, TimelineTrackKind::audio)) {
        const std::vector<TimelineClip> owners =
            projectChatCaptionOwnerScreenClips(reading, audio->id);
        // Tested before anything is written to the record, and whatever the request is about:
        // three or more owners rule out a focused context even for an edit of the sound itself.
        if (owners.size() >= 3)
            return false;
        // With one or two owners a caption request targets the first of them; otherwise the audio
        // clip is the target. The owners are added to the focus below in either case, so the
        // assistant can see the captions although the audio clip is the target.
        if (owners.empty() || !captionsLikely) {
            record.primaryTargetClipID = audio->id;
            record.primaryTargetKindRawValue = QStringLiteral("audio");
            record.primaryTargetReason =
                QStringLiteral("The selected audio clip is the smallest local edit target.");
        } else {
            record.primaryTargetClipID = owners.front().id;
            record.primaryTargetKindRawValue = screenKind;
            record.primaryTargetReason = QStringLiteral(
                "Audio-driven captions are rendered from the owner screen clip editor state.");
        }
        // An audio clip without a look of its own is shown with the current editor state.
        focus.add(*audio, TimelineTrackKind::audio,
                  audio->editorState ? *audio->editorState : reading.currentEditorState);
        for (const TimelineClip& owner : owners)
            focus.add(owner, TimelineTrackKind::screen, reading.editorState(owner));
    } else if (const auto active = projectChatActiveScreenClip(reading)) {
        // Reached when no screen, camera or audio clip is selected, so an unselected project still
        // gets a target as long as there is an active screen clip.
        record.primaryTargetClipID = active->id;
        record.primaryTargetKindRawValue = screenKind;
        record.primaryTargetReason = QStringLiteral(
            "The active screen clip at the playhead is the smallest local edit target.");
        focus.add(*active, TimelineTrackKind::screen, reading.editorState(*active));
    } else {
        return false;
    }
    return true;
}

// The segments showing text, for a request that targets visible text.
void focusOnVisibleText(ProjectChatFocusedEditContext& record, FocusClips& focus,
                        const ProjectChatEditorReading& reading,
                        const std::vector<TimelineClip>& segments)
{
    int qualified = 0;
    for (const TimelineClip& clip : segments) {
        if (qualified == kProjectChatMaxVisibleTextClips)
            break;
        const ZelEditorState look = reading.editorState(clip);
        if (!std::ranges::any_of(look.annotations, showsText))
            continue;
        // Counts each clip that shows text, also one already in focus that add then ignores. The
        // limit is thus on clips with text, not on clips newly added: if the selected clip shows
        // text and is met before the limit, it uses up one place.
        ++qualified;
        focus.add(clip, TimelineTrackKind::screen, look);
    }
    // Only the reason changes; primaryTargetClipID keeps the clip found by focusOnSelection. When
    // no segment shows text, the earlier reason stays as well.
    if (qualified > 0) {
        record.primaryTargetReason =
            QStringLiteral("The user is targeting visible text layers, so the focused context "
                           "includes screen clips that contain text annotations.");
    }
}

// What the focused context tells the assistant about editing it.
void addFocusedNotes(ProjectChatFocusedEditContext& record, bool visibleTextLikely)
{
    record.notes = {
        QStringLiteral("Prefer replace_clip_editor_state for one or more clips in focusClips when "
                       "that is enough for the requested edit."),
        QStringLiteral("Only use replace_project_editor_state for a true project-wide baseline "
                       "change that should not stay local to one clip."),
        QStringLiteral("Preserve unrelated IDs, timing, linked media, and untouched editorState "
                       "fields."),
    };
    // Reads record.textTargets, so the targets must be filled before this call. The text notes are
    // also given when the request did not sound like a text edit but the focus clips contain text,
    // since the edit may still touch it.
    if (visibleTextLikely || !record.textTargets.empty()) {
        record.notes << QStringLiteral(
            "Text layers and captions are editable/translatable. Use textTargets as the concise "
            "inventory of current user-facing text, then update the matching annotation "
            "geometry.value or htmlContent in focusClips.");
        record.notes << QStringLiteral(
            "Existing visible text layers live in editorState.annotations geometry.value; "
            "changing only textAnnotationContent updates the editor input/default, not the "
            "visible canvas layer.");
        record.notes << QStringLiteral(
            "For translation requests, translate existing textTargets directly into the "
            "requested language; do not ask the user for the translated wording unless there is "
            "no source text.");
        record.notes << QStringLiteral(
            "Static text annotations, HTML annotations, and caption annotations do not need "
            "caption timing to be actionable; edit their annotation content with "
            "replace_clip_editor_state.");
        record.notes << QStringLiteral(
            "For fit, reduce, shrink, or canvas-ratio text layout requests, use "
            "projectBaseline.canvasRatioRawValue plus the matching annotation fields in "
            "focusClips to adjust font size, wrapping, placement, or related text annotation "
            "values; do not ask for dimensions already present here.");
    }
    // Needed only when a camera or audio clip is in focus: its own look is not where its captions
    // are, and this note leads the assistant from the clip's ID to the annotations of the owner.
    if (std::ranges::any_of(record.focusClips, [](const ProjectChatFocusedClipContext& clip) {
            return clip.kindRawValue != QStringLiteral("screen");
        })) {
        record.notes << QStringLiteral(
            "When captions belong to a camera or audio clip, visible caption annotations usually "
            "live in the owner screen clip editorState.annotations array with "
            "annotation.sourceClipID matching that camera or audio clip ID.");
    }
}

} // namespace

// The steps depend on each other: the selection sets the primary target and the first focus clips,
// visible text may add more, the text targets are drawn from the finished list, and the notes look
// at both. The routing text is used only for two guesses, whether the request is about captions
// and whether it is about visible text; it is not stored in the record.
std::optional<ProjectChatFocusedEditContext>
projectChatFocusedEditContext(const ProjectChatEditorReading& reading, const QString& routingText,
                              const ZelProjectFile& baseProject)
{
    const bool captionsLikely = projectChatLikelyTargetsCaptions(routingText);
    const bool visibleTextLikely = projectChatLikelyTargetsUserVisibleText(routingText);
    const std::vector<TimelineClip> segments = screenTrackClips(reading.timeline);
    ProjectChatFocusedEditContext record = focusedBase(reading, baseProject);
    FocusClips focus;
    if (!focusOnSelection(record, focus, reading, segments, captionsLikely))
        return std::nullopt;
    if (visibleTextLikely)
        focusOnVisibleText(record, focus, reading, segments);
    if (focus.clips().empty())
        return std::nullopt;
    // The text targets are read from record.focusClips, so the move has to come first; focus is
    // empty of use after it.
    record.focusClips = std::move(focus.clips());
    record.textTargets = projectChatTextTargetContexts(record.focusClips);

    record.schema = QString::fromLatin1(kProjectChatSurgicalSchema);
    record.requestMode = QStringLiteral("focused_operations");
    // Taken from the base project's own editor state, not from a clip's look, as this is what a
    // replace_project_editor_state operation is merged onto.
    record.projectBaseline = ProjectChatProjectBaselineContext{baseProject.editorState};
    addFocusedNotes(record, visibleTextLikely);
    // These names must stay equal to the types that projectChatCanonicalOperationType returns. The
    // layout adjustments it also recognises are not offered here; they are only understood when a
    // reply uses them.
    record.supportedOperations = {QStringLiteral("replace_clip_editor_state"),
                                  QStringLiteral("replace_project_editor_state"),
                                  QStringLiteral("replace_source_caption_segments")};
    return record;
}

} // namespace frambolt
