#pragma once

// Small drawn parts of the assistant pane: the indeterminate spinner, a symbol in a slot, the
// live update draft box and the 1-point rules.
//
// Thread contract: main thread only.

#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

namespace frambolt {

class AssistantSpinner : public QWidget {
public:
    explicit AssistantSpinner(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};

// One of the editor's symbols, centred in a slot of the given size.
class AssistantSymbol : public QWidget {
public:
    AssistantSymbol(QString symbol, QColor tint, QSize slot, double symbolSize,
                    QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_tint;
    double m_size;
};

// The streamed update draft in a small monospaced box that keeps its end in view.
class AssistantLiveDraftView : public QPlainTextEdit {
public:
    static constexpr qsizetype kShownCharacters = 2048;

    explicit AssistantLiveDraftView(QWidget* parent = nullptr);
    void setDraft(const QString& text);
};

QWidget* assistantRule(QWidget* parent = nullptr);

} // namespace frambolt
