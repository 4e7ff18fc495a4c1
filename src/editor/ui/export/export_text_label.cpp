/*
 * Draws one text either on a single line, shrunk to a minimum scale and then elided, or wrapped
 * over several lines; m_wrap chooses the path. paintEvent() and shownText() share fittedFont() and
 * wrappedLines(), so the reported text is the one painted. The widget's own font keeps its full
 * size, and the fitted one is worked out anew from the current width on each call.
 */
#include "editor/ui/export/export_text_label.h"

#include "core/main_thread_check.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace frambolt {

// Scales the given size by 0.75, so 11 becomes 8.25 points; shownPointSize() divides by the same
// factor and must change with it.
QFont exportDesignFont(double points, QFont::Weight weight)
{
    QFont f;
    f.setPointSizeF(points * 0.75);
    f.setWeight(weight);
    return f;
}

ExportTextLabel::ExportTextLabel(double points, QFont::Weight weight, QColor color, QWidget* parent)
    : QWidget(parent), m_color(color)
{
    setFont(exportDesignFont(points, weight));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ExportTextLabel::setText(const QString& text)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ExportTextLabel::setColor(const QColor& color)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_color = color;
    update();
}

void ExportTextLabel::setWordWrap(bool wrap)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_wrap = wrap;
    QSizePolicy policy(QSizePolicy::Preferred, wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    // Layouts ask for heightForWidth() only when the policy carries this flag; without it a
    // wrapped label would not grow in height as it gets narrower.
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QStringList ExportTextLabel::wrappedLines(int width) const
{
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // minimumSizeHint() passes a width of 0, hence the floor of 1. Wrapping happens only
        // between words, so a longer word stays whole; trimming drops the space at the break,
        // which would shift centred lines.
        line.setLineWidth(std::max(width, 1));
        lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int ExportTextLabel::heightForWidth(int width) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_wrap)
        return QWidget::heightForWidth(width);
    const auto lines = std::max<qsizetype>(wrappedLines(width).size(), 1);
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * double(lines)));
}

QFont ExportTextLabel::fittedFont() const
{
    QFont f = font();
    if (m_wrap)
        return f;
    // With a natural width of 200 and a minimum scale of 0.5, a label 150 wide uses 0.75, while
    // one 80 wide stops at 0.5 and leaves the rest to the elide mode.
    const double natural = QFontMetricsF(f).horizontalAdvance(m_text);
    if (m_minimumScale < 1 && natural > width() && natural > 0)
        f.setPointSizeF(f.pointSizeF() * std::max(double(width()) / natural, m_minimumScale));
    return f;
}

QString ExportTextLabel::shownText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_wrap)
        return wrappedLines(width()).join(QLatin1Char('\n'));
    return QFontMetricsF(fittedFont()).elidedText(m_text, m_elide, width());
}

double ExportTextLabel::shownPointSize() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return fittedFont().pointSizeF() / 0.75;
}

QSize ExportTextLabel::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QFontMetricsF metrics(font());
    // Measured with the full-size font, so the hint does not depend on the current width. Given
    // this width, fittedFont() has nothing to shrink.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 1,
                 int(std::ceil(metrics.height())));
}

QSize ExportTextLabel::minimumSizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A wrapped text may be as narrow as its layout likes; it grows in height instead.
    if (m_wrap)
        return QSize(0, heightForWidth(0));
    // Text that is never cut claims the width of its smallest size.
    const double natural = QFontMetricsF(font()).horizontalAdvance(m_text);
    const int width = m_elide == Qt::ElideNone ? int(std::ceil(natural * m_minimumScale)) : 0;
    return QSize(width, sizeHint().height());
}

void ExportTextLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(fittedFont());
    p.setPen(m_color);
    if (!m_wrap) {
        p.drawText(rect(), int(m_alignment), shownText());
        return;
    }
    // Lines stack from the top at the spacing heightForWidth() counts with, so only the horizontal
    // part of the alignment applies.
    const double lineSpacing = QFontMetricsF(font()).lineSpacing();
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    double y = 0;
    for (const QString& line : wrappedLines(width())) {
        p.drawText(QRectF(0, y, width(), lineSpacing), int(horizontal | Qt::AlignVCenter), line);
        y += lineSpacing;
    }
}

} // namespace frambolt
