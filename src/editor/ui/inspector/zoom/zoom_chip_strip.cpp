#include "editor/ui/inspector/zoom/zoom_chip_strip.h"

#include "editor/frambolt_editor_view.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/rows/inspector_rows.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLinearGradient>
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

QPushButton* chipStripButton(const QString& text, QStyle::StandardPixmap icon, double opacity,
                          QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFont(chipStripFont());
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize({12, 12});
    button->setCursor(Qt::PointingHandCursor);
    const QColor ink = palette::white(opacity);
    button->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,%1); border: none;"
                                         " padding: 2px 4px; background: transparent; }")
                              .arg(ink.alpha()));
    return button;
}

QString chipStyle(bool selected)
{
    return QStringLiteral("QPushButton { color: rgba(255,255,255,%1); background: "
                          "rgba(255,255,255,%2); border: none; border-radius: 12px; padding: 6px "
                          "10px; }")
        .arg(selected ? 242 : 184)
        .arg(selected ? 46 : 20);
}

} // namespace

ZoomChipStrip::ZoomChipStrip(FramboltEditorView& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("zoomKeyframeList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(inspector_rows::kLineSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Zooms"), this);
    title->setFont(inspector_rows::titleFont());
    QPalette titleInk = title->palette();
    titleInk.setColor(QPalette::WindowText, palette::white(0.82));
    title->setPalette(titleInk);
    header->addWidget(title);
    header->addStretch(1);
    m_import =
        chipStripButton(QStringLiteral("Import Trace"), QStyle::SP_FileDialogContentsView, 0.82, this);
    m_add = chipStripButton(QStringLiteral("Add Zoom"), QStyle::SP_FileDialogNewFolder, 0.82, this);
    m_delete = chipStripButton({}, QStyle::SP_TrashIcon, 0.72, this);
    m_delete->setToolTip(QStringLiteral("Delete selected zoom"));
    m_delete->setAccessibleName(QStringLiteral("Delete selected zoom"));
    header->addWidget(m_import);
    header->addWidget(m_add);
    header->addWidget(m_delete);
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
    m_area->setWidgetResizable(false);
    m_area->viewport()->setAutoFillBackground(false);
    m_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Chips fade out over the last 14 % of the strip.
    auto* fade = new QGraphicsOpacityEffect(m_area);
    QLinearGradient mask(0, 0, 1, 0);
    mask.setCoordinateMode(QGradient::ObjectBoundingMode);
    mask.setColorAt(0, Qt::black);
    mask.setColorAt(0.86, Qt::black);
    mask.setColorAt(1, Qt::transparent);
    fade->setOpacity(1);
    fade->setOpacityMask(QBrush(mask));
    m_area->setGraphicsEffect(fade);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 18, 0);
    m_rowLayout->setSpacing(4);
    m_area->setWidget(m_row);
    layout->addWidget(m_area);

    ZoomInspectorBindings& zoom = editor.inspectorBindings().zoom();
    connect(m_add, &QPushButton::clicked, this, [&zoom] { zoom.addZoomKeyframeAtCurrentTime(); });
    connect(m_delete, &QPushButton::clicked, this, [&zoom] { zoom.removeSelectedZoomKeyframe(); });
    connect(m_import, &QPushButton::clicked, this, [this] {
        m_editor.imports().importMouseTraceJSON([this](const TimelineClip& clip) {
            return m_chooser ? m_chooser(clip) : chooseTraceWithDialog(clip);
        });
    });
    refresh();
}

std::optional<QUrl> ZoomChipStrip::chooseTraceWithDialog(const TimelineClip& clip)
{
    const QString folder = clip.sourceURL.isLocalFile()
                               ? QFileInfo(clip.sourceURL.toLocalFile()).absolutePath()
                               : QString();
    const QUrl url = QFileDialog::getOpenFileUrl(this, {}, QUrl::fromLocalFile(folder),
                                                 QStringLiteral("JSON (*.json)"));
    if (url.isEmpty())
        return std::nullopt;
    return url;
}

void ZoomChipStrip::rebuildChips()
{
    for (QPushButton* chip : m_chips)
        chip->deleteLater();
    m_chips.clear();
    while (QLayoutItem* item = m_rowLayout->takeAt(0))
        delete item;
    const auto& keyframes = m_editor.state().zoom.keyframes();
    m_chipIDs.clear();
    for (std::size_t i = 0; i < keyframes.size(); ++i) {
        const QUuid id = keyframes[i].id;
        auto* chip = new QPushButton(QStringLiteral("Zoom %1").arg(i + 1), m_row);
        chip->setFont(chipStripFont());
        chip->setFlat(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setToolTip(QStringLiteral("Jump to zoom %1").arg(i + 1));
        connect(chip, &QPushButton::clicked, this,
                [this, id] { m_editor.inspectorBindings().zoom().selectZoomKeyframe(id); });
        m_rowLayout->addWidget(chip);
        m_chips.push_back(chip);
        m_chipIDs.push_back(id);
    }
    m_row->adjustSize();
    if (!m_chips.empty())
        m_area->setFixedHeight(m_row->sizeHint().height());
}

void ZoomChipStrip::refresh()
{
    const ZoomKeyframeEditor& zoom = m_editor.state().zoom;
    std::vector<QUuid> ids;
    for (const ZelZoomKeyframe& k : zoom.keyframes())
        ids.push_back(k.id);
    if (ids != m_chipIDs)
        rebuildChips();
    const std::optional<QUuid> selected = zoom.selectedKeyframeID();
    const bool hasSelection = zoom.zoomKeyframeIndex(selected).has_value();
    m_delete->setVisible(hasSelection);
    m_empty->setVisible(ids.empty());
    m_area->setVisible(!ids.empty());
    for (std::size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setStyleSheet(chipStyle(selected && m_chipIDs[i] == *selected));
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
    const std::optional<QUuid> selected = m_editor.state().zoom.selectedKeyframeID();
    if (!selected)
        return;
    // The next turn: the chips of a new list are laid out by then.
    QTimer::singleShot(0, this, [this, id = *selected, animated] {
        const auto found = std::ranges::find(m_chipIDs, id);
        if (found == m_chipIDs.end())
            return;
        const QPushButton* chip = m_chips[std::size_t(found - m_chipIDs.begin())];
        QScrollBar* bar = m_area->horizontalScrollBar();
        const int centred = chip->geometry().center().x() - m_area->viewport()->width() / 2;
        const int target = std::clamp(centred, bar->minimum(), bar->maximum());
        if (!animated) {
            bar->setValue(target);
            return;
        }
        auto* glide = new QPropertyAnimation(bar, "value", bar);
        glide->setDuration(160);
        glide->setEasingCurve(QEasingCurve::OutCubic);
        glide->setEndValue(target);
        glide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace frambolt
