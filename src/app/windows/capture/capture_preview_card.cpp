#include "app/windows/capture/capture_preview_card.h"

#include "app/windows/capture/capture_icons.h"
#include "capture/hud/capture_preview_layout.h"
#include "core/main_thread_check.h"

#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace frambolt {
namespace {

QFont uiFont(int pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The close control, which discards the capture (its files go to the Trash): an "xmark" in a
// dark 20 × 20 circle.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(20, 20);
        setFocusPolicy(Qt::NoFocus);
        // It looks like a card's close box, so it says what it does with the capture when
        // pointed at, and to a screen reader.
        setAccessibleName(QStringLiteral("Move to Trash"));
        setToolTip(QStringLiteral("Move to Trash"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.65f));
        painter.drawEllipse(QRectF(rect()));
        const QSizeF icon = capture_icons::iconSize(QStringLiteral("xmark"));
        capture_icons::drawIcon(
            painter, QStringLiteral("xmark"),
            QRectF(QPointF((width() - icon.width()) / 2, (height() - icon.height()) / 2), icon),
            QColor::fromRgbF(1, 1, 1, 0.92f));
    }
};

} // namespace

CapturePreviewInteractionLayer::CapturePreviewInteractionLayer(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click to open in the editor, drag to copy the file elsewhere"));
}

void CapturePreviewInteractionLayer::mousePressEvent(QMouseEvent* event)
{
    // Only the primary button clicks or drags; another button's press ends nothing either.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_mouseDownPoint = event->position();
    m_didStartDrag = false;
}

void CapturePreviewInteractionLayer::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mouseDownPoint || m_didStartDrag || !(event->buttons() & Qt::LeftButton))
        return;
    if (capture_preview::travelStartsDrag(*m_mouseDownPoint, event->position()))
        m_didStartDrag = beginFileDrag(event->position());
}

void CapturePreviewInteractionLayer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_mouseDownPoint) {
        event->ignore();
        return;
    }
    const bool dragged = m_didStartDrag;
    m_mouseDownPoint.reset();
    m_didStartDrag = false;
    if (!dragged && onTap)
        onTap();
}

