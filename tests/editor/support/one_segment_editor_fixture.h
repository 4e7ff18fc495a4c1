/*
 * Builds the editor in the fixture's constructor, so a derived test's body starts with one ready
 * to use. The session's length and its only clip, at 0 on the first track, both come from
 * `seconds`, so they agree.
 */
#pragma once

// An editor over a one-segment timeline (4 s unless told), saving into a temporary home.

#include "editor/shell/frambolt_editor_view.h"
#include "editor/support/editor_test_support.h"
#include "support/temp_home.h"

#include <QSettings>

#include <memory>

namespace frambolt::test {

class OneSegmentEditorTest : public TempHomeTest {
protected:
    explicit OneSegmentEditorTest(double seconds = 4)
    {
        EditorSession session;
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/take.mov"));
        session.timelineDuration = seconds;
        session.timeline = TimelineProject::empty(QStringLiteral("Take"));
        session.timeline.tracks.front().clips.push_back(screenClip(0, seconds));
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        editor = std::make_unique<FramboltEditorView>(session, settings, options);
    }

    // Declared before `editor`, so the settings exist when the constructor body passes them on and
    // are destroyed only after the editor is gone.
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> editor;
};

} // namespace frambolt::test
