/*
 * Turns a message's text into a bubble width, measuring it on the first request and answering
 * repeats from a shared cache while the entry lasts.
 */
#include "editor/ui/assistant/assistant_bubble_width.h"

#include "editor/ui/assistant/assistant_pane_style.h"

#include <QCache>
#include <QFontMetricsF>
#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

int g_measured = 0;

QCache<QString, QSizeF>& measurementCache()
{
    static QCache<QString, QSizeF> cache(2048);
    return cache;
}

} // namespace

double assistantBubbleWidth(const QString& text, bool showsInlineThinking,
                            bool showsProgressDetails)
{
    if (showsProgressDetails)
        return kAssistantBubbleMaximumWidth;
    const QString measured = showsInlineThinking ? QStringLiteral("Starting reply") : text;
    const double extra = showsInlineThinking ? 20 : 0;
    const double maximum = std::max(236.0 - extra, 1.0);
    // Base64 has no '|', so the text can't run into the other fields of the key. The font is fixed
    // below, so the key leaves it out.
    const QString key = QStringLiteral("project-chat-bubble-v1|") +
                        QString::fromLatin1(measured.toUtf8().toBase64()) + QLatin1Char('|') +
                        QString::asprintf("%.2f", maximum) + QLatin1Char('|') +
                        QString::asprintf("%.2f", extra);
    QCache<QString, QSizeF>& cache = measurementCache();
    double width = 0;
    if (const QSizeF* hit = cache.object(key)) {
        width = hit->width();
    } else {
        const QFontMetricsF metrics(assistant_style::font(11.5, QFont::Medium));
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, maximum, 1e7),
                                                   Qt::TextWordWrap | Qt::AlignLeft, measured);
        auto* size = new QSizeF(std::ceil(bounds.width()), std::ceil(bounds.height()));
        // Read before insert(), which hands ownership of the object to the cache.
        width = size->width();
        cache.insert(key, size);
        ++g_measured;
    }
    // A text 100 wide gives 0 + 100 + 24 = 124; one 12 wide gives 36 and is raised to 44.
    return std::clamp(extra + width + 24, kAssistantBubbleMinimumWidth,
                      kAssistantBubbleMaximumWidth);
}

int assistantBubbleMeasurementCount()
{
    return g_measured;
}

} // namespace frambolt