bool CapturePreviewInteractionLayer::beginFileDrag(QPointF anchorPoint)
{
    if (!fileURL.isValid() || fileURL.isEmpty())
        return false;
    QImage image = dragImage;
    if (image.isNull())
        image =
            QFileIconProvider().icon(QFileInfo(fileURL.toLocalFile())).pixmap(128, 128).toImage();
    const QSizeF size = capture_preview::dragImageSize(width(), QSizeF(image.size()));
    auto* mime = new QMimeData;
    mime->setUrls({fileURL});
    QDrag drag(this);
    drag.setMimeData(mime);
    if (!image.isNull())
        drag.setPixmap(QPixmap::fromImage(
            image.scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    drag.setHotSpot(QPoint(int(size.width() / 2), int(size.height() / 2)));
    Q_UNUSED(anchorPoint);
    // The receiver copies the file; the capture stays where it is.
    if (dragRunner)
        dragRunner(drag, Qt::CopyAction);
    else
        drag.exec(Qt::CopyAction, Qt::CopyAction);
    // However the drag ended (dropped, refused or cancelled), the capture is kept; the action
    // runs after the drag's own event handling has unwound.
    if (onDragEnded)
        QMetaObject::invokeMethod(this, onDragEnded, Qt::QueuedConnection);
    // The release ended the drag, so this press is over.
    m_mouseDownPoint.reset();
    return true;
}

CapturePreviewActionButton::CapturePreviewActionButton(const QString& title,
                                                       const QString& iconName, const QColor& fill,
                                                       QWidget* parent)
    : QAbstractButton(parent), m_iconName(iconName), m_fill(fill)
{
    setText(title);
    setFont(uiFont(11, QFont::DemiBold));
    setFixedHeight(28);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CapturePreviewActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? m_fill.lighter(125) : m_fill);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    const QColor ink = QColor::fromRgbF(1, 1, 1, 0.94f);
    const QSizeF icon = capture_icons::iconSize(m_iconName);
    const QFontMetricsF metrics(font());
    const double available = width() - 20 - icon.width() - 6;
    const QString title = metrics.elidedText(text(), Qt::ElideRight, available);
    const double textWidth = metrics.horizontalAdvance(title);
    double x = (width() - icon.width() - 6 - textWidth) / 2;
    capture_icons::drawIcon(painter, m_iconName,
                            QRectF(QPointF(x, (height() - icon.height()) / 2), icon), ink);
    x += icon.width() + 6;
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
}

CapturePreviewCardView::CapturePreviewCardView(const EditorSession& session,
                                               const QImage& thumbnail, double previewHeight,
                                               Actions actions, double cardRadius, QWidget* parent,
                                               const QString& notice, bool copiedToClipboard)
    : QWidget(parent), m_session(session), m_thumbnail(thumbnail), m_previewHeight(previewHeight),
      m_cardRadius(cardRadius), m_notice(notice), m_copiedToClipboard(copiedToClipboard),
      m_layer(new CapturePreviewInteractionLayer(this)), m_close(new CloseButton(this))
{
    setFixedWidth(int(capture_preview::cardWidth));
    m_layer->setGeometry(0, 0, width(), int(std::lround(previewHeight)));
    m_layer->fileURL = session.sourceURL;
    m_layer->dragImage = thumbnail;
    m_layer->onTap = actions.onOpenEditor;
    m_layer->onDragEnded = actions.onSaveToDesktop;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, int(std::lround(previewHeight)) + 10, 12, 10);
    column->setSpacing(10);
    if (showsCaption()) {
        auto* caption = new QLabel(this->caption(), this);
        caption->setFont(uiFont(11, QFont::Medium));
        caption->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 128);"));
        column->addWidget(caption);
    }
    if (!notice.isEmpty()) {
        auto* line = new QLabel(notice, this);
        line->setObjectName(QStringLiteral("frambolt.capture.preview.notice"));
        line->setWordWrap(true);
        line->setFont(uiFont(11, QFont::Medium));
        line->setStyleSheet(QStringLiteral("color: rgb(255, 159, 10);"));
        column->addWidget(line);
    }
    const QColor indigo = QColor::fromRgbF(0.35f, 0.34f, 0.84f, 0.92f);
    const QColor faint = QColor::fromRgbF(1, 1, 1, 0.1f);
    auto* open = new CapturePreviewActionButton(
        QStringLiteral("Open in Editor"), QStringLiteral("arrow.up.forward.app"), indigo, this);
    auto* save = new CapturePreviewActionButton(
        QStringLiteral("Save to Desktop"), QStringLiteral("square.and.arrow.down"), faint, this);
    open->setToolTip(QStringLiteral("Open the capture in a new editor window"));
    save->setToolTip(QStringLiteral("Keep the capture: move it to the Desktop"));
    connect(open, &QAbstractButton::clicked, this, actions.onOpenEditor);
    connect(save, &QAbstractButton::clicked, this, actions.onSaveToDesktop);
    auto* firstRow = new QHBoxLayout;
    firstRow->setSpacing(8);
    firstRow->addWidget(open);
    if (actions.onAddToExisting) {
        auto* add = new CapturePreviewActionButton(QStringLiteral("Add to Existing"),
                                                   QStringLiteral("plus.rectangle.on.rectangle"),
                                                   faint, this);
        add->setToolTip(QStringLiteral("Add the capture to the open project's timeline"));
        connect(add, &QAbstractButton::clicked, this, *actions.onAddToExisting);
        firstRow->addWidget(add);
        column->addLayout(firstRow);
        column->addWidget(save);
    } else {
        firstRow->addWidget(save);
        column->addLayout(firstRow);
    }
    connect(m_close, &QAbstractButton::clicked, this, actions.onDiscard);
    m_close->move(width() - 8 - m_close->width(), 8);
    m_close->raise();
    adjustSize();
}

QString CapturePreviewCardView::caption() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!showsCaption())
        return {};
    return m_copiedToClipboard ? QStringLiteral("Copied to Clipboard!")
                               : QStringLiteral("Not Copied to Clipboard");
}

QAbstractButton* CapturePreviewCardView::button(const QString& title) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b->text() == title)
            return b;
    return nullptr;
}

void CapturePreviewCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cardRadius, m_cardRadius);
    painter.fillPath(card, QColor::fromRgbF(0, 0, 0, 0.82f));
    painter.setClipPath(card);

    const QRectF preview(0, 0, width(), m_previewHeight);
    if (!m_thumbnail.isNull()) {
        // Scaled to fill the area, cropped by the clip.
        const QSizeF scaled =
            QSizeF(m_thumbnail.size()).scaled(preview.size(), Qt::KeepAspectRatioByExpanding);
        painter.save();
        painter.setClipRect(preview, Qt::IntersectClip);
        painter.drawImage(QRectF(QPointF(preview.center().x() - scaled.width() / 2,
                                         preview.center().y() - scaled.height() / 2),
                                 scaled),
                          m_thumbnail);
        painter.restore();
    } else {
        painter.fillRect(preview, QColor::fromRgbF(0, 0, 0, 0.45f));
    }
    if (showsPlayBadge()) {
        const QPointF centre = preview.center();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.48f));
        painter.drawEllipse(centre, 20, 20);
        const QSizeF icon = capture_icons::iconSize(QStringLiteral("play.fill")) * 1.4;
        capture_icons::drawIcon(
            painter, QStringLiteral("play.fill"),
            QRectF(QPointF(centre.x() - icon.width() / 2 + 1, centre.y() - icon.height() / 2),
                   icon),
            QColor::fromRgbF(1, 1, 1, 0.96f));
    }
    painter.setClipping(false);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(card);
}

} // namespace frambolt
