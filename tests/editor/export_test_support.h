#pragma once

// An editor over a ten-second screen clip, its settings in a temporary home, for the export
// panel and progress screen tests.

#include "editor/frambolt_editor_view.h"
#include "editor_test_support.h"
#include "support/temp_home.h"

#include <QDir>
#include <QSettings>
#include <QWidget>

#include <memory>

namespace frambolt::test {

class ExportEditorTest : public TempHomeTest {
protected:
    ExportEditorTest()
    {
        EditorSession session;
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/take.mov"));
        session.timelineDuration = 10;
        session.timeline = TimelineProject::empty(QStringLiteral("Take"));
        session.timeline.tracks.front().clips.push_back(screenClip(0, 10));
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        editor = std::make_unique<FramboltEditorView>(session, settings, options);
    }

    // Saves a picture of the widget when FRAMBOLT_SCREENSHOT_DIR names a folder.
    static void screenshot(QWidget& widget, const QString& name)
    {
        if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
            widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> editor;
};

} // namespace frambolt::test
