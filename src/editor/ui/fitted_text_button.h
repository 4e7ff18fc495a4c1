#pragma once

// A push button whose one-line text is fitted into its rectangle, `textInset` clear of each
// side (fitted_text.h: smaller first, then cut after a whole word); a cut text is the
// button's tooltip. The style draws the button's look without the text; text() stays whole.
//
// Thread contract: main thread only.

#include "editor/ui/fitted_text.h"

#include <QColor>
#include <QPushButton>

namespace frambolt {

class FittedTextButton : public QPushButton {
    Q_OBJECT
public:
    FittedTextButton(const QString& text, double textInset, double minimumScale,
                     QWidget* parent = nullptr);

    // The text's colours, unchecked and checked (a style sheet's colour does not reach a text
    // drawn apart from the style).
    void setTextColors(const QColor& normal, const QColor& checked);
    // Where the text goes, and how it is drawn there now.
    QRectF textBox() const;
    FittedText shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followFit();

    double m_textInset = 0;
    double m_minimumScale = 1;
    QColor m_normal = Qt::white;
    QColor m_checked = Qt::white;
};

} // namespace frambolt
