/*
 * Assembles the style tab from top to bottom: the entry function works out which groups the
 * annotation needs, and each group appends its rows, ties them to the inspector bindings and
 * registers refreshers where its widgets need them. The set of groups is fixed for the life of a
 * built tab; refreshers only bring values up to date. The text and HTML editors need more care
 * than the sliders: their writes run inside a `TypingBurst`, and while it is active a refresh
 * leaves the editor's text alone. The closures keep references to the bindings and the read port,
 * which must therefore outlive the tab's widgets.
 */
#include "editor/ui/inspector/annotation/annotation_style_tab.h"

#include "editor/model/annotation_look/annotation_look_rules.h"
#include "editor/editor_read_port.h"
#include "editor/ui/code/focus_reporting_text_edit.h"
#include "editor/ui/code/html_code_editor.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/annotation/annotation_shape_sections.h"
#include "editor/ui/inspector/annotation/annotation_swatch_grid.h"
#include "editor/ui/inspector/annotation/caption_preset_picker.h"
#include "editor/ui/inspector/annotation/container_position_picker.h"
#include "editor/ui/inspector/registry/inspector_pane_registry.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "render/text/html_snapshot_cache.h"
#include "render/text/text_defaults.h"
#include "editor/bindings/inspector_bindings_controller.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QTextCursor>

#include <algorithm>

namespace frambolt {

namespace {

using annotation_pane::rowLabel;
using annotation_pane::sectionCaption;

// The marker that stands for the system font among the font options. It stays the stored value;
// only the menu's title for it differs.
const QString kSystemFontOption = QStringLiteral("__system_font__");

// Shows a weight by the title of its option instead of by its number.
QString weightValueText(double value)
{
    return fontWeightOption(value).title;
}

QString percentOf(double value)
{
    return wholeNumberValueText(value) + u'%';
}

// A rounded box around an editor: black plate, a border that turns blue while it has focus.
QFrame* editorBox(const QString& name, double plateOpacity, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    // The object name in the selector matters: the text editor inside the box is a QFrame too, and
    // a bare `QFrame` rule would draw the plate and border on it as well. `%1` occurs twice, and
    // one `arg` call fills both.
    const QString style = QStringLiteral(
        "QFrame#%1 { background: rgba(0,0,0,%2); border-radius: 8px; border: 1px solid "
        "rgba(255,255,255,26); } QFrame#%1[focused=\"true\"] { border: 1.5px solid "
        "rgba(10,132,255,224); }");
    // Turns an opacity of 0 to 1 into the 0 to 255 scale used in the style, cutting off the
    // fraction: 0.24 gives 61 and 0.4 gives 102.
    box->setStyleSheet(style.arg(name).arg(int(plateOpacity * 255)));
    return box;
}

// Qt does not re-evaluate a style sheet's property selectors when a dynamic property changes.
// Taking the style off and putting it back makes the `focused` rule apply or lapse at once.
void setBoxFocused(QFrame* box, bool focused)
{
    box->setProperty("focused", focused);
    box->style()->unpolish(box);
    box->style()->polish(box);
}

// Keeps a plain text field and the selected annotation's text in step both ways. `show` copies the
// model into the field, the `textChanged` handler copies the field into the model, and `applying`
// stops the first from setting off the second.
void addTextContentGroup(const AnnotationTabBuild& b)
{
    const EditorReadPort& reads = b.reads;
    InspectorBindingsController& bindings = b.bindings;
    QVBoxLayout* group = b.stack(8);
    b.add(sectionCaption(QStringLiteral("Text content"), b.parent), group);
    QFrame* box = editorBox(QStringLiteral("annotationTextBox"), 0.24, b.parent);
    box->setMinimumHeight(74);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(6, 4, 6, 4);
    auto* field = new FocusReportingTextEdit(box);
    field->setObjectName(annotationRowName(QStringLiteral("Text content")));
    field->setFrameShape(QFrame::NoFrame);
    field->setPlaceholderText(QStringLiteral("Text annotation"));
    QFont font = field->font();
    font.setPointSizeF(12);
    field->setFont(font);
    QPalette p = field->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, editor_palette::white(0.9));
    p.setColor(QPalette::PlaceholderText, editor_palette::white(0.35));
    field->setPalette(p);
    // Together with the transparent base colour this lets the box's dark plate show through the
    // field.
    field->viewport()->setAutoFillBackground(false);
    field->setMinimumHeight(64);
    inner->addWidget(field);
    auto binding = bindings.typography().selectedAnnotationTextBinding();
    // Owned by the field, so if the tab is torn down in the middle of typing, the burst is
    // destroyed with the field and closes its gesture.
    auto* burst = new TypingBurst(bindings, field);
    // Shared on the heap because both closures outlive this function and must see the same flag.
    auto applying = std::make_shared<bool>(false);
    const auto show = [field, binding, applying] {
        const QString text = binding.get();
        // Setting equal text again would still reset the cursor and the field's undo history, so
        // an unchanged text is left alone.
        if (field->toPlainText() == text)
            return;
        *applying = true;
        // Emits `textChanged` before it returns. Without the flag around it, the handler would
        // take this for typing, open a gesture and write back the text that was just read.
        field->setPlainText(text);
        field->moveCursor(QTextCursor::End);
        *applying = false;
    };
    show();
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, binding, burst, applying] {
        if (*applying)
            return;
        // Must come before the write, so that the first change already falls inside the gesture.
        // Typing "abc" with pauses under a second gives one begin, three writes and, a second
        // after the last key, one end.
        burst->edit();
        binding.set(field->toPlainText());
    });
    // Losing focus closes the burst at once instead of waiting for the timer, and does so before
    // the editor is told that the input has lost focus. The first argument of the last call is
    // false here and true in the HTML group.
    field->focusChanged = [&bindings, burst, box](bool focused) {
        if (!focused)
            burst->end();
        setBoxFocused(box, focused);
        bindings.annotationInspector().setAnnotationTextInputFocused(false, focused);
    };
    // The field's keyboard focus follows the editor's flag when the flag asks for it (a text
    // just placed on the stage): all its words selected, so typing replaces them.
    const auto takeFocus = [&reads, field] {
        // The focus test is what makes this fit to run on each refresh: without it a refresh
        // during typing would select the whole text, and the next key would replace it.
        if (!reads.state().selection.isAnnotationTextFieldFocused || field->hasFocus())
            return;
        field->selectAll();
        field->applyFocus(true);
    };
    // Run once now, for a flag that was set before the tab was built; the refresher covers later
    // requests.
    takeFocus();
    // While a burst is active the field holds the newest text, and reloading it could move the
    // cursor to the end under the user's hands. The focus request is still honoured then.
    b.refreshers.push_back([show, burst, takeFocus] {
        if (!burst->isActive())
            show();
        takeFocus();
    });
    b.add(box, group);
}

