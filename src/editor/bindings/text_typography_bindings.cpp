/*
 * Builds the bindings for a text annotation's content, font, spacing, margins, shadows, box fit
 * and position, and for the content of an HTML annotation. Getters read the selected annotation
 * and fall back to a default or to the inspector's draft. Most setters pass through
 * editSelectedText, which lets only text geometry through, and the numeric rows share
 * numberBinding, which drops values that are not finite. Text and HTML content instead commit the
 * draft and the annotation together, and the font size also updates the inspector's line width.
 * Box fit and position measure the text at the current playback time, while the bottom anchor
 * measures it without a time.
 */
#include "editor/bindings/text_typography_bindings.h"

#include "core/main_thread_check.h"
#include "render/caption_style.h"
#include "render/text/text_defaults.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

using TypographyDefaults = TextAnnotationDefaults;
// Content offsets closer than this count as equal when a font change decides whether an offset is
// the user's own or just the old default.
constexpr double kTypographySameOffset = 0.0001;

// One list serves both directions: the getter uses it to reject an unknown stored value, the
// setter to ignore an unknown new one.
const QStringList& typographyAlignmentRawValues()
{
    static const QStringList values{QStringLiteral("left"), QStringLiteral("center"),
                                    QStringLiteral("right")};
    return values;
}

// Null gives false, so callers may pass the selection unchecked and dereference it once this
// returns true.
bool isInspectedHTMLAnnotation(const EditorAnnotation* annotation)
{
    return annotation && annotation->tool == EditorTool::html && annotation->geometry.asRect();
}

// The font's current default vertical content offset (both are 0 today).
double fontContentOffsetYDefault(const std::optional<QString>& fontName)
{
    return normalizedTextContentOffsetY(std::nullopt, fontName);
}

// A new font keeps a content offset of its own; one at the old font's default (or its legacy
// default) moves to the new font's default, stored as absent.
void changeAnnotationFont(EditorAnnotation& a, const std::optional<QString>& font)
{
    // Kept before the name is overwritten, because the stored offset has to be judged against the
    // font it was set under.
    const std::optional<QString> oldFont = a.fontName;
    a.fontName = font;
    if (a.textContentOffsetY) {
        // With an old default of 0, an offset of 12 is the annotation's own and the function
        // returns with it untouched; an offset of 0.00005 counts as the default and is replaced
        // below.
        const double v = normalizedTextContentOffsetY(a.textContentOffsetY, oldFont);
        if (std::abs(v - fontContentOffsetYDefault(oldFont)) > kTypographySameOffset)
            return;
    }
    const double next = fontContentOffsetYDefault(font);
    // Absent is stored only when the new font's default matches the default for no font; any other
    // default is written out as a number.
    if (std::abs(next - fontContentOffsetYDefault(std::nullopt)) <= kTypographySameOffset)
        a.textContentOffsetY.reset();
    else
        a.textContentOffsetY = next;
}

} // namespace

TextTypographyBindings::TextTypographyBindings(BindingCommits& commits) : m_commits(commits) {}

QStringList TextTypographyBindings::annotationFontOptions() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Without a family provider the list starts empty, yet the result still holds the system font
    // option.
    QStringList families = m_families ? m_families() : QStringList();
    if (const EditorAnnotation* text = m_commits.selectedTextAnnotation()) {
        // A text may use a font that is not among the families; adding it keeps the current choice
        // in the list. An empty name is skipped.
        if (text->fontName && !text->fontName->isEmpty() && !families.contains(*text->fontName))
            families.prepend(*text->fontName);
    }
    // Prepended last so that it ends up first, ahead of a font added just above.
    families.prepend(TypographyDefaults::annotationSystemFontOption());
    return families;
}

// The selection may be an annotation of another kind. Testing the geometry here lets every change
// passed in use the text geometry without a null check.
void TextTypographyBindings::editSelectedText(const std::function<void(EditorAnnotation&)>& change)
{
    m_commits.editSelectedAnnotation([&](EditorAnnotation& a) {
        if (a.geometry.asText())
            change(a);
    });
}

