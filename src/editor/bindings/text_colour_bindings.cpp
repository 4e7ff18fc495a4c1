/*
 * Builds the two-way bindings for a text annotation's four colour wells, its active-word numbers
 * and its background material. A well's index, 0 to 3, ties together its stored field, its picker
 * slot and its default through three parallel switches. Getters read the selected text annotation
 * and fall back to a default when there is none. Background, stroke and material setters edit that
 * annotation directly, while the active-word setters go through
 * mutateSelectedTextAnnotationCaptionStyle, which may restyle a whole caption source. Colour
 * setters write the picker slot before the annotation, because wellColour prefers the slot while
 * its owner ID matches the selection.
 */
#include "editor/bindings/text_colour_bindings.h"

#include "editor/captions/caption_style_propagation.h"
#include "editor/editor_change_observers.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "render/caption_style.h"
#include "render/text/caption_style_presets.h"
#include "render/text/text_defaults.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

using ColourDefaults = TextAnnotationDefaults;
constexpr double kActiveWordUnsetWithin = 0.0001;
// Two colours closer than half a step of 8-bit colour count as the same pick.
constexpr double kSameColourComponent = 0.5 / 255;

// The colour is taken by value, so forcing the alpha to 1 leaves the caller's stored opacity
// alone.
QColor opaqueWellColour(RGBAColorData colour)
{
    colour.alpha = 1;
    return colour.qColor();
}

// The alpha is passed apart from the colour, so a colour row can keep the stored opacity and an
// opacity row the shown colour.
RGBAColorData pickedWellColour(const QColor& picked, double alpha)
{
    return storedBindingColour(picked, alpha);
}

// The limit is about 0.00196, so 0.500 and 0.501 match, while neighbouring 8-bit values, about
// 0.0039 apart, do not. Alpha counts as well: the same red, green and blue at another opacity is a
// different colour.
bool sameWellColour(const RGBAColorData& a, const RGBAColorData& b)
{
    return std::abs(a.red - b.red) < kSameColourComponent &&
           std::abs(a.green - b.green) < kSameColourComponent &&
           std::abs(a.blue - b.blue) < kSameColourComponent &&
           std::abs(a.alpha - b.alpha) < kSameColourComponent;
}

// The index is the Well enumerator cast to int, so the cases here, in wellPicker and in
// wellDefault must follow the enum's order. Index 3, the active word's text, takes the default
// branch.
std::optional<RGBAColorData> EditorAnnotation::*wellField(int well)
{
    switch (well) {
    case 0: return &EditorAnnotation::textBackgroundColor;
    case 1: return &EditorAnnotation::textStrokeColor;
    case 2: return &EditorAnnotation::textActiveWordBackgroundColor;
    default: return &EditorAnnotation::textActiveWordTextColor;
    }
}

// Unlike the stored fields these slots are not optional: an unset well has its resolved default
// loaded here, so a slot alone cannot tell whether the annotation has a colour of its own.
RGBAColorData TextColourPickerState::*wellPicker(int well)
{
    switch (well) {
    case 0: return &TextColourPickerState::selectedTextBackgroundPickerColor;
    case 1: return &TextColourPickerState::selectedTextStrokePickerColor;
    case 2: return &TextColourPickerState::selectedTextActiveWordBackgroundPickerColor;
    default: return &TextColourPickerState::selectedTextActiveWordTextPickerColor;
    }
}

// For index 3 this is used only when no text is selected; with an annotation at hand
// storedWellColour takes that annotation's own text colour instead.
RGBAColorData wellDefault(int well)
{
    switch (well) {
    case 0: return ColourDefaults::captionBackgroundColor;
    case 1: return ColourDefaults::captionStrokeColor;
    case 2: return ColourDefaults::captionActiveWordBackgroundColor;
    default: return ColourDefaults::captionTextColor;
    }
}

// The stored colour of a well with its default (the text colour for the active word's).
RGBAColorData storedWellColour(const EditorAnnotation& a, int well)
{
    if (const auto& stored = a.*wellField(well))
        return *stored;
    return well == 3 ? a.color : wellDefault(well);
}

} // namespace

TextColourBindings::TextColourBindings(BindingCommits& commits) : m_commits(commits)
{
    // The hook captures this object, which must therefore outlive every call of it. The selection
    // is looked up when the hook runs, not when it is installed.
    m_commits.editor().observerHooks().syncSelectedTextColorPickerState = [this] {
        syncSelectedTextColorPickerState(m_commits.selectedTextAnnotation());
    };
}

