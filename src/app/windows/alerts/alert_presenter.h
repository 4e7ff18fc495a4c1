#pragma once

#include "app/model/state/app_model_state.h"

#include <QObject>

#include <deque>
#include <optional>

class QWidget;

namespace frambolt {

class AlertDialog;
class AppAlert;
class PermissionsFlow;

// Shows the application's alerts (`AppAlert`), every one of them: an alert published while
// another is up, or several published at once, waits its turn instead of replacing the one
// before unseen. Each shows application-modal over the dialog open at that moment (a file
// panel, a question), so it is never hidden behind one; else over the active window, else over
// `home` when it is visible, else centred on the screen. Dismissing an alert clears the
// published alert when it is still that alert; "Quit & Reopen" relaunches. The alert being
// cleared elsewhere takes it down (or out of the queue) unanswered.
//
// Thread contract: main thread only.
class AlertPresenter : public QObject {
    Q_OBJECT
public:
    // `alert` holds the published alert; the permissions flow relaunches. Both outlive the
    // presenter.
    AlertPresenter(AppAlert& alert, PermissionsFlow& permissions, QWidget& home);
    ~AlertPresenter() override;

    // The alert on screen, or null.
    AlertDialog* shownDialog() const { return m_shown; }
    // Alerts waiting for the one on screen, in arrival order.
    std::size_t waitingCount() const { return m_waiting.size(); }

private:
    void take();
    void withdraw(const QUuid& id);
    void showNext();
    void dismissed(AlertDialog* dialog);
    QWidget* parentForNextAlert() const;

    AppAlert& m_alert;
    PermissionsFlow& m_permissions;
    QWidget& m_home;
    std::deque<FramboltAlert> m_waiting;
    AlertDialog* m_shown = nullptr;   // owned by Qt (deleted on close), or by its parent
    std::optional<QUuid> m_published; // the published alert when it last changed
    bool m_showQueued = false;
};

} // namespace frambolt
