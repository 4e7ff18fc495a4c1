// The zoom tab in the real inspector slot of a real editor, under Xvfb, on a generated movie:
// the anchor pad, the keyframe chips and trace import, the time, duration and pose rows and the
// speed rows, each edit read back from the saved project and undone. Set
// FRAMBOLT_SCREENSHOT_DIR to keep pictures of the tab.

#include "editor/ui/inspector/inspector_panel.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/screen/default_zoom_options.h"
#include "editor/ui/inspector/zoom/clip_speed_row.h"
#include "editor/ui/inspector/zoom/zoom_anchor_pad.h"
#include "editor/ui/inspector/zoom/zoom_chip_strip.h"
#include "editor/ui/inspector/zoom/zoom_presentation_rows.h"
#include "editor/ui/inspector/zoom/zoom_tab.h"
#include "editor/ui/inspector/zoom/zoom_timing_rows.h"

#include "core/atomic_file.h"
#include "core/clock_text.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/frame_snapshot_publisher.h"
#include "editor/import/mouse_trace_import.h"
#include "editor/support/canvas_mouse_events.h"
#include "editor/support/editor_test_support.h"
#include "editor/support/timeline_editing_test_support.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/ui/timeline/timeline_track_canvas.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"
#include "project/mouse_trace_file.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "render/backgrounds/background_pictures.h"
#include "render/compositor/frame_plan.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/preview/preview_controller.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

