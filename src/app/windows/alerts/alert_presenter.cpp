#include "app/windows/alerts/alert_presenter.h"

#include "app/flows/permissions/permissions_flow.h"
#include "app/model/app_alert.h"
#include "app/windows/alerts/alert_dialog.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace frambolt {

AlertPresenter::AlertPresenter(AppAlert& alert, PermissionsFlow& permissions, QWidget& home)
    : QObject(&home), m_alert(alert), m_permissions(permissions), m_home(home)
{
    connect(&alert, &AppAlert::changed, this, &AlertPresenter::take);
    // One published before this window existed (a settings file found damaged at start) is
    // shown too.
    if (alert.current())
        take();
}

AlertPresenter::~AlertPresenter()
{
    // A dialog parented elsewhere must not report to a presenter that is gone.
    if (m_shown) {
        m_shown->disconnect(this);
        delete m_shown;
    }
}

void AlertPresenter::take()
{
    const std::optional<FramboltAlert>& alert = m_alert.current();
    if (!alert) {
        if (m_published)
            withdraw(*m_published);
        m_published.reset();
        return;
    }
    m_published = alert->id;
    const bool known = (m_shown && m_shown->alert().id == alert->id) ||
                       std::ranges::any_of(m_waiting, [&](const FramboltAlert& waiting) {
                           return waiting.id == alert->id;
                       });
    if (known)
        return;
    m_waiting.push_back(*alert);
    // Shown from the event loop: a flow that publishes an alert finishes its step first.
    if (!m_showQueued) {
        m_showQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_showQueued = false;
            showNext();
        });
    }
}

void AlertPresenter::withdraw(const QUuid& id)
{
    std::erase_if(m_waiting, [&](const FramboltAlert& waiting) { return waiting.id == id; });
    if (!m_shown || m_shown->alert().id != id)
        return;
    AlertDialog* dialog = m_shown;
    m_shown = nullptr;
    dialog->disconnect(this);
    dialog->close();
    QTimer::singleShot(0, this, &AlertPresenter::showNext);
}

QWidget* AlertPresenter::parentForNextAlert() const
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget* active = QApplication::activeWindow();
        active && active->isVisible() && !(active->windowFlags() & Qt::Popup) &&
        (active->windowType() == Qt::Window || active->windowType() == Qt::Dialog))
        return active;
    if (m_home.isVisible())
        return &m_home;
    return nullptr;
}

void AlertPresenter::showNext()
{
    if (m_shown || m_waiting.empty())
        return;
    const FramboltAlert alert = m_waiting.front();
    m_waiting.pop_front();
    QWidget* parent = parentForNextAlert();
    auto* dialog = new AlertDialog(alert, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    // A window not yet on screen (the main window at start) has no place of its own yet to
    // centre the alert over: the screen's centre stands in for it.
    const bool placed = parent && parent->windowHandle() && parent->windowHandle()->isExposed();
    if (!placed) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = dialog->rect();
            frame.moveCenter(screen->availableGeometry().center());
            dialog->move(frame.topLeft());
        }
    }
    m_shown = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] { dismissed(dialog); });
    // The window it showed over closed under it: the alert shows again over what is left.
    connect(dialog, &QObject::destroyed, this, [this, dialog, alert] {
        if (m_shown != dialog)
            return;
        m_shown = nullptr;
        m_waiting.push_front(alert);
        QTimer::singleShot(0, this, &AlertPresenter::showNext);
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void AlertPresenter::dismissed(AlertDialog* dialog)
{
    if (m_shown != dialog)
        return;
    // Answered: its destruction is no loss.
    dialog->disconnect(this);
    m_shown = nullptr;
    const FramboltAlert alert = dialog->alert();
    const bool relaunch = dialog->relaunchChosen();
    if (m_alert.current() && m_alert.current()->id == alert.id)
        m_alert.set(std::nullopt);
    if (relaunch)
        m_permissions.relaunchForPermissions();
    // The window it showed over takes the input back. Left to the window manager, whose
    // choice after a closed window is its own, the focus can stay nowhere, and the user has to
    // click the panel he was working in before typing on.
    QPointer<QWidget> over = dialog->parentWidget();
    QTimer::singleShot(0, this, [this, over] {
        showNext();
        if (!m_shown && over && over->isVisible())
            over->activateWindow();
    });
}

} // namespace frambolt
