/*
 * Builds the pickers for a background: a scrolling row of wallpapers, grids of gradients and
 * colours, and a chooser for an image or video file. The preset cells are `PaintedButton`s whose
 * painters read the editor state while painting, so a click just tells the look controller and
 * `refresh` just asks for a repaint. Wallpaper thumbnails are decoded on the pool and reach the
 * tiles through a shared map that is written on the main thread. The media picker passes chosen or
 * dropped files to the import controller and takes the file name it shows from the state.
 */
#include "editor/ui/inspector/general/background_pickers.h"

#include "editor/editor_read_port.h"
#include "editor/look/background_look_controller.h"
#include "editor/import/dropped_media_files.h"
#include "editor/editing_context/timeline_selection.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"
#include "render/backgrounds/background_pictures.h"
#include "render/backgrounds/gradient_handles.h"
#include "render/backgrounds/stage_background.h"
#include "editor/import/import_controller.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <QThreadPool>

namespace frambolt {

namespace palette = editor_palette;

namespace {

QFont backgroundPickerFont(double points, QFont::Weight weight)
{
    QFont f;
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

// A clickable cell that paints itself through a function.
class PaintedButton : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QRectF&)>;
    PaintedButton(QSize size, Paint paint, std::function<void()> clicked, QWidget* parent)
        : QWidget(parent), m_paint(std::move(paint)), m_clicked(std::move(clicked))
    {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
    }

    // Fades the cell where it lies in the last 12 % of `viewport`'s width (the wallpaper
    // row's edge), so the row dissolves towards whatever is beneath it.
    void setFadeViewport(QWidget* viewport) { m_fadeViewport = viewport; }

protected:
    // Paints straight onto the widget unless a fade is wanted. The fade needs a layer of its own,
    // because cutting alpha on the widget itself would also cut into what the parent has already
    // drawn there.
    void paintEvent(QPaintEvent*) override
    {
        if (!m_fadeViewport) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            m_paint(p, rect());
            return;
        }
        // The layer is sized in device pixels while the painter goes on working in logical ones: a
        // cell 90 wide at a ratio of 2 gets 180 pixels and stays sharp.
        const qreal ratio = devicePixelRatioF();
        QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            m_paint(p, rect());
            const double visible = m_fadeViewport->width();
            // The cell's left edge in viewport coordinates, negative once it has scrolled past the
            // start. `mapTo` needs the viewport to be an ancestor of the cell.
            const double left = mapTo(m_fadeViewport, QPoint()).x();
            // The fade is fixed to the viewport and shifted into the cell's coordinates. With a
            // viewport 400 wide and a cell at 300 it runs from 52 to 100, so a cell 90 wide is
            // solid up to 52 and about a fifth opaque at its right edge. A cell left of the fade
            // stays solid, since a gradient carries its end colours onward.
            QLinearGradient fade(visible * 0.88 - left, 0, visible - left, 0);
            fade.setColorAt(0, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            // Multiplies what is already in the layer by the gradient's alpha, so the gradient's
            // colour has no effect. It must follow the cell's own painting.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.fillRect(rect(), fade);
        }
        QPainter(this).drawImage(QPointF(0, 0), layer);
    }
    // Acts on release and only inside the cell, so a press can be abandoned by dragging away.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_clicked();
    }

private:
    Paint m_paint;
    std::function<void()> m_clicked;
    // Becomes null if the viewport is destroyed first; the cell then paints without a fade.
    QPointer<QWidget> m_fadeViewport;
};

QList<QColor> qColors(const std::vector<RGBAColorData>& colors)
{
    QList<QColor> list;
    for (const RGBAColorData& c : colors)
        list.push_back(c.qColor());
    return list;
}

// The glyph is 16 high and centred: the screen reaches from 8 above the centre to 4 below it, and
// the foot lies at 8 below. The gap between the stand's end and the foot is one unit, which the
// 1.5 wide pen closes.
void drawMonitorGlyph(QPainter& p, const QRectF& frame)
{
    const QRectF screen(frame.center() - QPointF(9, 8), QSizeF(18, 12));
    p.setPen(QPen(palette::white(0.78), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(screen, 2, 2);
    p.drawLine(QPointF(screen.center().x(), screen.bottom()),
               QPointF(screen.center().x(), screen.bottom() + 3));
    p.drawLine(QPointF(screen.center().x() - 5, screen.bottom() + 4),
               QPointF(screen.center().x() + 5, screen.bottom() + 4));
}

// Tile size, thumbnail painting, name fitting and decode size all derive from this, so a change
// here carries through to them.
constexpr QSize kWallpaperThumbnail(78, 46);

} // namespace

QLabel* pickerTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(backgroundPickerFont(11, QFont::Medium));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::white(0.64));
    label->setPalette(p);
    return label;
}

