#pragma once

#include "app/model/state/app_model_state.h"

#include <QDialog>

#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace frambolt {

// One `FramboltAlert` on the application's dark surface: its title (in the title bar and as
// the heading) and its message, whole and wrapped, over the buttons of its kind ("OK"; or
// "Quit & Reopen" and "Later" for a relaunch). The window is as wide as its title and message
// need, within the screen's available width, and as tall as its wrapped text.
//
// Return (or Enter) chooses the default button and Escape the cancelling answer ("Later", or
// "OK" for an information), each when the key comes up after going down on the alert: neither
// the repeats of a held key nor a key that went down before the alert showed answer it, and
// the window is still there for the release of the key that answers it (with the window gone
// on the press, a release sent to it has nowhere to go: the key stays down, and its repeats
// would answer the alerts after it unseen).
//
// Thread contract: main thread only.
class AlertDialog : public QDialog {
    Q_OBJECT
public:
    explicit AlertDialog(const FramboltAlert& alert, QWidget* parent = nullptr);

    const FramboltAlert& alert() const { return m_alert; }
    // Whether the user chose "Quit & Reopen" (only a relaunch alert offers it).
    bool relaunchChosen() const { return m_relaunchChosen; }
    // The width the window needs so its title is shown uncut in a window manager's title bar.
    static int widthForTitle(const QString& title, const QFont& font);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void fitToText();
    // Takes a key that answers the alert, whichever of its widgets has the focus; false for
    // every other key.
    bool answerKey(QKeyEvent& event);

    FramboltAlert m_alert;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_default = nullptr;
    bool m_relaunchChosen = false;
    std::optional<int> m_pressedKey; // an answering key that went down on the alert
};

} // namespace frambolt
