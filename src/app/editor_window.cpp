#include "app/editor_window.h"

#include "app/notification_bus.h"

#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace frambolt {

namespace {

void add(QMenu* menu, const QString& title, const std::function<void()>& action,
         const QKeySequence& shortcut = {})
{
    QAction* item = menu->addAction(title);
    item->setShortcut(shortcut);
    item->setEnabled(static_cast<bool>(action));
    if (action)
        QObject::connect(item, &QAction::triggered, menu, [action] { action(); });
}

} // namespace

EditorWindow::EditorWindow(const EditorSession& session, const MenuCommands& c, QWidget* content,
                           QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
{
    setWindowTitle(session.title.isEmpty() ? QStringLiteral("Frambolt") : session.title);
    setMinimumSize(1024, 768);
    resize(1360, 900);

    QMenu* app = menuBar()->addMenu(QStringLiteral("Frambolt"));
    add(app, QStringLiteral("Show settings"), c.showSettings, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    add(app, QStringLiteral("Check for updates..."), c.checkForUpdates);
    app->addSeparator();
    add(app, QStringLiteral("Quit app"), c.quit, QKeySequence::Quit);

    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    add(file, QStringLiteral("Open project..."), c.openProject, QKeySequence(Qt::CTRL | Qt::Key_O));
    add(file, QStringLiteral("Open last project"), c.openLastProject);
    file->addSeparator();
    add(file, QStringLiteral("Save to Version History"), [] {
        NotificationBus::instance().post(notification_names::framboltSaveFocusedEditorToVersionHistory);
    }, QKeySequence(Qt::CTRL | Qt::Key_S));
    add(file, QStringLiteral("Duplicate Project"), [] {
        NotificationBus::instance().post(notification_names::framboltDuplicateFocusedEditorProject);
    });

    QMenu* capture = menuBar()->addMenu(QStringLiteral("Capture"));
    add(capture, QStringLiteral("Show Recording Bar"), c.showRecordingBar);
    const auto select = [&](CaptureMode mode) -> std::function<void()> {
        if (!c.startSelection)
            return {};
        return [start = c.startSelection, mode] { start(mode); };
    };
    add(capture, QStringLiteral("Select display"), select(CaptureMode::display));
    add(capture, QStringLiteral("Select window"), select(CaptureMode::window));
    add(capture, QStringLiteral("Select area"), select(CaptureMode::region));

    QMenu* window = menuBar()->addMenu(QStringLiteral("Window"));
    add(window, QStringLiteral("Minimize"), [this] { showMinimized(); }, QKeySequence(Qt::CTRL | Qt::Key_M));
    add(window, QStringLiteral("Show Logs"), c.showLogs);
    add(window, QStringLiteral("Show Code"), c.showCode);

    if (!content) {
        content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* title = new QLabel(session.title);
        title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600;"));
        layout->addWidget(title);
        layout->addWidget(new QLabel(session.sourceURL.toLocalFile()));
        layout->addStretch();
    }
    setCentralWidget(content);
}

} // namespace frambolt