void TextColourBindings::syncSelectedTextColorPickerState(const EditorAnnotation* annotation)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto pickers = m_commits.textColourPickers().write();
    if (!annotation) {
        // Clearing the owner is enough: wellColour compares the ID before it reads a slot, so the
        // colours left behind are not shown for another annotation.
        pickers->selectedTextColorPickerAnnotationID.reset();
        return;
    }
    pickers->selectedTextColorPickerAnnotationID = annotation->id;
    for (int well = 0; well < 4; ++well) {
        RGBAColorData colour = storedWellColour(*annotation, well);
        // The slots feed the colour rows, which show no opacity; the opacity rows read the alpha
        // from the annotation instead.
        colour.alpha = 1;
        (*pickers).*wellPicker(well) = colour;
    }
}

// Picks one of three sources in order: the default without a selected text, the picker slot while
// it belongs to that text, and otherwise the stored colour made opaque.
QColor TextColourBindings::wellColour(Well well) const
{
    const int index = int(well);
    const EditorAnnotation* text = m_commits.selectedTextAnnotation();
    if (!text)
        return opaqueWellColour(wellDefault(index));
    const TextColourPickerState& pickers = m_commits.state().textColourPickers;
    // There is one set of slots for all annotations, so without this check a newly selected text
    // could show the colours picked for the previous one.
    if (pickers.selectedTextColorPickerAnnotationID == text->id)
        return (pickers.*wellPicker(index)).qColor();
    return opaqueWellColour(storedWellColour(*text, index));
}

EditorBinding<QColor> TextColourBindings::plainColourBinding(Well well)
{
    const int index = int(well);
    // The lambdas run long after this method returns, so they copy the well and its index; they
    // hold this object by pointer and need it alive.
    return m_commits.continuous(EditorBinding<QColor>{
        [this, well] { return wellColour(well); },
        [this, index](const QColor& picked) {
            // One pick is written twice: opaque into the picker slot, which the getter shows, and
            // with the well's own alpha into the annotation.
            EditorChangeScope scope(m_commits.editor());
            (*m_commits.textColourPickers().write()).*wellPicker(index) =
                pickedWellColour(picked, 1);
            m_commits.editSelectedAnnotation([&](EditorAnnotation& a) {
                if (!a.geometry.asText())
                    return;
                // Keeps the opacity while the colour changes: a background stored at alpha 0.4
                // stays at 0.4 when red is picked. An unset well takes the alpha of its default.
                a.*wellField(index) = pickedWellColour(picked, storedWellColour(a, index).alpha);
            });
            // The slot has changed even when the selection is no text and the edit above did
            // nothing, so the change is announced here.
            m_commits.editor().announceStateChanged();
        }});
}

EditorBinding<double> TextColourBindings::plainOpacityBinding(Well well)
{
    const int index = int(well);
    return m_commits.continuous(EditorBinding<double>{
        [this, index] {
            // Read from the stored colour and not from the picker slot, which is opaque and would
            // report 1.
            const EditorAnnotation* text = m_commits.selectedTextAnnotation();
            return text ? storedWellColour(*text, index).alpha : wellDefault(index).alpha;
        },
        [this, well, index](double opacity) {
            if (!std::isfinite(opacity))
                return;
            // The new alpha is joined to the colour the row shows. Moving the opacity of an unset
            // well to 0.5 therefore also stores its default colour, at alpha 0.5.
            const QColor shown = wellColour(well);
            m_commits.editSelectedAnnotation([&](EditorAnnotation& a) {
                if (a.geometry.asText())
                    a.*wellField(index) = pickedWellColour(shown, opacity);
            });
        }});
}

EditorBinding<QColor> TextColourBindings::selectedAnnotationTextBackgroundColorBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return plainColourBinding(Well::background);
}

EditorBinding<double> TextColourBindings::selectedAnnotationTextBackgroundOpacityBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return plainOpacityBinding(Well::background);
}

EditorBinding<QColor> TextColourBindings::selectedAnnotationTextStrokeColorBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return plainColourBinding(Well::stroke);
}

EditorBinding<double> TextColourBindings::selectedAnnotationTextStrokeOpacityBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return plainOpacityBinding(Well::stroke);
}

// --- active word -------------------------------------------------------------------------

