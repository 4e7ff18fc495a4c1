/*
 * The constructor builds a session with a single screen clip from 0 to 4 s and opens the editor on
 * it, ready for the derived tests to drive.
 */
#pragma once

// An editor over a 4 s one-segment timeline, saving into a temporary home.

#include "editor/frambolt_editor_view.h"
#include "editor_test_support.h"
#include "support/temp_home.h"

#include <QSettings>

#include <memory>

namespace frambolt::test {

class OneSegmentEditorTest : public TempHomeTest {
protected:
    OneSegmentEditorTest()
    {
        EditorSession session;
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/take.mov"));
        session.timelineDuration = 4;
        session.timeline = TimelineProject::empty(QStringLiteral("Take"));
        session.timeline.tracks.front().clips.push_back(screenClip(0, 4));
        FramboltEditorView::Options options;
        // The editor asks for the folder through the fixture, so the fixture has to be alive
        // whenever it does.
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        editor = std::make_unique<FramboltEditorView>(session, settings, options);
    }

    // Declared before the editor, which is given these settings; members are destroyed in reverse
    // order, so the editor goes first.
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> editor;
};

} // namespace frambolt::test
