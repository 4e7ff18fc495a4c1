#include "editor/ui/export/export_text_label.h"

#include "core/main_thread_check.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace frambolt {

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

QFont ExportTextLabel::fittedFont() const
{
    QFont f = font();
    const double natural = QFontMetricsF(f).horizontalAdvance(m_text);
    if (m_minimumScale < 1 && natural > width() && natural > 0)
        f.setPointSizeF(f.pointSizeF() * std::max(double(width()) / natural, m_minimumScale));
    return f;
}

QString ExportTextLabel::shownText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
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
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 1,
                 int(std::ceil(metrics.height())));
}

QSize ExportTextLabel::minimumSizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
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
    p.drawText(rect(), int(m_alignment), shownText());
}

} // namespace frambolt
