/*
 * Turns an annotation's text into positioned lines and draws them in colour.
 * attributedTextForRendering gathers font, spacing, line height, shadow and a colour for each
 * UTF-16 unit; the TextLayoutSnapshot constructor breaks that text into lines with QTextLayout and
 * places them on rows of fixed height. Measuring and drawing then read the finished layout, and
 * computeActiveWordOverflow adds how far the active word's pill sticks out of the text. Colours
 * stay outside the layout, so they affect neither line breaks nor widths. Positions in ranges
 * refer to the original string throughout.
 */
#include "render/text/text_layout.h"

#include "render/text/text_defaults.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace frambolt {

namespace {

// Points are pixels: fonts are made for a device of exactly 72 dpi.
const QPaintDevice& layoutDevice()
{
    // One image per thread, made on first use, so threads do not share a paint device. The
    // reference stays valid until that thread ends.
    thread_local const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835); // 72.009 dpi, which Qt rounds to 72
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

// Picks the nearest table entry, and the lighter one on a tie because the comparison is strict: 8
// lies between 7 and 9 and gives DemiBold. Values beyond the ends take Thin or Black.
QFont::Weight qtWeight(int appKitWeight)
{
    static const std::pair<int, QFont::Weight> table[] = {
        {2, QFont::Thin},   {3, QFont::ExtraLight}, {4, QFont::Light},
        {5, QFont::Normal}, {6, QFont::Medium},     {7, QFont::DemiBold},
        {9, QFont::Bold},   {11, QFont::ExtraBold}, {13, QFont::Black},
    };
    QFont::Weight best = QFont::Normal;
    int distance = std::numeric_limits<int>::max();
    for (const auto& [appKit, weight] : table)
        if (std::abs(appKit - appKitWeight) < distance) {
            distance = std::abs(appKit - appKitWeight);
            best = weight;
        }
    return best;
}

// Sets the size again even on a font from a resolver, so the caller's size holds. Without hinting,
// glyph widths are not snapped to pixels, so measurements scale evenly. The copy made for the
// layout device ties a point to a pixel.
QFont preparedForLayout(QFont font, double pointSize)
{
    font.setPointSizeF(pointSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return QFont(font, &layoutDevice());
}

// Line breaks that the layout engine breaks lines at; one UTF-16 unit each, so positions
// do not move.
QString layoutString(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
    return text;
}

// Multiplies the alpha, not replaces it: a base alpha of 0.5 with a word opacity of 0.5 gives
// 0.25.
QColor colorWithAlphaFactor(const QColor& color, double factor)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(color.alphaF() * std::clamp(factor, 0.0, 1.0)));
    return result;
}

// Joins neighbouring units of equal colour: three white units and two red ones become ranges 0 to
// 3 and 3 to 5. The spans are in order and leave no gap, which lets drawPieces cover the whole
// text by walking them once.
std::vector<TextColorSpan> compressed(const std::vector<QColor>& perUnit)
{
    std::vector<TextColorSpan> spans;
    for (int i = 0; i < static_cast<int>(perUnit.size()); ++i) {
        if (!spans.empty() && spans.back().color == perUnit[i])
            ++spans.back().range.length;
        else
            spans.push_back({{i, 1}, perUnit[i]});
    }
    return spans;
}

} // namespace

QFont systemTextFont(double pointSize, double weight)
{
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(qtWeight(fontWeightOption(weight).appKitWeight));
    return preparedForLayout(font, pointSize);
}

QFont resolvedTextFont(const std::optional<QString>& family, double pointSize, double weight,
                       const TextFontResolver& resolveFont)
{
    // The resolver gets the weight of the nearest option, not the raw value, and has to apply it
    // itself, since nothing here sets it afterwards. If it yields no font, the system font is used
    // and the family is dropped.
    const int appKitWeight = fontWeightOption(weight).appKitWeight;
    if (resolveFont)
        if (auto font = resolveFont(family, pointSize, appKitWeight))
            return preparedForLayout(*font, pointSize);
    return systemTextFont(pointSize, weight);
}

