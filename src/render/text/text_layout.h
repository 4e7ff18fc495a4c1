#pragma once

// The styled text of a text annotation at a render scale and timeline time (font, colours
// per character, letter spacing, line height, text shadow, the word-by-word highlight), and
// one laid-out snapshot of it that the box measurement and the renderer share.
//
// Units are points of the 1080-point reference times the render scale s; the layout draws
// one pixel per point (it is made for a 72 dpi device). Layout coordinates have y downward.
// Lines are L = line height multiple × point size apart; a line's baseline sits its font's
// descent above the bottom of its L-high line box. Text wraps at word boundaries, and inside
// a word only when the word alone is wider than the container.
//
// Thread contract: pure functions; a snapshot is used by one thread at a time. Fonts come
// from the resolver handed in (the application's font catalog), which must be callable
// from any thread.

#include "project/zel_annotation.h"
#include "render/editor_options.h"
#include "render/text/text_word_timing.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextLayout;

namespace frambolt {

// A font of a stored family name at a point size and a weight on the 2…13 scale of
// AnnotationFontWeightOption::appKitWeight; none for an unknown or blank name.
using TextFontResolver = std::function<std::optional<QFont>(const std::optional<QString>& family,
                                                            double pointSize, int appKitWeight)>;

// What text layout and rendering need besides the annotation.
struct TextRenderEnvironment {
    TextFontResolver resolveFont;  // unset: every family falls back to the system font
    double timelineDuration = 0.1; // seconds; times the start animation
};

// The system font (Inter, else the default sans serif) at a point size and −1…1 weight.
QFont systemTextFont(double pointSize, double weight);
// The annotation's family through the resolver, else the system font; sized for layout.
QFont resolvedTextFont(const std::optional<QString>& family, double pointSize, double weight,
                       const TextFontResolver& resolveFont);
// Base font size × s, at least 8.
double resolvedTextPointSize(const ZelAnnotation& annotation, double scale);

struct TextShadowStyle {
    QColor color;
    double blurRadius = 0; // standard deviation of the blur, points
    QPointF offset;        // y downward
};

struct TextColorSpan {
    TextRange range;
    QColor color;
};

struct AttributedText {
    QString text;
    QFont font;
    AnnotationTextAlignment alignment = AnnotationTextAlignment::center;
    double lineHeight = 0;
    std::optional<TextRange> activeWordRange; // drawn in activeWordFont
    QFont activeWordFont;
    std::vector<TextColorSpan> colorSpans; // cover the text in order
    std::optional<TextShadowStyle> shadow;
};

// The text styled for scale s; `timelineTime` selects the word-by-word state (none: no
// dimmed words, no promoted character, no active word).
AttributedText attributedTextForRendering(const ZelAnnotation& annotation, const QString& value,
                                          double scale, bool includeShadow,
                                          std::optional<double> timelineTime,
                                          const TextFontResolver& resolveFont);

// The text shadow of an annotation at scale s; none when not included or its strength is
// 0.01 or less.
std::optional<TextShadowStyle> resolvedTextShadow(const ZelAnnotation& annotation, double scale,
                                                  bool includeShadow);

class TextLayoutSnapshot {
public:
    struct LineFragment {
        TextRange range;
        QRectF rect; // the L-high line box
    };

    // Lays the text out in a container of the given width (none: unlimited, lines break
    // only at line breaks).
    TextLayoutSnapshot(const AttributedText& text, std::optional<double> containerWidth);
    TextLayoutSnapshot(TextLayoutSnapshot&&) noexcept;
    TextLayoutSnapshot& operator=(TextLayoutSnapshot&&) noexcept;
    ~TextLayoutSnapshot();

    const QRectF& usedRect() const { return m_usedRect; }
    const std::vector<LineFragment>& lines() const { return m_lines; }
    double leadingOverflow() const { return m_leadingOverflow; }
    double trailingOverflow() const { return m_trailingOverflow; }

    // How far a highlight pill, `padding` wider than the word on each side, reaches beyond
    // the used rectangle.
    void computeActiveWordOverflow(TextRange word, double padding);

    // One rectangle per line that the range touches, from caret to caret, line-box high.
    std::vector<QRectF> enclosingRects(TextRange range) const;
    // Their union; a null rectangle when the range is empty.
    QRectF boundingRect(TextRange range) const;

    // Draws the glyphs of the range (all when none) at `origin` in their colours.
    void drawGlyphs(QPainter& painter, const QPointF& origin,
                    std::optional<TextRange> range = std::nullopt) const;
    // Draws them in one colour, keeping each glyph's own alpha (for shadows).
    void drawGlyphsTinted(QPainter& painter, const QPointF& origin, const QColor& tint,
                          std::optional<TextRange> range = std::nullopt) const;

private:
    void drawPieces(QPainter& painter, const QPointF& origin, std::optional<TextRange> range,
                    const std::optional<QColor>& tint) const;

    std::unique_ptr<QTextLayout> m_layout;
    std::vector<TextColorSpan> m_colorSpans;
    std::vector<LineFragment> m_lines;
    QRectF m_usedRect;
    double m_leadingOverflow = 0;
    double m_trailingOverflow = 0;
};

// The active word's token range when the annotation has one at that time.
std::optional<TextRange> activeWordRange(const ZelAnnotation& annotation, const QString& value,
                                         std::optional<double> timelineTime);

// The active-word overflow applies: a visible highlight colour, padding above 0.0001 and an
// active word. Gives the scaled padding.
std::optional<double> activeWordOverflowPadding(const ZelAnnotation& annotation,
                                                const QString& value, double scale,
                                                std::optional<double> timelineTime);

} // namespace frambolt
