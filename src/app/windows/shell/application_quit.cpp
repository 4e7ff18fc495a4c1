/*
 * Holds back quitting while exports run or a project is unsaved. requestQuit() goes straight to
 * quitNow() when no window exports; otherwise ask() shows a question, and answered() keeps the
 * choice in m_state and follows the exporting windows. Their changes arrive in exportsChanged(),
 * which calls quitNow() once no export is left. A project kept open sets the state back to
 * running, so a later request starts over.
 */
#include "app/windows/shell/application_quit.h"
#include "core/main_thread_check.h"
#include "editor/editor_change_follow.h"

#include "app/windows/editor/editor_window.h"
#include "app/model/log/app_log.h"
#include "app/windows/shell/window_navigator.h"
#include "editor/export/export_controller.h"
#include "editor/shell/frambolt_editor_view.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace frambolt {

ApplicationQuit::ApplicationQuit(WindowNavigator& navigator, AppLog& log, QObject* parent)
    : QObject(parent), m_navigator(navigator), m_log(log), m_quit([] { QCoreApplication::quit(); })
{
}

ApplicationQuit::~ApplicationQuit()
{
    // The question's parent is an editor window, so it would not go with this object. The pointer
    // is null once the box is gone, and deleting null does nothing.
    delete m_question.data();
}

std::vector<EditorWindow*> ApplicationQuit::exportingWindows() const
{
    // Read from the windows at each call, so an export that has ended drops out by itself.
    std::vector<EditorWindow*> exporting;
    for (QWidget* widget : m_navigator.editorWindows())
        if (auto* window = qobject_cast<EditorWindow*>(widget);
            window && window->editor().state().exportProgress.isExporting)
            exporting.push_back(window);
    return exporting;
}

void ApplicationQuit::requestQuit()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The waiting state is let through: a new request then asks again, and the user can still
    // change from waiting to stopping.
    if (m_state == State::quit || m_state == State::stoppingExports)
        return;
    const std::vector<EditorWindow*> exporting = exportingWindows();
    if (exporting.empty()) {
        quitNow();
        return;
    }
    ask(exporting);
}

void ApplicationQuit::ask(const std::vector<EditorWindow*>& windows)
{
    // The export's progress is on screen while the question is asked.
    for (EditorWindow* window : windows)
        WindowNavigator::focus(window);
    if (m_question) {
        m_question->raise();
        m_question->activateWindow();
        return;
    }
    // In this state exportsChanged() does nothing, so an export that ends while the question is
    // open does not quit the application.
    m_state = State::asking;
    m_log.appendLog(
        QStringLiteral("Quit requested while %1 export(s) run; asking first").arg(windows.size()));
    auto* box = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Export in Progress"),
        windows.size() == 1
            ? QStringLiteral("Frambolt is still exporting.")
            : QStringLiteral("Frambolt is still exporting %1 projects.").arg(windows.size()),
        QMessageBox::NoButton, windows.front());
    box->setObjectName(QStringLiteral("frambolt.quit.exportQuestion"));
    box->setInformativeText(QStringLiteral(
        "Stop the export and quit now (the unfinished file is removed), or keep exporting: "
        "Frambolt quits when the export is done."));
    QPushButton* stop = box->addButton(stopExportTitle(), QMessageBox::DestructiveRole);
    QPushButton* keep = box->addButton(keepExportingTitle(), QMessageBox::RejectRole);
    // Enter and Escape both keep exporting, so stopping takes a choice of its own.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the question without an answer keeps exporting, as Escape does.
    connect(box, &QMessageBox::finished, this,
            [this, box, stop] { answered(box->clickedButton() == stop); });
    m_question = box;
    box->open();
}

void ApplicationQuit::answered(bool stopExports)
{
    // The closing box may be deleted only later. Cleared now, the pointer cannot make a new
    // request raise a box that is going away.
    m_question = nullptr;
    const std::vector<EditorWindow*> exporting = exportingWindows();
    for (EditorWindow* window : exporting) {
        // A window can come here twice, when the user asks to quit again while waiting. Followed
        // twice, it would report each change twice. The entry of a deleted window is null and
        // matches no live one.
        if (std::find(m_watched.begin(), m_watched.end(), window) != m_watched.end())
            continue;
        m_watched.emplace_back(window);
        followEditorChanges(window->editor(), EditorChange::everythingButTime(), this,
                            &ApplicationQuit::exportsChanged);
        // Queued, so the windows are counted after the destruction is over and not in the middle
        // of it.
        connect(window, &QObject::destroyed, this, &ApplicationQuit::exportsChanged,
                Qt::QueuedConnection);
    }
    // An export may have ended while the question was open: then there is nothing to stop or
    // wait for, and the log says so by saying nothing of it.
    if (stopExports) {
        // Set before the exports are cancelled, as exportsChanged() ignores a change that arrives
        // in the asking state.
        m_state = State::stoppingExports;
        if (!exporting.empty())
            m_log.appendLog(QStringLiteral("Quit: stopping the running export"));
        for (EditorWindow* window : exporting)
            window->editor().controllers().exports().cancelActiveExport();
    } else {
        m_state = State::waitingForExports;
        if (!exporting.empty())
            m_log.appendLog(QStringLiteral("Quit: waiting for the running export to finish"));
    }
    // An export that ended during the question may send no further change, so the check is made
    // once here.
    exportsChanged();
}

void ApplicationQuit::exportsChanged()
{
    // Followed windows stay connected after a cancelled quit, so their changes also arrive while
    // the application simply runs.
    if (m_state != State::stoppingExports && m_state != State::waitingForExports)
        return;
    const std::vector<EditorWindow*> exporting = exportingWindows();
    if (!exporting.empty()) {
        // An export that had not reached its worker when it was asked to stop is asked again.
        if (m_state == State::stoppingExports)
            for (EditorWindow* window : exporting)
                window->editor().controllers().exports().cancelActiveExport();
        return;
    }
    quitNow();
}

void ApplicationQuit::quitNow()
{
    // A project that cannot be saved is not left behind without asking; kept open, the
    // application goes on running.
    for (QWidget* widget : m_navigator.editorWindows()) {
        auto* window = qobject_cast<EditorWindow*>(widget);
        if (window && !window->settleUnsavedProject()) {
            // Back to running, so that an export ending later does not quit. Windows settled
            // earlier in this loop are not asked again until the next attempt.
            m_state = State::running;
            m_log.appendLog(QStringLiteral("Quit cancelled: a project is not saved"));
            WindowNavigator::focus(window);
            return;
        }
    }
    // Set before the action runs, so that later requests and export changes return early.
    m_state = State::quit;
    m_log.appendLog(QStringLiteral("Quitting Frambolt"));
    if (m_quit)
        m_quit();
}

} // namespace frambolt