double resolvedTextPointSize(const ZelAnnotation& annotation, double scale)
{
    // The floor of 8 applies after scaling: size 24 at scale 0.25 gives 8, not 6. Line height
    // follows this size, while letter spacing and padding follow the plain scale.
    return std::max(resolvedBaseFontSize(annotation) * scale, 8.0);
}

std::optional<TextShadowStyle> resolvedTextShadow(const ZelAnnotation& annotation, double scale,
                                                  bool includeShadow)
{
    const double k =
        annotation.textShadowStrength.value_or(TextAnnotationDefaults::captionShadowStrength);
    if (!includeShadow || k <= 0.01)
        return std::nullopt;
    // Strengths above 100 count as 100. The default 40 gives e = 0.4, and at scale 1 an alpha of
    // 0.312, a second value of 1.96 and an offset of 1.1.
    const double e = k >= 100 ? 1.0 : k / 100;
    QColor color(0, 0, 0);
    color.setAlphaF(static_cast<float>(0.12 + 0.48 * e));
    return TextShadowStyle{color, scale * (0.6 + 3.4 * e), QPointF(0, scale * (0.5 + 1.5 * e))};
}

std::optional<TextRange> activeWordRange(const ZelAnnotation& annotation, const QString& value,
                                         std::optional<double> timelineTime)
{
    const auto index = activeWordTokenIndex(annotation, value, timelineTime);
    const auto tokens = wordTokens(value);
    // The index is checked against the tokens of this very string, so an index that does not fit
    // it gives no word instead of a read past the end.
    if (!index || *index < 0 || *index >= static_cast<int>(tokens->size()))
        return std::nullopt;
    return (*tokens)[*index].range;
}

// Gives a padding only when a pill would be seen: visible colour, padding above zero and an active
// word at this time. None tells the caller that the box need not grow.
std::optional<double> activeWordOverflowPadding(const ZelAnnotation& annotation,
                                                const QString& value, double scale,
                                                std::optional<double> timelineTime)
{
    const auto background = resolvedTextActiveWordBackgroundColor(annotation);
    const double padding = scale * resolvedTextActiveWordHorizontalPadding(annotation);
    if (!background || background->alpha <= 0.001 || padding <= 0.0001 ||
        !activeWordRange(annotation, value, timelineTime))
        return std::nullopt;
    return padding;
}

AttributedText attributedTextForRendering(const ZelAnnotation& annotation, const QString& value,
                                          double scale, bool includeShadow,
                                          std::optional<double> timelineTime,
                                          const TextFontResolver& resolveFont)
{
    AttributedText result;
    result.text = value;
    const double pointSize = resolvedTextPointSize(annotation, scale);
    const double weight = resolvedTextFontWeight(annotation);
    result.font = resolvedTextFont(annotation.fontName, pointSize, weight, resolveFont);
    // Set after the font is resolved, because each resolved font is a fresh one. The active word's
    // font below needs the same call, or its letters would be spaced differently.
    result.font.setLetterSpacing(QFont::AbsoluteSpacing,
                                 scale * resolvedTextLetterSpacing(annotation));
    result.alignment = resolvedTextAlignment(annotation);
    result.lineHeight = resolvedTextLineHeightMultiple(annotation) * pointSize;
    result.shadow = resolvedTextShadow(annotation, scale, includeShadow);

    const QColor base = annotation.color.qColor();
    // One colour per UTF-16 unit. The painting steps below run from general to specific, and a
    // later one overwrites an earlier one, so their order decides the final colour.
    std::vector<QColor> colors(static_cast<std::size_t>(value.size()), base);
    const auto tokens = wordTokens(value);
    auto paint = [&](TextRange range, const QColor& color) {
        for (int i = range.location; i < range.end() && i < static_cast<int>(colors.size()); ++i)
            colors[static_cast<std::size_t>(i)] = color;
    };
    // Without a time the text is drawn as a still: no dimmed words, no highlight.
    const auto opacities =
        timelineTime ? wordOpacityValues(annotation, value, timelineTime) : std::nullopt;
    if (opacities) {
        // The opacities and the tokens come from separate calls and may differ in number; words
        // beyond the shorter list keep the base colour.
        const std::size_t n = std::min(opacities->size(), tokens->size());
        for (std::size_t i = 0; i < n; ++i)
            paint((*tokens)[i].range, colorWithAlphaFactor(base, (*opacities)[i]));
    }
    if (timelineTime && shouldPromoteMinimumVisibleCharacter(annotation, value, timelineTime) &&
        !tokens->empty()) {
        // Splits just the first word, so the ranges found start at 0 and the word's own location
        // has to be added back. A character may take more than one unit, hence the range's length
        // and not 1.
        const auto first = textStartAnimationCharacterRanges(
            TextStartAnimationMode::letterByLetter,
            value.mid(tokens->front().range.location, tokens->front().range.length));
        if (!first.empty())
            paint({tokens->front().range.location, first.front().length}, base);
    }
    if (const auto word = activeWordRange(annotation, value, timelineTime)) {
        // Comes after the dimming, so the active word shows its own colour whatever its opacity
        // value was.
        paint(*word, resolvedTextActiveWordTextColor(annotation).qColor());
        const double activeWeight =
            annotation.textActiveWordFontWeight
                ? std::clamp(*annotation.textActiveWordFontWeight, -1.0, 1.0)
                : weight;
        result.activeWordRange = word;
        result.activeWordFont =
            resolvedTextFont(annotation.fontName, pointSize, activeWeight, resolveFont);
        result.activeWordFont.setLetterSpacing(QFont::AbsoluteSpacing,
                                               scale * resolvedTextLetterSpacing(annotation));
    }
    result.colorSpans = compressed(colors);
    return result;
}

