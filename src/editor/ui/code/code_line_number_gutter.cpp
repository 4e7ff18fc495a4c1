/*
 * Measures the gutter's width and paints the line numbers right-aligned on a faint background. The
 * lines come from a callback asked on each paint, so the gutter keeps no copy of them that could
 * go stale.
 */
#include "editor/ui/code/code_line_number_gutter.h"

#include "editor/ui/code/code_mode_style.h"
#include "core/main_thread_check.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace frambolt {

int codeGutterThickness(int lineCount, const QFont& font)
{
    // At least two digits are measured, so the width does not jump between 9 and 10 lines. 1200
    // lines measure "8888"; if that is 25.2 wide, the result is 26 + 16 = 42.
    const int digits = std::max(2, int(QString::number(std::max(lineCount, 1)).size()));
    const double width = QFontMetricsF(font).horizontalAdvance(QString(digits, u'8'));
    return std::max(int(std::ceil(width)) + 16, 38);
}

CodeLineNumberGutter::CodeLineNumberGutter(
    std::function<std::vector<CodeGutterLine>()> visibleLines, QWidget* parent)
    : QWidget(parent), m_visibleLines(std::move(visibleLines))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QFont CodeLineNumberGutter::numberFont()
{
    return code_mode_style::font(10.5, QFont::Medium, true);
}

void CodeLineNumberGutter::updateThickness(int lineCount)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Only stores the value; whoever lays out the gutter has to read thickness() and apply it.
    m_thickness = codeGutterThickness(lineCount, numberFont());
}

void CodeLineNumberGutter::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), editor_palette::white(0.035));
    painter.fillRect(QRectF(width() - 1, 0, 1, height()), editor_palette::white(0.08));
    const QFont font = numberFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(editor_palette::white(0.32));
    for (const CodeGutterLine& line : m_visibleLines()) {
        const QString label = QString::number(line.number);
        const double labelWidth = metrics.horizontalAdvance(label);
        // Centres the number in the line's first row: a row 20 high and a font 14 high shift it by
        // 3. The point form of drawText takes the baseline, hence the ascent below.
        const double y = line.top + std::max(0.0, (line.height - metrics.height()) * 0.5);
        painter.drawText(QPointF(width() - labelWidth - 8, y + metrics.ascent()), label);
    }
}

} // namespace frambolt
