/*
 * Builds the zoom list's header buttons and one chip per keyframe, and keeps them in step with the
 * editor state. Clicks go to the zoom bindings or the import controller, and refresh reads the
 * result back. It rebuilds the chips only when the ordered list of keyframe IDs has changed, and
 * otherwise just restyles them. m_chips and m_chipIDs run in parallel, and selection styling and
 * scrolling both rely on equal indices. The owner has to call refresh after changes, since the
 * strip makes no subscription itself.
 */
#include "editor/ui/inspector/zoom/zoom_chip_strip.h"

#include "editor/editor_read_port.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/rows/inspector_button_flow.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/import/import_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace frambolt {

namespace palette = editor_palette;

namespace {

QFont chipStripFont()
{
    QFont font;
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

enum class HeaderSymbol { importTrace, add, trash };

// The header's symbols, drawn in the text's ink: a page with a downward arrow, a plus and a
// bin, 12 points square.
QIcon headerSymbol(HeaderSymbol symbol, const QColor& ink)
{
    // 24 pixels at a ratio of 2 make a canvas of 12 by 12 points, so the coordinates below run
    // from 0 to 12.
    QPixmap pixmap(QSize(24, 24));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (symbol) {
    case HeaderSymbol::importTrace:
        p.drawPolyline(QPolygonF{{7.5, 1}, {2.5, 1}, {2.5, 11}, {9.5, 11}, {9.5, 3}, {7.5, 1}});
        p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
        p.drawPolyline(QPolygonF{{4, 6.5}, {6, 8.5}, {8, 6.5}});
        break;
    case HeaderSymbol::add:
        p.drawLine(QPointF(6, 1.5), QPointF(6, 10.5));
        p.drawLine(QPointF(1.5, 6), QPointF(10.5, 6));
        break;
    case HeaderSymbol::trash:
        p.drawLine(QPointF(1.5, 3), QPointF(10.5, 3));
        p.drawLine(QPointF(4.5, 3), QPointF(5, 1.2));
        p.drawLine(QPointF(7.5, 3), QPointF(7, 1.2));
        p.drawPolyline(QPolygonF{{2.8, 3}, {3.5, 11}, {8.5, 11}, {9.2, 3}});
        p.drawLine(QPointF(5, 5), QPointF(5, 9));
        p.drawLine(QPointF(7, 5), QPointF(7, 9));
        break;
    }
    return QIcon(pixmap);
}

QPushButton* chipStripButton(const QString& text, HeaderSymbol symbol, double opacity,
                             QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFont(chipStripFont());
    const QColor ink = palette::white(opacity);
    button->setIcon(headerSymbol(symbol, ink));
    button->setIconSize({12, 12});
    button->setCursor(Qt::PointingHandCursor);
    // The style sheet takes its alpha from the same ink as the icon, which keeps text and symbol
    // equally strong.
    button->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,%1); border: none;"
                                         " padding: 1px; background: transparent; }")
                              .arg(ink.alpha()));
    return button;
}

// Alphas are out of 255: text at about 95 % when selected and 72 % otherwise, over a fill of 18 %
// or 8 %. The padding is the same in both states, so selecting a chip doesn't change its size or
// shift its neighbours.
QString chipStyle(bool selected)
{
    return QStringLiteral("QPushButton { color: rgba(255,255,255,%1); background: "
                          "rgba(255,255,255,%2); border: none; border-radius: 12px; padding: 6px "
                          "10px; }")
        .arg(selected ? 242 : 184)
        .arg(selected ? 46 : 20);
}

} // namespace

