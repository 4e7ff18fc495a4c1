#include "editor/shell/frambolt_editor_view.h"

#include "editor/document/project_document_controller.h"
#include "editor/support/editor_test_support.h"
#include "editor/timeline/undo_redo_commands.h"
#include "support/temp_home.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace frambolt {
namespace {

// The editor's commit core and its controllers are main thread only; the test builds check it
// at each public entry. A call from a worker thread ends the process (a death test: each case
// runs in a child process of its own) and names the function that was called.
class EditorMainThreadContractDeathTest : public test::TempHomeTest {
protected:
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    QString projectsDir = home.filePath(QStringLiteral("Projects"));

    EditorSession session() const
    {
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.timelineDuration = 8;
        session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
        session.timeline.tracks[0].clips.push_back(test::screenClip(0, 8));
        return session;
    }

    FramboltEditorView::Options options()
    {
        FramboltEditorView::Options o;
        o.clock = [] { return 1000.0; };
        o.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            QDir().mkpath(projectsDir);
            return QUrl::fromLocalFile(projectsDir);
        };
        return o;
    }
};

void onWorker(const std::function<void()>& call)
{
    std::thread worker(call);
    worker.join();
}

TEST_F(EditorMainThreadContractDeathTest, AWorkerThreadsCallOfTheEditorAbortsNamingIt)
{
#if !defined(FRAMBOLT_MAIN_THREAD_CHECKS)
    GTEST_SKIP() << "this build does not check the main-thread contracts";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FramboltEditorView editor(session(), settings, options());
    // References taken on the main thread, so that each case's first checked call is the one
    // it names.
    EditorCommitPort& port = editor;
    ProjectDocumentController& document = editor.document();
    UndoRedoCommands& undoRedo = editor.controllers().undoRedo();
    const TimelineProject timeline = editor.state().editorTimeline;
    const struct {
        const char* function;
        std::function<void()> call;
    } cases[] = {
        {"FramboltEditorView::state", [&] { (void)port.state(); }},
        {"FramboltEditorView::commitTimeline", [&] { port.commitTimeline(timeline); }},
        {"FramboltEditorView::setPlaybackTime", [&] { port.setPlaybackTime(2, false); }},
        // The port's end of a change scope is its change transaction's.
        {"EditorChangeTransaction::end", [&] { port.endChange(); }},
        {"ProjectDocumentController::setEditableProjectTitle",
         [&] { document.setEditableProjectTitle(QStringLiteral("Elsewhere")); }},
        {"UndoRedoCommands::undo", [&] { undoRedo.undo(); }},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(onWorker(c.call), testing::KilledBySignal(SIGABRT),
                    std::string("main thread only: .*") + c.function)
            << c.function;
    }
    // The same calls on the main thread pass (the scope the last case would close is opened).
    port.beginChange();
    for (const auto& c : cases)
        c.call();
    EXPECT_EQ(editor.state().playbackTime, 2);
    EXPECT_EQ(editor.document().titleField().editableTitle, QStringLiteral("Elsewhere"));
}

} // namespace
} // namespace frambolt
