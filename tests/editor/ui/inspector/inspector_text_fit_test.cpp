// The editor's workspace laid out at the editor window's default size and at 1280×720, with
// each pane a user meets in the first minutes in the sidebar: the general pane (wallpaper
// tiles, layout and rounded-corner strips), the screen layer's tabs, a text's style tab (its
// preset tiles) and a sound clip named like a long recording. No text may be drawn wider than
// its box: every one is whole, or cut after a word with its whole text as the tooltip. Set
// FRAMBOLT_SCREENSHOT_DIR to keep a picture of each.

#include "editor/ui/inspector/inspector_panel.h"
#include "editor/ui/inspector/rows/inspector_segmented_strip.h"
#include "editor/ui/shell/editor_workspace.h"

#include "editor/model/canvas/editor_annotation.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/support/editor_test_support.h"
#include "editor/support/label_fit.h"
#include "editor/support/timeline_editing_test_support.h"
#include "project/timeline_queries.h"
#include "render/backgrounds/background_pictures.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "support/widget_screenshots.h"

#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class InspectorTextFitTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        movie = home.filePath(QStringLiteral("take.mp4"));
        test::GeneratedVideo video;
        video.width = 64;
        video.height = 48;
        video.seconds = 6;
        ASSERT_TRUE(test::generateVideo(movie, video));
        sound = home.filePath(QStringLiteral("frambolt-recording-2026-12-30-microphone.m4a"));
        ASSERT_TRUE(test::generateTone(sound, 3));

        const QUrl url = QUrl::fromLocalFile(movie);
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = url;
        session.timeline = TimelineProject::empty(QStringLiteral("first week"));
        session.timeline.append(test::clipOf(url, 0, 6), TimelineTrackKind::screen);
        TimelineClip audio = test::clipOf(QUrl::fromLocalFile(sound), 1, 2);
        audio.name = QFileInfo(sound).fileName();
        audioID = audio.id;
        session.timeline.append(audio, TimelineTrackKind::audio);
        session.timelineDuration = 6;
        ZelEditorState look = test::minimalEditorState();
        text = test::textAnnotation(0, 5);
        look.annotations = serializeAnnotations({text});
        session.restoredState = look;
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        view = std::make_unique<FramboltEditorView>(std::move(session), settings, options);
        view->openProjectFileOnAppear();
        segment = screenSegments(view->state().editorTimeline).at(0).id;
        view->segmentState().applyEditorState(look, true, true, segment);
        view->waitForPendingWrites();
    }
    void TearDown() override
    {
        workspace.reset();
        view.reset();
    }

    void showWorkspace(QSize size)
    {
        workspace = std::make_unique<EditorWorkspace>(EditorPaneContext{*view, pictures},
                                                      standardEditorPanes());
        workspace->resize(size);
        workspace->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        view->startEditorOnAppear({});
        test::settle();
    }
    InspectorPanel& panel() const
    {
        return *qobject_cast<InspectorPanel*>(workspace->slotWidget(WorkspaceSlot::inspector));
    }
    // The texts of the shown pane that are not drawn whole, and a picture of the sidebar.
    std::string cutIn(const QString& shot)
    {
        test::settle();
        // A pane just shown is laid out over several passes of the event loop, which a busy
        // machine runs late: its texts are read once it has settled, or after 10 s as they are.
        test::waitFor([this] { return test::cutTexts(panel()).isEmpty(); }, 10000);
        test::saveWidgetScreenshot(panel(), shot);
        return test::cutTexts(panel()).join(u'\n').toStdString();
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::shared_ptr<BackgroundPictures> pictures = std::make_shared<BackgroundPictures>(
        QStringList{qEnvironmentVariable("FRAMBOLT_SOURCE_DIR") + QStringLiteral("/resources")});
    QString movie;
    QString sound;
    QUuid audioID;
    QUuid segment;
    EditorAnnotation text;
    std::unique_ptr<FramboltEditorView> view;
    std::unique_ptr<EditorWorkspace> workspace;
};

TEST_F(InspectorTextFitTest, EveryFirstWeekPaneShowsItsTextsWholeAtBothWindowSizes)
{
    struct Size {
        QSize size;
        const char* name;
    };
    // The editor window's default size (below its menu bar) and a 1280×720 screen's.
    for (const Size s : {Size{{1360, 900}, "default"}, Size{{1280, 690}, "1280x720"}}) {
        SCOPED_TRACE(s.name);
        showWorkspace(s.size);
        const QString at = QString::fromLatin1(s.name);

        // The general pane with each kind of background: wallpapers, gradients, colours …
        view->deselectAllEditorElements();
        test::settle();
        auto* mode =
            panel().findChild<InspectorSegmentedStrip*>(QStringLiteral("backgroundModeControl"));
        ASSERT_NE(mode, nullptr);
        for (int kind = 0; kind < mode->count(); ++kind) {
            QTest::mouseClick(mode, Qt::LeftButton, {}, mode->segmentRect(kind).center().toPoint());
            EXPECT_EQ(cutIn(QStringLiteral("fit-general-%1-").arg(kind) + at), "") << kind;
        }

        view->selectTimelineClip(selection::Screen{segment}, false);
        test::settle();
        auto* tabs =
            panel().findChild<InspectorSegmentedStrip*>(QStringLiteral("screenInspectorTabs"));
        ASSERT_NE(tabs, nullptr);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(tab).center().toPoint());
            EXPECT_EQ(cutIn(QStringLiteral("fit-screen-%1-").arg(tab) + at), "") << tab;
        }

        view->selectTimelineClip(
            EditorTimelineSelectionTarget(selection::Annotation{segment, text.id}), false);
        EXPECT_EQ(cutIn(QStringLiteral("fit-text-") + at), "");

        view->selectTimelineClip(selection::Audio{audioID}, false);
        EXPECT_EQ(cutIn(QStringLiteral("fit-sound-") + at), "");
        // The pane is no wider than the sidebar: its right-hand controls stay in view.
        EXPECT_LE(panel().widget()->width(), panel().viewport()->width());
        workspace.reset();
    }
}

} // namespace
} // namespace frambolt
