// The screen layer pane over a real editor whose project is saved into a temporary home: a
// generated 10 s recording with a mouse trace, a recording with sound, generated PNG and SVG
// pointers. Tabs, layout rows, transition values, the cursor section and its custom pictures,
// "Apply to all layers", the pane reached by clicking the recording in the real window, and
// the general pane's "Default zoom" block; saves are read back.
// Set FRAMBOLT_SCREENSHOT_DIR to keep pictures of each tab and of the custom cursor grid.

#include "editor/ui/inspector/screen/cursor_preview_image.h"
#include "editor/ui/inspector/screen/cursor_tile_grid.h"
#include "editor/ui/inspector/screen/custom_cursor_editors.h"
#include "editor/ui/inspector/screen/default_zoom_options.h"
#include "editor/ui/inspector/screen/main_media_layout_tab.h"
#include "editor/ui/inspector/screen/screen_cursor_tab.h"
#include "editor/ui/inspector/zoom/zoom_tab.h"
#include "editor/ui/inspector/screen/screen_layer_pane.h"

#include "editor/shell/frambolt_editor_view.h"
#include "editor/support/editor_test_support.h"
#include "editor/support/label_fit.h"
#include "editor/support/timeline_editing_test_support.h"
#include "editor/model/workspace/editor_workspace_state.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/inspector/general/general_pane.h"
#include "editor/ui/inspector/inspector_panel.h"
#include "editor/ui/inspector/layout/general_segmented_control.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/ui/timeline/timeline_track_canvas.h"
#include "project/file_system.h"
#include "project/mouse_trace_zoom_service.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "support/widget_screenshots.h"
#include "editor/screen/screen_layer_controller.h"
#include "editor/timeline/timeline_controller.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using Tab = ScreenLayerInspectorTab;

// All pictures of this suite share one prefix, so the name "layout" is saved as
// "screenpane-layout".
void saveShot(QWidget& widget, const QString& name)
{
    test::saveWidgetScreenshot(widget, QStringLiteral("screenpane-") + name);
}

MouseTraceSample traceSample(double time, double x, double y, bool inside = true)
{
    MouseTraceSample sample;
    sample.timeOffsetSeconds = time;
    sample.screenX = x * 640;
    sample.screenY = y * 360;
    sample.normalizedX = x;
    sample.normalizedY = y;
    sample.isInsideCaptureBounds = inside;
    sample.cursorKindRawValue = QStringLiteral("arrow");
    return sample;
}