void TextColourBindings::mutateSelectedTextAnnotationCaptionStyle(
    const std::function<void(EditorAnnotation&)>& change)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorAnnotation* selected = m_commits.selectedTextAnnotation();
    if (!selected)
        return;
    // The change runs on a copy, so an edit that leaves the annotation equal ends here without a
    // commit, a save or an announcement.
    EditorAnnotation edited = *selected;
    change(edited);
    if (edited == *selected)
        return;
    EditorCommitPort& editor = m_commits.editor();
    EditorChangeScope scope(editor);
    if (edited.isCaption() && edited.sourceClipID) {
        // Captions of a source go through a timeline edit because the restyling reaches beyond the
        // selected annotation. The save flag comes from the commit and is handed on to the
        // restyling.
        m_commits.commitTimelineEdit([&](bool save) {
            TimelineEditingContext& context = editor.timelineContext();
            auto& live = context.state().annotations;
            // The edited caption replaces its live entry, found by ID, before the restyling uses
            // its style as the template. If the ID is no longer in the list, the restyling still
            // runs.
            if (const auto it = std::ranges::find(live, edited.id, &EditorAnnotation::id);
                it != live.end())
                *it = edited;
            if (context.services().markAnnotationsChanged)
                context.services().markAnnotationsChanged();
            // The edited caption is the template of its source's style everywhere.
            const bool restyled =
                restyleCaptionSources(context, captionStyle(serializeAnnotation(edited)),
                                      *edited.sourceClipID, CaptionRestyleSteps{false, save});
            context.flushCurrentEditorStateToOwnedScreenClipIfNeeded();
            // The restyling has already received the save flag, so the save chain runs here only
            // when nothing was restyled and the commit asks for a save.
            if (!restyled && save)
                context.runSaveChain();
            // The timeline step covers the look: the tracker takes it as committed.
            context.tracker().settleEditorState(context.currentEditorState());
        });
    } else {
        m_commits.editSelectedAnnotation([&](EditorAnnotation& a) { a = edited; });
    }
    // The selection is fetched again because the commit may have replaced the annotation that the
    // earlier pointer refers to.
    syncSelectedTextColorPickerState(m_commits.selectedTextAnnotation());
    editor.announceStateChanged();
}

EditorBinding<QColor> TextColourBindings::selectedAnnotationTextActiveWordTextColorBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<QColor>{
        [this] { return wellColour(Well::activeWordText); },
        [this](const QColor& picked) {
            EditorChangeScope scope(m_commits.editor());
            // No opacity row goes with this well, so the alpha comes from the picked colour
            // itself.
            const RGBAColorData colour = pickedWellColour(picked, picked.toRgb().alphaF());
            m_commits.textColourPickers().write()->selectedTextActiveWordTextPickerColor = colour;
            // The comparison includes alpha: over opaque white text, picking opaque white unsets
            // the colour, while white at alpha 0.5 is stored.
            mutateSelectedTextAnnotationCaptionStyle([&](EditorAnnotation& a) {
                if (sameWellColour(colour, a.color))
                    a.textActiveWordTextColor.reset();
                else
                    a.textActiveWordTextColor = colour;
            });
            // The mutation returns before its own announcement when the annotation stays equal,
            // yet the picker slot has been written.
            m_commits.editor().announceStateChanged();
        }});
}

EditorBinding<QColor> TextColourBindings::selectedAnnotationTextActiveWordBackgroundColorBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<QColor>{
        [this] { return wellColour(Well::activeWordBackground); },
        [this](const QColor& picked) {
            EditorChangeScope scope(m_commits.editor());
            m_commits.textColourPickers().write()->selectedTextActiveWordBackgroundPickerColor =
                pickedWellColour(picked, 1);
            const EditorAnnotation* text = m_commits.selectedTextAnnotation();
            // Taken from the stored colour, since the slot written just above is opaque and would
            // turn a translucent word background solid.
            const double alpha =
                text ? storedWellColour(*text, int(Well::activeWordBackground)).alpha
                     : ColourDefaults::captionActiveWordBackgroundColor.alpha;
            mutateSelectedTextAnnotationCaptionStyle([&](EditorAnnotation& a) {
                a.textActiveWordBackgroundColor = pickedWellColour(picked, alpha);
            });
            m_commits.editor().announceStateChanged();
        }});
}

EditorBinding<double> TextColourBindings::selectedAnnotationTextActiveWordBackgroundOpacityBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this] {
            const EditorAnnotation* text = m_commits.selectedTextAnnotation();
            return text ? storedWellColour(*text, int(Well::activeWordBackground)).alpha
                        : ColourDefaults::captionActiveWordBackgroundColor.alpha;
        },
        [this](double opacity) {
            if (!std::isfinite(opacity))
                return;
            const QColor shown = wellColour(Well::activeWordBackground);
            mutateSelectedTextAnnotationCaptionStyle([&](EditorAnnotation& a) {
                a.textActiveWordBackgroundColor = pickedWellColour(shown, opacity);
            });
        }});
}

