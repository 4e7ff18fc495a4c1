/*
 * Builds the colour, fill and size rows for a shape annotation by appending widgets to the tab
 * that the build object describes. Which rows appear is decided once, from the annotation and the
 * style groups at build time; the refreshers registered along the way only re-read values into
 * widgets that already exist. Edits leave through the inspector bindings, except the stroke width,
 * which goes to the workspace, and a picked media file, which goes through the import controller.
 * The closures hold references to those controllers, so the controllers must outlive the widgets.
 */
#include "editor/ui/inspector/annotation/annotation_shape_sections.h"

#include "editor/editor_read_port.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/annotation/annotation_swatch_grid.h"
#include "editor/ui/inspector/annotation/rect_fill_media_preview.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "render/text/text_defaults.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/import/import_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

#include <array>

namespace frambolt {

namespace {

using annotation_pane::caption;
using annotation_pane::rowLabel;
using annotation_pane::sectionCaption;

// The fill styles' symbols, drawn in `colour` within `frame`.
void drawNone(QPainter& p, const QRectF& f, const QColor& c)
{
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    // The inset leaves room for the half of the pen (0.75) that falls outside the ellipse. In a 16
    // by 16 frame the circle is 13 across.
    const QRectF r = f.adjusted(1.5, 1.5, -1.5, -1.5);
    p.drawEllipse(r);
    // The slash starts 15 % in from the corners of the circle's box, which puts its ends just
    // inside the circle: with a 13-wide box they lie about 6.43 from the centre, against a radius
    // of 6.5.
    p.drawLine(QPointF(r.left() + r.width() * 0.15, r.bottom() - r.height() * 0.15),
               QPointF(r.right() - r.width() * 0.15, r.top() + r.height() * 0.15));
}

void drawPalette(QPainter& p, const QRectF& f, const QColor& c)
{
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    const QRectF r = f.adjusted(1.5, 1.5, -1.5, -1.5);
    p.drawEllipse(r);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // This is a radius, not a diameter, because `drawEllipse` takes a centre and two radii here. A
    // 13-wide palette gets dots of radius 2.08, placed at fractions of its box so that they scale
    // with it.
    const double d = r.width() * 0.16;
    for (const QPointF& at : {QPointF(0.32, 0.35), QPointF(0.62, 0.3), QPointF(0.3, 0.65)})
        p.drawEllipse(QPointF(r.left() + r.width() * at.x(), r.top() + r.height() * at.y()), d, d);
}

void drawPhoto(QPainter& p, const QRectF& f, const QColor& c)
{
    // The larger vertical inset makes a landscape picture: 14 by 11 in a 16 by 16 frame.
    const QRectF r = f.adjusted(1, 2.5, -1, -2.5);
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 2, 2);
    QPainterPath hill;
    hill.moveTo(r.left() + 1.5, r.bottom() - 1.5);
    hill.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45);
    hill.lineTo(r.left() + r.width() * 0.6, r.top() + r.height() * 0.7);
    hill.lineTo(r.left() + r.width() * 0.75, r.top() + r.height() * 0.55);
    hill.lineTo(r.right() - 1.5, r.bottom() - 1.5);
    p.drawPath(hill);
}

void drawFilm(QPainter& p, const QRectF& f, const QColor& c)
{
    // Inset more at the sides than at the top, for an upright strip: 12 by 14 in a 16 by 16 frame.
    // The two vertical lines then stand 3 in from its edges.
    const QRectF r = f.adjusted(2, 1, -2, -1);
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 2, 2);
    p.drawLine(QPointF(r.left() + r.width() * 0.25, r.top()),
               QPointF(r.left() + r.width() * 0.25, r.bottom()));
    p.drawLine(QPointF(r.right() - r.width() * 0.25, r.top()),
               QPointF(r.right() - r.width() * 0.25, r.bottom()));
    p.drawLine(QPointF(r.left() + r.width() * 0.25, r.center().y()),
               QPointF(r.right() - r.width() * 0.25, r.center().y()));
}