// The usual order in a test is open(), select(), showInspector(), clickTab() and then
// content<T>(). Each step relies on the one before: the inspector is built on the open view, and
// content<T>() casts whatever the last chosen tab shows. Results are read twice, from look() for
// the state in memory and from savedLook() for what reached the project file.
class ScreenLayerPaneTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        // A silent 16:9 recording of 10 s with its trace, one with sound, one whose trace
        // has positions only.
        recording = home.filePath(QStringLiteral("recording.mp4"));
        talk = home.filePath(QStringLiteral("talk.mp4"));
        bare = home.filePath(QStringLiteral("bare.mp4"));
        // One description serves all three videos: recording and bare come out alike and differ
        // only by the trace saved for them, while talk is shortened to 2 s and given sound.
        test::GeneratedVideo video;
        video.width = 64;
        video.height = 36;
        video.fps = 10;
        video.seconds = 10;
        video.withAudio = false;
        ASSERT_TRUE(test::generateVideo(recording, video));
        ASSERT_TRUE(test::generateVideo(bare, video));
        video.seconds = 2;
        video.withAudio = true;
        ASSERT_TRUE(test::generateVideo(talk, video));

        // The same trace is stripped step by step, so the order of the saves matters: in full for
        // recording, without cursor samples for bare, and without any samples for blind.
        MouseTraceRecording trace;
        trace.captureAreaOnScreen = {0, 0, 640, 360};
        trace.startedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000);
        trace.endedAt = trace.startedAt.addSecs(10);
        trace.samples = {traceSample(0, 0.2, 0.2), traceSample(5, 0.6, 0.5)};
        // The cursor samples are what brings up the cursor track controls; bare lacks them and
        // gets the notice instead.
        trace.cursorSamples = {traceSample(0, 0.2, 0.2), traceSample(1, 0.4, 0.3),
                               traceSample(2, 0.7, 0.6)};
        ASSERT_TRUE(MouseTraceZoomService::save(trace, QUrl::fromLocalFile(recording), 10));
        trace.cursorSamples.clear();
        ASSERT_TRUE(MouseTraceZoomService::save(trace, QUrl::fromLocalFile(bare), 10));
        // The take of a desktop that sent no pointer (a Wayland desktop without cursor
        // metadata): its trace holds no sample at all.
        blind = home.filePath(QStringLiteral("blind.mp4"));
        // blind starts from the video of bare, and the emptied trace is then saved for its own
        // URL, so the two takes keep different traces.
        ASSERT_TRUE(QFile::copy(bare, blind));
        trace.samples.clear();
        ASSERT_TRUE(MouseTraceZoomService::save(trace, QUrl::fromLocalFile(blind), 10));

        // Pointers: a PNG, an SVG.
        QImage pointer(32, 32, QImage::Format_ARGB32);
        pointer.fill(QColor(255, 80, 0));
        ASSERT_TRUE(pointer.save(home.filePath(QStringLiteral("arrow.png"))));
        QFile svg(home.filePath(QStringLiteral("star.svg")));
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32'>"
                  "<polygon points='16,2 20,12 30,12 22,19 25,30 16,23 7,30 10,19 2,12 12,12'"
                  " fill='#2a8'/></svg>");
    }

    void TearDown() override
    {
        // The window goes first because its panel was built on references to the view and its
        // controllers.
        window.reset();
        view.reset();
    }

    QUrl url(const QString& path) const { return QUrl::fromLocalFile(path); }

    // Builds a project with the given clips on its screen track and opens it, replacing the view
    // of an earlier call. Clips keep the start times they come with, so a caller lays them end to
    // end itself, as in 0 to 10 s followed by 10 to 12 s.
    void open(std::vector<TimelineClip> screens)
    {
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        // The session is named after the first clip's file; with no clips the plain recording
        // stands in, so the URL is never left unset.
        session.sourceURL = screens.empty() ? url(recording) : screens.front().sourceURL;
        session.timeline = TimelineProject::empty(QStringLiteral("screen"));
        double end = 0;
        for (TimelineClip& clip : screens) {
            // The timeline ends where the last clip ends, whatever order the clips come in: clips
            // (0, 10) and (10, 2) give 12 s. The lower bound of 1 s below keeps an empty timeline
            // from having no length.
            end = std::max(end, clip.startTime + clip.duration);
            session.timeline.append(clip, TimelineTrackKind::screen);
        }
        session.timelineDuration = std::max(end, 1.0);
        session.restoredState = test::minimalEditorState();
        FramboltEditorView::Options options;
        // Puts the project file into the temporary home, where saved() later reads it back.
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        // Every edit a second after the last: separate edits are separate undo steps.
        options.clock = [this] { return now += 1; };
        // Settings are handed over by reference to the fixture's own object, so whatever a test
        // stored in them before open() is what the view starts with.
        view = std::make_unique<FramboltEditorView>(std::move(session), settings, options);
        // This helper shows no editor window, so the two steps that belong to its appearance are
        // called by hand. The project file has to be open before any test can read a save back.
        view->startEditorOnAppear({});
        view->openProjectFileOnAppear();
        // Notices are gathered in order and their duration is dropped. The hooks are set after the
        // project is opened, so the list holds only what is shown from here on.
        LayerDeletionHooks hooks;
        hooks.showToast = [this](const QString& message, double) { toasts << message; };
        view->controllers().timeline().deletion().setLayerDeletionHooks(hooks);
        // Queued work runs first and the writes it may have started are waited for next, so a test
        // begins with the project file settled on disk.
        QCoreApplication::processEvents();
        view->waitForPendingWrites();
    }
    // One 10 s segment of the traced recording, selected.
    void openOneSelected()
    {
        open({test::clipOf(url(recording), 0, 10)});
        select(0);
    }
    // Returns a copy of the clip as the timeline holds it now. Later edits do not show in it, so
    // call again after a change; at() throws for an index past the last segment.
    TimelineClip segment(int index) const
    {
        return firstTrack(view->state().editorTimeline, TimelineTrackKind::screen)
            ->clips.at(std::size_t(index));
    }
    // Goes by the clip's id rather than its position, and then lets events run so that an
    // inspector already on screen can follow the new selection.
    void select(int index)
    {
        view->selectTimelineClip(
            EditorTimelineSelectionTarget(selection::Screen{segment(index).id}), true);
        QCoreApplication::processEvents();
    }

    // The inspector with the standard panes in a dark window the sidebar's width.
    InspectorPanel& showInspector(int width = 340)
    {
        window = std::make_unique<QWidget>();
        window->setPalette(editor_palette::darkPalette());
        window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the parent and so owns the panel. The plain pointer kept in the fixture is
        // good only until the window is reset or showInspector() is called again.
        panel = new InspectorPanel(*view, view->controllers(), standardInspectorPanes(), pictures,
                                   window.get());
        layout->addWidget(panel);
        window->resize(width, 1400);
        // The window is really shown because Qt reports a child as visible only when all its
        // parents are; the isVisible() checks of the tests would otherwise fail for every row.
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *panel;
    }
    // Asks the panel each time instead of keeping the pane, since a new selection can bring
    // another one. The cast also proves that the inspector chose the screen layer pane and not,
    // say, the general one.
    ScreenLayerPane& pane() const
    {
        auto* screen = qobject_cast<ScreenLayerPane*>(panel->pane());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // Clicks the strip with the mouse, so the choice takes the same path as a user's. The
    // segment's index is the tab's place among the offered tabs: Cursor is 2, and Audio is 3 but
    // only for a clip with sound. The tab must therefore be on offer.
    void clickTab(Tab tab)
    {
        ScreenLayerPane& p = pane();
        const auto& offered = p.offeredTabs();
        const int index = int(std::ranges::find(offered, tab) - offered.begin());
        QTest::mouseClick(&p.tabControl(), Qt::LeftButton, {},
                          p.tabControl().segmentRect(index).center().toPoint());
        QCoreApplication::processEvents();
    }
    // T has to be the widget class of the tab now shown. Fetch it again after another clickTab(),
    // because each tab has its own content.
    template <class T>
    T& content() const
    {
        auto* found = qobject_cast<T*>(pane().tabContent());
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // Waits for pending writes before reading, so the file holds the last edit. A file that cannot
    // be opened is passed on as empty bytes, and a failed decoding is recorded as a test failure
    // and returned as an empty project.
    ZelProjectFile saved()
    {
        view->waitForPendingWrites();
        QFile file(view->document().projectFileURL()->toLocalFile());
        auto decoded = ZelProjectService().decodeProject(
            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        EXPECT_TRUE(decoded);
        return decoded.value_or(ZelProjectFile{});
    }
    // The look stored in the file for one segment. A clip stored without a look of its own reads
    // as a default one, in which optional values are absent.
    ZelEditorState savedLook(int index)
    {
        const ZelProjectFile file = saved();
        EXPECT_TRUE(file.timeline);
        if (!file.timeline)
            return {};
        return firstTrack(*file.timeline, TimelineTrackKind::screen)
            ->clips.at(std::size_t(index))
            .editorState.value_or(ZelEditorState{});
    }
    // Tests compare this count before and after an action to prove how many undo steps the action
    // made.
    std::size_t undoSteps() const { return view->undoHistory().undoEntries().size(); }
    // A reference to the live look, so it changes with every edit. A test that needs an earlier
    // state has to copy it first.
    const SegmentLookState& look() const { return view->state().look; }

    // An INI file in the temporary home, so stored choices do not leak between tests or into the
    // user's own settings.
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    // The pictures come from the source tree, which is found through an environment variable that
    // has to be set when the tests run.
    std::shared_ptr<BackgroundPictures> pictures = std::make_shared<BackgroundPictures>(
        QStringList{qEnvironmentVariable("FRAMBOLT_SOURCE_DIR") + QStringLiteral("/resources")});
    QString recording;
    QString talk;
    QString bare;
    QString blind;
    std::unique_ptr<FramboltEditorView> view;
    std::unique_ptr<QWidget> window;
    InspectorPanel* panel = nullptr;
    QStringList toasts;
    // The time handed to the editor's clock; it moves one second forward on each reading.
    double now = 0;
};

TEST_F(ScreenLayerPaneTest, EveryTabShowsEachTextWholeInTheNarrowestSidebar)
{
    // The zoom tab without a selected keyframe shows both hints; the cursor tab its style strip.
    openOneSelected();
    showInspector(int(kMinimumRightSidebarWidth));
    for (const Tab tab : pane().offeredTabs()) {
        clickTab(tab);
        // The new tab needs its final layout before texts are measured against the width they were
        // given.
        test::settle();
        // The cut texts are joined into one string and compared with an empty one, so a failure
        // prints every text that does not fit and the number of its tab.
        EXPECT_EQ(test::cutTexts(*window).join(u'\n').toStdString(), "") << int(tab);
        saveShot(*window, QStringLiteral("narrow-%1").arg(int(tab)));
    }
}

TEST_F(ScreenLayerPaneTest, TabsFollowTheStoredSettingAndTheClipsSound)
{
    // A name that belongs to no tab, stored before the editor opens: the pane has to fall back to
    // Layout.
    settings.setValue(QString::fromLatin1(kSelectedScreenInspectorTabKey), QStringLiteral("Foo"));
    open({test::clipOf(url(recording), 0, 10), test::clipOf(url(talk), 10, 2)});
    select(0);
    showInspector();
    EXPECT_EQ(pane().offeredTabs(), (std::vector<Tab>{Tab::layout, Tab::zoom, Tab::cursor}));
    EXPECT_EQ(pane().shownTab(), Tab::layout);
    EXPECT_NE(qobject_cast<MainMediaLayoutTab*>(pane().tabContent()), nullptr);

    // A clip with sound adds Audio last; Audio stored and then a silent clip shows Layout.
    select(1);
    EXPECT_EQ(pane().offeredTabs(),
              (std::vector<Tab>{Tab::layout, Tab::zoom, Tab::cursor, Tab::audio}));
    // The choice goes into the settings under the tab's name, and going back to the silent clip
    // below rewrites that stored value instead of only showing another tab.
    clickTab(Tab::audio);
    EXPECT_EQ(view->settings().selectedScreenInspectorTabRawValue(), QStringLiteral("Audio"));
    EXPECT_EQ(pane().shownTab(), Tab::audio);
    select(0);
    EXPECT_EQ(view->settings().selectedScreenInspectorTabRawValue(), QStringLiteral("Layout"));
    EXPECT_EQ(pane().shownTab(), Tab::layout);

    // Another window shows the choice made here when it draws next.
    clickTab(Tab::cursor);
    EditorSession second;
    second.id = QUuid::createUuid();
    second.projectID = QUuid::createUuid();
    second.timeline = TimelineProject::empty(QStringLiteral("second"));
    second.timeline.append(test::clipOf(url(recording), 0, 10), TimelineTrackKind::screen);
    second.timelineDuration = 10;
    second.restoredState = test::minimalEditorState();
    // Built on the same settings object as the first editor. That is how the choice of the Cursor
    // tab reaches it, since the two sessions have projects of their own.
    FramboltEditorView other(std::move(second), settings);
    InspectorPaneRegistry registry = standardInspectorPanes();
    EditorControllers& controllers = other.controllers();
    InspectorPaneContext context{other, controllers, pictures, {}, registry};
    ScreenLayerPane otherPane(other, controllers.workspace(), controllers.captions(),
                              controllers.screenLayer(), controllers.inspectorBindings(), context);
    EXPECT_EQ(otherPane.shownTab(), Tab::cursor);
}

// (The 0.01 s rule itself is a table case of the rules test: the editor never keeps a clip
// that short on its timeline.)
TEST_F(ScreenLayerPaneTest, WithoutASelectedClipLayoutIsEmptyAndApplyNeedsTwoSegments)
{
    // Nothing is selected here. The pane is built by hand because the inspector shows the general
    // pane in that case.
    open({test::clipOf(url(recording), 0, 10)});
    InspectorPaneRegistry registry = standardInspectorPanes();
    EditorControllers& controllers = view->controllers();
    InspectorPaneContext context{*view, controllers, pictures, {}, registry};
    ScreenLayerPane alone(*view, controllers.workspace(), controllers.captions(),
                          controllers.screenLayer(), controllers.inspectorBindings(), context);
    EXPECT_EQ(alone.offeredTabs(), (std::vector<Tab>{Tab::layout, Tab::zoom, Tab::cursor}));
    EXPECT_EQ(alone.shownTab(), Tab::layout);
    EXPECT_EQ(alone.tabContent(), nullptr);
    EXPECT_FALSE(alone.applyToAllLayersButton().isEnabled()); // one segment: nothing to copy to

    // Works on a copy of the timeline and commits it. The pane is not rebuilt in between, so the
    // button has to follow the commit by itself.
    TimelineProject timeline = view->state().editorTimeline;
    firstTrack(timeline, TimelineTrackKind::screen)
        ->clips.push_back(test::clipOf(url(recording), 10, 2));
    view->commitTimeline(timeline);
    EXPECT_TRUE(alone.applyToAllLayersButton().isEnabled());
}

TEST_F(ScreenLayerPaneTest, LayoutRowsLockTheAspectApplyPresetsAndStoreStrokeAsAbsent)
{
    openOneSelected();
    showInspector();
    auto& tab = content<MainMediaLayoutTab>();
    MainMediaLayoutCommands& layout = view->controllers().screenLayer().layout();
    // Padding and inset are cleared so that they play no part in the fit. A height of 40 against a
    // width of 100 leaves the lock something to correct.
    layout.lookValueBinding(&SegmentLookState::paddingAmount).set(0);
    layout.lookValueBinding(&SegmentLookState::insetAmount).set(0);
    layout.heightPercentBinding().set(40);
    ASSERT_EQ(look().mediaContainerWidthPercent, 100);

    // The lock fits both percents at once on a 16:9 stage with 16:9 media.
    const std::size_t before = undoSteps();
    QCheckBox& lock = tab.keepAspectRow().checkBox();
    // A click at x = 6 lands on the box itself at the left edge; the middle of a wide check box
    // may lie outside the part that reacts.
    QTest::mouseClick(&lock, Qt::LeftButton, {}, QPoint(6, lock.height() / 2));
    EXPECT_TRUE(look().mediaContainerKeepsAspectRatio);
    EXPECT_NEAR(look().mediaContainerWidthPercent, look().mediaContainerHeightPercent, 1e-6);
    // The lock changes the flag and the size together, yet a single undo takes it all back.
    EXPECT_EQ(undoSteps(), before + 1);
    // Moving only the width slider has to carry the height along while the lock is on.
    tab.sliderRow(QStringLiteral("Width"))
        .slider()
        .setValue(tab.sliderRow(QStringLiteral("Width")).slider().maximum() / 2);
    EXPECT_NEAR(look().mediaContainerWidthPercent, look().mediaContainerHeightPercent, 1e-6);
    EXPECT_LT(look().mediaContainerWidthPercent, 60);

    // Presets: the default one sets the inset to 50, the others to 0.
    const struct {
        MainMediaPreset preset;
        double inset;
    } presets[] = {{MainMediaPreset::half, 0},
                   {MainMediaPreset::defaultPreset, 50},
                   {MainMediaPreset::full, 0},
                   {MainMediaPreset::twoThirds, 0}};
    // The order is chosen so that the inset has to change both ways: it is 0 at first, the default
    // preset raises it to 50, and the full preset has to bring it back to 0.
    for (const auto& [preset, inset] : presets) {
        GeneralSegmentedControl& strip = tab.presetControl();
        // The preset's enum value is used as the segment index, so the strip has to list the
        // presets in the order of the enum.
        QTest::mouseClick(&strip, Qt::LeftButton, {},
                          strip.segmentRect(int(preset)).center().toPoint());
        EXPECT_EQ(look().insetAmount, inset) << rawValue(preset).toStdString();
        EXPECT_EQ(strip.currentIndex(), int(preset));
    }

    // Stroke: Reset writes 1, which the saved look stores as no stroke width at all.
    InspectorSliderRow& stroke = tab.sliderRow(QStringLiteral("Stroke"));
    // The end of the slider's travel stands for a stroke of 24, whatever whole number the slider
    // uses for it inside.
    stroke.slider().setValue(stroke.slider().maximum());
    EXPECT_EQ(look().mediaStrokeWidth, 24);
    EXPECT_EQ(savedLook(0).mediaStrokeWidth, 24);
    // The look in memory keeps the plain value 1 and only the saved one drops it, so the two are
    // checked separately.
    stroke.resetButton().click();
    EXPECT_EQ(look().mediaStrokeWidth, 1);
    EXPECT_EQ(stroke.valueText(), QStringLiteral("1"));
    EXPECT_EQ(savedLook(0).mediaStrokeWidth, std::nullopt);
    saveShot(*panel, QStringLiteral("layout"));
}

TEST_F(ScreenLayerPaneTest, TransitionRangeAndStartValuesStoreDefaultsAsAbsent)
{
    openOneSelected();
    showInspector();
    MainMediaLayoutCommands& layout = view->controllers().screenLayer().layout();
    const TimelineClip clip = segment(0);

    // Both times lie past the end of the 10 s clip and are held at its end: 12 becomes 10, stored
    // as 10 / 10 = 1.0.
    layout.applyTransitionRangeToSelectedScreenClip(clip, 12, 12);
    EXPECT_EQ(look().layerTransitionInStartNormalized, 1.0);
    EXPECT_EQ(layout.transitionModel(clip).transitionInStart, 10);
    // An out start before the in start is raised to it: in is 4 / 10 = 0.4, and out asks for 2 s
    // but also becomes 0.4. The range can shrink to nothing but never turn round.
    layout.applyTransitionRangeToSelectedScreenClip(clip, 4, 2);
    EXPECT_EQ(look().layerTransitionInStartNormalized, 0.4);
    EXPECT_EQ(look().layerTransitionOutStartNormalized, 0.4);
    EXPECT_EQ(savedLook(0).layerTransitionOutStartNormalized, 0.4);

    // A local copy that never goes onto the timeline; it serves only to try the arithmetic on a
    // very short clip. Its 0.02 s count as 0.05 s, so the range ends at 3 + 0.05 = 3.05, and an
    // out start of 0.05 s falls on that same end.
    TimelineClip tiny = clip;
    tiny.startTime = 3;
    tiny.duration = 0.02;
    layout.applyTransitionRangeToSelectedScreenClip(tiny, 0, 0.05);
    const LayerTransitionModel model = layout.transitionModel(tiny);
    EXPECT_DOUBLE_EQ(model.trimDuration, 0.05);
    EXPECT_DOUBLE_EQ(model.trimEnd, 3.05);
    EXPECT_DOUBLE_EQ(model.transitionOutStart, 3.05);

    // "Y": a drag stores the value, Reset writes 5 and stores nothing.
    auto& tab = content<MainMediaLayoutTab>();
    InspectorSliderRow& y = tab.startValueRow(2);
    y.slider().setValue(y.slider().maximum());
    EXPECT_EQ(look().layerTransitionStartY, 200);
    // Unlike the stroke, the value is absent from the live look too, not just from the saved one;
    // the row still shows the default of 5.
    y.resetButton().click();
    EXPECT_EQ(look().layerTransitionStartY, std::nullopt);
    EXPECT_EQ(y.valueText(), QStringLiteral("5"));
    EXPECT_EQ(savedLook(0).layerTransitionStartY, std::nullopt);
    // A scale below zero is kept.
    layout.transitionStartValueBinding(transitionStartValueRows()[4]).set(-1.5);
    EXPECT_EQ(look().layerTransitionStartScale, -1.5);

    // The zoom percent at 100 with no keyframe selected makes no keyframe.
    ASSERT_TRUE(view->state().zoom.keyframes().empty());
    // 100 percent means no zoom, so there is nothing to store. A value such as 220 set in the same
    // way does create a keyframe, which other tests use.
    layout.zoomPercentBinding().set(100);
    EXPECT_TRUE(view->state().zoom.keyframes().empty());
    EXPECT_TRUE(savedLook(0).mediaZoomKeyframes.empty());
}

TEST_F(ScreenLayerPaneTest, CursorSizeStoresMultiplesOfFiveAndResetReturnsToTheRecording)
{
    openOneSelected();
    showInspector();
    clickTab(Tab::cursor);
    auto& tab = content<ScreenCursorTab>();
    ASSERT_TRUE(tab.trackControls().isVisible());
    EXPECT_FALSE(tab.notice().isVisible());
    // With no size chosen for the clip the row shows 300%, and the button for returning to the
    // recording stays hidden.
    EXPECT_EQ(tab.sizeRow().valueText(), QStringLiteral("300%"));
    EXPECT_FALSE(tab.resetButton().isVisible());

    // Reset of the slider stores 300% and shows the return to the recording.
    tab.sizeRow().resetButton().click();
    EXPECT_EQ(look().mediaCursorSizeRawValue, QStringLiteral("300%"));
    EXPECT_TRUE(tab.resetButton().isVisible());
    EditorBinding<double> size = view->controllers().screenLayer().cursor().sizePercentBinding();
    // The nearest multiple of five is stored: 233 / 5 = 46.6 rounds to 47, which gives 235.
    size.set(233);
    EXPECT_EQ(look().mediaCursorSizeRawValue, QStringLiteral("235%"));
    EXPECT_EQ(tab.sizeRow().valueText(), QStringLiteral("235%"));
    // 99 / 5 = 19.8 rounds to 20, which gives 100.
    size.set(99);
    EXPECT_EQ(savedLook(0).cursorSizeRawValue, QStringLiteral("100%"));
    // Writes the text straight into the look, past the rounding of the binding. Reading has to
    // cope with it: 1200% is held at 800, and the spaces in the next value are skipped.
    view->commitLook(
        [](EditorLookEdit& e) { e.look().mediaCursorSizeRawValue = QStringLiteral("1200%"); });
    EXPECT_EQ(size.get(), 800);
    view->commitLook(
        [](EditorLookEdit& e) { e.look().mediaCursorSizeRawValue = QStringLiteral(" 150 % "); });
    EXPECT_EQ(size.get(), 150);

    // Choosing a style always stores it; the return to the recording clears it all at once.
    QTest::mouseClick(&tab.styleControl(), Qt::LeftButton, {},
                      tab.styleControl().segmentRect(2).center().toPoint());
    EXPECT_EQ(look().mediaCursorStyleRawValue, QStringLiteral("Contrast"));
    // Counted after the style was chosen, so the one further step is the reset alone, although it
    // clears both the style and the size.
    const std::size_t before = undoSteps();
    tab.resetButton().click();
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_EQ(look().mediaCursorStyleRawValue, std::nullopt);
    EXPECT_EQ(look().mediaCursorSizeRawValue, std::nullopt);
    EXPECT_FALSE(tab.resetButton().isVisible());
    EXPECT_EQ(savedLook(0).cursorSizeRawValue, std::nullopt);

    // Every tile has a picture; the arrow's is selected.
    for (CursorPreviewTile* tile : tab.grid().tiles()) {
        EXPECT_TRUE(tile->picture()) << tile->objectName().toStdString();
        // A status is shown only for kinds with a custom picture, and none has been set yet.
        EXPECT_EQ(tile->status(), std::nullopt);
    }
    EXPECT_TRUE(tab.grid().tile(MouseTraceCursorKind::arrow).isSelected());
    saveShot(*panel, QStringLiteral("cursor"));
}

TEST_F(ScreenLayerPaneTest, ATraceWithoutCursorSamplesShowsMotionBlurAndTheNoticeOnly)
{
    // This take has positions but no cursor samples: there is no cursor track to style, while
    // motion blur still applies.
    open({test::clipOf(url(bare), 0, 10)});
    select(0);
    showInspector();
    clickTab(Tab::cursor);
    auto& tab = content<ScreenCursorTab>();
    EXPECT_TRUE(tab.motionBlurRow().isVisible());
    EXPECT_TRUE(tab.notice().isVisible());
    EXPECT_FALSE(tab.trackControls().isVisible());
    QCheckBox& blur = tab.motionBlurRow().checkBox();
    QTest::mouseClick(&blur, Qt::LeftButton, {}, QPoint(6, blur.height() / 2));
    EXPECT_TRUE(look().layerMotionBlurEnabled);
    EXPECT_EQ(savedLook(0).layerMotionBlurEnabled, true);
}

// Only the take whose desktop sent no pointer says so, beside the cursor settings and the zoom
// settings alike; a trace with positions but no cursor track is no such take.
TEST_F(ScreenLayerPaneTest, ATakeWhoseDesktopSentNoPointerSaysSoInTheCursorAndZoomTabs)
{
    // The pairs point at the fixture's paths and say whether the line is expected. The two takes
    // that must stay silent come first, so the line is also proven to be hidden and not merely
    // present.
    for (const auto& [file, saysIt] :
         {std::pair{&recording, false}, std::pair{&bare, false}, std::pair{&blind, true}}) {
        SCOPED_TRACE(file->toStdString());
        // Has to happen before open(), which destroys the view that this window's panel still
        // refers to.
        window.reset(); // the inspector of the editor before
        open({test::clipOf(url(*file), 0, 10)});
        select(0);
        showInspector();
        clickTab(Tab::cursor);
        auto& cursor = content<ScreenCursorTab>();
        EXPECT_EQ(cursor.noPointerLine().isVisible(), saysIt);
        if (saysIt) {
            EXPECT_EQ(cursor.noPointerLine().text(),
                      QStringLiteral("The desktop sent no pointer positions for this recording, "
                                     "so no cursor is drawn over it."));
        }
        // The cursor tab's widget is not used past this click, because the pane now shows other
        // content.
        clickTab(Tab::zoom);
        auto& zoom = content<ZoomTab>();
        EXPECT_EQ(zoom.noPointerLine().isVisible(), saysIt);
        if (saysIt) {
            EXPECT_EQ(zoom.noPointerLine().text(),
                      QStringLiteral("The desktop sent no pointer positions for this recording, "
                                     "so zooms cannot follow the pointer."));
            saveShot(*panel, QStringLiteral("zoom-without-pointer"));
        }
    }
}

TEST_F(ScreenLayerPaneTest, PreviewsAreDrawnAtTheScreensDensityOnceAndThenServedFromTheCache)
{
    CursorAsset asset;
    QImage picture(20, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 90, 200));
    asset.sourceImage = picture;
    asset.logicalSize = QSizeF(20, 30);
    // A fresh identity for each run, so no picture cached earlier can match and the first call
    // really has to draw.
    asset.identity = QStringLiteral("test-20x30-") + QUuid::createUuid().toString();
    const auto first = cursorPreviewImage(asset, RecordingCursorStyle::defaultStyle, 2);
    ASSERT_TRUE(first);
    // The 20 x 30 pointer is shown at 30 x 45 with its proportions kept, and at density 2 it is
    // drawn with twice as many pixels each way, 60 x 90.
    EXPECT_EQ(first->shown, QSizeF(30, 45));
    EXPECT_EQ(first->image.size(), QSize(60, 90));
    EXPECT_FALSE(first->fromCache);
    const auto second = cursorPreviewImage(asset, RecordingCursorStyle::defaultStyle, 2);
    ASSERT_TRUE(second);
    // Same asset, style and density as before, so the picture has to come from the cache and match
    // the first one pixel for pixel.
    EXPECT_TRUE(second->fromCache);
    EXPECT_EQ(second->image, first->image);
}

TEST_F(ScreenLayerPaneTest, CustomPicturesAreCheckedCopiedUnderAFreeNameAndResetInOneStep)
{
    openOneSelected();
    showInspector();
    clickTab(Tab::cursor);
    auto& tab = content<ScreenCursorTab>();
    ScreenCursorCommands& cursor = view->controllers().screenLayer().cursor();

    // 10,485,760 bytes pass, one more is refused with the alert.
    QFile big(home.filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(QFile::copy(home.filePath(QStringLiteral("arrow.png")), big.fileName()));
    ASSERT_TRUE(big.open(QIODevice::Append));
    // Pads a real PNG with zero bytes up to exactly 10 x 1024 x 1024. The picture data ends before
    // the padding, so the file stays readable and only its size is put to the test.
    big.write(QByteArray(10'485'760 - big.size(), '\0'));
    big.close();
    ASSERT_EQ(QFileInfo(big.fileName()).size(), 10'485'760);
    QFile::copy(big.fileName(), home.filePath(QStringLiteral("bigger.png")));
    QFile bigger(home.filePath(QStringLiteral("bigger.png")));
    ASSERT_TRUE(bigger.open(QIODevice::Append));
    // The length is given because a zero byte passed as plain text would count as empty and add
    // nothing.
    bigger.write("\0", 1);
    bigger.close();

    // The refused file is tried first, while nothing is set yet, so the checks below can show that
    // a refusal leaves both the style and the pictures untouched.
    cursor.setCustomImage(MouseTraceCursorKind::openHand, url(bigger.fileName()));
    EXPECT_EQ(view->state().exportMessage,
              QStringLiteral("Custom cursor image failed: Custom cursor images must be 10 MB or "
                             "smaller."));
    EXPECT_EQ(look().mediaCursorStyleRawValue, std::nullopt);
    EXPECT_TRUE(look().mediaCursorCustomImageURLsByKind.empty());
    cursor.setCustomImage(MouseTraceCursorKind::openHand, url(big.fileName()));
    EXPECT_TRUE(look().mediaCursorCustomImageURLsByKind.contains(QStringLiteral("openHand")));

    // A name already in the library's image folder: the copy takes the next free one.
    const auto images = FileSystem::framboltMediaDirectory(FramboltMediaFolder::images);
    ASSERT_TRUE(images);
    const QDir library(images->toLocalFile());
    // A different picture takes the name first. The upload must not overwrite it, so its own copy
    // becomes arrow-2.png.
    QImage other(16, 16, QImage::Format_ARGB32);
    other.fill(Qt::blue);
    ASSERT_TRUE(other.save(library.filePath(QStringLiteral("arrow.png"))));
    // Choosing a tile decides which kind the variant button acts on; the upload below is stored
    // for the pointing hand.
    QTest::mouseClick(&tab.grid().tile(MouseTraceCursorKind::pointingHand), Qt::LeftButton);
    EXPECT_EQ(view->state().cursorPreview.selectedCursorPreviewKind,
              MouseTraceCursorKind::pointingHand);
    CustomCursorEditors& editors = tab.customEditors();
    QStringList titles;
    // Replaces the file dialog, which would block the test. It notes the title it was asked for
    // and answers with a fixed picture.
    editors.setFileChooser([&](const QString& title, const QUrl&) -> std::optional<QUrl> {
        titles << title;
        return url(home.filePath(QStringLiteral("arrow.png")));
    });
    ASSERT_TRUE(editors.isVisible());
    editors.uploadVariantButton().click();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Choose Pointing Hand Cursor")});
    const QUrl copied = look().mediaCursorCustomImageURLsByKind.at(QStringLiteral("pointingHand"));
    EXPECT_EQ(QFileInfo(copied.toLocalFile()).fileName(), QStringLiteral("arrow-2.png"));
    EXPECT_EQ(view->state().exportMessage,
              QStringLiteral("Pointing Hand cursor image set to arrow-2.png."));
    EXPECT_EQ(editors.variantText().text(), QStringLiteral("arrow-2.png"));
    EXPECT_EQ(editors.uploadVariantButton().text(), QStringLiteral("Replace Variant"));

    // An SVG as the shared picture: every kind without a variant reports "Shared".
    editors.setFileChooser([&](const QString& title, const QUrl&) -> std::optional<QUrl> {
        titles << title;
        return url(home.filePath(QStringLiteral("star.svg")));
    });
    // Uploading the shared picture also switches the style to Custom, with no click on the style
    // strip.
    editors.uploadSharedButton().click();
    EXPECT_EQ(titles.back(), QStringLiteral("Choose Custom Cursor"));
    EXPECT_EQ(look().mediaCursorStyleRawValue, QStringLiteral("Custom"));
    for (CursorPreviewTile* tile : tab.grid().tiles()) {
        // These two kinds got a picture of their own above, one through the command and one
        // through the button. A variant wins over the shared picture, so they keep their status.
        const bool variant = tile->kind() == MouseTraceCursorKind::pointingHand ||
                             tile->kind() == MouseTraceCursorKind::openHand;
        EXPECT_EQ(tile->status(), variant ? QStringLiteral("Variant") : QStringLiteral("Shared"))
            << tile->objectName().toStdString();
        EXPECT_TRUE(tile->picture()) << tile->objectName().toStdString();
    }
    saveShot(*panel, QStringLiteral("cursor-custom"));
    const ZelEditorState stored = savedLook(0);
    ASSERT_TRUE(stored.cursorCustomImageURLsByKind);
    EXPECT_EQ(stored.cursorCustomImageURLsByKind->size(), 2u);
    EXPECT_EQ(QFileInfo(stored.cursorCustomImageURL->toLocalFile()).fileName(),
              QStringLiteral("star.svg"));

    // Reset removes every variant and the shared picture; one undo brings them back.
    const SegmentLookState custom = look();
    tab.resetButton().click();
    EXPECT_TRUE(look().mediaCursorCustomImageURLsByKind.empty());
    EXPECT_EQ(look().mediaCursorCustomImageURL, std::nullopt);
    EXPECT_FALSE(savedLook(0).cursorCustomImageURL);
    // A single undo has to restore the variants, the shared picture and the style together.
    view->undo();
    EXPECT_EQ(look().mediaCursorCustomImageURLsByKind, custom.mediaCursorCustomImageURLsByKind);
    EXPECT_EQ(look().mediaCursorCustomImageURL, custom.mediaCursorCustomImageURL);
    EXPECT_EQ(look().mediaCursorStyleRawValue, QStringLiteral("Custom"));
}

TEST_F(ScreenLayerPaneTest, ApplyToAllCopiesStyleAndOwnersSpeedOnceAndKeepsCaptions)
{
    // The first segment is the owner. Its speed of 1.5 differs from the 2.0 of the others, so a
    // copy that skipped the speed would show.
    std::vector<TimelineClip> clips = {test::clipOf(url(recording), 0, 5),
                                       test::clipOf(url(recording), 5, 5),
                                       test::clipOf(url(recording), 10, 5)};
    clips[0].zoomPlaybackRate = 1.5;
    clips[1].zoomPlaybackRate = 2.0;
    clips[2].zoomPlaybackRate = 2.0;
    // Only the second segment carries a caption, tied to its id and placed inside its 5 to 10 s.
    // Copying the owner's look must not replace it.
    ZelEditorState withCaption = test::minimalEditorState();
    withCaption.annotations = {serializeAnnotation(
        test::captionAnnotation(6, 1, QStringLiteral("kept"), {}, clips[1].id))};
    clips[1].editorState = withCaption;
    open(clips);
    select(0);
    showInspector();
    // The owner's look: a zoom keyframe and a stroke.
    view->controllers().screenLayer().layout().zoomPercentBinding().set(220);
    ASSERT_EQ(view->state().zoom.keyframes().size(), 1u);
    view->controllers()
        .screenLayer()
        .layout()
        .lookValueBinding(&SegmentLookState::mediaStrokeWidth)
        .set(6);

    // Counted after the owner's own edits, so the one step expected below is the copy to all
    // segments.
    const std::size_t before = undoSteps();
    QPushButton& apply = pane().applyToAllLayersButton();
    ASSERT_TRUE(apply.isEnabled());
    apply.click();
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_EQ(toasts.count(QStringLiteral("Applied style to all layers")), 1);
    const ZelProjectFile file = saved();
    ASSERT_TRUE(file.timeline);
    const auto& stored = firstTrack(*file.timeline, TimelineTrackKind::screen)->clips;
    ASSERT_EQ(stored.size(), 3u);
    // The owner is checked along with the others: it has to come through the copy unchanged.
    for (const TimelineClip& clip : stored) {
        EXPECT_DOUBLE_EQ(clip.zoomPlaybackRate, 1.5);
        ASSERT_TRUE(clip.editorState);
        EXPECT_EQ(clip.editorState->mediaStrokeWidth, 6);
        ASSERT_EQ(clip.editorState->mediaZoomKeyframes.size(), 1u);
        EXPECT_EQ(clip.editorState->mediaZoomKeyframes.front().zoomPercent, 220);
    }
    // The keyframes and the stroke were taken over from the owner, while the annotations stayed
    // those of the segment.
    ASSERT_EQ(stored[1].editorState->annotations.size(), 1u);
    EXPECT_EQ(stored[1].editorState->annotations.front().roleRawValue, QStringLiteral("caption"));

    // Nothing left to change: no step, no notice.
    apply.click();
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_EQ(toasts.count(QStringLiteral("Applied style to all layers")), 1);
}

// A save that fails after the copy keeps the not-saved status; the notice names the change.
TEST_F(ScreenLayerPaneTest, AFailedSaveAfterApplyingTheStyleLeavesTheNotSavedStatus)
{
    open({test::clipOf(url(recording), 0, 5), test::clipOf(url(recording), 5, 5)});
    select(0);
    showInspector();
    // Gives the first segment a value that the second lacks, so there is something to copy. This
    // edit is waited for and saved while the file can still be written.
    view->controllers()
        .screenLayer()
        .layout()
        .lookValueBinding(&SegmentLookState::shadowStrength)
        .set(80);
    view->waitForPendingWrites();
    const QString path = view->document().projectFileURL()->toLocalFile();
    ASSERT_TRUE(QFile::remove(path));
    // A directory now stands at the path of the project file, and a file cannot be written in its
    // place.
    ASSERT_TRUE(QDir().mkpath(path)); // the next write fails
    pane().applyToAllLayersButton().click();
    view->waitForPendingWrites();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->document().saveStatus().saved);
    // The whole list is compared, so no other notice may appear beside this one.
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Applied style to all layers")});
    // The failed write does not take the edit back: the last segment keeps the copied value in
    // memory.
    EXPECT_EQ(firstTrack(view->state().editorTimeline, TimelineTrackKind::screen)
                  ->clips.back()
                  .editorState->shadowStrength,
              80);
}

TEST_F(ScreenLayerPaneTest, ClickingTheRecordingInTheWindowShowsThePaneWithEveryTab)
{
    open({test::clipOf(url(recording), 0, 10), test::clipOf(url(talk), 10, 2)});
    EditorWorkspace workspace({*view, pictures}, standardEditorPanes());
    workspace.resize(1360, 900);
    workspace.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace));
    // Points the fixture at the inspector inside the workspace, so pane() and clickTab() work on
    // the real window. The workspace owns this panel and is gone before TearDown() destroys the
    // view.
    panel = qobject_cast<InspectorPanel*>(workspace.slotWidget(WorkspaceSlot::inspector));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->choice().branch, InspectorBranch::general);
    auto* bar = workspace.findChild<TimelineBar*>();
    ASSERT_NE(bar, nullptr);
    TimelineTrackCanvas* canvas = bar->trackCanvas();
    // The clips' rectangles depend on the width of the canvas, which is only known once the window
    // has been laid out.
    ASSERT_TRUE(test::waitFor([&] { return canvas->width() > 500; }));
    bar->refresh();
    QString item;
    // The canvas finds items by ids of its own, so the item is looked up through the selection it
    // stands for, here the second segment.
    for (const EditorTimelineTrackRow& row : bar->frame().rows)
        for (const EditorTimelineClipItem& clip : row.clips)
            if (clip.selectionTarget ==
                EditorTimelineSelectionTarget(selection::Screen{segment(1).id}))
                item = clip.id;
    const std::optional<QRectF> rect = canvas->itemRect(item);
    ASSERT_TRUE(rect);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, rect->center().toPoint());
    // The selection is left to travel from the canvas through the editor to the inspector, so the
    // test waits for the branch instead of reading it at once.
    ASSERT_TRUE(
        test::waitFor([&] { return panel->choice().branch == InspectorBranch::screenClip; }));
    EXPECT_EQ(panel->choice().itemID, segment(1).id);
    ASSERT_NE(qobject_cast<ScreenLayerPane*>(panel->pane()), nullptr);
    // The clicked clip is the one with sound, so Audio is offered as the fourth tab.
    EXPECT_EQ(pane().offeredTabs().size(), 4u);
    for (const Tab tab : pane().offeredTabs()) {
        clickTab(tab);
        EXPECT_EQ(pane().shownTab(), tab);
        QCoreApplication::processEvents();
        saveShot(workspace, QStringLiteral("window-") + rawValue(tab).toLower());
    }
}

