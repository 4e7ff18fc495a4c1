/*
 * Wraps an HTML fragment into a full page and turns it into an image by one of two routes. The
 * browser route clamps the scale and hands the page to the renderer service; the text route lays
 * the page out with QTextDocument and paints it into a transparent image. Both use the same
 * wrapping, but just the text route passes a font size into it. Neither route falls over to the
 * other: a caller that gets nothing from the first has to ask for the second.
 */
#include "render/text/html_annotation_snapshot.h"

#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

const QString kDefaultElement = QStringLiteral(
    "<div style='font: 600 20px -apple-system, SF Pro Display, Inter, sans-serif; color: "
    "white;'>HTML Element</div>");

bool matches(const QString& pattern, const QString& text)
{
    const QRegularExpression expression(pattern,
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
    return expression.isValid() && expression.match(text).hasMatch();
}

// The shortest decimal that reads back as `value`, always with a fractional part.
QString decimal(double value)
{
    // 20 becomes "20.0" and 12.5 stays as it is; a value written with an exponent gets no suffix,
    // which would make it unreadable as a number.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Rich text that loads nothing: no image, style sheet or other resource, local or remote.
class OfflineTextDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

QString normalizedHTMLAnnotationDocument(const QString& fragment,
                                         std::optional<double> defaultFontSize)
{
    const QString trimmed = fragment.trimmed();
    const QString content = trimmed.isEmpty() ? kDefaultElement : trimmed;
    // The order matters: a complete document must be caught before the head-and-body test, or it
    // would be wrapped in a second html element. The word boundary keeps `<header` from counting
    // as `<head`.
    if (matches(QStringLiteral("^\\s*<!doctype\\s+html\\b"), content) ||
        matches(QStringLiteral("^\\s*<html\\b"), content))
        return content;
    if (matches(QStringLiteral("<head\\b"), content) &&
        matches(QStringLiteral("<body\\b"), content))
        return QStringLiteral("<!doctype html>\n<html>\n") + content + QStringLiteral("\n</html>");
    // Without a size the body rule stays empty and the browser's own default font applies; a size
    // of 5 is raised and written as "8.0px".
    const QString bodyRule =
        defaultFontSize
            ? QStringLiteral("font: ") + decimal(std::max(*defaultFontSize, 8.0)) +
                  QStringLiteral("px -apple-system, SF Pro Display, Inter, sans-serif; color: "
                                 "#FFFFFF;")
            : QString();
    // The only-child rule stretches a lone root element to fill the page; several siblings are not
    // stretched.
    return QStringLiteral("<!doctype html>\n<html>\n<head>\n<meta charset=\"utf-8\" />\n<meta "
                          "name=\"viewport\" content=\"width=device-width, initial-scale=1\" "
                          "/>\n<style>\nhtml, body {\n    margin: 0;\n    padding: 0;\n    "
                          "width: 100%;\n    height: 100%;\n    overflow: hidden;\n    ") +
           QStringLiteral("background: transparent !important;") + QStringLiteral("\n}\nbody { ") +
           bodyRule +
           QStringLiteral(" }\n* { box-sizing: border-box; }\n#frambolt-html-root {\n    width: "
                          "100%;\n    height: 100%;\n    display: block;\n}\n#frambolt-html-root > "
                          ":only-child {\n    display: block;\n    min-width: 100%;\n    "
                          "min-height: 100%;\n}\n</style>\n</head>\n<body>\n<div "
                          "id=\"frambolt-html-root\">") +
           content + QStringLiteral("</div>\n</body>\n</html>");
}

QString htmlSnapshotCacheKey(const QString& html, const QSizeF& size, double scale)
{
    // A 200.5 × 100 box at scale 0.5 gives "20050x10000@100|" and the hash, the same key as at
    // scale 1.
    return QStringLiteral("%1x%2@%3|%4")
        .arg(std::llround(size.width() * 100))
        .arg(std::llround(size.height() * 100))
        .arg(std::llround(std::max(scale, 1.0) * 100))
        .arg(qHash(html));
}

std::optional<QImage> renderedHTMLSnapshotImage(ChromiumHTMLRendererService& service,
                                                const QString& html, const QSizeF& size,
                                                double scale)
{
    // Written as a negated test so that a NaN side is turned away too.
    if (!(size.width() > 1 && size.height() > 1))
        return std::nullopt;
    // NaN is replaced first because std::clamp would hand it back unchanged.
    const double clampedScale = std::isnan(scale) ? 1.0 : std::clamp(scale, 0.25, 8.0);
    return service.renderSnapshot(normalizedHTMLAnnotationDocument(html), size, clampedScale,
                                  kHTMLSnapshotTimeoutSeconds);
}

std::optional<QImage> htmlFallbackTextImage(const QString& fragment, const QSizeF& size,
                                            double fontSize, const QSizeF& insets,
                                            double cornerRadius, double scale)
{
    if (!(size.width() > 0 && size.height() > 0))
        return std::nullopt;
    OfflineTextDocument document;
    document.setHtml(normalizedHTMLAnnotationDocument(fragment, fontSize));
    // QTextDocument puts an object replacement character where an image stands, so a fragment of
    // nothing but images counts as having no text. An empty fragment passes, since it has become
    // the default element.
    if (document.toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed().isEmpty())
        return std::nullopt;
    QFont font = document.defaultFont();
    font.setPointSizeF(fontSize);
    document.setDefaultFont(font);
    // The document's own default margin would otherwise add to the insets.
    document.setDocumentMargin(0);
    // At least 1, because QTextDocument takes a negative text width as no wrapping. A width of 100
    // with horizontal insets of 10 leaves 80.
    document.setTextWidth(std::max(size.width() - 2 * insets.width(), 1.0));

    const double s = std::max(scale, 1.0);
    // A 100.4 × 50 box at scale 2 needs 201 × 100 pixels; the minimum of 1 keeps a tiny box from
    // giving a null image.
    QImage image(std::max(1, int(std::lround(size.width() * s))),
                 std::max(1, int(std::lround(size.height() * s))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are points, so the radius and the insets need no scaling of their
    // own.
    painter.scale(s, s);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
    painter.setClipPath(rounded);
    painter.translate(insets.width(), insets.height());
    document.drawContents(&painter,
                          QRectF(QPointF(0, 0), QSizeF(size.width() - 2 * insets.width(),
                                                       size.height() - 2 * insets.height())));
    return image;
}

} // namespace frambolt