// --- wallpapers ------------------------------------------------------------------------------

namespace {

} // namespace

FittedText wallpaperTileName(const QString& name)
{
    // Smaller rather than cut, to 70 %: "Tahoe Light" and "Tahoe Dark" differ only in their
    // last word.
    return fitTextToWidth(name, backgroundPickerFont(11, QFont::Medium),
                          kWallpaperThumbnail.width(), 0.7);
}

namespace {

// One wallpaper tile: its thumbnail (the decoded picture, else the gradient, else a blank;
// the monitor glyph for the system's wallpaper) over the preset's name, lit when selected.
void paintWallpaperTile(QPainter& p, const QRectF& frame, const WallpaperPreset& preset,
                        bool selected, const std::map<QString, QImage>& thumbnails)
{
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white(selected ? 0.16 : 0.05));
    p.drawRoundedRect(frame, 8, 8);
    // Inset by 6 from the origin, not from `frame`, so the painter expects a frame that starts at
    // 0, 0, as a cell's own rectangle does.
    const QRectF thumb(6, 6, kWallpaperThumbnail.width(), kWallpaperThumbnail.height());
    QPainterPath clip;
    clip.addRoundedRect(thumb, 7, 7);
    p.save();
    p.setClipPath(clip);
    const auto found = thumbnails.find(preset.id);
    // Tested before the map, so this preset shows the glyph even if a picture were stored under
    // its id.
    if (preset.id == QLatin1String(kSystemWallpaperPresetID)) {
        p.fillRect(thumb, palette::white(0.08));
        drawMonitorGlyph(p, thumb);
    } else if (found != thumbnails.end() && !found->second.isNull()) {
        const QImage& image = found->second;
        // Scales the picture to cover the thumbnail and centres it, leaving the overflow to the
        // clip. A 1600 by 900 picture becomes about 81.8 by 46 in the 78 by 46 area and loses
        // about 1.9 on either side.
        const QSizeF scaled =
            QSizeF(image.size()).scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(thumb.center() - QPointF(scaled.width(), scaled.height()) / 2, scaled),
                    image);
    } else if (preset.gradient) {
        QLinearGradient g(thumb.topLeft(), thumb.bottomRight());
        const auto& colors = preset.gradient->colors;
        // Spreads the colours evenly: three land at 0, 0.5 and 1. A single colour goes to 0, which
        // avoids a division by zero.
        for (std::size_t i = 0; i < colors.size(); ++i)
            g.setColorAt(colors.size() > 1 ? double(i) / (colors.size() - 1) : 0,
                         colors[i].qColor());
        p.fillRect(thumb, g);
    } else {
        p.fillRect(thumb, palette::white(0.06));
    }
    // Lifts the thumbnail's clip; the name lies below the thumbnail and would otherwise be cut
    // away.
    p.restore();
    const FittedText name = wallpaperTileName(preset.name);
    p.setFont(name.font);
    p.setPen(palette::white(0.8));
    // The rectangle comes out exactly one text line high. For a line height h the tile is 63 + h
    // high and the thumbnail ends at 52, so 63 + h - 52 - 11 leaves h. The paddings here and in
    // the tile size built by the constructor must change together.
    p.drawText(QRectF(6, thumb.bottom() + 5, thumb.width(), frame.height() - thumb.bottom() - 11),
               Qt::AlignLeft | Qt::AlignTop, name.text);
}

} // namespace