// The reader is called only with a selected text, so it needs no null check; the fallback stands
// in when there is none.
EditorBinding<double>
TextTypographyBindings::numberBinding(double fallback,
                                      std::function<double(const EditorAnnotation&)> read,
                                      std::function<void(EditorAnnotation&, double)> write)
{
    return m_commits.continuous(EditorBinding<double>{
        [this, fallback, read] {
            const EditorAnnotation* text = m_commits.selectedTextAnnotation();
            return text ? read(*text) : fallback;
        },
        [this, write](double value) {
            // Clamping does not stop NaN, because each of its comparisons is false and NaN comes
            // back unchanged. It has to be dropped before the writers run.
            if (std::isfinite(value))
                editSelectedText([&](EditorAnnotation& a) { write(a, value); });
        }});
}

// --- content -----------------------------------------------------------------------------

EditorBinding<QString> TextTypographyBindings::selectedAnnotationTextBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Without a selected text the row edits the inspector's draft, so it stays usable and keeps
    // what was typed.
    return {[this] {
                if (const EditorAnnotation* text = m_commits.selectedTextAnnotation())
                    return text->geometry.asText()->value;
                return m_commits.state().inspector.textAnnotationContent;
            },
            [this](const QString& text) { updateSelectedTextAnnotation(text); }};
}

void TextTypographyBindings::updateSelectedTextAnnotation(const QString& text)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorAnnotation* selected = m_commits.selectedAnnotation();
    // An annotation that already holds this text is not written again, but the draft may still
    // differ and is compared separately.
    const bool writesAnnotation =
        selected && selected->geometry.asText() && selected->geometry.asText()->value != text;
    if (!writesAnnotation && m_commits.state().inspector.textAnnotationContent == text)
        return;
    // The ID is copied out and the annotation looked up again inside the commit, so the pointer to
    // the selection is not used while the list is being edited.
    const std::optional<QUuid> id = writesAnnotation ? std::optional(selected->id) : std::nullopt;
    m_commits.editor().commitLook([&](EditorLookEdit& edit) {
        edit.inspector().textAnnotationContent = text;
        if (!id)
            return;
        auto& list = edit.annotations();
        const auto it = std::ranges::find(list, *id, &EditorAnnotation::id);
        // If the ID is not in the edited list, only the draft changes.
        if (it != list.end())
            it->geometry.asText()->value = text;
    });
}

EditorBinding<QString> TextTypographyBindings::selectedAnnotationHTMLBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const EditorAnnotation* selected = m_commits.selectedAnnotation();
                // An HTML annotation without content of its own shows the default content, while
                // the draft is used only when no such annotation is selected.
                if (isInspectedHTMLAnnotation(selected))
                    return selected->htmlContent.value_or(
                        AnnotationInspectorControls::defaultHTMLAnnotationContent());
                return m_commits.state().inspector.htmlAnnotationContent;
            },
            [this](const QString& html) { updateSelectedHTMLAnnotation(html); }};
}

void TextTypographyBindings::updateSelectedHTMLAnnotation(const QString& html)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorAnnotation* selected = m_commits.selectedAnnotation();
    // Absent content differs from any string, so setting the very text the getter shows as default
    // still stores it.
    const bool writesAnnotation =
        selected && selected->tool == EditorTool::html && selected->htmlContent != html;
    // Returns before the commit only when both the annotation and the draft already agree with the
    // new content.
    if (!writesAnnotation && m_commits.state().inspector.htmlAnnotationContent == html)
        return;
    const std::optional<QUuid> id = writesAnnotation ? std::optional(selected->id) : std::nullopt;
    m_commits.editor().commitLook([&](EditorLookEdit& edit) {
        edit.inspector().htmlAnnotationContent = html;
        if (!id)
            return;
        auto& list = edit.annotations();
        const auto it = std::ranges::find(list, *id, &EditorAnnotation::id);
        if (it != list.end())
            it->htmlContent = html;
    });
}

// --- font and typography -----------------------------------------------------------------

EditorBinding<QString> TextTypographyBindings::selectedAnnotationFontBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const EditorAnnotation* text = m_commits.selectedTextAnnotation();
                // The system font is stored as an absent name; its option text exists only in the
                // list.
                return text && text->fontName ? *text->fontName
                                              : TypographyDefaults::annotationSystemFontOption();
            },
            [this](const QString& font) {
                // Turned back into an absent name, so the option's text is not stored as if it
                // were a font family.
                const std::optional<QString> name =
                    font == TypographyDefaults::annotationSystemFontOption() ? std::nullopt
                                                                             : std::optional(font);
                editSelectedText([&](EditorAnnotation& a) { changeAnnotationFont(a, name); });
            }};
}

