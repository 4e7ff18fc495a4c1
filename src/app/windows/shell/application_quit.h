#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QMessageBox;

namespace frambolt {

class AppLog;
class EditorWindow;
class WindowNavigator;

// Quitting from the application menu. With no export running the application quits at once.
// While editor windows export, the user is asked first: "Stop Export and Quit" cancels the
// exports and quits once each has ended (the exporter removes its unfinished file); "Keep
// Exporting" leaves the windows and their progress on screen and quits when the last export
// has ended. Either way every line the exports log is written before the application quits.
// Before it quits, each editor window saves its project once more; one that cannot be saved
// asks what to do, and keeping it open cancels the quit.
//
// Thread contract: main thread only.
class ApplicationQuit : public QObject {
    Q_OBJECT
public:
    ApplicationQuit(WindowNavigator& navigator, AppLog& log, QObject* parent = nullptr);
    ~ApplicationQuit() override;

    static QString stopExportTitle() { return QStringLiteral("Stop Export and Quit"); }
    static QString keepExportingTitle() { return QStringLiteral("Keep Exporting"); }

    // What quitting does in the end; QCoreApplication::quit unless replaced (tests).
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }
    // The menu's "Quit app".
    void requestQuit();
    // The user chose to quit, now or once the exports have ended.
    bool isQuitting() const { return m_state != State::running && m_state != State::asking; }
    // The question while it is shown, else null.
    QMessageBox* question() const { return m_question; }

private:
    enum class State { running, asking, stoppingExports, waitingForExports, quit };

    std::vector<EditorWindow*> exportingWindows() const;
    void ask(const std::vector<EditorWindow*>& windows);
    void answered(bool stopExports);
    // An export ended or its window went away: quits when none is left to wait for.
    void exportsChanged();
    void quitNow();

    WindowNavigator& m_navigator;
    AppLog& m_log;
    std::function<void()> m_quit;
    State m_state = State::running;
    QPointer<QMessageBox> m_question;
    std::vector<QPointer<EditorWindow>> m_watched;
};

} // namespace frambolt