QPushButton* smallButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    QFont font = button->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    // Keeps the button at its size hint, so a column or row layout does not stretch it.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// Serves both media styles; `style` picks the wording, the file filter and the kind that the
// preview and the import are told to use. The closures capture the controllers and widgets they
// need rather than `b`, so they do not depend on the build object staying alive after the tab is
// built.
void addMediaFillSection(const AnnotationTabBuild& b, QVBoxLayout* into,
                         AnnotationRectFillStyle style)
{
    ImportController& imports = b.imports;
    InspectorBindingsController& bindings = b.bindings;
    const bool video = style == AnnotationRectFillStyle::video;
    auto* preview = new RectFillMediaPreview(b.reads, imports, style, b.parent);
    b.refreshers.push_back([preview] { preview->refresh(); });
    b.add(preview, into);
    b.add(caption(video ? QStringLiteral("Fill video") : QStringLiteral("Fill image"), 11,
                  QFont::Medium, 0.64, b.parent),
          into);
    auto* pick = smallButton(
        video ? QStringLiteral("Set Custom Video") : QStringLiteral("Set Custom Image"), b.parent);
    pick->setObjectName(annotationRowName(QStringLiteral("pickFill")));
    QObject::connect(pick, &QPushButton::clicked, pick, [&imports, style, pick] {
        const QString filter = style == AnnotationRectFillStyle::video
                                   ? QStringLiteral("Movies (*.mov *.mp4 *.m4v)")
                                   : QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp "
                                                    "*.tif *.tiff *.heic)");
        const QString file = QFileDialog::getOpenFileName(pick->window(), {}, {}, filter);
        // A cancelled dialog returns an empty string, and the present fill then stays as it is.
        if (!file.isEmpty())
            pickRectangleFillFile(imports, QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()),
                                  style);
    });
    b.add(pick, into);
    // With no media set there is no file to name or clear, so the section ends at the pick button.
    // This is tested only while building: no refresher adds the row below or renames it later.
    if (!b.annotation.rectFillMediaURL)
        return;
    auto* row = new QWidget(b.parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* name = caption(QString(), 11, QFont::Normal, 0.58, row);
    name->setObjectName(annotationRowName(QStringLiteral("fillFileName")));
    // An ignored width lets the layout squeeze the label below the width of its text, so a long
    // file name cannot widen the inspector.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString fileName = QFileInfo(b.annotation.rectFillMediaURL->path()).fileName();
    name->setToolTip(fileName);
    // Measured with the label's own font, which `caption` has already set, and cut to 200 pixels.
    // Cutting in the middle keeps both the start of the name and its extension readable; the
    // tooltip has the full name.
    name->setText(name->fontMetrics().elidedText(fileName, Qt::ElideMiddle, 200));
    auto* clear = smallButton(QStringLiteral("Clear"), row);
    clear->setObjectName(annotationRowName(QStringLiteral("clearFill")));
    QObject::connect(clear, &QPushButton::clicked, clear, [&bindings] {
        bindings.annotationInspector().clearSelectedRectangleFillMedia();
    });
    line->addWidget(name, 1);
    line->addWidget(clear);
    b.add(row, into);
}

void addColourFillSection(const AnnotationTabBuild& b, QVBoxLayout* into)
{
    RectangleBindings& shapes = b.bindings.shapes();
    b.add(sectionCaption(QStringLiteral("Fill color"), b.parent), into);
    auto fill = shapes.selectedRectangleFillColorBinding();
    // The grid gets the binding's getter, but its picks go to the update call instead of the
    // binding's setter.
    auto* swatches = new AnnotationSwatchGrid(
        annotationColorPresets(), fill.get,
        [&shapes](const QColor& c) { shapes.updateSelectedRectangleFillColor(c, true); }, b.parent);
    swatches->setObjectName(annotationRowName(QStringLiteral("fillSwatches")));
    b.refreshers.push_back([swatches] { swatches->refresh(); });
    b.add(swatches, into);
    b.colour(QStringLiteral("Custom fill"), shapes.selectedRectangleFillOpaqueColorBinding(),
             shapes.selectedRectangleFillNormalizedOpacityBinding(), into);
    b.slider(QStringLiteral("Background blur"), shapes.selectedRectangleBackgroundMaterialBinding(),
             0, 5, 0, materialValueText, into, QStringLiteral("Fill background blur"));
}

} // namespace

