#pragma once

// A one-line label that never asks for more width than it gets: its text is fitted into its
// width (fitted_text.h: cut after a whole word, or at the end of a single long word, such as
// a file name) and a cut text is its tooltip. fullText() is the text as set.
//
// Thread contract: main thread only.

#include <QLabel>

namespace frambolt {

class FittedLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QString m_fullText;
};

} // namespace frambolt