void saveZoomTabShot(QWidget& widget, const QString& name)
{
    if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QCoreApplication::processEvents(); // the layouts follow the last texts
        widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

// A pointer that jumps between two far corners of the capture area every second: every
// one-second window after the zoom-in re-centres once.
QByteArray jumpingTraceJson(double duration)
{
    MouseTraceFile file;
    file.recordedDurationSeconds = duration;
    file.sampleIntervalSeconds = 0.5;
    file.cursorSampleIntervalSeconds = 1.0 / 30.0;
    file.startedAt = QDateTime::fromSecsSinceEpoch(1741944413, Qt::UTC);
    file.endedAt = file.startedAt.addSecs(qint64(duration));
    file.captureAreaOnScreen = {0, 0, 1000, 500};
    for (double t = 0; t <= duration + 1e-9; t += 0.5) {
        const bool right = int(std::floor(t)) % 2 == 1;
        MouseTraceSample sample;
        sample.timeOffsetSeconds = t;
        sample.normalizedX = right ? 0.9 : 0.1;
        sample.normalizedY = right ? 0.9 : 0.1;
        sample.screenX = *sample.normalizedX * 1000;
        sample.screenY = (1 - *sample.normalizedY) * 500;
        sample.isInsideCaptureBounds = true;
        file.samples.push_back(sample);
    }
    return encodeMouseTraceFile(file).value();
}

class ZoomTabWindowTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        movie = home.filePath(QStringLiteral("take.mp4"));
        test::GeneratedVideo video;
        video.width = 64;
        video.height = 48;
        video.seconds = 12;
        video.withAudio = false;
        ASSERT_TRUE(test::generateVideo(movie, video));
    }

    // Screen clips of the given lengths laid end to end, and a camera clip in the first.
    void open(std::vector<TimelineClip> screens, bool camera = false)
    {
        const QUrl url = QUrl::fromLocalFile(movie);
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = url;
        session.timeline = TimelineProject::empty(QStringLiteral("zoom"));
        double end = 0;
        for (TimelineClip clip : screens) {
            clip.sourceURL = url;
            clip.name = QStringLiteral("take.mp4");
            clip.startTime = end;
            end += clip.duration;
            session.timeline.append(clip, TimelineTrackKind::screen);
        }
        if (camera) {
            cameraClip = test::clipOf(url, 0.5, 2);
            session.timeline.append(cameraClip, TimelineTrackKind::camera);
        }
        session.timelineDuration = std::max(end, 5.0);
        session.restoredState = test::minimalEditorState();
        FramboltEditorView::Options options;
        options.clock = [this] { return now; };
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        view = std::make_unique<FramboltEditorView>(std::move(session), settings, options);
        view->openProjectFileOnAppear();
        const auto segments = screenSegments(view->state().editorTimeline);
        view->segmentState().applyEditorState(
            test::minimalEditorState(), true, true,
            segments.empty() ? std::nullopt : std::optional(segments.front().id));
        view->waitForPendingWrites();
    }

    // The inspector in a dark sidebar-sized window; the screen clip pane is the host that
    // lends the zoom tab its slot, as the screen layer pane does.
    void showInspector()
    {
        InspectorPaneRegistry registry = standardInspectorPanes();
        registry.add(InspectorPlace::screenClipPane, [](InspectorPaneContext& c) {
            return c.registry.build(InspectorPlace::screenZoomTab, c);
        });
        registry.add(InspectorPlace::cameraClipPane, [](InspectorPaneContext& c) {
            return c.registry.build(InspectorPlace::cameraSpeedRow, c);
        });
        window = std::make_unique<QWidget>();
        window->setPalette(editor_palette::darkPalette());
        window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new InspectorPanel(*view, view->controllers(), std::move(registry), pictures,
                                   window.get());
        layout->addWidget(panel);
        window->resize(340, 1200);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void selectScreenClip(int index)
    {
        const auto segments = screenSegments(view->state().editorTimeline);
        view->selectTimelineClip(selection::Screen{segments[std::size_t(index)].id}, false);
        QCoreApplication::processEvents();
    }

    ZoomTab& tab()
    {
        auto* zoomTab = qobject_cast<ZoomTab*>(panel->pane());
        EXPECT_NE(zoomTab, nullptr);
        return *zoomTab;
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
    QByteArray savedBytes()
    {
        view->waitForPendingWrites();
        return readWholeFile(view->document().projectFileURL()->toLocalFile()).value_or("");
    }
    std::vector<ZelZoomKeyframe> savedKeyframes(int segment = 0)
    {
        const ZelProjectFile file = saved();
        const TimelineClip& clip =
            firstTrack(*file.timeline, TimelineTrackKind::screen)->clips[std::size_t(segment)];
        return clip.editorState ? clip.editorState->mediaZoomKeyframes
                                : std::vector<ZelZoomKeyframe>{};
    }
    std::size_t undoSteps() const { return view->undoHistory().undoEntries().size(); }
    // The next edit is more than the coalescing interval later.
    void later() { now += 1; }
    const ZoomKeyframeEditor& zoom() const { return view->state().zoom; }

    // The editor's workspace at the editor window's size, its observers started as the
    // window starts them, showing the first segment's own look.
    void showWorkspace()
    {
        const auto segments = screenSegments(view->state().editorTimeline);
        view->segmentState().applyEditorState(
            segments.front().editorState.toOptional().value_or(test::minimalEditorState()), true,
            true, segments.front().id);
        workspace = std::make_unique<EditorWorkspace>(EditorPaneContext{*view, pictures},
                                                      standardEditorPanes());
        workspace->resize(1360, 900);
        workspace->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        view->startEditorOnAppear({});
        panel = qobject_cast<InspectorPanel*>(workspace->slotWidget(WorkspaceSlot::inspector));
        ASSERT_NE(panel, nullptr);
        bar = qobject_cast<TimelineBar*>(workspace->slotWidget(WorkspaceSlot::timelineBar));
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(test::waitFor([&] { return bar->trackCanvas()->width() > 500; }));
        bar->refresh();
        view->waitForPendingWrites();
    }
    // The centre of the first zoom marker on the timeline, in the track canvas.
    std::optional<QPointF> zoomMarker() const
    {
        for (const TimelineHitRegion& region : bar->trackCanvas()->hitRegions())
            if (region.kind == TimelineHitKind::zoomCueMarker)
                return region.rect.center();
        return std::nullopt;
    }
    // Widgets of the pane that reach past the inspector's right edge (its 16-point margin).
    QStringList cutOffWidgets() const
    {
        QStringList cut;
        const int right = panel->viewport()->width() - 16;
        for (QWidget* widget : panel->widget()->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(panel->widget()) || widget->width() <= 0)
                continue;
            const QRect frame(widget->mapTo(panel->widget(), QPoint(0, 0)), widget->size());
            if (frame.right() >= right + 1)
                cut << QStringLiteral("%1 %2 (%3)")
                           .arg(QString::fromLatin1(widget->metaObject()->className()),
                                widget->objectName(), widget->accessibleName());
        }
        return cut;
    }

    static TimelineClip segment(double duration)
    {
        TimelineClip clip = test::screenClip(0, duration);
        return clip;
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::shared_ptr<BackgroundPictures> pictures = std::make_shared<BackgroundPictures>(
        QStringList{qEnvironmentVariable("FRAMBOLT_SOURCE_DIR") + QStringLiteral("/resources")});
    QString movie;
    double now = 1000;
    TimelineClip cameraClip;
    std::unique_ptr<FramboltEditorView> view;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<EditorWorkspace> workspace;
    InspectorPanel* panel = nullptr;
    TimelineBar* bar = nullptr;
};

TEST_F(ZoomTabWindowTest, APadClickMakesASelectedKeyframeOnTheGridThatSavesAndUndoes)
{
    open({segment(10)});
    showInspector();
    selectScreenClip(0);
    view->setPlaybackTime(4, false);
    later();
    ZoomTab& t = tab();
    // Every row fits the sidebar: nothing is cut off at its right edge.
    EXPECT_LE(t.width(), panel->viewport()->width() - 32);
    EXPECT_TRUE(t.chipStrip().emptyText().isVisible());
    EXPECT_FALSE(t.chipStrip().deleteButton().isVisible());
    saveZoomTabShot(*window, QStringLiteral("zoompane-empty"));
    const std::size_t before = undoSteps();

    // Press near (3/8, 6/8) of the grid, drag past the right edge, release there.
    ZoomAnchorPad& pad = t.anchorPad();
    const QRectF g = pad.gridRect();
    const QPoint press = (g.topLeft() + QPointF(g.width() * 0.36, g.height() * 0.77)).toPoint();
    QTest::mousePress(&pad, Qt::LeftButton, {}, press);
    ASSERT_EQ(zoom().keyframes().size(), 1u);
    EXPECT_EQ(zoom().keyframes()[0].zoomPercent, 150);
    EXPECT_EQ(zoom().keyframes()[0].time, 4); // at the playhead
    EXPECT_EQ(zoom().selectedKeyframeID(), zoom().keyframes()[0].id);
    EXPECT_EQ(zoom().mediaZoomAnchorPoint(), QPointF(0.375, 0.75));
    EXPECT_TRUE(view->state().look.mediaZoomAnchorDragPreview.has_value());
    QMouseEvent move(QEvent::MouseMove, QPointF(pad.width() + 40, press.y()),
                     pad.mapToGlobal(QPointF(pad.width() + 40, press.y())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&pad, &move);
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(pad.width() + 40, press.y()));
    EXPECT_FALSE(view->state().look.mediaZoomAnchorDragPreview.has_value());
    EXPECT_EQ(zoom().mediaZoomAnchorPoint(), QPointF(1, 0.75));
    // The emphasis springs back to the stored anchor.
    QTRY_COMPARE(pad.emphasisPoint(), QPointF(1, 0.75));

    // One drag, one step; the saved keyframe is the one shown.
    EXPECT_EQ(undoSteps(), before + 1);
    const auto keyframes = savedKeyframes();
    ASSERT_EQ(keyframes.size(), 1u);
    EXPECT_EQ(QPointF(keyframes[0].anchorX, keyframes[0].anchorY), QPointF(1, 0.75));
    ASSERT_EQ(t.chipStrip().chips().size(), 1u);
    EXPECT_EQ(t.chipStrip().chips()[0]->text(), "Zoom 1");
    saveZoomTabShot(*window, QStringLiteral("zoompane-keyframe"));

    view->undo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(zoom().keyframes().empty());
    const ZelProjectFile next = view->currentProjectSnapshot(false);
    EXPECT_TRUE(firstTrack(*next.timeline, TimelineTrackKind::screen)
                    ->clips[0]
                    .editorState->mediaZoomKeyframes.empty());
}

TEST_F(ZoomTabWindowTest, ChipsAddRenumberSelectAndDelete)
{
    open({segment(10)});
    showInspector();
    selectScreenClip(0);
    ZoomTab& t = tab();
    ZoomChipStrip& chips = t.chipStrip();
    view->setPlaybackTime(6, false);
    later();
    QTest::mouseClick(&chips.addButton(), Qt::LeftButton);
    ASSERT_EQ(zoom().keyframes().size(), 1u);
    EXPECT_EQ(zoom().keyframes()[0].zoomPercent, 150); // zoom 100 showing: the default
    EXPECT_TRUE(chips.deleteButton().isVisible());
    const QUuid late = zoom().keyframes()[0].id;

    // A zoom before it takes number 1 and is selected.
    view->setPlaybackTime(1, false);
    later();
    QTest::mouseClick(&chips.addButton(), Qt::LeftButton);
    ASSERT_EQ(chips.chips().size(), 2u);
    EXPECT_EQ(chips.chips()[0]->text(), "Zoom 1");
    EXPECT_EQ(chips.chips()[1]->toolTip(), "Jump to zoom 2");
    EXPECT_EQ(zoom().keyframes()[1].id, late);
    EXPECT_EQ(zoom().selectedKeyframeID(), zoom().keyframes()[0].id);

    // Choosing chip 2 selects it without moving the playhead.
    QTest::mouseClick(chips.chips()[1], Qt::LeftButton);
    EXPECT_EQ(zoom().selectedKeyframeID(), late);
    EXPECT_EQ(view->state().playbackTime, 1);
    EXPECT_EQ(savedKeyframes().size(), 2u);

    // Deleting both: the one at the playhead is selected next; deleting the last leaves no
    // selection and the empty state, with the anchor kept.
    later();
    QTest::mouseClick(&chips.deleteButton(), Qt::LeftButton);
    ASSERT_EQ(zoom().keyframes().size(), 1u);
    EXPECT_EQ(zoom().selectedKeyframeID(), zoom().keyframes()[0].id);
    const QPointF anchor = zoom().mediaZoomAnchorPoint();
    later();
    QTest::mouseClick(&chips.deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(zoom().keyframes().empty());
    EXPECT_FALSE(zoom().selectedKeyframeID());
    EXPECT_EQ(zoom().mediaZoomAnchorPoint(), anchor);
    EXPECT_TRUE(chips.emptyText().isVisible());
    EXPECT_FALSE(chips.deleteButton().isVisible());
    EXPECT_TRUE(savedKeyframes().empty());
}

TEST_F(ZoomTabWindowTest, ManyChipsScrollTheSelectedOneIntoView)
{
    open({segment(10)});
    showInspector();
    selectScreenClip(0);
    for (int i = 0; i < 9; ++i) {
        view->setPlaybackTime(i, false);
        later();
        QTest::mouseClick(&tab().chipStrip().addButton(), Qt::LeftButton);
    }
    ZoomChipStrip& chips = tab().chipStrip();
    ASSERT_EQ(chips.chips().size(), 9u);
    QScrollBar* bar = chips.chipArea().horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0); // more chips than fit
    // With the trash button shown every row still fits the sidebar.
    QCoreApplication::processEvents();
    EXPECT_LE(tab().width(), panel->viewport()->width() - 32);
    QTRY_COMPARE(bar->value(), bar->maximum()); // the last one added, at the far end
    QTest::mouseClick(chips.chips()[0], Qt::LeftButton);
    QTRY_COMPARE(bar->value(), 0);
    saveZoomTabShot(*window, QStringLiteral("zoompane-chips"));
}

TEST_F(ZoomTabWindowTest, TraceImportReportsFocusZoomsAndFailuresLeaveTheProject)
{
    open({segment(10)});
    showInspector();
    selectScreenClip(0);
    ZoomChipStrip& chips = tab().chipStrip();
    const QString trace = home.filePath(QStringLiteral("pointer.mouse-trace.json"));
    ASSERT_TRUE(writeFileAtomically(trace, jumpingTraceJson(10)));
    const QString broken = home.filePath(QStringLiteral("broken.json"));
    ASSERT_TRUE(writeFileAtomically(broken, "{ not json"));
    std::optional<QUrl> pick;
    QUrl askedFolder;
    chips.setMouseTraceChooser([&](const TimelineClip&, const QUrl& startFolder) {
        askedFolder = startFolder;
        return pick;
    });

    // Cancelled: the message stays as it was.
    const std::optional<QString> message = view->state().exportMessage;
    QTest::mouseClick(&chips.importButton(), Qt::LeftButton);
    EXPECT_EQ(view->state().exportMessage, message);
    EXPECT_EQ(askedFolder, FileSystem::framboltMediaDirectory(FramboltMediaFolder::json));

    // Broken JSON: the reason, the timeline and the file unchanged.
    const QByteArray before = savedBytes();
    const TimelineProject timeline = view->state().editorTimeline;
    const std::size_t steps = undoSteps();
    pick = QUrl::fromLocalFile(broken);
    QTest::mouseClick(&chips.importButton(), Qt::LeftButton);
    EXPECT_EQ(view->state().exportMessage, "Mouse trace import failed: Invalid mouse trace JSON.");
    EXPECT_EQ(view->state().editorTimeline, timeline);
    EXPECT_EQ(savedBytes(), before);
    EXPECT_EQ(undoSteps(), steps);

    // The jumping pointer: seven keyframes, six focus zooms, one undo step, saved.
    pick = QUrl::fromLocalFile(trace);
    later();
    QTest::mouseClick(&chips.importButton(), Qt::LeftButton);
    EXPECT_EQ(view->state().exportMessage, "Imported mouse trace: 6 focus zooms.");
    EXPECT_EQ(zoom().keyframes().size(), 7u);
    EXPECT_EQ(savedKeyframes().size(), 7u);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(chips.chips().size(), 7u);
    view->undo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(savedKeyframes().empty());
}

// A take in the media library's Videos folder and its trace in the JSON folder, as a recording
// leaves them: "Import Trace" opens its panel where the traces are.
TEST_F(ZoomTabWindowTest, TheTracePanelOpensInTheLibrarysJSONFolder)
{
    const QString videos =
        FileSystem::framboltMediaDirectory(FramboltMediaFolder::videos)->toLocalFile();
    const QString libraryTake = videos + QStringLiteral("/take.mp4");
    ASSERT_TRUE(QFile::copy(movie, libraryTake));
    movie = libraryTake;
    open({segment(10)});
    showInspector();
    selectScreenClip(0);
    const QString traces =
        FileSystem::framboltMediaDirectory(FramboltMediaFolder::json)->toLocalFile();
    ASSERT_TRUE(writeFileAtomically(traces + QStringLiteral("/take.mouse-trace.json"),
                                    jumpingTraceJson(10)));

    QString shownFolder;
    QTimer::singleShot(0, [&] {
        QFileDialog* panel = nullptr;
        EXPECT_TRUE(test::waitFor([&] {
            panel = window->findChild<QFileDialog*>();
            return panel && panel->isVisible();
        }));
        if (panel) {
            shownFolder = panel->directory().absolutePath();
            panel->reject();
        } else if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    const std::optional<QString> message = view->state().exportMessage;
    QTest::mouseClick(&tab().chipStrip().importButton(), Qt::LeftButton);
    EXPECT_EQ(shownFolder.toStdString(), traces.toStdString());
    EXPECT_EQ(view->state().exportMessage, message); // cancelled: nothing changed
}

TEST_F(ZoomTabWindowTest, TraceImportWithoutAScreenClipSaysSo)
{
    open({});
    showInspector();
    // The general pane shows; the zoom tab's command is reached the same way.
    ZoomChipStrip strip(*view, view->controllers().inspectorBindings(),
                        view->controllers().imports());
    strip.setMouseTraceChooser([](const TimelineClip&, const QUrl&) -> std::optional<QUrl> {
        ADD_FAILURE() << "no file is asked for without a clip";
        return std::nullopt;
    });
    QTest::mouseClick(&strip.importButton(), Qt::LeftButton);
    EXPECT_EQ(view->state().exportMessage, "Select a screen clip before importing a mouse trace.");
}

TEST_F(ZoomTabWindowTest, AZoomAddedAtTheStartShowsItsStoredDurationInASliderThatHoldsIt)
{
    open({segment(10)});
    showInspector();
    selectScreenClip(0);
    later();
    ZoomTimingRows& rows = tab().timingRows();
    // A segment is selected: what it lacks is a zoom.
    EXPECT_EQ(rows.durationRow().valueText(), "--");
    EXPECT_EQ(rows.durationRow().hint().text(), "Add a zoom to set its animation duration");
    EXPECT_TRUE(rows.durationRow().hint().isVisibleTo(&rows));

    view->setPlaybackTime(0, false);
    later();
    QTest::mouseClick(&tab().chipStrip().addButton(), Qt::LeftButton);
    ASSERT_EQ(zoom().keyframes().size(), 1u);
    EXPECT_EQ(zoom().keyframes()[0].time, 0);
    EXPECT_DOUBLE_EQ(zoom().keyframes()[0].animationDuration, 0.8);
    EXPECT_EQ(rows.durationRow().valueText(), "0:00.80");
    EXPECT_DOUBLE_EQ(rows.durationRow().maximum(), 0.8);
    EXPECT_EQ(rows.durationRow().slider().value(), 1000);
    saveZoomTabShot(*window, QStringLiteral("zoompane-duration-at-start"));

    // A drag down keeps its range under the pointer and stores what it shows.
    later();
    QSlider& duration = rows.durationRow().slider();
    duration.setSliderDown(true);
    duration.setValue(500);
    EXPECT_DOUBLE_EQ(rows.durationRow().maximum(), 0.8);
    duration.setValue(250);
    duration.setSliderDown(false);
    EXPECT_NEAR(zoom().keyframes()[0].animationDuration, 0.2, 1e-9);
    EXPECT_NEAR(savedKeyframes()[0].animationDuration, 0.2, 1e-9);
    EXPECT_EQ(rows.durationRow().valueText(), "0:00.20");
}

TEST_F(ZoomTabWindowTest, TimeAndDurationRowsWorkInClipTimeAndPosesComeFromTheMenu)
{
    // 4 s at rate 2 on a 10 s reference starting at 1 s.
    TimelineClip clip = segment(4);
    clip.zoomPlaybackRate = 2;
    clip.zoomReferenceStartOffset = 1;
    clip.zoomReferenceDuration = 10;
    open({clip});
    showInspector();
    selectScreenClip(0);
    ZoomTimingRows& rows = tab().timingRows();
    // No keyframe yet: hints and "--".
    EXPECT_EQ(rows.zoomTimeRow().valueText(), "--");
    EXPECT_EQ(rows.durationRow().valueText(), "--");
    EXPECT_TRUE(rows.zoomTimeRow().hint().isVisibleTo(&rows));
    EXPECT_FALSE(rows.zoomTimeRow().slider().isVisibleTo(&rows));

    view->setPlaybackTime(2, false); // zoom time 1 + 2 × 2 = 5
    later();
    QTest::mouseClick(&tab().chipStrip().addButton(), Qt::LeftButton);
    ASSERT_EQ(zoom().keyframes().size(), 1u);
    EXPECT_EQ(zoom().keyframes()[0].time, 5);
    EXPECT_EQ(rows.zoomTimeRow().valueText(), "0:02.00");
    EXPECT_EQ(rows.zoomTimeRow().maximum(), 4);

    // Dragging the time slider to 3 s is one step and writes zoom time 7.
    later();
    const std::size_t steps = undoSteps();
    QSlider& time = rows.zoomTimeRow().slider();
    time.setSliderDown(true);
    time.setValue(500);
    time.setValue(750);
    time.setSliderDown(false);
    EXPECT_EQ(zoom().keyframes()[0].time, 7);
    EXPECT_EQ(savedKeyframes()[0].time, 7);
    EXPECT_EQ(undoSteps(), steps + 1);

    // The duration slider of the only keyframe ends at its gap from 0 at rate 2: 7 / 2 s.
    EXPECT_DOUBLE_EQ(rows.durationRow().maximum(), 3.5);
    later();
    rows.durationRow().slider().setValue(
        int(std::lround(1.0 / rows.durationRow().maximum() * 1000)));
    EXPECT_NEAR(zoom().keyframes()[0].animationDuration, 2, 0.01); // 1 s at rate 2

    // Easing from the picker.
    rows.timingPicker().activated(4);
    EXPECT_EQ(zoom().keyframes()[0].animationTimingRawValue, u"bounce");

    // "Hero Left" from the preset menu on the selected keyframe; Tilt shows degrees.
    ZoomPresentationRows& presentation = tab().presentationRows();
    QMenu* menu = presentation.presetMenuButton().menu();
    ASSERT_EQ(menu->actions().size(), 8);
    EXPECT_EQ(menu->actions()[4]->text(), "Hero Left");
    menu->actions()[4]->trigger();
    EXPECT_EQ(zoom().keyframes()[0].rotationYDegrees, 18);
    EXPECT_EQ(presentation.sliderRows()[3]->valueText(), "18.0°");
    EXPECT_EQ(presentation.sliderRows()[5]->valueText(), "52%");
    EXPECT_EQ(savedKeyframes()[0].perspectiveAmount, 0.52);
    saveZoomTabShot(*window, QStringLiteral("zoompane-timing"));
}

TEST_F(ZoomTabWindowTest, SpeedDragIsOneStepResetAtOneWritesNothingCameraRetimesOnlyItsClip)
{
    open({segment(4), segment(4)}, true);
    showInspector();
    selectScreenClip(0);
    ClipSpeedRow* speed = tab().speedRow();
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->rateText(), "1x");

    // Reset at 1: nothing recorded, nothing written.
    later();
    const QByteArray before = savedBytes();
    std::size_t steps = undoSteps();
    QTest::mouseClick(&speed->resetButton(), Qt::LeftButton);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(savedBytes(), before);

    // One drag from 1 to 3 is one undo step.
    QSlider& slider = speed->slider();
    slider.setSliderDown(true);
    for (const int position : {150, 300, 400}) // 1.25x, 2x, 2.5x …
        slider.setValue(position);
    slider.setValue(500); // 3x
    slider.setSliderDown(false);
    EXPECT_EQ(undoSteps(), steps + 1);
    auto segments = screenSegments(saved().timeline.value());
    EXPECT_DOUBLE_EQ(segments[0].zoomPlaybackRate, 3);
    EXPECT_NEAR(segments[0].duration, 4.0 / 3, 1e-6);
    EXPECT_EQ(tab().speedRow()->rateText(), "3x");
    view->undo();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(screenSegments(view->state().editorTimeline)[0].zoomPlaybackRate, 1);

    // A key step outside a drag is an edit of its own; Reset from there is another.
    later();
    steps = undoSteps();
    tab().speedRow()->slider().setValue(tab().speedRow()->slider().value() + 100);
    EXPECT_EQ(undoSteps(), steps + 1);
    later();
    QTest::mouseClick(&tab().speedRow()->resetButton(), Qt::LeftButton);
    EXPECT_EQ(undoSteps(), steps + 2);
    EXPECT_DOUBLE_EQ(screenSegments(saved().timeline.value())[0].zoomPlaybackRate, 1);

    // The camera row re-times its clip and leaves the screen clips alone.
    view->selectTimelineClip(selection::Camera{cameraClip.id}, false);
    QCoreApplication::processEvents();
    auto* camera = qobject_cast<ClipSpeedRow*>(panel->pane());
    ASSERT_NE(camera, nullptr);
    const TimelineProject screensBefore = view->state().editorTimeline;
    later();
    camera->slider().setValue(300); // 0.5 + 7.5 × 300 / 1500 = 2x
    const auto cameras = editorCameraClips(saved().timeline.value());
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_DOUBLE_EQ(cameras[0].zoomPlaybackRate, 2);
    EXPECT_NEAR(cameras[0].duration, 1, 1e-6);
    EXPECT_EQ(camera->rateText(), "2x");
    EXPECT_EQ(screenSegments(view->state().editorTimeline), screenSegments(screensBefore));
}

TEST_F(ZoomTabWindowTest, TheSeamsFrameZoomsOnceTheTabAddsAZoom)
{
    open({segment(10)});
    view->startEditorOnAppear({});
    showInspector();
    selectScreenClip(0);
    FrameSnapshotPublisher& snapshots = view->controllers().preview().frameSnapshots();
    FrameRenderSettings settings;
    settings.stageSize = QSize(320, 180);
    settings.target = FrameRenderTarget::preview;
    snapshots.setRenderSettings(settings);
    const auto scaleAt = [&](double time) {
        EXPECT_TRUE(test::waitFor([&] { return snapshots.snapshot() != nullptr; }, 10000));
        return mediaWindowPlacement(planFrame(*snapshots.snapshot(), time).request).zoom.scale;
    };
    EXPECT_DOUBLE_EQ(scaleAt(6), 1);
    view->setPlaybackTime(2, false);
    later();
    QTest::mouseClick(&tab().chipStrip().addButton(), Qt::LeftButton);
    EXPECT_NEAR(scaleAt(6), 1.5, 1e-9); // well after the move into the keyframe
}

// A zoom chosen by its marker on the timeline is loaded as its chip loads it: its animation
// duration read at the clip's rate (the stored 1.6 s of zoom time is 0.8 s at rate 2 and 3.2 s
// at 0.25, which counts as 0.5), and a duration then set on the slider is stored. At the
// editor window's size with a zoom on show, every row of the tab fits the sidebar.
TEST_F(ZoomTabWindowTest, AZoomChosenByItsMarkerLoadsItsDurationAtTheClipsRate)
{
    const struct {
        double rate;
        double clampedRate;
    } cases[] = {{2, 2}, {0.25, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ZelEditorState look = test::minimalEditorState();
        ZelZoomKeyframe keyframe;
        keyframe.id = QUuid::createUuid();
        keyframe.time = 3.2 * c.clampedRate; // 3.2 s into the clip
        keyframe.zoomPercent = 200;
        keyframe.animationDuration = 1.6;
        look.mediaZoomKeyframes = {keyframe};
        TimelineClip clip = segment(5);
        clip.zoomPlaybackRate = c.rate;
        clip.zoomReferenceDuration = 20;
        clip.editorState = look;
        open({clip});
        showWorkspace();

        const auto marker = zoomMarker();
        ASSERT_TRUE(marker);
        test::sendMouse(bar->trackCanvas(), QEvent::MouseButtonPress, *marker);
        test::sendMouse(bar->trackCanvas(), QEvent::MouseButtonRelease, *marker);
        ASSERT_EQ(zoom().selectedKeyframeID(), keyframe.id);
        QCoreApplication::processEvents();
        auto* rows = panel->pane()->findChild<ZoomTimingRows*>();
        ASSERT_NE(rows, nullptr);
        const double shown = 1.6 / c.clampedRate;
        EXPECT_NEAR(zoom().working().mediaZoomAnimationDuration, shown, 1e-9);
        EXPECT_EQ(rows->durationRow().valueText(), formattedTime(shown));
        EXPECT_TRUE(cutOffWidgets().isEmpty()) << cutOffWidgets().join(", ").toStdString();
        if (c.rate == 2) {
            saveZoomTabShot(*workspace, QStringLiteral("zoompane-window-marker"));
            // The Layout and Cursor tabs fit too.
            for (const auto tab :
                 {ScreenLayerInspectorTab::layout, ScreenLayerInspectorTab::cursor}) {
                auto* strip = panel->pane()->findChild<InspectorSegmentedStrip*>(
                    QStringLiteral("screenInspectorTabs"));
                QTest::mouseClick(strip, Qt::LeftButton, {},
                                  strip->segmentRect(int(tab)).center().toPoint());
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                EXPECT_TRUE(cutOffWidgets().isEmpty()) << cutOffWidgets().join(", ").toStdString();
                saveZoomTabShot(*workspace, QStringLiteral("zoompane-window-tab-%1").arg(int(tab)));
            }
            auto* strip = panel->pane()->findChild<InspectorSegmentedStrip*>(
                QStringLiteral("screenInspectorTabs"));
            QTest::mouseClick(strip, Qt::LeftButton, {}, strip->segmentRect(1).center().toPoint());
            QCoreApplication::processEvents();
            rows = panel->pane()->findChild<ZoomTimingRows*>();
            ASSERT_NE(rows, nullptr);
        }

        // 1.6 s on the slider (half of its 3.2 s) is 1.6 × the rate of zoom time.
        later();
        const std::size_t steps = undoSteps();
        ASSERT_DOUBLE_EQ(rows->durationRow().maximum(), 3.2);
        QSlider& duration = rows->durationRow().slider();
        duration.setSliderDown(true);
        duration.setValue(500);
        duration.setSliderDown(false);
        ASSERT_EQ(zoom().keyframes().size(), 1u);
        EXPECT_NEAR(zoom().keyframes()[0].animationDuration, 1.6 * c.clampedRate, 1e-9);
        EXPECT_NEAR(savedKeyframes()[0].animationDuration, 1.6 * c.clampedRate, 1e-9);
        EXPECT_EQ(undoSteps(), steps + 1);
        workspace.reset();
        view.reset();
    }
}

// The wheel over the inspector scrolls it, whatever slider, spin box or picker the pointer
// passes; a slider given the focus by a click takes the wheel. Real wheel clicks from the X
// server, at the editor window's size.
TEST_F(ZoomTabWindowTest, TheWheelScrollsTheInspectorPastItsRows)
{
    open({segment(5)});
    showWorkspace();
    auto* options = panel->pane()->findChild<DefaultZoomOptions*>();
    ASSERT_NE(options, nullptr);
    QSlider& slider = options->defaultZoomRow().slider();
    panel->ensureWidgetVisible(&slider, 0, 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cutOffWidgets().isEmpty()) << cutOffWidgets().join(", ").toStdString();
    QScrollBar* scroll = panel->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0); // the pane is taller than the window
    const int scrolled = scroll->value();
    // Down (button 5) where the pane goes on below, else up (button 4).
    const bool down = scrolled < scroll->maximum();
    const double zoomBefore = zoom().working().mediaZoomDefaultPercent;
    const auto wheel = [down](QWidget& over, int clicks) {
        const QPoint at = over.mapToGlobal(over.rect().center());
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(at.x()),
                                  QString::number(at.y()), QStringLiteral("click"),
                                  QStringLiteral("--repeat"), QString::number(clicks),
                                  down ? QStringLiteral("5") : QStringLiteral("4")});
    };
    ASSERT_EQ(wheel(slider, 3), 0);
    ASSERT_TRUE(test::waitFor([&] { return scroll->value() != scrolled; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(zoom().working().mediaZoomDefaultPercent, zoomBefore);
    EXPECT_FALSE(slider.hasFocus());
    // Every picker of the pane too: none of them changes under the wheel.
    for (QComboBox* picker : panel->widget()->findChildren<QComboBox*>())
        if (picker->isVisible()) {
            EXPECT_EQ(int(picker->focusPolicy()), int(Qt::StrongFocus))
                << picker->objectName().toStdString();
        }

    // Focused, the slider takes the wheel.
    workspace->activateWindow();
    ASSERT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == workspace.get(); }));
    panel->ensureWidgetVisible(&slider, 0, 200);
    slider.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(slider.hasFocus());
    ASSERT_EQ(wheel(slider, 1), 0);
    ASSERT_TRUE(
        test::waitFor([&] { return zoom().working().mediaZoomDefaultPercent != zoomBefore; }));
}

} // namespace
} // namespace frambolt