TextLayoutSnapshot::TextLayoutSnapshot(const AttributedText& text,
                                       std::optional<double> containerWidth)
    : m_layout(std::make_unique<QTextLayout>(layoutString(text.text), text.font,
                                             const_cast<QPaintDevice*>(&layoutDevice()))),
      m_colorSpans(text.colorSpans)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Alignment is done by hand further down. Left to Qt, centred text in an unlimited box would
    // be centred within the ten million units used as its width.
    option.setAlignment(Qt::AlignLeft);
    m_layout->setTextOption(option);
    // The format must be in place before lines are made, since a heavier active word is wider and
    // can change where lines break.
    if (text.activeWordRange) {
        QTextLayout::FormatRange range;
        range.start = text.activeWordRange->location;
        range.length = text.activeWordRange->length;
        range.format.setFont(text.activeWordFont);
        m_layout->setFormats({range});
    }

    const double width = containerWidth ? std::max(*containerWidth, 1.0) : 1.0e7;
    const double lineHeight = text.lineHeight;
    m_layout->beginLayout();
    std::vector<QTextLine> lines;
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        // The width has to be set before the next line is created, because it decides where this
        // line ends and the next begins.
        line.setLineWidth(width);
        lines.push_back(line);
    }
    m_layout->endLayout();

    // Lines are aligned within the container, or within the widest line when it is unlimited.
    double alignWidth = width;
    // The widest line is known only once all lines exist, which is why positions are set in a
    // second pass.
    if (!containerWidth) {
        alignWidth = 0;
        for (const QTextLine& line : lines)
            alignWidth = std::max(alignWidth, line.naturalTextWidth());
    }
    double minX = std::numeric_limits<double>::max();
    double maxX = std::numeric_limits<double>::lowest();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QTextLine& line = lines[i];
        const double natural = line.naturalTextWidth();
        double x = 0;
        if (text.alignment == AnnotationTextAlignment::center)
            x = (alignWidth - natural) / 2;
        else if (text.alignment == AnnotationTextAlignment::right)
            x = alignWidth - natural;
        const double top = lineHeight * static_cast<double>(i);
        // Puts the bottom of the line's font box on the bottom of its row, so spare height goes
        // above the text. With row height 24, ascent 23 and descent 6 the line starts 5 above its
        // row and its baseline lies 18 below the row's top.
        line.setPosition(QPointF(x, top + lineHeight - line.descent() - line.ascent()));
        m_lines.push_back(
            {{line.textStart(), line.textLength()}, QRectF(0, top, alignWidth, lineHeight)});
        minX = std::min(minX, x);
        maxX = std::max(maxX, x + natural);
    }
    if (m_lines.empty()) {
        m_usedRect = QRectF(0, 0, 0, lineHeight);
    } else {
        m_usedRect = QRectF(minX, 0, std::max(maxX - minX, 0.0),
                            lineHeight * static_cast<double>(m_lines.size()));
    }
}