void addAnnotationColourSection(const AnnotationTabBuild& b, const AnnotationStyleGroups& groups)
{
    const EditorReadPort& reads = b.reads;
    InspectorBindingsController& bindings = b.bindings;
    WorkspaceController& workspace = b.workspace;
    AnnotationInspectorBindings& colours = bindings.annotationInspector();
    QVBoxLayout* section = b.stack(8);
    b.add(sectionCaption(annotationColourSectionTitle(b.annotation.tool), b.parent), section);
    auto* swatches = new AnnotationSwatchGrid(
        annotationColorPresets(), [&colours] { return colours.annotationColor(); },
        [&colours](const QColor& c) { colours.applyAnnotationColor(c, true); }, b.parent);
    swatches->setObjectName(annotationRowName(QStringLiteral("colourSwatches")));
    b.refreshers.push_back([swatches] { swatches->refresh(); });
    b.add(swatches, section);
    QVBoxLayout* custom = b.stack(6, section);
    b.colour(QStringLiteral("Custom"), colours.annotationColorBinding(),
             bindings.shapes().selectedAnnotationColorOpacityBinding(), custom);
    if (groups.colourStrokeRow) {
        // The stroke edits the tool state; the editor carries it to the selected annotation.
        const double minimum = b.annotation.tool == EditorTool::rectangle ? 0 : 1;
        // Assembled by hand because reading and writing take different routes: the width is read
        // from the inspector state and written to the workspace. The two gesture hooks are
        // forwarded to the inspector bindings, so a stroke change can be grouped like the edits of
        // the other rows.
        EditorBinding<double> width{
            [&reads] { return reads.state().inspector.annotationLineWidth; },
            [&workspace, minimum](double w) {
                // Enforces the lower limit on the write as well as on the slider: for a tool other
                // than the rectangle, 0.4 becomes 1, while a rectangle may go down to 0. The upper
                // limit of 24 is only given to the slider.
                workspace.setAnnotationLineWidth(std::max(w, minimum));
            }};
        width.beginGesture = [&bindings] { bindings.beginGesture(); };
        width.endGesture = [&bindings] { bindings.endGesture(); };
        b.slider(QStringLiteral("Stroke"), width, minimum, 24,
                 TextAnnotationDefaults::annotationStrokeWidth, wholeNumberValueText, section);
    }
    if (groups.shapeColourDivider)
        b.add(annotation_pane::divider(b.parent));
}

// Only the getter and setter of `selection` are used, each copied into its own closure; its
// gesture hooks are not called, so a click is a single plain write.
InspectorSegmentedStrip* makeRectFillModeControl(EditorBinding<QString> selection,
                                                 std::function<bool()> hoverSuspended,
                                                 QWidget* parent)
{
    using Draw = std::function<void(QPainter&, const QRectF&, const QColor&)>;
    // The order must match the values of `AnnotationRectFillStyle`, counted from 0: a click casts
    // the segment's index to the enum, and the current style is cast back to an index. Swapping
    // two entries would make an icon select the other one's style.
    const std::array<std::pair<const char*, Draw>, 4> looks{
        {{"None", drawNone}, {"Color", drawPalette}, {"Image", drawPhoto}, {"Video", drawFilm}}};
    std::vector<InspectorStripSegment> segments;
    for (const auto& [help, draw] : looks) {
        segments.push_back({QString(), QString::fromLatin1(help),
                            [draw](QPainter& p, const QRectF& frame, const QColor& colour) {
                                // A 16 by 16 square around the segment's centre, whatever the
                                // segment's size: a 60 by 28 frame at the origin puts the icon's
                                // corner at (22, 6).
                                const QRectF icon(frame.center() - QPointF(8, 8), QSizeF(16, 16));
                                draw(p, icon, colour);
                            }});
    }
    // A raw value that names no known style gives no index at all, rather than pointing at a wrong
    // segment.
    auto current = [get = selection.get]() -> std::optional<int> {
        const QString raw = get();
        const auto style = enumFromRawValue<AnnotationRectFillStyle>(QStringView(raw));
        return style ? std::optional(int(*style)) : std::nullopt;
    };
    auto* strip = new InspectorSegmentedStrip(std::move(segments), current, {}, parent);
    strip->setObjectName(annotationRowName(QStringLiteral("fillMode")));
    strip->setHoverSuspended(std::move(hoverSuspended));
    QObject::connect(
        strip, &InspectorSegmentedStrip::segmentClicked, strip,
        [set = selection.set](int index) { set(rawValue(AnnotationRectFillStyle(index))); });
    return strip;
}

