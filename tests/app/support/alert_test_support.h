#pragma once

// Reading and answering the alerts the application shows, as a user would: the dialog on top
// of the application's modal windows, its heading and message, its default button.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace frambolt::test {

// The alert the application shows on top now (a message box or the application's own alert),
// or null.
inline QDialog* shownDialog()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return nullptr;
    const bool alert =
        dialog->inherits("QMessageBox") || dialog->objectName() == QLatin1String("frambolt.alert");
    return alert ? dialog : nullptr;
}

// "heading: message" as the dialog shows them (its first two texts; line-break hints removed).
inline QString shownText(const QDialog& dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text().remove(QChar(0x200B));
    return texts.mid(0, 2).join(QStringLiteral(": "));
}

// Presses the dialog's default button ("OK" for an information).
inline void answer(QDialog& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            button->click();
            return;
        }
    }
    dialog.accept();
}

// Notes every alert the application shows and answers it, checking every 20 ms for as long
// as it lives.
class AlertAnswerer {
public:
    AlertAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QDialog* dialog = shownDialog();
            if (!dialog || dialog == m_seen)
                return;
            m_seen = dialog;
            const QString text = shownText(*dialog);
            shown << text;
            if (onShown)
                onShown(text);
            answer(*dialog);
        });
        m_timer.start(20);
    }

    QStringList shown;
    // Called with each alert's text while it is still up, before it is answered.
    std::function<void(const QString& text)> onShown;

private:
    QTimer m_timer;
    QPointer<QDialog> m_seen;
};

} // namespace frambolt::test
