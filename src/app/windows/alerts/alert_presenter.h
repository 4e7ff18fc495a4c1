#pragma once

#include "app/model/app_model_state.h"

#include <QObject>

#include <deque>
#include <optional>

class QWidget;

namespace frambolt {

class AlertDialog;
class AppModel;
class PermissionsFlow;

// Shows the model's alerts (`activeAlert`), every one of them: an alert published while
// another is up, or several published at once, waits its turn instead of replacing the one
// before unseen. Each shows application-modal over the dialog open at that moment (a file
// panel, a question), so it is never hidden behind one; else over the active window, else over
// `home` when it is visible, else centred on the screen. Dismissing an alert clears the
// model's `activeAlert` when it is still that alert; "Quit & Reopen" relaunches. The model
// clearing its alert takes that alert down (or out of the queue) unanswered.
//
// Thread contract: main thread only.
class AlertPresenter : public QObject {
    Q_OBJECT
public:
    // The model keeps the alert; the permissions flow relaunches. Both outlive the presenter.
    AlertPresenter(AppModel& model, PermissionsFlow& permissions, QWidget& home);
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

    AppModel& m_model;
    PermissionsFlow& m_permissions;
    QWidget& m_home;
    std::deque<FramboltAlert> m_waiting;
    AlertDialog* m_shown = nullptr;   // owned by Qt (deleted on close), or by its parent
    std::optional<QUuid> m_published; // the model's alert when it last changed
    bool m_showQueued = false;
};

} // namespace frambolt
