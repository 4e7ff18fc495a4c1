/*
 * Shows a small picture of the current background and lets the user edit it in place. The look is
 * read from the editor state through m_reads, and edits go out through the controllers rather than
 * being stored here. refresh() brings the child controls in line with the state, places them and
 * asks the renderer for a picture, whose arrival causes a repaint. The mode decides which overlays
 * show and where they sit, so refresh() has to follow a state change. A handle drag is bracketed
 * by a gesture that opens on the press and closes on the release.
 */
#include "editor/ui/inspector/general/background_preview_card.h"

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editor_read_port.h"
#include "editor/look/background_look_controller.h"
#include "editor/import/dropped_media_files.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/general/background_card_renderer.h"
#include "editor/ui/inspector/general/gradient_look.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "core/main_thread_check.h"
#include "render/backgrounds/gradient_handles.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/captions/captions_controller.h"
#include "editor/import/import_controller.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace frambolt {

namespace palette = editor_palette;

namespace {

QFont semibold(double points)
{
    QFont font;
    font.setPointSizeF(points);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

BackgroundPreviewCard::BackgroundPreviewCard(
    const EditorReadPort& reads, BackgroundLookController& backgroundLook,
    InspectorBindingsController& bindings, CaptionsController& captions, ImportController& imports,
    std::shared_ptr<BackgroundPictures> pictures, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_backgroundLook(backgroundLook), m_bindings(bindings),
      m_captions(captions), m_imports(imports)
{
    setObjectName(QStringLiteral("backgroundPreviewCard"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAcceptDrops(true);
    // The picture reaches the screen through this signal: update() schedules a paintEvent(), which
    // takes the renderer's current image.
    m_renderer = new BackgroundCardRenderer(std::move(pictures), this);
    connect(m_renderer, &BackgroundCardRenderer::imageChanged, this, [this] { update(); });

    // Segments follow the order of allCases(). The getter below gives the enum value as an index
    // and the click handler turns an index back through allCases(), so the two agree only while
    // the values run 0, 1, 2 in that same order.
    std::vector<InspectorStripSegment> styles;
    for (const EditorGradientStyle style : allCases<EditorGradientStyle>())
        styles.push_back({gradientStyleLabel(style), {}, {}});
    // placeOverlays() repeats some of these numbers when it sizes the strip: sideInset 5 on two
    // sides is its 10, separatorPadding 3 on either side is part of its 7, and fontPoints 9 is the
    // size it measures labels in. Change them together.
    InspectorStripStyle look;
    look.height = 22;
    look.sideInset = 5;
    look.plateInsetX = 0;
    look.plateInsetY = 3;
    look.plateRadius = 5;
    look.bandRadius = 7;
    look.separatorHeight = 12;
    look.separatorPadding = 3;
    look.bandOpacity = 0.45;
    look.darkBand = true;
    look.fontPoints = 9;
    look.selectedTextOpacity = 0.94;
    look.selectedPlateOpacity = 0.20;
    m_style = new InspectorSegmentedStrip(
        std::move(styles),
        [this]() -> std::optional<int> {
            return int(m_reads.state().backgroundPresets.selectedGradientStyle);
        },
        look, this);
    m_style->setObjectName(QStringLiteral("gradientStyleControl"));
    m_style->setFixedHeight(22);
    connect(m_style, &InspectorSegmentedStrip::segmentClicked, this, [this](int index) {
        const EditorGradientStyle style = allCases<EditorGradientStyle>()[std::size_t(index)];
        m_backgroundLook.setGradientStyle(style);
    });

    m_well = new InspectorColourWell(
        EditorBinding<QColor>{
            [this] {
                // The binding has to return a colour even without a selected handle. refresh()
                // hides the well in that case, so the black isn't seen.
                const auto colour = selectedGradientHandleColour(m_reads.state().backgroundPresets);
                return colour ? colour->qColor() : QColor(Qt::black);
            },
            [this](QColor colour) { m_backgroundLook.setSelectedGradientHandleColour(colour); }},
        true, this);
    m_well->setObjectName(QStringLiteral("gradientColourWell"));
    m_well->setFixedSize(32, 18);

    m_applyToAll = new QPushButton(QStringLiteral("Apply to all backgrounds"), this);
    m_applyToAll->setObjectName(QStringLiteral("applyBackgroundToAllButton"));
    m_applyToAll->setToolTip(QStringLiteral("Apply the current background to all screen layers"));
    m_applyToAll->setFont(semibold(9.5));
    m_applyToAll->setCursor(Qt::PointingHandCursor);
    m_applyToAll->setStyleSheet(QStringLiteral(
        "QPushButton { color: rgba(255,255,255,235); background: rgba(0,0,0,140);"
        " border: 1px solid rgba(255,255,255,46); border-radius: 7px; padding: 4px 7px; }"));
    connect(m_applyToAll, &QPushButton::clicked, this,
            [this] { m_captions.applyCurrentBackgroundToAllScreenLayers(); });

    // Comes last because it uses the strip, the well, the button and the renderer without null
    // checks.
    refresh();
}

bool BackgroundPreviewCard::isGradientMode() const
{
    return m_reads.state().look.backgroundMode == EditorBackgroundMode::gradient;
}

// placeOverlays() measures this text and paintEvent() draws it. A chosen file shows the last part
// of its path, so /media/beach.png gives beach.png; without a file a fixed label is used.
QString BackgroundPreviewCard::caption() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorViewState& state = m_reads.state();
    const BackgroundMediaState& media = state.backgroundMedia;
    switch (state.look.backgroundMode) {
    case EditorBackgroundMode::wallpaper: {
        const auto preset = wallpaperPreset(state.backgroundPresets.selectedWallpaperPresetID);
        return preset ? preset->name : QStringLiteral("Wallpaper");
    }
    // An empty caption makes paintEvent() skip the text, which leaves the bottom left corner to
    // the style strip.
    case EditorBackgroundMode::gradient: return {};
    case EditorBackgroundMode::color: return QStringLiteral("Color");
    case EditorBackgroundMode::image:
        return media.uploadedBackgroundURL
                   ? QFileInfo(media.uploadedBackgroundURL->path()).fileName()
                   : QStringLiteral("Custom Image");
    case EditorBackgroundMode::video:
        return media.uploadedBackgroundVideoURL
                   ? QFileInfo(media.uploadedBackgroundVideoURL->path()).fileName()
                   : QStringLiteral("Custom Video");
    }
    return {};
}

void BackgroundPreviewCard::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const bool gradient = isGradientMode();
    m_style->setVisible(gradient);
    m_style->update();
    // The mode is tested as well, so a handle still selected in the state doesn't bring up the
    // well in another mode.
    const bool hasHandle =
        gradient && m_reads.state().backgroundPresets.selectedGradientColorHandle;
    m_well->setVisible(hasHandle);
    m_well->update();
    m_applyToAll->setVisible(m_captions.canApplyCurrentBackgroundToAllScreenLayers());
    // The mode or the caption may have changed without a resize, and both decide the button's
    // corner.
    placeOverlays();
    requestPicture();
    update();
}

void BackgroundPreviewCard::requestPicture()
{
    // The size is in device pixels, to stay sharp on a scaled display: a card 260 wide and 112
    // high at ratio 2 asks for 520 by 224.
    const qreal ratio = devicePixelRatioF();
    m_renderer->request(m_reads.timelineContext().currentEditorState(),
                        QSize(qRound(width() * ratio), qRound(height() * ratio)));
}

void BackgroundPreviewCard::placeOverlays()
{
    // Equal cells as wide as the longest label with 7 points either side, the separators with
    // their padding and the band's own padding, measured in the font the strip draws with.
    QFont labelFont = m_style->font();
    labelFont.setPointSizeF(9);
    labelFont.setWeight(QFont::DemiBold);
    const QFontMetrics labels(labelFont);
    int cell = 0;
    for (const EditorGradientStyle style : allCases<EditorGradientStyle>())
        cell = std::max(cell, labels.horizontalAdvance(gradientStyleLabel(style)) + 14);
    const int cells = int(allCases<EditorGradientStyle>().size());
    // With three styles and a widest label of 40, a cell is 54 and the strip 3 * 54 + 2 * 7 + 10 =
    // 186 wide.
    m_style->setFixedWidth(cells * cell + (cells - 1) * 7 + 10);
    m_style->move(8, height() - 8 - m_style->height());
    m_well->move(width() - 12 - m_well->width(), 8);
    // The positions below use the button's width and height, so it takes its natural size first.
    m_applyToAll->adjustSize();
    // In gradient mode the style control holds the bottom edge: the button goes to the top
    // left, clear of the colour well. Elsewhere it sits at the bottom right unless the caption
    // beside it would run under it: then at the top right.
    if (isGradientMode()) {
        m_applyToAll->move(8, 8);
        return;
    }
    // Font, elision and the half-width limit must match the caption drawing in paintEvent(), or
    // the test below would judge another width than the one on screen.
    const QFontMetrics captionMetrics(semibold(11));
    const int captionWidth = captionMetrics.horizontalAdvance(
        captionMetrics.elidedText(caption(), Qt::ElideMiddle, width() / 2));
    // On a card 260 wide with a button of 130, a caption of 90 needs 244 and the button stays at
    // the bottom; a caption of 110 needs 264 and sends it to the top.
    const bool roomBeside = 8 + captionWidth + 8 + m_applyToAll->width() + 8 <= width();
    m_applyToAll->move(width() - 8 - m_applyToAll->width(),
                       roomBeside ? height() - 8 - m_applyToAll->height() : 8);
}

// A new width moves the overlays on the right and calls for a picture of the new size. Until that
// arrives, paintEvent() stretches the image it has.
void BackgroundPreviewCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    requestPicture();
}

void BackgroundPreviewCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect();
    QPainterPath clip;
    clip.addRoundedRect(card, 10, 10);
    p.setClipPath(clip);
    const QImage& picture = m_renderer->image();
    if (picture.isNull())
        p.fillRect(card, palette::white(0.05));
    else
        p.drawImage(card, picture);
    // Darkest at the bottom, where the caption is, and clear at the top, which keeps light text
    // readable on a bright background.
    QLinearGradient shade(card.bottomLeft(), card.topLeft());
    shade.setColorAt(0, palette::black(0.55));
    shade.setColorAt(1, palette::black(0));
    p.fillRect(card, shade);

    if (const QString text = caption(); !text.isEmpty()) {
        p.setFont(semibold(11));
        p.setPen(palette::white(0.86));
        // On a card 112 high the line runs from y 90 to 106.
        const QRectF line(8, card.height() - 6 - 16, card.width() / 2, 16);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text, Qt::ElideMiddle, int(line.width())));
    }

    if (isGradientMode()) {
        const BackgroundPresetState& presets = m_reads.state().backgroundPresets;
        // The points are worked out for the card's full size, the same size moveDraggedHandle()
        // passes on, so drawing and dragging share one coordinate space.
        for (const GradientHandlePosition& h : gradientHandles(
                 gradientControls(presets), presets.selectedGradientStyle, card.size())) {
            // With no handle selected the empty optional equals none of them, and they are all
            // drawn at the smaller size.
            const bool selected = presets.selectedGradientColorHandle == h.handle;
            const double diameter = selected ? 14 : 12;
            const RGBAColorData colour = isStartGradientHandle(h.handle)
                                             ? presets.gradientPrimaryColor
                                             : presets.gradientSecondaryColor;
            p.setPen(Qt::NoPen);
            p.setBrush(palette::black(0.35));
            // The shadow lies 1 lower and has a radius 1.5 larger: 8.5 under a selected handle of
            // radius 7. It is drawn first to lie beneath the handle.
            p.drawEllipse(h.point + QPointF(0, 1), diameter / 2 + 1.5, diameter / 2 + 1.5);
            p.setBrush(colour.qColor());
            p.setPen(QPen(palette::white(0.95), selected ? 2.2 : 1.4));
            p.drawEllipse(h.point, diameter / 2, diameter / 2);
        }
    }

    // Painted after the picture, caption and handles so that it covers them; child widgets still
    // paint above it.
    if (m_dropTargeted) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette::black(0.28));
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), 10, 10);
        QPen dash(palette::white(0.45), 1.2);
        // Dash lengths count in pen widths, so dividing by 1.2 gives dashes of 5 and gaps of 4.
        dash.setDashPattern({5 / 1.2, 4 / 1.2});
        p.setPen(dash);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), 10, 10);
        const QString text = QStringLiteral("Drop image or video to set background");
        p.setFont(semibold(11));
        // This puts the label's top left corner on the card's centre; the next step moves it back
        // by half its own size.
        const QRectF label = QRectF(QPointF(), QSizeF(p.fontMetrics().horizontalAdvance(text) + 20,
                                                      p.fontMetrics().height() + 12))
                                 .translated(card.center() - QPointF(0, 0));
        const QRectF centred = label.translated(-label.width() / 2, -label.height() / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(palette::black(0.35));
        p.drawRoundedRect(centred, 7, 7);
        p.setPen(palette::white(0.9));
        p.drawText(centred, Qt::AlignCenter, text);
    }

    // The rounded clip would cut into the outline's soft edge. The inset of 0.5 keeps the line, 1
    // wide, wholly inside the card.
    p.setClipping(false);
    p.setPen(QPen(palette::white(0.14), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// The gesture begins before the first move, so the jump to the pointer belongs to it. A press in
// another mode leaves m_dragging false, and the move and release handlers then do nothing.
void BackgroundPreviewCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isGradientMode())
        return;
    m_dragging = true;
    m_bindings.beginGesture();
    moveDraggedHandle(event->position());
}