ZoomChipStrip::ZoomChipStrip(const EditorReadPort& reads, InspectorBindingsController& bindings,
                             ImportController& imports, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_bindings(bindings), m_imports(imports)
{
    setObjectName(QStringLiteral("zoomKeyframeList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(inspector_rows::kLineSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Zooms"), this);
    title->setFont(inspector_rows::titleFont());
    QPalette titleInk = title->palette();
    titleInk.setColor(QPalette::WindowText, palette::white(0.82));
    title->setPalette(titleInk);
    header->addWidget(title, 0, Qt::AlignTop);
    header->addStretch(1);
    m_import =
        chipStripButton(QStringLiteral("Import Trace"), HeaderSymbol::importTrace, 0.82, this);
    m_add = chipStripButton(QStringLiteral("Add Zoom"), HeaderSymbol::add, 0.82, this);
    m_delete = chipStripButton({}, HeaderSymbol::trash, 0.72, this);
    m_delete->setToolTip(QStringLiteral("Delete selected zoom"));
    m_delete->setAccessibleName(QStringLiteral("Delete selected zoom"));
    // The buttons keep their titles whole: where the sidebar is too narrow for one line they
    // wrap under each other instead of pushing the pane past its right edge.
    m_buttons = new InspectorButtonFlow(2, this);
    m_buttons->addButton(m_import);
    m_buttons->addButton(m_add);
    m_buttons->addButton(m_delete);
    header->addWidget(m_buttons);
    layout->addLayout(header);

    m_empty = new QLabel(QStringLiteral("No zooms yet. Add one at the current playhead."), this);
    QFont emptyFont;
    emptyFont.setPointSizeF(11);
    m_empty->setFont(emptyFont);
    m_empty->setWordWrap(true);
    QPalette emptyInk = m_empty->palette();
    emptyInk.setColor(QPalette::WindowText, palette::white(0.5));
    m_empty->setPalette(emptyInk);
    layout->addWidget(m_empty);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("zoomChipArea"));
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps the size rebuildChips gives it. A resizable widget would be fitted to the
    // viewport instead of keeping its own width.
    m_area->setWidgetResizable(false);
    m_area->viewport()->setAutoFillBackground(false);
    m_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Chips fade out over the last 14 % of the strip, into the pane's background.
    m_fade = new QWidget(m_area);
    // The fade lies on top of the last visible chips, so clicks have to pass through it.
    m_fade->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both filters lead to eventFilter: the fade is painted there, and the area's resizes place it
    // there.
    m_fade->installEventFilter(this);
    m_area->installEventFilter(this);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 18, 0);
    m_rowLayout->setSpacing(4);
    // The scroll area takes ownership of the row. Qt requires the row's layout to be set before
    // this call.
    m_area->setWidget(m_row);
    layout->addWidget(m_area);

    ZoomInspectorBindings& zoom = bindings.zoom();
    // The lambdas refer to the bindings' zoom object directly, so the bindings have to outlive
    // this strip.
    connect(m_add, &QPushButton::clicked, this, [&zoom] { zoom.addZoomKeyframeAtCurrentTime(); });
    connect(m_delete, &QPushButton::clicked, this, [&zoom] { zoom.removeSelectedZoomKeyframe(); });
    connect(m_import, &QPushButton::clicked, this, [this] {
        // m_chooser is looked up when the import asks for a file, so a chooser set after
        // construction still takes effect. Without one the dialog is used.
        m_imports.importMouseTraceJSON([this](const TimelineClip& clip, const QUrl& startFolder) {
            return m_chooser ? m_chooser(clip, startFolder) : chooseTraceWithDialog(startFolder);
        });
    });
    refresh();
}