// Defaulted here, where QTextLayout is a complete type, as destroying the owned layout requires. A
// moved-from snapshot has no layout left, so it may be assigned to or destroyed but not measured
// or drawn.
TextLayoutSnapshot::TextLayoutSnapshot(TextLayoutSnapshot&&) noexcept = default;
TextLayoutSnapshot& TextLayoutSnapshot::operator=(TextLayoutSnapshot&&) noexcept = default;
TextLayoutSnapshot::~TextLayoutSnapshot() = default;

// Takes the largest overhang over the lines the word touches. Results build on the stored values,
// so a second call can raise them but not lower them. With text from 0 to 100, a word from 60 to
// 100 and padding 3, the word asks for 0 leading and 3 trailing.
void TextLayoutSnapshot::computeActiveWordOverflow(TextRange word, double padding)
{
    for (const QRectF& r : enclosingRects(word)) {
        m_leadingOverflow =
            std::max(m_leadingOverflow, std::max(0.0, m_usedRect.left() - (r.left() - padding)));
        m_trailingOverflow =
            std::max(m_trailingOverflow, std::max(0.0, (r.right() + padding) - m_usedRect.right()));
    }
}

// Gives one rectangle for each line the range touches, and none for an empty range. It relies on
// m_lines having one entry per layout line, in the same order.
std::vector<QRectF> TextLayoutSnapshot::enclosingRects(TextRange range) const
{
    std::vector<QRectF> rects;
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        const int from = std::max(range.location, line.textStart());
        const int to = std::min(range.end(), line.textStart() + line.textLength());
        if (to <= from)
            continue;
        const double x1 = line.cursorToX(from);
        const double x2 = line.cursorToX(to);
        const QRectF& box = m_lines[static_cast<std::size_t>(i)].rect;
        // In right-to-left text the end of the range can lie left of its start, so the smaller x
        // and the absolute width are used. Top and height come from the row, not from the glyphs.
        rects.emplace_back(std::min(x1, x2), box.top(), std::abs(x2 - x1), box.height());
    }
    return rects;
}

// A range that wraps gives one rectangle around all its pieces, including space beside them that
// it does not fill; an empty range gives a null rectangle.
QRectF TextLayoutSnapshot::boundingRect(TextRange range) const
{
    QRectF united;
    for (const QRectF& r : enclosingRects(range))
        united = united.isNull() ? r : united.united(r);
    return united;
}

void TextLayoutSnapshot::drawGlyphs(QPainter& painter, const QPointF& origin,
                                    std::optional<TextRange> range) const
{
    drawPieces(painter, origin, range, std::nullopt);
}

void TextLayoutSnapshot::drawGlyphsTinted(QPainter& painter, const QPointF& origin,
                                          const QColor& tint, std::optional<TextRange> range) const
{
    drawPieces(painter, origin, range, tint);
}

void TextLayoutSnapshot::drawPieces(QPainter& painter, const QPointF& origin,
                                    std::optional<TextRange> range,
                                    const std::optional<QColor>& tint) const
{
    // The converted layout string is as long as the original, so its size is a valid end for
    // ranges into either.
    const TextRange all{0, static_cast<int>(m_layout->text().size())};
    const TextRange wanted = range.value_or(all);
    for (const TextColorSpan& span : m_colorSpans) {
        const int from = std::max(span.range.location, wanted.location);
        const int to = std::min(span.range.end(), wanted.end());
        if (to <= from || span.color.alpha() == 0)
            continue;
        QColor color = span.color;
        // The tint takes over the span's alpha, so dimmed words stay dimmed: tint alpha 0.5 on a
        // span at 0.4 gives 0.2.
        if (tint)
            color = colorWithAlphaFactor(*tint, span.color.alphaF());
        painter.setPen(color);
        // Asks for just the glyphs of this piece, already placed by the layout, so changing the
        // pen between pieces does not shift any text.
        for (const QGlyphRun& run : m_layout->glyphRuns(from, to - from))
            painter.drawGlyphRun(origin, run);
    }
}

} // namespace frambolt
