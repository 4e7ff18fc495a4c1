/*
 * Draws the shared look of the account windows: a header that drags the window, a rounded dark
 * background, and helpers for labels, banners, icons, scroll areas and metric tiles. The helpers
 * fall into two groups: some build a widget owned by the given parent, others restyle one the
 * caller already has. Colours are fixed light tones on dark, not taken from the system theme.
 */
#include "app/windows/account/account_window_chrome.h"

#include "editor/ui/editor_icons.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <QApplication>

namespace frambolt {

void WindowHeaderDragRegion::mousePressEvent(QMouseEvent* event)
{
    // The native handle is null until the window has been created, and `startSystemMove` answers
    // false where the platform cannot do it; both cases fall through to the normal handling.
    if (event->button() == Qt::LeftButton && window()->windowHandle() &&
        window()->windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

AccountWindowBackground::AccountWindowBackground(double topAlpha, double bottomAlpha,
                                                 QWidget* parent)
    : QWidget(parent), m_topAlpha(topAlpha), m_bottomAlpha(bottomAlpha)
{
}

void AccountWindowBackground::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one pixel outline on pixel centres. A widget 100 wide gives
    // edges at 0.5 and 99.5, so the stroke fills the first and last pixel columns without being
    // blurred or cut off.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, 18, 18);
    p.fillPath(shape, QColor::fromRgbF(0.11f, 0.11f, 0.13f, 0.94f));
    // Runs diagonally, so the top alpha applies at the top left corner and the bottom alpha at the
    // bottom right.
    QLinearGradient shade(area.topLeft(), area.bottomRight());
    shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, float(m_topAlpha)));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, float(m_bottomAlpha)));
    p.fillPath(shape, shade);
    QPen outline(QColor::fromRgbF(1, 1, 1, 0.1f), 1);
    // A cosmetic pen keeps its width whatever scaling the painter has.
    outline.setCosmetic(true);
    p.setPen(outline);
    p.drawPath(shape);
}

namespace accountui {

QLabel* coloredText(const QString& content, int pixelSize, int weight, const QColor& color,
                    QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    // The colour goes through the palette, not a style sheet, so the label keeps the font set
    // above.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel* text(const QString& content, int pixelSize, int weight, double opacity, QWidget* parent)
{
    return coloredText(content, pixelSize, weight, QColor::fromRgbF(1, 1, 1, float(opacity)),
                       parent);
}

void styleBanner(QLabel& label, const QColor& color)
{
    // The fill is the text colour at a tenth of full opacity, so one colour defines the whole
    // banner.
    QColor fill = color;
    fill.setAlphaF(0.1f);
    label.setWordWrap(true);
    // The names must include alpha: plain RGB names would turn the faint fill solid and make the
    // text unreadable on it.
    label.setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px;"
                                       " padding: 10px; font-size: 12px; }")
                            .arg(color.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
}

QPixmap symbol(const QString& name, int size, const QColor& color)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Allocated in device pixels but drawn in logical ones: size 16 at ratio 2 gives 32 by 32
    // pixels, while the icon is still drawn into a 16 by 16 square.
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it is cleared before painting.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    editor_icons::drawIcon(p, name, QRectF(0, 0, size, size), color);
    return picture;
}

QString unconfiguredText()
{
    return QStringLiteral("AI usage needs a configured Frambolt cloud project.");
}

void styleScrollArea(QWidget& area)
{
    // The two child selectors reach the viewport and the widget inside it, which would otherwise
    // paint their own background over the window's.
    area.setStyleSheet(QStringLiteral(
        "QAbstractScrollArea { background: transparent; border: none; }"
        " QAbstractScrollArea > QWidget { background: transparent; }"
        " QAbstractScrollArea > QWidget > QWidget { background: transparent; }"
        " QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
        " QScrollBar::handle:vertical { background: rgba(255,255,255,56); border-radius: 2px;"
        " min-height: 24px; }"
        " QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
        " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
}

void styleBorderlessButton(QWidget& button, double opacity)
{
    button.setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: "
                       "rgba(255,255,255,%1); font-size: 13px; padding: 2px 4px; }"
                       " QPushButton:disabled { color: rgba(255,255,255,90); }"
                       " QPushButton:hover { color: white; }")
            .arg(int(opacity * 255)));
}

QWidget* metricTile(const QString& title, QLabel*& value, QWidget* parent)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("metric"));
    // The rule names the object because `QLabel` derives from `QFrame`; a plain `QFrame` rule
    // would give the labels inside the tile its fill as well.
    tile->setStyleSheet(
        QStringLiteral("QFrame#metric { background: rgba(0,0,0,41); border-radius: 8px; }"));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 9, 10, 9);
    column->setSpacing(4);
    column->addWidget(text(title.toUpper(), 10, QFont::DemiBold, 0.42, tile));
    // Starts empty and is handed back through the reference for the caller to fill; the tile owns
    // it, so the pointer is valid only as long as the tile.
    value = text({}, 13, QFont::Medium, 0.88, tile);
    // Named after the title as given, not the upper-case form shown, so a lookup by name must use
    // the original spelling.
    value->setObjectName(title);
    value->setWordWrap(true);
    column->addWidget(value);
    return tile;
}

} // namespace accountui

} // namespace frambolt