void addRectangleFillSection(const AnnotationTabBuild& b)
{
    InspectorBindingsController& bindings = b.bindings;
    WorkspaceController& workspace = b.workspace;
    QVBoxLayout* section = b.stack(8);
    b.add(rowLabel(QStringLiteral("Fill"), b.parent), section);
    auto* mode = makeRectFillModeControl(
        bindings.shapes().selectedRectangleFillStyleBinding(),
        [&workspace] { return workspace.state().isResizingRightSidebar; }, b.parent);
    // A repaint is enough, because the strip was given a getter and not a copy of the style.
    b.refreshers.push_back([mode] { mode->update(); });
    b.add(mode, section);
    // The rows under the strip follow the style at build time, and the refresher above does not
    // exchange them; another style's rows take a new build of the tab. `none` shows the strip
    // alone.
    switch (annotationRectFillStyle(b.annotation)) {
    case AnnotationRectFillStyle::color: addColourFillSection(b, section); break;
    case AnnotationRectFillStyle::image:
    case AnnotationRectFillStyle::video:
        addMediaFillSection(b, section, annotationRectFillStyle(b.annotation));
        break;
    case AnnotationRectFillStyle::none: break;
    }
    b.add(annotation_pane::divider(b.parent));
}

void addAnnotationBoxRows(const AnnotationTabBuild& b, const AnnotationStyleGroups& groups)
{
    RectangleBindings& shapes = b.bindings.shapes();
    // The values are already percentages, so the sign is added without scaling: 50 reads as 50%.
    const auto percent = [](double v) { return wholeNumberValueText(v) + u'%'; };
    b.slider(QStringLiteral("Width"), shapes.selectedAnnotationWidthBinding(), 1, 100, 50, percent);
    b.slider(QStringLiteral("Height"), shapes.selectedAnnotationHeightBinding(), 1, 100, 50,
             percent);
    b.slider(QStringLiteral("Corner radius"), shapes.selectedAnnotationCornerRadiusBinding(), 0, 80,
             TextAnnotationDefaults::annotationShapeCornerRadius, wholeNumberValueText);
    if (groups.containerShadow)
        b.slider(QStringLiteral("Container shadow"),
                 shapes.selectedRectangleContainerShadowStrengthBinding(), 0, 100, 0,
                 wholeNumberValueText);
}

void pickRectangleFillFile(ImportController& imports, const QUrl& file,
                           AnnotationRectFillStyle style)
{
    // The import finishes later, and the controller may be gone by then; the guarded pointer turns
    // null in that case and the result is dropped. `style` is captured by value, so the file is
    // applied as the kind it was picked for even if the fill mode has changed meanwhile.
    QPointer<ImportController> target(&imports);
    imports.importMediaIntoSharedLibraryInBackground(
        {file}, [target, style](const MediaGalleryImportResult& result) {
            if (target)
                target->applyDroppedAnnotationRectFillMedia(result.importedURLs, style);
        });
}

} // namespace frambolt
