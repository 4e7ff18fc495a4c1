#pragma once

#include "app/model/app_model_state.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace frambolt {

// One `FramboltAlert` on the application's dark surface: its title (in the title bar and as
// the heading) and its message, whole and wrapped, over the buttons of its kind ("OK"; or
// "Quit & Reopen" and "Later" for a relaunch). The window is as wide as its title and message
// need, within the screen's available width, and as tall as its wrapped text.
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

private:
    void fitToText();

    FramboltAlert m_alert;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    bool m_relaunchChosen = false;
};

} // namespace frambolt