EditorBinding<double> TextTypographyBindings::selectedAnnotationFontSizeBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The writer is left empty because the setter is replaced below. It must be replaced: calling
    // an empty function object throws.
    auto binding = numberBinding(
        TypographyDefaults::textFontSize,
        [](const EditorAnnotation& a) { return resolvedBaseFontSize(serializeAnnotation(a)); }, {});
    binding.set = [this](double value) {
        if (!std::isfinite(value))
            return;
        const double size = std::clamp(value, 8.0, 180.0);
        // The line width follows the size: 26 gives 10, and the smallest size, 8, gives about
        // 3.08.
        const double lineWidth = std::max(size / 2.6, 1.0);
        m_commits.editSelectedAnnotation(
            [&](EditorAnnotation& a) {
                if (!a.geometry.asText())
                    return;
                a.fontSize = size;
                a.lineWidth = lineWidth;
            },
            [&](EditorLookEdit& edit, const EditorAnnotation& stored) {
                // Copied from the annotation as stored, so the inspector's line width and the
                // annotation's agree after the same commit.
                edit.inspector().annotationLineWidth = stored.lineWidth;
            });
    };
    return binding;
}

EditorBinding<double> TextTypographyBindings::selectedAnnotationFontWeightBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return numberBinding(
        TypographyDefaults::textFontWeight,
        [](const EditorAnnotation& a) {
            // Clamped on reading as well, so a stored weight outside −1 to 1 still lands on the
            // slider.
            return std::clamp(a.fontWeight.value_or(TypographyDefaults::textFontWeight), -1.0, 1.0);
        },
        [](EditorAnnotation& a, double v) { a.fontWeight = std::clamp(v, -1.0, 1.0); });
}

EditorBinding<QString> TextTypographyBindings::selectedAnnotationTextAlignmentBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const EditorAnnotation* text = m_commits.selectedTextAnnotation();
                // A stored value that is not one of the three shows as the default alignment, and
                // stays stored until a new one is picked.
                if (text && text->textAlignmentRawValue &&
                    typographyAlignmentRawValues().contains(*text->textAlignmentRawValue))
                    return *text->textAlignmentRawValue;
                return rawValue(TypographyDefaults::textAlignment);
            },
            [this](const QString& alignment) {
                if (!typographyAlignmentRawValues().contains(alignment))
                    return;
                editSelectedText([&](EditorAnnotation& a) { a.textAlignmentRawValue = alignment; });
            }};
}

EditorBinding<AnnotationContainerPosition>
TextTypographyBindings::selectedAnnotationContainerPositionBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                using H = AnnotationContainerHorizontalAlignment;
                using V = AnnotationContainerVerticalAlignment;
                const EditorAnnotation* text = m_commits.selectedTextAnnotation();
                // Each axis is parsed by itself, so an absent or unknown horizontal value falls
                // back to the centre without losing the vertical one.
                const auto h = text && text->textContainerHorizontalAlignmentRawValue
                                   ? enumFromRawValue<H>(QStringView(
                                         *text->textContainerHorizontalAlignmentRawValue))
                                   : std::nullopt;
                const auto v = text && text->textContainerVerticalAlignmentRawValue
                                   ? enumFromRawValue<V>(
                                         QStringView(*text->textContainerVerticalAlignmentRawValue))
                                   : std::nullopt;
                return annotationContainerPosition(h.value_or(H::center), v.value_or(V::center));
            },
            [this](AnnotationContainerPosition position) {
                // Both axes are written together, so one pick also fixes an axis that was absent
                // before.
                editSelectedText([&](EditorAnnotation& a) {
                    a.textContainerHorizontalAlignmentRawValue =
                        rawValue(horizontalAlignment(position));
                    a.textContainerVerticalAlignmentRawValue =
                        rawValue(verticalAlignment(position));
                });
            }};
}

