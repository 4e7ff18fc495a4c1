#pragma once

// The assistant composer: the status line, the prompt field (1 to 4 lines, Return sends,
// Shift+Return breaks the line) with its placeholder, and the round send button.
//
// Thread contract: main thread only.

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>

class QLabel;

namespace frambolt {

class AssistantPromptField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit AssistantPromptField(QWidget* parent = nullptr);

signals:
    void submitted();
    void focusChanged(bool focused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void fitLines();
};

class AssistantSendButton : public QAbstractButton {
public:
    explicit AssistantSendButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};

class AssistantComposer : public QWidget {
    Q_OBJECT
public:
    explicit AssistantComposer(QWidget* parent = nullptr);

    AssistantPromptField* field() const { return m_field; }
    AssistantSendButton* sendButton() const { return m_send; }
    // Shows the error status in red, else the queue line, else nothing.
    void setStatus(const QString& error, const QString& queueLine);
    void setDraft(const QString& draft);
    void setSendEnabled(bool enabled);
    void setFieldFocused(bool focused);

signals:
    void draftEdited(const QString& draft);
    void submitted();
    void fieldFocusChanged(bool focused);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The status line keeps the height of all its wrapped lines.
    void fitStatus();

    QLabel* m_status = nullptr;
    QLabel* m_placeholder = nullptr;
    QWidget* m_box = nullptr;
    AssistantPromptField* m_field = nullptr;
    AssistantSendButton* m_send = nullptr;
};

} // namespace frambolt
