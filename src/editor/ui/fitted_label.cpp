/*
 * Keeps the whole text in m_fullText and gives QLabel only what fits. Setting the text or resizing
 * the label runs the fit again from the whole text, so a label cut while narrow regains its words
 * when widened.
 */
#include "editor/ui/fitted_label.h"

#include "core/main_thread_check.h"
#include "editor/ui/fitted_text.h"

#include <QFontMetrics>

#include <cmath>

namespace frambolt {

FittedLabel::FittedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FittedLabel::setFullText(const QString& text)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_fullText = text;
    updateGeometry();
    fit();
}

QSize FittedLabel::minimumSizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {0, QLabel::minimumSizeHint().height()};
}

// Measured from the whole text: QLabel's own width hint would follow the cut text, and a cut label
// would not ask for its full width again.
QSize FittedLabel::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QMargins m = contentsMargins();
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_fullText))) + m.left() +
                m.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

void FittedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void FittedLabel::fit()
{
    const int room = contentsRect().width() - 2 * margin();
    const FittedText fitted = fitTextToWidth(m_fullText, font(), room);
    setText(fitted.text);
    setToolTip(fitted.whole ? QString() : m_fullText);
}

} // namespace frambolt