WallpaperPresetPicker::WallpaperPresetPicker(const EditorReadPort& reads,
                                             BackgroundLookController& backgroundLook,
                                             std::shared_ptr<BackgroundPictures> pictures,
                                             QWidget* parent)
    : QWidget(parent), m_reads(reads), m_backgroundLook(backgroundLook)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(pickerTitle(QStringLiteral("Wallpaper presets"), this));
    auto* scroll = new QScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // The row keeps its natural width and scrolls inside the area instead of being squeezed to fit
    // it.
    scroll->setWidgetResizable(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Has no parent at first; `setWidget` below gives it to the scroll area, which then owns it.
    auto* row = new QWidget;
    row->setAutoFillBackground(false);
    auto* tiles = new QHBoxLayout(row);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);

    // Thumbnails decoded off the main thread, shared by the tiles' painters.
    auto thumbnails = std::make_shared<std::map<QString, QImage>>();
    const QFontMetrics nameMetrics(backgroundPickerFont(11, QFont::Medium));
    for (const WallpaperPreset& preset : wallpaperPresets()) {
        // Leaves 6 around the content and 5 between thumbnail and name: 78 + 12 gives a width of
        // 90, and a line height of 14 gives 46 + 5 + 14 + 12 = 77.
        const QSize size(kWallpaperThumbnail.width() + 12,
                         kWallpaperThumbnail.height() + 5 + nameMetrics.height() + 12);
        // The painter holds a share of the map, so thumbnails that arrive later show up without
        // being handed to the tile. It asks the state for the selected preset during painting, so
        // no selection flag is kept here.
        auto* tile = new PaintedButton(
            size,
            [this, preset, thumbnails](QPainter& p, const QRectF& frame) {
                paintWallpaperTile(p, frame, preset,
                                   m_reads.state().backgroundPresets.selectedWallpaperPresetID ==
                                       preset.id,
                                   *thumbnails);
            },
            [this, id = preset.id] { m_backgroundLook.selectWallpaperPreset(id); }, row);
        tile->setObjectName(preset.id);
        tile->setToolTip(preset.name);
        tile->setAccessibleName(preset.name);
        tiles->addWidget(tile);
        m_tiles.push_back(tile);
    }
    // The scroll area won't resize the row, so it must have its full size before it is handed
    // over.
    row->adjustSize();
    scroll->setWidget(row);
    scroll->setFixedHeight(row->sizeHint().height());
    // The last 12 % of the visible row fades out, hinting at the tiles beyond the edge; a
    // scroll moves the edge over other tiles, so every tile paints again.
    for (QWidget* tile : m_tiles)
        static_cast<PaintedButton*>(tile)->setFadeViewport(scroll->viewport());
    // `update` has several overloads; the empty `qOverload` picks the one without arguments, and
    // the scroll value is dropped. Updating the row repaints the tiles that lie on it.
    connect(scroll->horizontalScrollBar(), &QScrollBar::valueChanged, row,
            qOverload<>(&QWidget::update));
    layout->addWidget(scroll);
    m_scroll = scroll;

    decodeThumbnails(pictures, thumbnails);
}

void WallpaperPresetPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Besides guarding `front`, this keeps the upper bound of the clamp at 1 or more, as
    // `std::clamp` requires.
    if (m_tiles.empty())
        return;
    // Whole tiles only: the row's visible width ends at a tile's right edge.
    const int spacing = 8;
    // The spacing must equal the one set on the tile layout in the constructor, or the row would
    // end in the middle of a tile.
    const int step = m_tiles.front()->width() + spacing;
    // The last tile has no gap after it, so one gap is added before dividing and taken off again
    // below. At a width of 300 the step is 98, 308 / 98 gives 3 tiles, and the maximum becomes
    // 286. A picker narrower than one tile still asks for one.
    const int whole = std::clamp((width() + spacing) / step, 1, int(m_tiles.size()));
    m_scroll->setMaximumWidth(whole * step - spacing);
}