void BackgroundPreviewCard::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        moveDraggedHandle(event->position());
}

// Tests the flag and not the mode, so a gesture once begun is ended even if the mode changed
// during the drag. The look controller finishes its handle drag while the gesture is still open.
void BackgroundPreviewCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    m_backgroundLook.endGradientHandleDrag();
    m_bindings.endGesture();
}

// During a drag the position can lie outside the card; it is passed on unclamped.
void BackgroundPreviewCard::moveDraggedHandle(QPointF location)
{
    const QSizeF size = this->size();
    m_backgroundLook.moveGradientHandle(location, size);
}

void BackgroundPreviewCard::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends no drop to a widget that left the enter event unaccepted, so a drag of other
    // content neither lights the hint nor reaches dropEvent().
    if (!event->mimeData() || !DroppedMediaFiles::accepts(*event->mimeData()))
        return;
    event->acceptProposedAction();
    m_dropTargeted = true;
    update();
}

void BackgroundPreviewCard::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropTargeted = false;
    update();
}

// Qt sends no leave event when a drag ends in a drop, so the highlight is cleared here too, before
// the import handler runs. The drop is accepted only if that handler took it.
void BackgroundPreviewCard::dropEvent(QDropEvent* event)
{
    m_dropTargeted = false;
    update();
    if (event->mimeData() && m_imports.handleBackgroundPreviewDrop(*event->mimeData()))
        event->acceptProposedAction();
}

} // namespace frambolt