// The same pattern as the text group, but the code editor reports through callback members, and
// there is no `applying` flag around the loads.
void addHTMLCodeGroup(const AnnotationTabBuild& b)
{
    InspectorBindingsController& bindings = b.bindings;
    QVBoxLayout* group = b.stack(8);
    b.add(sectionCaption(QStringLiteral("HTML code"), b.parent), group);
    QFrame* box = editorBox(QStringLiteral("annotationHTMLBox"), 0.4, b.parent);
    box->setMinimumHeight(132);
    box->setMaximumHeight(196);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(1, 1, 1, 1);
    auto* code = new HTMLCodeEditor(box);
    code->setObjectName(annotationRowName(QStringLiteral("HTML code")));
    inner->addWidget(code);
    auto binding = bindings.typography().selectedAnnotationHTMLBinding();
    auto* burst = new TypingBurst(bindings, code);
    // Loaded before `textEdited` is assigned, so the initial text cannot reach the handler and
    // open a gesture.
    code->setBoundText(binding.get());
    code->textEdited = [binding, burst](const QString& html) {
        burst->edit();
        binding.set(html);
    };
    code->focusChanged = [&bindings, burst, box](bool focused) {
        if (!focused)
            burst->end();
        setBoxFocused(box, focused);
        bindings.annotationInspector().setAnnotationTextInputFocused(true, focused);
    };
    // Skipped during a burst, so a refresh does not replace code that is being typed.
    b.refreshers.push_back([code, binding, burst] {
        if (!burst->isActive())
            code->setBoundText(binding.get());
    });
    // Where the box cannot be drawn as a page here, it says so under its code.
    if (b.context.htmlSnapshots)
        if (const std::optional<QString> notice = b.context.htmlSnapshots->missingHelperNotice()) {
            auto* note = new QLabel(*notice, b.parent);
            note->setObjectName(annotationRowName(QStringLiteral("HTML renderer missing")));
            note->setWordWrap(true);
            QFont font = note->font();
            font.setPixelSize(11);
            note->setFont(font);
            QPalette palette = note->palette();
            palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 150));
            note->setPalette(palette);
            b.add(note, group);
        }
    b.add(box, group);
}