void WallpaperPresetPicker::decodeThumbnails(
    const std::shared_ptr<BackgroundPictures>& pictures,
    const std::shared_ptr<std::map<QString, QImage>>& thumbnails)
{
    // Paths are looked up before the job starts, so the job carries plain strings and leaves
    // `pictures` alone. A preset without a bundled picture is left out and keeps its gradient or
    // blank.
    std::vector<std::pair<QString, QString>> paths;
    for (const WallpaperPreset& preset : wallpaperPresets())
        if (preset.imageResourceName && pictures)
            if (auto path = pictures->bundledWallpaperPath(*preset.imageResourceName))
                paths.emplace_back(preset.id, *path);
    QPointer<WallpaperPresetPicker> self(this);
    // One job decodes the pictures in turn and posts them one at a time, so tiles fill in as they
    // become ready. The captured copies let it run on after the picker is gone.
    startOnPool(*QThreadPool::globalInstance(), [self, paths, thumbnails] {
        for (const auto& [id, path] : paths) {
            QImageReader reader(path);
            // The size is asked for before decoding so that the reader can deliver a reduced
            // picture. The target is twice the thumbnail, 156 by 92, for dense displays: a 6000 by
            // 4000 picture comes out at 156 by 104. If the size can't be told, the picture is
            // decoded in full.
            const QSize full = reader.size();
            if (full.isValid())
                reader.setScaledSize(
                    full.scaled(kWallpaperThumbnail * 2, Qt::KeepAspectRatioByExpanding));
            // A failed read gives a null image. It is stored like the others, and the tile painter
            // treats it as no picture.
            QImage image = reader.read();
            // The map is written on the main thread, where the tiles read it, so it needs no lock.
            // The pointer is tested there too, since the picker may have been destroyed during
            // decoding.
            invokeOnThreadOf(QCoreApplication::instance(),
                             [self, thumbnails, id, image = std::move(image)] {
                                 if (!self)
                                     return;
                                 (*thumbnails)[id] = image;
                                 self->refresh();
                             });
        }
    });
}

void WallpaperPresetPicker::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (QWidget* tile : m_tiles)
        tile->update();
}

// --- gradients -------------------------------------------------------------------------------