// The general pane hosts the screen layer's "Default zoom" block.
TEST_F(ScreenLayerPaneTest, TheGeneralPanesDefaultZoomMovesKeyframesAtTheOldDefault)
{
    openOneSelected();
    // The keyframe gets exactly the default of 150, which makes it one of those that have to
    // follow when the default changes.
    view->controllers().screenLayer().layout().zoomPercentBinding().set(150);
    ASSERT_EQ(view->state().zoom.keyframes().size(), 1u);
    // The general pane is shown only when nothing is selected, so the selection is dropped before
    // the inspector is built.
    view->deselectAllEditorElements();
    showInspector();
    auto* general = qobject_cast<GeneralPane*>(panel->pane());
    ASSERT_NE(general, nullptr);
    auto* block = general->findChild<DefaultZoomOptions*>();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->defaultZoomRow().valueText(), QStringLiteral("150%"));

    const std::size_t before = undoSteps();
    QSlider& slider = block->defaultZoomRow().slider();
    slider.setSliderDown(true); // a drag: one undo step
    // The travel runs evenly from 100 to 300 percent, as the two stops show: a quarter of it is
    // 150 and half of it is 200.
    slider.setValue(slider.minimum() + (slider.maximum() - slider.minimum()) / 4); // 150 %
    slider.setValue(slider.minimum() + (slider.maximum() - slider.minimum()) / 2); // 200 %
    slider.setSliderDown(false);
    EXPECT_EQ(undoSteps(), before + 1);
    // The slider moves in whole steps, so the percent may miss 200 by a little.
    EXPECT_NEAR(view->state().zoom.working().mediaZoomDefaultPercent, 200, 0.5);
    // The keyframe stood at the old default of 150 and moved to the new one without being
    // selected.
    EXPECT_NEAR(view->state().zoom.keyframes().front().zoomPercent, 200, 0.5);
    EXPECT_EQ(block->defaultZoomRow().valueText(), QStringLiteral("200%"));
    block->defaultZoomRow().resetButton().click();
    EXPECT_EQ(view->state().zoom.working().mediaZoomDefaultPercent, 150);

    QCheckBox& autoScale = block->autoScaleRow().checkBox();
    ASSERT_TRUE(autoScale.isChecked());
    QTest::mouseClick(&autoScale, Qt::LeftButton, {}, QPoint(6, autoScale.height() / 2));
    EXPECT_FALSE(view->state().zoom.working().cameraAutoScalesDuringZoom);
    EXPECT_FALSE(savedLook(0).cameraAutoScalesDuringZoom);
    saveShot(*panel, QStringLiteral("general-default-zoom"));
}

} // namespace
} // namespace frambolt
