#include "app/editor_window.h"

#include "app/editor_menu_bar.h"

#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace frambolt {

EditorWindow::EditorWindow(const EditorSession& session, const MenuCommands& c, QWidget* content,
                           QWidget* parent)
    : EditorWindow(session, nullptr, c, content, parent)
{
}

EditorWindow::EditorWindow(const EditorSession& session, const AppModel* model,
                           const MenuCommands& c, QWidget* content, QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
{
    setWindowTitle(session.title.isEmpty() ? QStringLiteral("Frambolt") : session.title);
    setMinimumSize(1024, 768);
    resize(1360, 900);

    buildEditorMenuBar(*menuBar(), *this, model, c);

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