GradientPresetPicker::GradientPresetPicker(const EditorReadPort& reads,
                                           BackgroundLookController& backgroundLook,
                                           QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(pickerTitle(QStringLiteral("Gradient presets"), this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The tiles' fixed geometry, whatever the handles hold.
    const GradientRenderControls thumbnail{{0.08, 0.15}, {0.92, 0.85}, {0.5, 0.5},
                                           {0.86, 0.52}, {0.5, 0.5},   0};
    int index = 0;
    for (const GradientPreset& preset : gradientPresets()) {
        // The painter and the click handler hold references to the read port and the look
        // controller, so both must outlive the tile.
        auto* tile = new PaintedButton(
            QSize(48, 34),
            [&reads, preset, thumbnail](QPainter& p, const QRectF& frame) {
                const BackgroundPresetState& presets = reads.state().backgroundPresets;
                QPainterPath clip;
                clip.addRoundedRect(frame, 7, 7);
                p.save();
                p.setClipPath(clip);
                // The colours come from the preset but the style from the state, so the tiles all
                // follow the selected gradient style and need a repaint when it changes.
                drawGradientBackground(p, frame, qColors(preset.colors),
                                       presets.selectedGradientStyle, thumbnail);
                QFont label = backgroundPickerFont(9, QFont::DemiBold);
                const QString name = preset.name.toUpper();
                const double available = frame.width() - 8;
                const double natural = QFontMetricsF(label).horizontalAdvance(name);
                // Shrinks a name that is too wide in proportion: 50 wide in the 40 available gives
                // 9 * 40 / 50 = 7.2 points. The size stops at 4.05 points, reached at a width of
                // about 89; a longer name runs on and is cut by the clip.
                if (natural > available)
                    label.setPointSizeF(std::max(9 * available / natural, 9 * 0.45));
                p.setFont(label);
                const QRectF line(4, 0, frame.width() - 8, frame.height() - 2);
                // A dark copy one unit lower goes down first, so the light name stays readable on
                // pale gradients.
                p.setPen(palette::black(0.55));
                p.drawText(line.translated(0, 1), Qt::AlignLeft | Qt::AlignBottom, name);
                p.setPen(palette::white(0.9));
                p.drawText(line, Qt::AlignLeft | Qt::AlignBottom, name);
                p.restore();
                if (presets.selectedGradientPresetID == preset.id) {
                    // The inset of 0.7 is half the pen's width, so the outline's outer edge meets
                    // the tile's edge and isn't cut off.
                    p.setPen(QPen(palette::white(0.9), 1.4));
                    p.setBrush(Qt::NoBrush);
                    p.drawRoundedRect(frame.adjusted(0.7, 0.7, -0.7, -0.7), 7, 7);
                }
            },
            [&backgroundLook, preset] { backgroundLook.selectGradientPreset(preset); }, this);
        tile->setObjectName(preset.id);
        tile->setToolTip(preset.name);
        // Five tiles to a row: index 7 goes to row 1, column 2.
        grid->addWidget(tile, index / 5, index % 5);
        m_tiles.push_back(tile);
        ++index;
    }
    layout->addLayout(grid);
}

void GradientPresetPicker::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (QWidget* tile : m_tiles)
        tile->update();
}

// --- colours ---------------------------------------------------------------------------------

ColorPresetPicker::ColorPresetPicker(const EditorReadPort& reads,
                                     BackgroundLookController& backgroundLook, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_backgroundLook(backgroundLook)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(pickerTitle(QStringLiteral("Color presets"), this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const auto& colors = colorPresets();
    for (int index = 0; index < int(colors.size()); ++index) {
        const RGBAColorData colour = colors[std::size_t(index)];
        auto* swatch = new PaintedButton(
            QSize(20, 20),
            [this, index, colour](QPainter& p, const QRectF& frame) {
                // A circle 18 across in a cell of 20 leaves one unit around it for smooth edges.
                const QRectF circle(frame.center() - QPointF(9, 9), QSizeF(18, 18));
                p.setPen(Qt::NoPen);
                p.setBrush(colour.qColor());
                p.drawEllipse(circle);
                // An empty result equals no index, so a custom colour leaves the swatches
                // unmarked. The search runs again for each swatch painted, which keeps the mark
                // tied to the state.
                const bool selected = markedSwatch() == index;
                p.setPen(QPen(palette::white(selected ? 0.92 : 0.22), selected ? 1.5 : 1));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
            },
            [this, colour] { m_backgroundLook.setBackgroundColour(colour); }, this);
        swatch->setObjectName(QStringLiteral("colorPreset%1").arg(index));
        // Ten swatches to a row: index 23 goes to row 2, column 3.
        grid->addWidget(swatch, index / 10, index % 10);
        m_swatches.push_back(swatch);
    }
    layout->addLayout(grid);

    auto* custom = new QHBoxLayout;
    custom->setSpacing(8);
    // Reads the same state colour and writes through the same setter as the swatches, so a custom
    // colour that matches a preset marks that preset's swatch at the next repaint.
    m_well = new InspectorColourWell(
        EditorBinding<QColor>{[this] { return m_reads.state().look.backgroundColor.qColor(); },
                              [this](QColor colour) {
                                  m_backgroundLook.setBackgroundColour(
                                      RGBAColorData::fromQColor(colour));
                              }},
        true, this);
    m_well->setObjectName(QStringLiteral("customBackgroundColorWell"));
    custom->addWidget(m_well);
    auto* label = new QLabel(QStringLiteral("Custom Color"), this);
    label->setFont(backgroundPickerFont(11, QFont::Medium));
    custom->addWidget(label);
    custom->addStretch(1);
    layout->addLayout(custom);
}

// Returns the first preset that matches the background colour, so two equal presets would give one
// mark. Selection is worked out from the colour itself; no chosen index is stored.
std::optional<int> ColorPresetPicker::markedSwatch() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const RGBAColorData& current = m_reads.state().look.backgroundColor;
    const auto& colors = colorPresets();
    for (std::size_t i = 0; i < colors.size(); ++i)
        if (isSameColor(colors[i], current))
            return int(i);
    return std::nullopt;
}

void ColorPresetPicker::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (QWidget* swatch : m_swatches)
        swatch->update();
    m_well->update();
}

// --- image and video -------------------------------------------------------------------------

BackgroundMediaPicker::BackgroundMediaPicker(const EditorReadPort& reads, ImportController& imports,
                                             EditorMediaType kind, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_imports(imports), m_kind(kind)
{
    const bool image = kind == EditorMediaType::image;
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(pickerTitle(
        image ? QStringLiteral("Background image") : QStringLiteral("Background video"), this));
    m_choose = new QPushButton(
        image ? QStringLiteral("Set Custom Wallpaper") : QStringLiteral("Set Custom Video"), this);
    m_choose->setFont(backgroundPickerFont(11, QFont::Medium));
    // Keeps the button at the width of its text instead of stretching it across the pane.
    m_choose->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    layout->addWidget(m_choose);
    m_fileName = new QLabel(this);
    m_fileName->setFont(backgroundPickerFont(11, QFont::Normal));
    QPalette p = m_fileName->palette();
    p.setColor(QPalette::WindowText, palette::white(0.58));
    m_fileName->setPalette(p);
    layout->addWidget(m_fileName);

    connect(m_choose, &QPushButton::clicked, this, [this, image] {
        const QString filter = image ? QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.tif "
                                                      "*.tiff *.webp *.gif *.bmp)")
                                     : QStringLiteral("Movies (*.mov *.mp4 *.m4v)");
        // Blocks in an event loop of its own until the dialog closes. Cancelling gives an empty
        // path, and then nothing is imported.
        const QString path = QFileDialog::getOpenFileName(
            this, m_choose->text(), {}, filter, nullptr, QFileDialog::DontUseNativeDialog);
        if (!path.isEmpty())
            m_imports.importPickedBackgroundFile(QUrl::fromLocalFile(path), m_kind);
    });
    // Fills in or hides the file name at once, so the label is right before the first outside
    // refresh.
    refresh();
}

QString BackgroundMediaPicker::fileNameText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // `isHidden` reports an explicit hide, while `isVisible` would also be false as long as the
    // pane itself isn't on screen. The name can thus be read before the picker is shown.
    return m_fileName->isHidden() ? QString() : m_fileName->text();
}