EditorBinding<double> TextTypographyBindings::selectedAnnotationLineHeightBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return numberBinding(
        TypographyDefaults::textLineHeightMultiple,
        [](const EditorAnnotation& a) {
            // A multiple of 0.01 or less counts as unset and shows the default. Larger stored
            // values are shown as they are, even beyond the 0.8 to 2.4 the setter allows.
            return a.lineHeightMultiple && *a.lineHeightMultiple > 0.01
                       ? *a.lineHeightMultiple
                       : TypographyDefaults::textLineHeightMultiple;
        },
        [](EditorAnnotation& a, double v) { a.lineHeightMultiple = std::clamp(v, 0.8, 2.4); });
}

EditorBinding<double> TextTypographyBindings::selectedAnnotationLetterSpacingBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Only the setter limits the range: 40 is stored as 30, whereas a stored value outside −6 to
    // 30 is shown unchanged.
    return numberBinding(
        TypographyDefaults::textLetterSpacing,
        [](const EditorAnnotation& a) {
            return a.letterSpacing.value_or(TypographyDefaults::textLetterSpacing);
        },
        [](EditorAnnotation& a, double v) { a.letterSpacing = std::clamp(v, -6.0, 30.0); });
}

EditorBinding<double> TextTypographyBindings::selectedAnnotationTextPaddingBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The two fallbacks differ: without a selected text the row shows the caption padding, but a
    // text without padding of its own shows 0.
    return numberBinding(
        TypographyDefaults::captionPadding,
        [](const EditorAnnotation& a) { return std::max(a.textPadding.value_or(0), 0.0); },
        [](EditorAnnotation& a, double v) { a.textPadding = std::clamp(v, 0.0, 48.0); });
}

// --- bottom margin and anchor ------------------------------------------------------------

double TextTypographyBindings::pinnedBottomAnchor(const EditorAnnotation& a) const
{
    // An anchor that is already pinned wins, so repeated margin edits keep the first one and do
    // not measure the box again.
    if (a.textBottomAnchorNormalized)
        return std::clamp(*a.textBottomAnchorNormalized, 0.0, 1.0);
    const double y = a.geometry.asText() ? a.geometry.asText()->point.y : 0.5;
    const double h = m_commits.measuredTextBox(a, std::nullopt).height();
    const double H = std::max(m_commits.referenceCanvasSize().height(), 1.0);
    // The share of the canvas height between the box's lower edge and the canvas bottom. A centre
    // at y 0.8 and a box of 108 on a canvas 1080 high give 1 − 0.8 − 0.05 = 0.15. The height is
    // held to at least 1 above, so an empty canvas does not divide by zero.
    return std::clamp(1 - y - h / H * 0.5, 0.0, 1.0);
}

EditorBinding<double> TextTypographyBindings::selectedAnnotationTextBottomMarginBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return numberBinding(
        TypographyDefaults::textBottomMargin,
        [](const EditorAnnotation& a) { return resolvedTextBottomMargin(serializeAnnotation(a)); },
        [this](EditorAnnotation& a, double v) {
            // For a canvas anchor the lower edge is pinned before the new margin is stored, so it
            // is worked out from the annotation as it was. With any other anchor only the margin
            // changes.
            if (resolvedTextBottomMarginAnchor(serializeAnnotation(a)) ==
                TextBottomMarginAnchor::canvas)
                a.textBottomAnchorNormalized = pinnedBottomAnchor(a);
            a.textBottomMargin = std::clamp(v, -240.0, 240.0);
        });
}

EditorBinding<std::optional<TextBottomMarginAnchor>>
TextTypographyBindings::selectedAnnotationTextBottomMarginAnchorBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this]() -> std::optional<TextBottomMarginAnchor> {
                const EditorAnnotation* text = m_commits.selectedTextAnnotation();
                return text ? resolvedTextBottomMarginAnchor(serializeAnnotation(*text))
                            : TypographyDefaults::textBottomMarginAnchor;
            },
            [this](std::optional<TextBottomMarginAnchor> anchor) {
                // The getter always has an anchor to show, but the row may send none, and that
                // leaves the annotation as it is.
                if (anchor)
                    setSelectedTextBottomMarginAnchor(*anchor);
            }};
}