std::optional<QUrl> ZoomChipStrip::chooseTraceWithDialog(const QUrl& startFolder)
{
    QFileDialog dialog(this, {}, startFolder.toLocalFile(), QStringLiteral("JSON (*.json)"));
    dialog.setObjectName(QStringLiteral("mouseTraceOpenPanel"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A cancelled dialog and an empty selection both come back as no file. The dialog is modal and
    // runs its own event loop until it closes.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().first();
}

bool ZoomChipStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::Resize) {
        // An area 300 wide gets a fade 42 wide, starting at x = 258. Raising it keeps it above the
        // viewport.
        const int width = int(m_area->width() * 0.14);
        m_fade->setGeometry(m_area->width() - width, 0, width, m_area->height());
        m_fade->raise();
    } else if (watched == m_fade && event->type() == QEvent::Paint) {
        QPainter p(m_fade);
        const QColor base = palette().color(QPalette::Window);
        QLinearGradient fade(0, 0, m_fade->width(), 0);
        // The transparent end uses the background's own colour with alpha 0, so the blend doesn't
        // pass through a darker tint.
        fade.setColorAt(0, QColor(base.red(), base.green(), base.blue(), 0));
        fade.setColorAt(1, base);
        p.fillRect(m_fade->rect(), fade);
        // The fade's painting is complete, so its own paint handler is skipped. Resizes of the
        // area go on to normal handling.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ZoomChipStrip::rebuildChips()
{
    // Deletion waits for the event loop, so a chip stays valid even if the rebuild happens inside
    // its own click.
    for (QPushButton* chip : m_chips)
        chip->deleteLater();
    m_chips.clear();
    // takeAt hands over the layout item, which has to be deleted here. This doesn't delete the
    // chip it refers to.
    while (QLayoutItem* item = m_rowLayout->takeAt(0))
        delete item;
    const auto& keyframes = m_reads.state().zoom.keyframes();
    m_chipIDs.clear();
    // Titles count from 1 by position. The click captures the ID and not the index, so it names
    // the same keyframe whatever its position.
    for (std::size_t i = 0; i < keyframes.size(); ++i) {
        const QUuid id = keyframes[i].id;
        auto* chip = new QPushButton(QStringLiteral("Zoom %1").arg(i + 1), m_row);
        chip->setFont(chipStripFont());
        chip->setFlat(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setToolTip(QStringLiteral("Jump to zoom %1").arg(i + 1));
        connect(chip, &QPushButton::clicked, this,
                [this, id] { m_bindings.zoom().selectZoomKeyframe(id); });
        m_rowLayout->addWidget(chip);
        chip->show(); // counted by the row's size now, not on the next turn
        m_chips.push_back(chip);
        m_chipIDs.push_back(id);
    }
    // The layout has to be up to date before the row takes its size from it, and the area's height
    // below follows from that size.
    m_rowLayout->activate();
    m_row->adjustSize();
    // With no chips the previous height stays; refresh hides the area in that case.
    if (!m_chips.empty())
        m_area->setFixedHeight(m_row->sizeHint().height());
}

void ZoomChipStrip::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ZoomKeyframeEditor& zoom = m_reads.state().zoom;
    std::vector<QUuid> ids;
    for (const ZelZoomKeyframe& k : zoom.keyframes())
        ids.push_back(k.id);
    // The order counts too. If the second of three keyframes goes, the IDs differ and the old
    // "Zoom 3" is rebuilt as "Zoom 2". Edits that leave the IDs alone keep the existing buttons.
    if (ids != m_chipIDs)
        rebuildChips();
    const std::optional<QUuid> selected = zoom.selectedKeyframeID();
    // A selected ID that is no longer in the list counts as no selection, which hides the trash
    // button.
    const bool hasSelection = zoom.zoomKeyframeIndex(selected).has_value();
    m_delete->setVisible(hasSelection);
    // The flow has to be arranged again, because the trash button may just have appeared or gone.
    m_buttons->relayout();
    m_empty->setVisible(ids.empty());
    m_area->setVisible(!ids.empty());
    for (std::size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setStyleSheet(chipStyle(selected && m_chipIDs[i] == *selected));
    // The first valid selection is brought into view without a glide. After that only a changed
    // selection scrolls, so a refresh for another reason leaves the user's own scroll position
    // alone.
    if (!m_scrolledOnce && hasSelection) {
        m_scrolledOnce = true;
        m_shownSelection = selected;
        scrollSelectedIntoView(false);
    } else if (selected != m_shownSelection) {
        m_shownSelection = selected;
        scrollSelectedIntoView(true);
    }
}

void ZoomChipStrip::scrollSelectedIntoView(bool animated)
{
    const std::optional<QUuid> selected = m_reads.state().zoom.selectedKeyframeID();
    if (!selected)
        return;
    // The next turn: the chips of a new list are laid out by then.
    QTimer::singleShot(0, this, [this, id = *selected, animated] {
        // The list may have been rebuilt since the call, so the chip is found again by ID, and
        // nothing happens if it has gone.
        const auto found = std::ranges::find(m_chipIDs, id);
        if (found == m_chipIDs.end())
            return;
        const QPushButton* chip = m_chips[std::size_t(found - m_chipIDs.begin())];
        QScrollBar* bar = m_area->horizontalScrollBar();
        // Puts the chip's centre in the middle of the viewport. With a viewport 300 wide, a centre
        // at x = 400 gives 250, while one at x = 30 gives -120, which the clamp raises to the
        // bar's minimum.
        const int centred = chip->geometry().center().x() - m_area->viewport()->width() / 2;
        const int target = std::clamp(centred, bar->minimum(), bar->maximum());
        if (!animated) {
            bar->setValue(target);
            return;
        }
        // No start value is set, so the glide begins at the bar's current position. It deletes
        // itself when done, and as a child of the bar it goes with it if the bar is destroyed
        // first.
        auto* glide = new QPropertyAnimation(bar, "value", bar);
        glide->setDuration(160);
        glide->setEasingCurve(QEasingCurve::OutCubic);
        glide->setEndValue(target);
        glide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace frambolt