EditorBinding<double>
TextColourBindings::activeWordNumberBinding(double fallback,
                                            std::function<double(const EditorAnnotation&)> read,
                                            std::function<void(EditorAnnotation&, double)> write)
{
    // Both functions are copied into the binding because it outlives this call. The reader runs
    // only with a selected text; the writer gets finite values only and does its own clamping.
    return m_commits.continuous(
        EditorBinding<double>{[this, fallback, read] {
                                  const EditorAnnotation* text = m_commits.selectedTextAnnotation();
                                  return text ? read(*text) : fallback;
                              },
                              [this, write](double value) {
                                  if (std::isfinite(value))
                                      mutateSelectedTextAnnotationCaptionStyle(
                                          [&](EditorAnnotation& a) { write(a, value); });
                              }});
}

EditorBinding<double> TextColourBindings::selectedAnnotationTextActiveWordHorizontalPaddingBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return activeWordNumberBinding(
        ColourDefaults::textActiveWordHorizontalPadding,
        [](const EditorAnnotation& a) {
            return std::max(a.textActiveWordHorizontalPadding.value_or(
                                ColourDefaults::textActiveWordHorizontalPadding),
                            0.0);
        },
        [](EditorAnnotation& a, double v) {
            // A value of 40 is stored as 32. A value of 0 becomes absent, after which the getter
            // shows the default and not 0.
            const double x = std::clamp(v, 0.0, 32.0);
            a.textActiveWordHorizontalPadding =
                x <= kActiveWordUnsetWithin ? std::nullopt : std::optional(x);
        });
}

EditorBinding<double> TextColourBindings::selectedAnnotationTextActiveWordOffsetXBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return activeWordNumberBinding(
        ColourDefaults::textActiveWordOffsetX,
        [](const EditorAnnotation& a) {
            return std::clamp(
                a.textActiveWordOffsetX.value_or(ColourDefaults::textActiveWordOffsetX), -100.0,
                100.0);
        },
        [](EditorAnnotation& a, double v) {
            // The offset is signed, hence the absolute value: −0.00005 is stored as absent, and
            // −150 as −100.
            const double x = std::clamp(v, -100.0, 100.0);
            a.textActiveWordOffsetX =
                std::abs(x) <= kActiveWordUnsetWithin ? std::nullopt : std::optional(x);
        });
}

EditorBinding<double> TextColourBindings::selectedAnnotationTextActiveWordOffsetYBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return activeWordNumberBinding(
        ColourDefaults::textActiveWordOffsetY,
        [](const EditorAnnotation& a) {
            // Resolved from the whole record, because the default of an absent offset depends on
            // the kind of text and one constant could not give it.
            return resolvedTextActiveWordOffsetY(serializeAnnotation(a));
        },
        [](EditorAnnotation& a, double v) {
            const double y = std::clamp(v, -100.0, 100.0);
            a.textActiveWordOffsetY =
                std::abs(y) <= kActiveWordUnsetWithin ? std::nullopt : std::optional(y);
        });
}

EditorBinding<double> TextColourBindings::selectedAnnotationTextActiveWordFontWeightBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Reader and writer share this base, so the weight shown for an unset active word is the same
    // one that unsets it when chosen.
    const auto baseWeight = [](const EditorAnnotation& a) {
        return std::clamp(a.fontWeight.value_or(ColourDefaults::textFontWeight), -1.0, 1.0);
    };
    return activeWordNumberBinding(
        ColourDefaults::textFontWeight,
        [baseWeight](const EditorAnnotation& a) {
            return a.textActiveWordFontWeight ? std::clamp(*a.textActiveWordFontWeight, -1.0, 1.0)
                                              : baseWeight(a);
        },
        [baseWeight](EditorAnnotation& a, double v) {
            // With a text weight of 0.3, choosing 0.3 stores nothing and the word follows later
            // changes of the text's weight; choosing 0.5 stores 0.5, which then stays when the
            // text's weight changes.
            const double w = std::clamp(v, -1.0, 1.0);
            a.textActiveWordFontWeight = std::abs(w - baseWeight(a)) <= kActiveWordUnsetWithin
                                             ? std::nullopt
                                             : std::optional(w);
        });
}

// --- material ----------------------------------------------------------------------------

EditorBinding<double> TextColourBindings::selectedAnnotationTextBackgroundMaterialBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this] {
            // The slider position is the index of the resolved material among its cases; without a
            // selected text it rests at 0.
            const EditorAnnotation* text = m_commits.selectedTextAnnotation();
            return text ? double(
                              caseIndex(resolvedTextBackgroundMaterial(serializeAnnotation(*text))))
                        : 0.0;
        },
        [this](double slider) {
            if (!std::isfinite(slider))
                return;
            const TextBackgroundMaterial material = textBackgroundMaterialFromSliderValue(slider);
            m_commits.editSelectedAnnotation([&](EditorAnnotation& a) {
                if (a.geometry.asText())
                    a.textBackgroundMaterialRawValue =
                        encodedTextBackgroundMaterialRawValue(material);
            });
        }});
}

} // namespace frambolt
