// A project whose media was deleted, opened the way the application opens a project file (its
// timeline repaired, the missing files handed to the editor): the editor's alert names the
// file once, the preview's stage names it where the picture would be, and the export panel's
// button refuses with the same words. Real widgets on the test's X display.

#include "editor/clips/missing_media_notice.h"

#include "editor/export/export_controller.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/support/editor_test_support.h"
#include "editor/ui/export/export_options_panel.h"
#include "editor/ui/preview/live_preview_stage_widget.h"
#include "editor/workspace/workspace_controller.h"
#include "project/loaded_project_repair.h"
#include "project/missing_media.h"
#include "render/backgrounds/background_pictures.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class MissingMediaTest : public test::TempHomeTest {
protected:
    // An editor over a one-clip project of `file`, opened as the project opener opens a
    // stored project: the timeline repaired and its missing files handed to the session.
    std::unique_ptr<FramboltEditorView> openProjectOf(const QString& file)
    {
        ZelProjectFile project;
        project.projectID = QUuid::createUuid();
        project.title = QStringLiteral("Demo");
        project.sourceURL = QUrl::fromLocalFile(file);
        project.timelineDuration = 2;
        TimelineProject timeline = TimelineProject::empty(QStringLiteral("Demo"));
        TimelineClip clip = test::screenClip(0, 2);
        clip.name = QFileInfo(file).fileName();
        clip.sourceURL = QUrl::fromLocalFile(file);
        timeline.append(clip, TimelineTrackKind::screen);
        project.timeline = timeline;
        const LoadedProjectTimeline loaded = resolvedTimelineForLoadedProject(project);

        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = project.projectID;
        session.sourceURL = project.sourceURL;
        session.title = project.title;
        session.timelineDuration = project.timelineDuration;
        session.timeline = loaded.timeline;
        session.missingMediaPaths = loaded.missingSourcePaths;
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        auto editor = std::make_unique<FramboltEditorView>(session, settings, options);
        ExportController::ExportJobServices services;
        services.appendLog = [this](const QString& line) { log << line; };
        services.segmentTempRoot = home.filePath(QStringLiteral("Temp"));
        editor->controllers().exports().setExportJobServices(std::move(services));
        editor->controllers().exports().setExportDirectory(
            QUrl::fromLocalFile(home.filePath("Exports")));
        return editor;
    }

    // The stage's frame at the playhead once it is drawn.
    QImage stageFrame(FramboltEditorView& editor, const QString& screenshot)
    {
        QWidget window;
        window.resize(900, 560);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* stage = new LivePreviewStageWidget(
            editor,
            std::make_shared<BackgroundPictures>(QStringList{
                QDir(qEnvironmentVariable("FRAMBOLT_SOURCE_DIR")).filePath("resources")}),
            &window);
        layout->addWidget(stage);
        window.show();
        editor.setPlaybackTime(1, true);
        EXPECT_TRUE(test::waitFor([&] { return !stage->lastFrame().isNull(); }, 10000));
        if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
            window.grab().save(QDir(dir).filePath(screenshot + QStringLiteral(".png")));
        return stage->lastFrame();
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    QStringList log;
};

TEST_F(MissingMediaTest, ADeletedFileIsNamedOnOpeningInThePreviewAndByTheExport)
{
    const QString gone = home.filePath(QStringLiteral("media/take.mp4"));
    QDir().mkpath(home.filePath(QStringLiteral("media")));
    ASSERT_TRUE(test::generateVideo(gone, {320, 180, 30, 2, false}));
    ASSERT_TRUE(QFile::remove(gone));
    const QString words = QStringLiteral("Media file missing: take.mp4 (") +
                          QDir::toNativeSeparators(gone) + QLatin1Char(')');

    auto editor = openProjectOf(gone);
    int alertsSet = 0;
    QObject::connect(editor.get(), &FramboltEditorView::changed, [&](EditorChange change) {
        if (change.beyondTime() && editor->state().exportMessage == words)
            ++alertsSet;
    });
    editor->startEditorOnAppear({});
    EXPECT_EQ(editor->state().exportMessage, words);
    EXPECT_EQ(alertsSet, 1);
    // The clip stays on its track, offline; nothing removes it.
    EXPECT_EQ(editor->state().editorTimeline.tracks.front().clips.size(), 1u);
    editor->controllers().exports().clearExportMessage();

    // The preview names the file where its picture would be: another picture than the one a
    // file that is there but cannot be read gets ("Video is preparing").
    const QImage missing = stageFrame(*editor, QStringLiteral("missing-media-preview"));
    const QString unreadable = home.filePath(QStringLiteral("media/broken.mp4"));
    {
        QFile file(unreadable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    auto other = openProjectOf(unreadable);
    other->startEditorOnAppear({});
    EXPECT_FALSE(other->state().exportMessage); // nothing is missing there
    const QImage preparing = stageFrame(*other, QStringLiteral("missing-media-unreadable"));
    ASSERT_EQ(missing.size(), preparing.size());
    EXPECT_NE(missing, preparing);
    // Both draw the same stage outside the media window: only its label differs.
    EXPECT_EQ(missing.pixel(4, 4), preparing.pixel(4, 4));

    // Exporting refuses before anything starts, in the same words.
    EXPECT_EQ(alertsSet, 1);
    ExportOptionsPanel panel(*editor, editor->controllers().exports(),
                             editor->controllers().workspace());
    panel.show();
    editor->controllers().workspace().setShowExportOptions(true);
    ASSERT_TRUE(panel.button(QStringLiteral("Export Now")));
    panel.button(QStringLiteral("Export Now"))->click();
    EXPECT_FALSE(editor->state().exportProgress.isExporting);
    EXPECT_EQ(editor->state().exportMessage, QStringLiteral("Export failed: ") + words);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Editor: Export failed before destination selection: ") + words));
    EXPECT_FALSE(QDir(home.filePath("Exports")).exists() &&
                 !QDir(home.filePath("Exports")).entryList(QDir::Files).isEmpty());
}

TEST(MissingMediaText, NamesEachMissingClipFileOnceInTrackOrder)
{
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("t"));
    const auto clipOf = [](const QString& path) {
        TimelineClip clip = test::screenClip(0, 1);
        clip.sourceURL = QUrl::fromLocalFile(path);
        return clip;
    };
    timeline.append(clipOf("/media/a.mov"), TimelineTrackKind::screen);
    timeline.append(clipOf("/media/here.mov"), TimelineTrackKind::screen);
    timeline.append(clipOf("/media/a.mov"), TimelineTrackKind::camera);
    timeline.append(clipOf("/media/b.wav"), TimelineTrackKind::audio);
    timeline.append(clipOf("/media/caption.json"), TimelineTrackKind::caption);
    const FileExistence exists = [](const QUrl& url) { return url.fileName() == "here.mov"; };
    const QStringList missing = missingMediaPaths(timeline, exists);
    EXPECT_EQ(missing, (QStringList{"/media/a.mov", "/media/b.wav"}));
    EXPECT_EQ(missingMediaText(missing),
              "Media file missing: a.mov (/media/a.mov)\nMedia file missing: b.wav (/media/b.wav)");
    EXPECT_TRUE(missingMediaPaths(timeline, [](const QUrl&) { return true; }).isEmpty());
}

} // namespace
} // namespace frambolt