void TextTypographyBindings::setSelectedTextBottomMarginAnchor(TextBottomMarginAnchor anchor)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    editSelectedText([&](EditorAnnotation& a) {
        // Compared before the raw value is overwritten below. Switching to the canvas pins the
        // lower edge and switching away drops the pin, while choosing the current anchor again
        // leaves the pin alone.
        if (anchor != resolvedTextBottomMarginAnchor(serializeAnnotation(a))) {
            if (anchor == TextBottomMarginAnchor::canvas)
                a.textBottomAnchorNormalized = pinnedBottomAnchor(a);
            else
                a.textBottomAnchorNormalized.reset();
        }
        // Stored even when the anchor stays the same, which turns an anchor that was only a
        // default into an explicit one.
        a.textBottomMarginAnchorRawValue = rawValue(anchor);
    });
}

// --- stroke, shadows, offsets ------------------------------------------------------------

EditorBinding<double> TextTypographyBindings::selectedAnnotationTextStrokeWidthBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // As with the padding, a text without a stroke width shows 0, and the caption default appears
    // only when no text is selected.
    return numberBinding(
        TypographyDefaults::captionStrokeWidth,
        [](const EditorAnnotation& a) { return std::max(a.textStrokeWidth.value_or(0), 0.0); },
        [](EditorAnnotation& a, double v) { a.textStrokeWidth = std::clamp(v, 0.0, 12.0); });
}

EditorBinding<double> TextTypographyBindings::selectedAnnotationTextShadowStrengthBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return numberBinding(
        TypographyDefaults::captionShadowStrength,
        [](const EditorAnnotation& a) {
            return resolvedTextShadowStrength(serializeAnnotation(a));
        },
        [](EditorAnnotation& a, double v) { a.textShadowStrength = std::clamp(v, 0.0, 100.0); });
}

EditorBinding<double> TextTypographyBindings::selectedAnnotationTextContentOffsetXBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Clamped in both directions; 0 is stored as a number here, not turned into an absent value.
    return numberBinding(
        TypographyDefaults::textContentOffsetX,
        [](const EditorAnnotation& a) {
            return std::clamp(a.textContentOffsetX.value_or(TypographyDefaults::textContentOffsetX),
                              -100.0, 100.0);
        },
        [](EditorAnnotation& a, double v) { a.textContentOffsetX = std::clamp(v, -100.0, 100.0); });
}

EditorBinding<double> TextTypographyBindings::selectedAnnotationTextContentOffsetYBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The default depends on the font, so the getter resolves it from the whole record, and the
    // fallback is the default for no font. An offset set to a font's default is stored as a
    // number; a later font change may drop it through changeAnnotationFont.
    return numberBinding(
        fontContentOffsetYDefault(std::nullopt),
        [](const EditorAnnotation& a) {
            return resolvedTextContentOffsetY(serializeAnnotation(a));
        },
        [](EditorAnnotation& a, double v) { a.textContentOffsetY = std::clamp(v, -100.0, 100.0); });
}

EditorBinding<double> TextTypographyBindings::selectedAnnotationTextContainerShadowStrengthBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return numberBinding(
        TypographyDefaults::captionContainerShadowStrength,
        [](const EditorAnnotation& a) {
            return resolvedTextContainerShadowStrength(serializeAnnotation(a));
        },
        [](EditorAnnotation& a, double v) {
            a.textContainerShadowStrength = std::clamp(v, 0.0, 100.0);
        });
}

// --- box fit and position ----------------------------------------------------------------

EditorBinding<bool> TextTypographyBindings::selectedAnnotationTextFitsWidthBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const EditorAnnotation* text = m_commits.selectedTextAnnotation();
                // No separate flag exists: an absent box width is what makes the text fit, so the
                // getter only tests for a stored one.
                return text ? !text->textBoxWidthNormalized.has_value()
                            : TypographyDefaults::captionFitsText;
            },
            [this](bool fits) { setSelectedTextFitsWidth(fits); }};
}

EditorBinding<bool> TextTypographyBindings::selectedAnnotationTextFitsHeightBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const EditorAnnotation* text = m_commits.selectedTextAnnotation();
                return text ? !text->textBoxHeightNormalized.has_value() : true;
            },
            [this](bool fits) { setSelectedTextFitsHeight(fits); }};
}

