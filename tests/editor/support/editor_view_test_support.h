#pragma once

// An editor view of a project saving into a temporary home, for the tests of its commands:
// the session (an empty timeline over a real media file), the opened view and the saved file
// read back.

#include "core/atomic_file.h"
#include "editor/shell/frambolt_editor_view.h"
#include "project/zel_project_service.h"
#include "support/temp_home.h"
#include "editor/support/timeline_editing_test_support.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace frambolt::test {

// The editor's state as a test arranges it before a command, standing in for the run or the
// gesture that would leave it so. Controllers never reach the state this way: they read it
// const and write their own groups through their writers.
inline EditorViewState& arrangedState(FramboltEditorView& editor)
{
    return const_cast<EditorViewState&>(editor.state());
}

class EditorViewTest : public TempHomeTest {
protected:
    EditorViewTest()
    {
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = media.file(QStringLiteral("take.mov"));
        session.timelineDuration = 20;
        session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
    }

    // The editor of `session`, its project file written once.
    std::unique_ptr<FramboltEditorView> open()
    {
        FramboltEditorView::Options options;
        options.clock = [this] { return now; };
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            QDir().mkpath(projectsDir);
            return QUrl::fromLocalFile(projectsDir);
        };
        auto view = std::make_unique<FramboltEditorView>(session, settings, options);
        view->openProjectFileOnAppear();
        return view;
    }

    QByteArray savedBytes(FramboltEditorView& view)
    {
        view.waitForPendingWrites();
        return readWholeFile(view.document().projectFileURL()->toLocalFile()).value_or("");
    }
    ZelProjectFile saved(FramboltEditorView& view)
    {
        auto project = ZelProjectService().decodeProject(savedBytes(view));
        EXPECT_TRUE(project);
        return project.value_or(ZelProjectFile{});
    }

    MediaFolder media;
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    QString projectsDir = home.filePath(QStringLiteral("Projects"));
    double now = 1000;
    EditorSession session;
};

} // namespace frambolt::test
