// The layout controls alone: the position board's picking and header, the segmented strip's
// clicks, and the preset strips over a real editor whose project is saved into a temporary
// home (a click is one undo step, one save and one notice; the same click again is nothing).

#include "editor/ui/inspector/layout/general_segmented_control.h"
#include "editor/ui/inspector/layout/layout_preset_controls.h"
#include "editor/ui/inspector/layout/position_picker_widget.h"

#include "editor/support/editor_test_support.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/support/timeline_editing_test_support.h"
#include "editor/ui/editor_palette.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "support/widget_screenshots.h"
#include "editor/timeline/timeline_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using P = PositionGridPlacement;

TEST(PositionPickerTest, NearestCellTiesKeepTheUpperThenTheLeftCell)
{
    const QRectF grid(20, 20, 200, 80); // columns every 50, rows every 20
    struct Case {
        QPointF location;
        P expected;
    };
    const Case cases[] = {
        {{45, 60}, P::centerLeft},   // midway between two dots of the middle row: the left
        {{70, 50}, P::upperMidLeft}, // midway between the upper and middle rows: the upper
        {{95, 50}, P::upperMidLeft}, // centre of a grid square: its top-left dot
        {{2, 60}, P::centerLeft},    // in the margin left of the grid
        {{500, -40}, P::topRight},   // far outside: the nearest corner
        {{170, 100}, P::bottomMidRight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearestGridPlacement(c.location, grid), c.expected) << c.location.x();
    // A board of 41 points or less still has a grid 1 point wide, 20 points in.
    EXPECT_EQ(positionPickerGridRect({41, 112}), QRectF(20, 20, 1, 72));
    EXPECT_EQ(positionPickerGridRect({10, 10}), QRectF(20, 20, 1, 1));
}

TEST(PositionPickerTest, ClicksAndDragsPickTheNearestDotAndTheHeaderNamesIt)
{
    QWidget window;
    window.setPalette(editor_palette::darkPalette());
    window.setAutoFillBackground(true);
    auto* picker = new PositionPickerWidget(QStringLiteral("Position"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(picker);
    window.resize(280, 160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy picked(picker, &PositionPickerWidget::positionPicked);
    QObject::connect(picker, &PositionPickerWidget::positionPicked, picker,
                     &PositionPickerWidget::setSelection);

    EXPECT_EQ(picker->headerValueText(), QStringLiteral("Center"));
    const QRectF board = picker->boardRect();
    const QRectF grid = positionPickerGridRect(board.size()).translated(board.topLeft());
    const QPoint upperMidLeft = point(P::upperMidLeft, grid).toPoint();
    QTest::mouseClick(picker, Qt::LeftButton, {}, upperMidLeft);
    ASSERT_GE(picked.count(), 2); // the press and the release
    EXPECT_EQ(picker->selection(), P::upperMidLeft);
    EXPECT_EQ(picker->headerValueText(), QStringLiteral("Upper Mid Left"));

    // A drag writes on each move, also a repeated cell, and again on release.
    picked.clear();
    const QPoint start = point(P::bottomLeft, grid).toPoint();
    const QPoint end = point(P::bottomRight, grid).toPoint();
    QTest::mousePress(picker, Qt::LeftButton, {}, start);
    QTest::mouseMove(picker, start + QPoint(1, 0));
    QTest::mouseMove(picker, end);
    QTest::mouseRelease(picker, Qt::LeftButton, {}, end);
    ASSERT_EQ(picked.count(), 4);
    EXPECT_EQ(picked.at(0).at(0).value<P>(), P::bottomLeft);
    EXPECT_EQ(picked.at(1).at(0).value<P>(), P::bottomLeft);
    EXPECT_EQ(picked.at(3).at(0).value<P>(), P::bottomRight);
    QTest::qWait(200); // let the dot's 120 ms spring settle before the picture
    test::saveWidgetScreenshot(window, QStringLiteral("position_picker"));
}

TEST(GeneralSegmentedControlTest, ClicksWriteTheirOptionAndNothingIsLitWithoutOne)
{
    std::vector<SegmentedControlOption> options;
    for (const char* text : {"30", "20", "10", "0"})
        options.push_back({QString::fromLatin1(text), {}, {}, {}});
    GeneralSegmentedControl control(QStringLiteral("Rounded corners"), std::move(options));
    control.resize(280, control.sizeHint().height());
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    QSignalSpy clicked(&control, &GeneralSegmentedControl::segmentClicked);
    EXPECT_EQ(control.currentIndex(), std::nullopt);
    EXPECT_EQ(control.dividerCount(), 3);
    EXPECT_DOUBLE_EQ(control.segmentRect(1).width(), 70);

    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(2).center().toPoint());
    control.setCurrentIndex(2);
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(2).center().toPoint());
    ASSERT_EQ(clicked.count(), 2); // the lit segment writes itself again
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 2);
    control.setCurrentIndex(7); // out of range: nothing lit
    EXPECT_EQ(control.currentIndex(), std::nullopt);
}

// Two segments on a generated recording: A (0–5 s) with one camera clip, B (5–10 s) with two.
class LayoutPresetControlsTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        const QString movie = home.filePath(QStringLiteral("take.mp4"));
        test::GeneratedVideo video;
        video.width = 64;
        video.height = 48;
        video.seconds = 1;
        video.withAudio = false;
        ASSERT_TRUE(test::generateVideo(movie, video));
        const QUrl url = QUrl::fromLocalFile(movie);
        a = test::clipOf(url, 0, 5);
        const TimelineClip b = test::clipOf(url, 5, 5);
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = url;
        session.timeline = TimelineProject::empty(QStringLiteral("layout"));
        session.timeline.append(a, TimelineTrackKind::screen);
        session.timeline.append(b, TimelineTrackKind::screen);
        for (const auto& [start, length] : {std::pair{1.0, 2.0}, {5.5, 1.0}, {7.0, 2.0}})
            session.timeline.append(test::clipOf(url, start, length), TimelineTrackKind::camera);
        session.timelineDuration = 10;
        session.restoredState = test::minimalEditorState();
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        view = std::make_unique<FramboltEditorView>(std::move(session), settings, options);
        view->openProjectFileOnAppear();
        LayerDeletionHooks hooks;
        hooks.showToast = [this](const QString& message, double) { toasts << message; };
        view->controllers().timeline().deletion().setLayerDeletionHooks(hooks);
        view->segmentState().applyEditorState(test::minimalEditorState(), true, true, a.id);
        QCoreApplication::processEvents();
        view->setPlaybackTime(1.5, false);
        view->waitForPendingWrites();
    }

    ZelProjectFile saved()
    {
        view->waitForPendingWrites();
        QFile file(view->document().projectFileURL()->toLocalFile());
        auto decoded = ZelProjectService().decodeProject(
            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        EXPECT_TRUE(decoded);
        return decoded.value_or(ZelProjectFile{});
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    TimelineClip a;
    std::unique_ptr<FramboltEditorView> view;
    QStringList toasts;
};

TEST_F(LayoutPresetControlsTest, AStripClickIsOneStepOneSaveOneNoticeAndTheStripFollows)
{
    QWidget window;
    window.setPalette(editor_palette::darkPalette());
    window.setAutoFillBackground(true);
    auto* controls = new LayoutPresetControls(*view, view->controllers().layoutPresets(),
                                              view->controllers().captions(), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(controls);
    window.resize(340, window.sizeHint().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::saveWidgetScreenshot(window, QStringLiteral("layout_presets_16x9"));

    GeneralSegmentedControl& strip = controls->layoutControl();
    const std::size_t steps = view->undoHistory().undoEntries().size();
    const QPoint full = strip.segmentRect(3).center().toPoint();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, full);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Applied Full layout to this segment")});
    EXPECT_EQ(view->undoHistory().undoEntries().size(), steps + 1);
    EXPECT_EQ(strip.currentIndex(), 3);
    const ZelProjectFile file = saved();
    ASSERT_TRUE(file.timeline);
    const TimelineTrack* screens = firstTrack(*file.timeline, TimelineTrackKind::screen);
    ASSERT_TRUE(screens && screens->clips.front().editorState);
    EXPECT_EQ(screens->clips.front().editorState->paddingAmount, 0);
    EXPECT_EQ(screens->clips.front().editorState->insetAmount, 0);
    const TimelineTrack* cameras = firstTrack(*file.timeline, TimelineTrackKind::camera);
    ASSERT_TRUE(cameras && cameras->clips.front().editorState);
    EXPECT_EQ(cameras->clips.front().editorState->cameraPiPPaddingAmount, 0.0);
    EXPECT_FALSE(cameras->clips.at(1).editorState); // B's camera clips are not in context

    QTest::mouseClick(&strip, Qt::LeftButton, {}, full);
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_EQ(view->undoHistory().undoEntries().size(), steps + 1);

    view->undo();
    EXPECT_EQ(strip.currentIndex(), std::nullopt);

    // On an upright canvas the position icons move: the default one's camera to the centre.
    view->commitLook(
        [](EditorLookEdit& edit) { edit.canvasRatio() = EditorCanvasRatio::ratio9x16; });
    QCoreApplication::processEvents();
    test::saveWidgetScreenshot(window, QStringLiteral("layout_presets_9x16"));
}

} // namespace
} // namespace frambolt
