#pragma once

// A text of the export panel and the progress screen: a font in design points, a colour, and
// for one line that may not fit, first a smaller size (down to `minimumScale` of the font) and
// then an ellipsis in the middle or at the end. A label that is never cut (Qt::ElideNone) asks
// its layout for the width of its smallest size. A label that wraps (a sentence) is never cut
// either: it breaks between words onto as many lines as its width needs, and asks its layout
// for their height. The whole text stays the label's accessible name and text().
//
// Thread contract: main thread only.

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

namespace frambolt {

// A font of `points` design points (the editor's points are 96-dpi pixels).
QFont exportDesignFont(double points, QFont::Weight weight = QFont::Normal);

class ExportTextLabel : public QWidget {
    Q_OBJECT
public:
    ExportTextLabel(double points, QFont::Weight weight, QColor color, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setColor(const QColor& color);
    void setElideMode(Qt::TextElideMode mode) { m_elide = mode; }
    void setMinimumScale(double scale) { m_minimumScale = scale; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    // On: the text breaks between words to the label's width, each line whole.
    void setWordWrap(bool wrap);

    // The text as drawn now, after shrinking and eliding; a wrapped text's lines joined by
    // newlines.
    QString shownText() const;
    double shownPointSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fittedFont() const;
    // The text broken between words to `width` pixels (a word wider than that keeps a line of
    // its own, whole).
    QStringList wrappedLines(int width) const;

    QString m_text;
    QColor m_color;
    Qt::TextElideMode m_elide = Qt::ElideMiddle;
    double m_minimumScale = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_wrap = false;
};

} // namespace frambolt