void addFontPicker(const AnnotationTabBuild& b)
{
    TextTypographyBindings& typography = b.bindings.typography();
    auto* row = new QWidget(b.parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(rowLabel(QStringLiteral("Font"), row));
    line->addStretch(1);
    auto* menu = new QComboBox(row);
    menu->setObjectName(annotationRowName(QStringLiteral("Font")));
    menu->setMaximumWidth(180);
    auto binding = typography.selectedAnnotationFontBinding();
    // Rebuilds the whole menu from the current options. Each item shows a readable title and
    // carries the raw option as its data; comparisons and writes use the data, never the title.
    const auto fill = [menu, &typography, binding] {
        const QStringList options = typography.annotationFontOptions();
        const QString current = binding.get();
        QSignalBlocker block(menu);
        menu->clear();
        for (const QString& option : options)
            menu->addItem(annotationFontMenuTitle(option), option);
        // `findData` returns -1 for a font that is not among the options; the menu then shows its
        // first entry, and the annotation's font is not changed.
        menu->setCurrentIndex(std::max(menu->findData(current), 0));
    };
    fill();
    // `activated` fires only when the user picks an item, so filling the menu never writes a font
    // back.
    QObject::connect(menu, &QComboBox::activated, menu,
                     [menu, binding](int index) { binding.set(menu->itemData(index).toString()); });
    b.refreshers.push_back([menu, binding, fill] {
        // Refilled only when the shown choice and the bound font differ, so an ordinary refresh
        // leaves the menu as it is.
        if (menu->currentData().toString() != binding.get())
            fill();
    });
    line->addWidget(menu);
    b.add(row);
}

// Some titles here, such as "X Offset" and "Font weight", occur again in the rest of the text
// block, so these rows also pass a longer string that tells them apart.
void addActiveWordGroup(const AnnotationTabBuild& b)
{
    TextColourBindings& colours = b.bindings.colours();
    const EditorAnnotation& a = b.annotation;
    QVBoxLayout* group = b.stack(8);
    b.add(rowLabel(QStringLiteral("Active word"), b.parent), group);
    b.colour(QStringLiteral("Background color"),
             colours.selectedAnnotationTextActiveWordBackgroundColorBinding(),
             colours.selectedAnnotationTextActiveWordBackgroundOpacityBinding(), group,
             QStringLiteral("Active word background color"));
    b.slider(QStringLiteral("Horizontal padding"),
             colours.selectedAnnotationTextActiveWordHorizontalPaddingBinding(), 0, 32,
             TextAnnotationDefaults::textActiveWordHorizontalPadding, formatValueText("%.1f"),
             group);
    b.slider(QStringLiteral("X Offset"), colours.selectedAnnotationTextActiveWordOffsetXBinding(),
             -100, 100, TextAnnotationDefaults::textActiveWordOffsetX, percentOf, group,
             QStringLiteral("Active word X Offset"));
    // Captions and other texts have separate defaults for the vertical offset, chosen by the
    // annotation at build time.
    b.slider(QStringLiteral("Y Offset"), colours.selectedAnnotationTextActiveWordOffsetYBinding(),
             -100, 100,
             a.isCaption() ? TextAnnotationDefaults::captionActiveWordOffsetY
                           : TextAnnotationDefaults::textActiveWordOffsetY,
             percentOf, group, QStringLiteral("Active word Y Offset"));
    // No opacity binding is passed, so this row edits the colour alone.
    b.colour(QStringLiteral("Text color"),
             colours.selectedAnnotationTextActiveWordTextColorBinding(), std::nullopt, group,
             QStringLiteral("Active word text color"));
    // The default for the active word is the annotation's own weight, limited to the slider's
    // range: 1.4 becomes 1, and an unset weight falls back to the text default. It is worked out
    // once, when the tab is built.
    const double ownWeight = a.fontWeight ? std::clamp(*a.fontWeight, -1.0, 1.0)
                                          : TextAnnotationDefaults::textFontWeight;
    b.slider(QStringLiteral("Font weight"),
             colours.selectedAnnotationTextActiveWordFontWeightBinding(), -1, 1, ownWeight,
             weightValueText, group, QStringLiteral("Active word font weight"));
}

// Rows appear in the order of the calls below, so moving a call moves its row. In the slider calls
// the numbers are the minimum, the maximum and then the default.
void addTextStyleBlock(const AnnotationTabBuild& b, const AnnotationStyleGroups& groups)
{
    InspectorBindingsController& bindings = b.bindings;
    TextTypographyBindings& typography = bindings.typography();
    TextColourBindings& colours = bindings.colours();
    AnnotationInspectorBindings& annotationColours = bindings.annotationInspector();
    const auto divider = [&b] { b.add(annotation_pane::divider(b.parent)); };

    addTextContentGroup(b);
    divider();
    auto* presets = new CaptionPresetPicker(b.reads, b.captions, b.parent);
    b.refreshers.push_back([presets] { presets->refresh(); });
    b.add(presets);
    divider();
    b.slider(QStringLiteral("Stroke width"), typography.selectedAnnotationTextStrokeWidthBinding(),
             0, 12, TextAnnotationDefaults::captionStrokeWidth, wholeNumberValueText);
    b.colour(QStringLiteral("Stroke color"), colours.selectedAnnotationTextStrokeColorBinding(),
             colours.selectedAnnotationTextStrokeOpacityBinding());
    divider();
    b.colour(QStringLiteral("Background color"),
             colours.selectedAnnotationTextBackgroundColorBinding(),
             colours.selectedAnnotationTextBackgroundOpacityBinding());
    b.slider(QStringLiteral("Background blur"),
             colours.selectedAnnotationTextBackgroundMaterialBinding(), 0, 5, 0, materialValueText);
    divider();
    QVBoxLayout* textColour = b.stack(8);
    b.add(sectionCaption(QStringLiteral("Text color"), b.parent), textColour);
    // Reads and writes the general annotation colour, the same value that the shape colour section
    // edits; a text has no separate colour binding here.
    auto* swatches = new AnnotationSwatchGrid(
        annotationColorPresets(),
        [&annotationColours] { return annotationColours.annotationColor(); },
        [&annotationColours](const QColor& c) { annotationColours.applyAnnotationColor(c, true); },
        b.parent);
    swatches->setObjectName(annotationRowName(QStringLiteral("textColourSwatches")));
    b.refreshers.push_back([swatches] { swatches->refresh(); });
    b.add(swatches, textColour);
    b.colour(QStringLiteral("Custom"), annotationColours.annotationColorBinding(),
             bindings.shapes().selectedAnnotationColorOpacityBinding(), textColour);
    if (groups.activeWord) {
        divider();
        addActiveWordGroup(b);
    }
    addFontPicker(b);
    // The alignment row and the position picker come and go together, in a stack of their own.
    if (groups.alignmentRows) {
        QVBoxLayout* alignment = b.stack(8);
        auto* row = new InspectorAlignmentRow(QStringLiteral("Text alignment"),
                                              typography.selectedAnnotationTextAlignmentBinding(),
                                              b.parent);
        row->setObjectName(annotationRowName(QStringLiteral("Text alignment")));
        b.refreshers.push_back([row] { row->refresh(); });
        b.add(row, alignment);
        auto* picker = new ContainerPositionPicker(
            typography.selectedAnnotationContainerPositionBinding(), b.parent);
        b.refreshers.push_back([picker] { picker->refresh(); });
        b.add(picker, alignment);
    }
    b.slider(QStringLiteral("Font size"), typography.selectedAnnotationFontSizeBinding(), 8, 180,
             TextAnnotationDefaults::textFontSize, wholeNumberValueText);
    // The weight scale runs from -1 to 1 and is shown by name through `weightValueText`.
    b.slider(QStringLiteral("Font weight"), typography.selectedAnnotationFontWeightBinding(), -1, 1,
             TextAnnotationDefaults::textFontWeight, weightValueText);
    b.slider(QStringLiteral("Line height"), typography.selectedAnnotationLineHeightBinding(), 0.8,
             2.4, TextAnnotationDefaults::textLineHeightMultiple, formatValueText("%.2f"));
    b.slider(QStringLiteral("Letter spacing"), typography.selectedAnnotationLetterSpacingBinding(),
             -6, 30, TextAnnotationDefaults::textLetterSpacing, formatValueText("%.1f"));
    b.slider(QStringLiteral("Shadow"), typography.selectedAnnotationTextShadowStrengthBinding(), 0,
             100, TextAnnotationDefaults::captionShadowStrength, wholeNumberValueText);
    // Both offsets are percentages from -100 to 100 and keep their sign.
    b.slider(QStringLiteral("X Offset"), typography.selectedAnnotationTextContentOffsetXBinding(),
             -100, 100, TextAnnotationDefaults::textContentOffsetX, percentOf);
    // Elevated or not, the vertical offset's default is 0 for every font.
    b.slider(QStringLiteral("Y Offset"), typography.selectedAnnotationTextContentOffsetYBinding(),
             -100, 100, 0, percentOf);
}

} // namespace

// Any option other than the system marker is its own title and is returned unchanged.
QString annotationFontMenuTitle(const QString& option)
{
    return option == kSystemFontOption ? QStringLiteral("System") : option;
}

void addAnnotationStyleTab(const AnnotationTabBuild& b)
{
    // Worked out once and handed on, so that the groups and the optional rows inside them follow
    // the same decision. The tests below are independent of each other: an annotation can get
    // several groups, always in this order.
    const AnnotationStyleGroups groups =
        annotationStyleGroups(b.annotation, b.textSelected(), b.htmlSelected());
    if (groups.shapeColour)
        addAnnotationColourSection(b, groups);
    if (groups.rectangleFill)
        addRectangleFillSection(b);
    if (groups.sizeRows)
        addAnnotationBoxRows(b, groups);
    if (groups.htmlCode)
        addHTMLCodeGroup(b);
    if (groups.textStyle)
        addTextStyleBlock(b, groups);
}

} // namespace frambolt
