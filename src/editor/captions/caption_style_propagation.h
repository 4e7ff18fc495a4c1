#pragma once

// One caption style per source recording, kept in step in its three places: the caption
// fields of the source clip's own look, every caption of the source in every segment that
// owns some (stored lists), and the live list of the segment on screen. Also the copy of one
// annotation's style onto its siblings.
//
// Thread contract: main thread only.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "render/caption_style.h"

#include <QSet>
#include <QSizeF>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// What restyling needs to place canvas-anchored captions.
struct CaptionLayout {
    QSizeF mediaSize{1920, 1080};
    QSizeF referenceSize{1920, 1080};
    TextBoxMeasurer measureTextBox;
};

// The layout of the editor's captions: its media size, the reference size of its canvas ratio
// and its text measurer.
CaptionLayout captionLayout(const TimelineEditingContext& context);

// The bottom anchor a batch of captions shares: that of the list's first text annotation (its
// stored anchor, else measured from its box at scale 1), limited to 0…1; none without text.
std::optional<double>
sharedCaptionBottomAnchorNormalized(const std::vector<EditorAnnotation>& annotations,
                                    const CaptionLayout& layout);

// Writes the style's look into a text annotation: colour, line width, font, spacing,
// padding, background, the active word (near-0 padding and offsets absent), material,
// stroke, shadows, content offsets and corner. Alignment, box and position stay.
void writeCaptionStyleFields(EditorAnnotation& annotation, const CaptionStyleSettings& style);
// The layout of a new plain text in `style`: the style's fields, the default line height,
// centred alignment, and the fixed width of a style that does not fit its text.
void writeDefaultTextLayoutFields(EditorAnnotation& annotation, const CaptionStyleSettings& style);

// `annotations` with every caption of `sourceClipID` in `style` (canvas-anchored ones share
// the first text caption's bottom anchor); everything else unchanged, order kept.
std::vector<EditorAnnotation> applyingCaptionStyle(const CaptionStyleSettings& style,
                                                   std::vector<EditorAnnotation> annotations,
                                                   const QUuid& sourceClipID,
                                                   const CaptionLayout& layout);

// Writes the style into the caption fields of the source clip (first screen, else camera,
// else audio track); `fallback` is the look of a clip without its own. True when it changed.
bool updateCaptionStyle(const CaptionStyleSettings& style, const QUuid& sourceClipID,
                        TimelineProject& timeline, const ZelEditorState& fallback,
                        const QString& canvasRatioRawValue);

// The segments whose annotations hold a caption of the source, in track order.
std::vector<TimelineClip> captionOwnerScreenClips(const TimelineEditingContext& context,
                                                  const QUuid& sourceClipID);

// `to` with the style fields of `from`'s tool (and the animation fields); unchanged when the
// tools differ.
EditorAnnotation applyingAnnotationStyle(const EditorAnnotation& from, EditorAnnotation to);

// What a restyle records: its timeline undo step and its save. A caller that records them
// itself (once for a whole gesture) turns them off.
struct CaptionRestyleSteps {
    bool pushUndoStep = true;
    bool save = true;
};

// Restyles the captions of the given sources (every source with captions when none) in
// every segment and writes the style into each source clip, as one timeline undo step and
// one save. Stored annotations this build cannot read stay in place. False when nothing
// changed (no undo step, no save).
bool restyleCaptionSources(TimelineEditingContext& context, const CaptionStyleSettings& style,
                           const std::optional<QUuid>& onlySourceClipID,
                           const CaptionRestyleSteps& steps = {});

} // namespace frambolt