void TextTypographyBindings::setSelectedTextFitsWidth(bool fits)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Read before the edit, so the box is measured at the moment now shown.
    const double time = m_commits.state().playbackTime;
    editSelectedText([&](EditorAnnotation& a) {
        if (fits) {
            a.textBoxWidthNormalized.reset();
        } else if (!a.textBoxWidthNormalized) {
            // Turning the fit off freezes the width the box has now, so that it does not jump: 480
            // on media 1920 wide is stored as 0.25. A box that is already fixed keeps its width.
            const double width = m_commits.measuredTextBox(a, time).width();
            // Held to at least 1, so media without a size does not divide by zero.
            const double media = std::max(m_commits.effectivePreviewMediaSize().width(), 1.0);
            a.textBoxWidthNormalized = std::clamp(width / media, 0.01, 1.0);
        }
    });
}

void TextTypographyBindings::setSelectedTextFitsHeight(bool fits)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double time = m_commits.state().playbackTime;
    editSelectedText([&](EditorAnnotation& a) {
        if (fits) {
            a.textBoxHeightNormalized.reset();
        } else if (!a.textBoxHeightNormalized) {
            // Works like the width but independently of it, so one side can fit while the other is
            // fixed. A height of 54 on media 1080 high is stored as 0.05.
            const double height = m_commits.measuredTextBox(a, time).height();
            const double media = std::max(m_commits.effectivePreviewMediaSize().height(), 1.0);
            a.textBoxHeightNormalized = std::clamp(height / media, 0.01, 1.0);
        }
    });
}

EditorBinding<PositionGridPlacement> TextTypographyBindings::selectedAnnotationTextPositionBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const EditorAnnotation* text = m_commits.selectedTextAnnotation();
                if (!text)
                    return PositionGridPlacement::center;
                const ZelAnnotation record = serializeAnnotation(*text);
                TextPositionInputs inputs;
                // The cell is resolved against the canvas or the media, depending on what the
                // bottom margin is anchored to. setSelectedTextPosition makes the same choice, and
                // the two must stay in step or a chosen cell may read back as another.
                inputs.referenceSize =
                    resolvedTextBottomMarginAnchor(record) == TextBottomMarginAnchor::canvas
                        ? m_commits.referenceCanvasSize()
                        : m_commits.effectivePreviewMediaSize();
                // The box is measured twice, at the playback time and without one, because the
                // position resolver takes both sizes.
                inputs.boxSize = m_commits.measuredTextBox(*text, m_commits.state().playbackTime);
                inputs.boxSizeWithoutTime = m_commits.measuredTextBox(*text, std::nullopt);
                return resolvedTextPosition(record, inputs);
            },
            [this](PositionGridPlacement cell) { setSelectedTextPosition(cell); }};
}

void TextTypographyBindings::setSelectedTextPosition(PositionGridPlacement cell)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double time = m_commits.state().playbackTime;
    editSelectedText([&](EditorAnnotation& a) {
        // Taken before anything changes, so the anchor and margin used below are the ones the text
        // has when the cell is chosen.
        const ZelAnnotation record = serializeAnnotation(a);
        const QSizeF reference =
            resolvedTextBottomMarginAnchor(record) == TextBottomMarginAnchor::canvas
                ? m_commits.referenceCanvasSize()
                : m_commits.effectivePreviewMediaSize();
        // The cell gives the centre as displayed, which is not yet the point to store: the bottom
        // margin still has to be added to y.
        const QPointF centre =
            textPositionDisplayedCenter(cell, m_commits.measuredTextBox(a, time), reference);
        auto* text = a.geometry.asText();
        text->point.x = std::clamp(centre.x(), 0.0, 1.0);
        // The margin is added as a share of 1080: a displayed centre of 0.8 with a margin of 54 is
        // stored as 0.85. A sum above 1 is cut to 1, so a low cell with a large margin can end up
        // higher than asked.
        text->point.y = std::clamp(centre.y() + resolvedTextBottomMargin(record) / 1080, 0.0, 1.0);
        // The pinned edge belonged to the old place. Once it is dropped, the next margin edit on a
        // canvas anchor pins a new one from this point.
        a.textBottomAnchorNormalized.reset();
    });
}

} // namespace frambolt
