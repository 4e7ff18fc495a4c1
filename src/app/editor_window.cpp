/*
 * Shows one project as a window with a menu bar and a short summary, and keeps the project file
 * line in step with the editor's document. The constructor only builds widgets and connects
 * signals; the project file is opened at the first show event, and closing waits for pending
 * writes. Changes of the file or the save status lead to one method that rebuilds the whole line
 * from the document's current state, so the order of the signals doesn't matter.
 */
#include "app/editor_window.h"

#include "app/editor_menu_bar.h"
#include "editor/frambolt_editor_view.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// Lists tracks one by one, without adding up tracks of the same kind. Empty tracks are skipped:
// tracks with 2, 0 and 1 clips give two entries, and "No clips" appears only when no track has a
// clip.
QString trackSummary(const TimelineProject& timeline)
{
    QStringList parts;
    for (const TimelineTrack& track : timeline.tracks)
        if (!track.clips.empty())
            parts << QStringLiteral("%1 %2").arg(track.clips.size()).arg(rawValue(track.kind));
    return parts.isEmpty() ? QStringLiteral("No clips")
                           : QStringLiteral("Clips: ") + parts.join(QStringLiteral(", "));
}

// Used for file paths, so the user can mark and copy them.
QLabel* selectableLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

EditorWindow::EditorWindow(const EditorSession& session, const AppModel* model,
                           const MenuCommands& c, QSettings& editorSettings, QWidget* parent)
    : QMainWindow(parent), m_session(session),
      m_editor(new FramboltEditorView(session, editorSettings, {}, this))
{
    setWindowTitle(session.title.isEmpty() ? QStringLiteral("Frambolt") : session.title);
    setMinimumSize(1024, 768);
    resize(1360, 900);

    buildEditorMenuBar(*menuBar(), *this, model, c);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* title = new QLabel(session.title);
    title->setObjectName(QStringLiteral("editorProjectTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600;"));
    layout->addWidget(title);
    // Starts empty and is filled by showProjectFile(), which must not run before this label
    // exists.
    m_projectFileLabel = selectableLabel(QString());
    m_projectFileLabel->setObjectName(QStringLiteral("editorProjectFile"));
    layout->addWidget(m_projectFileLabel);
    layout->addWidget(
        selectableLabel(QStringLiteral("Source: ") + session.sourceURL.toLocalFile()));
    // The duration is rounded to one decimal, so a 12.34 second video without clips reads "Video ·
    // 12.3 s · No clips".
    layout->addWidget(
        new QLabel(QStringLiteral("%1 · %2 s · %3")
                       .arg(session.mediaType == EditorMediaType::video ? QStringLiteral("Video")
                                                                        : QStringLiteral("Image"))
                       .arg(session.timelineDuration, 0, 'f', 1)
                       .arg(trackSummary(session.timeline))));
    layout->addStretch();
    setCentralWidget(content);
    showProjectFile();

    // The label is updated before the signal is passed on, so listeners find the window already
    // showing the new file.
    connect(&m_editor->document(), &ProjectDocumentController::projectFileURLChanged, this,
            [this](const QUrl& url) {
                showProjectFile();
                emit projectFileURLChanged(url);
            });
    connect(&m_editor->document(), &ProjectDocumentController::saveStatusChanged, this,
            &EditorWindow::showProjectFile);
}

EditorWindow::~EditorWindow() = default;

std::optional<QUrl> EditorWindow::projectFileURL() const
{
    return m_editor->document().projectFileURL();
}

void EditorWindow::showEvent(QShowEvent* event)
{
    // Show events come again whenever the window is shown after being hidden, so the flag limits
    // the opening to the first. It is set before the file is opened, so a show event arriving
    // during that step can't start it a second time.
    QMainWindow::showEvent(event);
    if (m_hasAppeared)
        return;
    m_hasAppeared = true;
    m_editor->openProjectFileOnAppear();
    // Brings the label up to date even if opening the file sent no signal.
    showProjectFile();
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    m_editor->waitForPendingWrites();
    QMainWindow::closeEvent(event);
}

void EditorWindow::showProjectFile()
{
    const auto file = m_editor->document().projectFileURL();
    QString text = file ? QStringLiteral("Project: ") + file->toLocalFile()
                        : QStringLiteral("Project: not saved yet");
    // The path and the failure are independent: a project with a file whose latest save failed
    // shows both, the reason on a second line.
    const auto& status = m_editor->document().saveStatus();
    if (!status.saved)
        text += QStringLiteral("\nNot saved: ") + status.reason;
    m_projectFileLabel->setText(text);
}

} // namespace frambolt