void BackgroundMediaPicker::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const BackgroundMediaState& media = m_reads.state().backgroundMedia;
    const auto& url = m_kind == EditorMediaType::image ? media.uploadedBackgroundURL
                                                       : media.uploadedBackgroundVideoURL;
    // Only the last part of the path is shown: "/a/b/Sky.png" gives "Sky.png". Without a file the
    // label is hidden, and a hidden label takes no room in the layout.
    m_fileName->setText(url ? QFileInfo(url->path()).fileName() : QString());
    m_fileName->setHidden(!url);
}

// Draws the drop hint while an accepted drag is over the picker. Child widgets paint after their
// parent, so the button and the file name stay on top of it.
void BackgroundMediaPicker::paintEvent(QPaintEvent*)
{
    if (!m_dropTargeted)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pulled in by 1 so that the outer half of the 1.2 wide outline, 0.6, stays inside the widget.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::black(0.26));
    p.drawRoundedRect(area, 8, 8);
    QPen dash(palette::white(0.45), 1.2);
    // Qt measures dashes in pen widths, so dividing by 1.2 gives 5 units drawn and 4 left open. A
    // new pen width needs the same divisor here.
    dash.setDashPattern({5 / 1.2, 4 / 1.2});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(area, 8, 8);
    const QString text = m_kind == EditorMediaType::image
                             ? QStringLiteral("Drop image to set background")
                             : QStringLiteral("Drop video to set background");
    // The font must be set before the text is measured, since the label's size comes from the
    // painter's current metrics. The additions leave 10 at either side and 6 above and below.
    p.setFont(backgroundPickerFont(11, QFont::DemiBold));
    const QSizeF size(p.fontMetrics().horizontalAdvance(text) + 20, p.fontMetrics().height() + 12);
    const QRectF label(area.center() - QPointF(size.width(), size.height()) / 2, size);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::black(0.35));
    p.drawRoundedRect(label, 7, 7);
    p.setPen(palette::white(0.9));
    p.drawText(label, Qt::AlignCenter, text);
}

void BackgroundMediaPicker::dragEnterEvent(QDragEnterEvent* event)
{
    // Leaving the event unaccepted means Qt delivers no drop from this drag here. The test doesn't
    // look at the picker's kind; that goes to the import controller with the drop.
    if (!event->mimeData() || !DroppedMediaFiles::accepts(*event->mimeData()))
        return;
    event->acceptProposedAction();
    m_dropTargeted = true;
    update();
}

void BackgroundMediaPicker::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropTargeted = false;
    update();
}

void BackgroundMediaPicker::dropEvent(QDropEvent* event)
{
    // A drop ends the drag without a leave event, so the hint has to be cleared here as well.
    m_dropTargeted = false;
    update();
    // The drop is accepted only if the import controller reports that it took the data, so the
    // drag's source isn't told of a success that didn't happen.
    if (event->mimeData() && m_imports.handleBackgroundPickerDrop(*event->mimeData(), m_kind))
        event->acceptProposedAction();
}

} // namespace frambolt
