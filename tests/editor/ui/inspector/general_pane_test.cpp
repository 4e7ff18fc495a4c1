// The general pane over a real editor whose project is saved into a temporary home, with
// generated pictures, movies and sounds: mode switches, blur, presets, gradient drags, picks,
// drops and the copy of a background to every segment, each read back from the saved file.
// Set FRAMBOLT_SCREENSHOT_DIR to keep pictures of the pane in each background mode.

#include "editor/ui/inspector/general/background_pickers.h"
#include "editor/ui/inspector/general/background_preview_card.h"
#include "editor/ui/inspector/registry/inspector_pane_registry.h"
#include "editor/ui/inspector/general/general_pane.h"
#include "editor/ui/inspector/inspector_panel.h"
#include "editor/ui/inspector/layout/general_segmented_control.h"
#include "editor/ui/inspector/layout/layout_preset_controls.h"

#include "editor/support/editor_test_support.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/support/timeline_editing_test_support.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/shell/editor_top_bar.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/inspector/general/background_card_renderer.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/import/import_controller.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

void saveInspectorShot(QWidget& widget, const QString& name)
{
    if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
        widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

class GeneralPaneTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        movie = home.filePath(QStringLiteral("take.mp4"));
        test::GeneratedVideo video;
        video.width = 64;
        video.height = 48;
        video.seconds = 1;
        video.withAudio = false;
        ASSERT_TRUE(test::generateVideo(movie, video));
        for (const auto& [name, colour] :
             {std::pair{QStringLiteral("first.png"), QColor(200, 40, 40)},
              std::pair{QStringLiteral("second.png"), QColor(40, 200, 40)}}) {
            QImage picture(32, 24, QImage::Format_RGB32);
            picture.fill(colour);
            ASSERT_TRUE(picture.save(home.filePath(name)));
        }
        ASSERT_TRUE(test::generateTone(home.filePath(QStringLiteral("tone.wav")), 0.5));
    }

    // `segments` screen segments of 5 s (the first `firstSeconds` long) and `cameras` camera
    // clips in the first one.
    void open(int segments, int cameras, double firstSeconds = 5)
    {
        const QUrl url = QUrl::fromLocalFile(movie);
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = url;
        session.timeline = TimelineProject::empty(QStringLiteral("general"));
        for (int i = 0; i < segments; ++i)
            session.timeline.append(i == 0 ? test::clipOf(url, 0, firstSeconds)
                                           : test::clipOf(url, firstSeconds + (i - 1) * 5.0, 5),
                                    TimelineTrackKind::screen);
        for (int i = 0; i < cameras; ++i)
            session.timeline.append(test::clipOf(url, 0.5 + i * 2.0, 1.5),
                                    TimelineTrackKind::camera);
        session.timelineDuration = segments > 0 ? firstSeconds + (segments - 1) * 5.0 : 0;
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
        const TimelineTrack* screens =
            firstTrack(view->state().editorTimeline, TimelineTrackKind::screen);
        std::optional<QUuid> first;
        if (screens && !screens->clips.empty())
            first = screens->clips.front().id;
        view->segmentState().applyEditorState(test::minimalEditorState(), true, true, first);
        QCoreApplication::processEvents();
        view->setPlaybackTime(1, false);
        view->waitForPendingWrites();
    }

    // The pane in a dark window 340 points wide (the sidebar's 308 plus the frame).
    GeneralPane& showPane(int width = 340)
    {
        window = std::make_unique<QWidget>();
        window->setPalette(editor_palette::darkPalette());
        window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(16, 16, 16, 20);
        EditorControllers& controllers = view->controllers();
        pane = new GeneralPane(*view, controllers.backgroundLook(), controllers.inspectorBindings(),
                               controllers.workspace(), controllers.captions(),
                               controllers.imports(), controllers.layoutPresets(),
                               {*view, controllers, pictures, {}, InspectorPaneRegistry{}},
                               window.get());
        layout->addWidget(pane);
        layout->addStretch(1);
        window->resize(width, 1500);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *pane;
    }

    void clickSegment(InspectorSegmentedStrip& strip, int index)
    {
        QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.segmentRect(index).center().toPoint());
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
    // The stored look of each screen segment in the saved file.
    std::vector<ZelEditorState> savedSegmentLooks()
    {
        std::vector<ZelEditorState> looks;
        const ZelProjectFile file = saved();
        if (file.timeline)
            for (const TimelineClip& clip :
                 firstTrack(*file.timeline, TimelineTrackKind::screen)->clips)
                looks.push_back(clip.editorState.value_or(ZelEditorState{}));
        return looks;
    }
    std::size_t undoSteps() const { return view->undoHistory().undoEntries().size(); }

    std::unique_ptr<QMimeData> filesMime(const QStringList& names)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& name : names)
            urls << QUrl::fromLocalFile(home.filePath(name));
        data->setUrls(urls);
        return data;
    }
    void drop(QWidget& target, const QMimeData& data)
    {
        const QPoint centre = target.rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &enter);
        QDropEvent event(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &event);
        view->controllers().imports().waitForMediaImports();
        QCoreApplication::processEvents();
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::shared_ptr<BackgroundPictures> pictures = std::make_shared<BackgroundPictures>(
        QStringList{qEnvironmentVariable("FRAMBOLT_SOURCE_DIR") + QStringLiteral("/resources")});
    QString movie;
    std::unique_ptr<FramboltEditorView> view;
    std::unique_ptr<QWidget> window;
    GeneralPane* pane = nullptr;
    QStringList toasts;
};

TEST_F(GeneralPaneTest, ModeSwitchesKeepEachModesChoiceAndBlurStopsAt28)
{
    open(1, 0);
    GeneralPane& general = showPane();
    clickSegment(general.modeControl(), int(EditorBackgroundMode::wallpaper));
    QWidget* sonoma = general.wallpaperPicker().tiles().at(5);
    ASSERT_EQ(sonoma->objectName(), QStringLiteral("wallpaper33"));
    QTest::mouseClick(sonoma, Qt::LeftButton, {}, sonoma->rect().center());
    EXPECT_EQ(general.previewCard().caption(), QStringLiteral("Sonoma Light"));

    view->controllers().imports().importPickedBackgroundFile(
        QUrl::fromLocalFile(home.filePath(QStringLiteral("first.png"))), EditorMediaType::image);
    view->controllers().imports().waitForMediaImports();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->state().look.backgroundMode, EditorBackgroundMode::image);
    EXPECT_TRUE(general.imagePicker().isVisible());
    EXPECT_FALSE(general.wallpaperPicker().isVisible());
    EXPECT_EQ(general.previewCard().caption(), general.imagePicker().fileNameText());
    EXPECT_TRUE(general.previewCard().caption().endsWith(QStringLiteral(".png")));
    // The background points at the library's copy, not at the chosen file.
    const QUrl library = *view->state().backgroundMedia.uploadedBackgroundURL;
    EXPECT_NE(library, QUrl::fromLocalFile(home.filePath(QStringLiteral("first.png"))));

    clickSegment(general.modeControl(), int(EditorBackgroundMode::wallpaper));
    EXPECT_EQ(general.previewCard().caption(), QStringLiteral("Sonoma Light"));
    clickSegment(general.modeControl(), int(EditorBackgroundMode::image));
    EXPECT_EQ(view->state().backgroundMedia.uploadedBackgroundURL, library);
    std::vector<ZelEditorState> looks = savedSegmentLooks();
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0].backgroundModeRawValue, QStringLiteral("Image"));
    EXPECT_EQ(looks[0].selectedWallpaperPresetID, QStringLiteral("wallpaper33"));

    // Blur: the slider's end is 28, a drag one undo step, Reset 0.
    QSlider& blur = general.blurRow().slider();
    const std::size_t before = undoSteps();
    blur.setSliderDown(true);
    for (int position : {200, 600, 900, blur.maximum()})
        blur.setSliderPosition(position);
    blur.setSliderDown(false);
    EXPECT_EQ(view->state().look.backgroundBlur, 28);
    EXPECT_EQ(general.blurRow().valueText(), QStringLiteral("28"));
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_EQ(savedSegmentLooks()[0].backgroundBlur, 28);
    general.blurRow().resetButton().click();
    EXPECT_EQ(savedSegmentLooks()[0].backgroundBlur, 0);
}

TEST_F(GeneralPaneTest, ApplyToAllLayersNeedsTwoSegmentsOrTwoCameraClips)
{
    struct Case {
        int segments, cameras;
        bool enabled;
    };
    for (const Case& c : {Case{1, 1, false}, Case{1, 2, true}, Case{2, 0, true}}) {
        open(c.segments, c.cameras);
        GeneralPane& general = showPane();
        EXPECT_EQ(general.applyToAllLayersButton().isEnabled(), c.enabled)
            << c.segments << " " << c.cameras;
        EXPECT_NE(general.sceneDurationRow(), nullptr); // a target segment exists
        window.reset();
        view.reset();
    }
}

// With nothing selected the scene-transition rows act on the segment at the playhead, which
// changes at every cut while playing: the rows stay the same widgets, allow as long an
// animation as that segment and write into its look.
TEST_F(GeneralPaneTest, SceneTimingRowsFollowTheSegmentAtThePlayheadWithoutBeingMadeAgain)
{
    open(2, 0, 2);
    GeneralPane& general = showPane();
    view->deselectAllEditorElements();
    view->setPlaybackTime(1, true);
    QCoreApplication::processEvents();
    InspectorSliderRow* row = general.sceneDurationRow();
    QComboBox* timing = general.sceneTimingPicker();
    ASSERT_NE(row, nullptr);
    ASSERT_NE(timing, nullptr);
    EXPECT_DOUBLE_EQ(row->maximum(), 2);

    view->setPlaybackTime(4, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(general.sceneDurationRow(), row);
    EXPECT_EQ(general.sceneTimingPicker(), timing);
    EXPECT_DOUBLE_EQ(row->maximum(), 5);
    // A value set now lands in the second segment's look, as the row shows it.
    row->slider().setValue(row->slider().maximum());
    QCoreApplication::processEvents();
    view->waitForPendingWrites();
    EXPECT_NEAR(view->state().look.sceneTransitionAnimationDuration.value_or(0), 5, 0.01);
    EXPECT_EQ(row->valueText(), QStringLiteral("5.00s"));

    view->setPlaybackTime(1, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(general.sceneDurationRow(), row);
    EXPECT_DOUBLE_EQ(row->maximum(), 2);
}

TEST_F(GeneralPaneTest, WithoutSegmentsOnlyTheSceneTransitionPickerShows)
{
    open(0, 0);
    GeneralPane& general = showPane();
    EXPECT_TRUE(general.sceneTransitionPicker().isVisible());
    EXPECT_EQ(general.sceneDurationRow(), nullptr);
    EXPECT_EQ(general.sceneTimingPicker(), nullptr);
}

TEST_F(GeneralPaneTest, CataloguePicksStoreTheirIdentifiersAndSwatchesMatchWithinOnePercent)
{
    open(1, 0);
    GeneralPane& general = showPane();
    const QString gradientBefore = view->state().backgroundPresets.selectedGradientPresetID;
    QWidget* azure = general.wallpaperPicker().tiles().at(13);
    ASSERT_EQ(azure->objectName(), QStringLiteral("azureMist"));
    QTest::mouseClick(azure, Qt::LeftButton, {}, azure->rect().center());
    ZelEditorState look = savedSegmentLooks().at(0);
    EXPECT_EQ(look.selectedWallpaperPresetID, QStringLiteral("azureMist"));
    EXPECT_EQ(look.selectedGradientPresetID, gradientBefore);

    clickSegment(general.modeControl(), int(EditorBackgroundMode::color));
    ColorPresetPicker& colours = general.colorPicker();
    struct Case {
        double grey;
        std::optional<int> marked;
    };
    for (const Case& c : {Case{0.5, 5}, Case{0.52, std::nullopt}}) {
        view->commitLook([&](EditorLookEdit& edit) {
            edit.look().backgroundColor = {c.grey, c.grey, c.grey, 1};
        });
        EXPECT_EQ(colours.markedSwatch(), c.marked) << c.grey;
    }
    QWidget* white = colours.swatches().at(10);
    QTest::mouseClick(white, Qt::LeftButton, {}, white->rect().center());
    EXPECT_EQ(colours.markedSwatch(), 10);
    EXPECT_EQ(savedSegmentLooks().at(0).backgroundColor, (RGBAColorData{1, 1, 1, 1}));
    QColor translucent(Qt::white);
    translucent.setAlphaF(0.9);
    colours.customColourWell().pick(translucent);
    EXPECT_EQ(colours.markedSwatch(), std::nullopt); // every swatch is opaque
    EXPECT_EQ(view->state().look.backgroundMode, EditorBackgroundMode::color);

    // A gradient preset replaces both end colours and drops the handle selection.
    clickSegment(general.modeControl(), int(EditorBackgroundMode::gradient));
    view->commitLook([](EditorLookEdit& edit) {
        edit.backgroundPresets().selectedGradientColorHandle = GradientControlHandle::linearEnd;
        edit.backgroundPresets().gradientSecondaryColor = {1, 0, 1, 1};
    });
    EXPECT_TRUE(general.previewCard().colourWell()->isVisible());
    QWidget* sunset = general.gradientPicker().tiles().at(1);
    QTest::mouseClick(sunset, Qt::LeftButton, {}, sunset->rect().center());
    const BackgroundPresetState& presets = view->state().backgroundPresets;
    EXPECT_EQ(presets.selectedGradientPresetID, QStringLiteral("sunsetInk"));
    EXPECT_EQ(presets.gradientPrimaryColor, (RGBAColorData{0.62, 0.29, 0.26, 1}));
    EXPECT_EQ(presets.gradientSecondaryColor, (RGBAColorData{0.05, 0.05, 0.10, 1}));
    EXPECT_FALSE(presets.selectedGradientColorHandle);
    EXPECT_FALSE(general.previewCard().colourWell()->isVisible());
}

TEST_F(GeneralPaneTest, AGradientDragIsOneUndoStepAndStopsInsideTheCard)
{
    open(1, 0);
    GeneralPane& general = showPane();
    clickSegment(general.modeControl(), int(EditorBackgroundMode::gradient));
    BackgroundPreviewCard& card = general.previewCard();
    ASSERT_EQ(card.caption(), QString());
    EXPECT_TRUE(card.styleControl().isVisible());
    const QSizeF size = card.size();
    const std::size_t before = undoSteps();
    const QPointF start = view->state().backgroundPresets.gradientLinearStartPoint;
    const QPointF end = view->state().backgroundPresets.gradientLinearEndPoint;

    // Pressed near the start handle, carried right across the end handle and out of the card:
    // the start handle keeps moving and stops 8 points inside.
    QPoint at = QPointF(start.x() * size.width() + 9, start.y() * size.height() + 9).toPoint();
    QTest::mousePress(&card, Qt::LeftButton, {}, at);
    for (int move = 0; move < 30; ++move) {
        at += QPoint(int(size.width()) / 20, 0);
        QTest::mouseMove(&card, at);
    }
    QTest::mouseRelease(&card, Qt::LeftButton, {}, at);
    const BackgroundPresetState& presets = view->state().backgroundPresets;
    EXPECT_DOUBLE_EQ(presets.gradientLinearStartPoint.x(), 1 - 8 / size.width());
    EXPECT_EQ(presets.gradientLinearEndPoint, end);
    EXPECT_EQ(presets.selectedGradientColorHandle, GradientControlHandle::linearStart);
    EXPECT_FALSE(presets.gradientDragHandle);
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_DOUBLE_EQ(savedSegmentLooks()[0].gradientLinearStartX, 1 - 8 / size.width());
    EXPECT_TRUE(card.colourWell()->isVisible());

    // Radial: the style control writes only the style; the linear points stay.
    clickSegment(card.styleControl(), int(EditorGradientStyle::radial));
    EXPECT_EQ(view->state().backgroundPresets.selectedGradientStyle, EditorGradientStyle::radial);
    clickSegment(card.styleControl(), int(EditorGradientStyle::linear));
    EXPECT_DOUBLE_EQ(view->state().backgroundPresets.gradientLinearStartPoint.x(),
                     1 - 8 / size.width());

    view->undo();
    view->undo();
    view->undo();
    EXPECT_EQ(view->state().backgroundPresets.gradientLinearStartPoint, start);
}

TEST_F(GeneralPaneTest, PickerDropsTakeTheirOwnKindAndTheCardTakesPicturesOnly)
{
    open(2, 0);
    GeneralPane& general = showPane();
    clickSegment(general.modeControl(), int(EditorBackgroundMode::image));
    const auto three = filesMime(
        {QStringLiteral("take.mp4"), QStringLiteral("first.png"), QStringLiteral("second.png")});
    drop(general.imagePicker(), *three);
    ASSERT_TRUE(view->state().backgroundMedia.uploadedBackgroundURL);
    EXPECT_TRUE(view->state().backgroundMedia.uploadedBackgroundURL->path().endsWith(
        QStringLiteral("first.png")));
    EXPECT_FALSE(view->state().backgroundMedia.uploadedBackgroundVideoURL);
    EXPECT_FALSE(general.imagePicker().isDropTargeted());

    drop(general.videoPicker(), *three);
    EXPECT_EQ(view->state().look.backgroundMode, EditorBackgroundMode::video);
    EXPECT_TRUE(view->state().backgroundMedia.uploadedBackgroundVideoURL);

    // A sound on the card lands in the library only.
    const ZelEditorState before = savedSegmentLooks().at(0);
    const std::size_t steps = undoSteps();
    drop(general.previewCard(), *filesMime({QStringLiteral("tone.wav")}));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(savedSegmentLooks().at(0), before);
    const QString library =
        QFileInfo(view->state().backgroundMedia.uploadedBackgroundVideoURL->toLocalFile())
            .dir()
            .absolutePath();
    view->controllers().imports().waitForMediaImports();

    // The card's picture of the movie is drawn off the main thread.
    general.previewCard().renderer().waitForIdle();
    EXPECT_FALSE(general.previewCard().renderer().image().isNull());
    saveInspectorShot(*window, QStringLiteral("inspshell-general-video"));

    // Apply to all backgrounds, then one undo restores every segment's own.
    const std::vector<ZelEditorState> own = savedSegmentLooks();
    ASSERT_EQ(own.size(), 2u);
    ASSERT_TRUE(general.previewCard().applyToAllButton().isVisible());
    general.previewCard().applyToAllButton().click();
    EXPECT_TRUE(toasts.contains(QStringLiteral("Applied background to all layers")));
    std::vector<ZelEditorState> copied = savedSegmentLooks();
    EXPECT_EQ(copied[1].backgroundModeRawValue, QStringLiteral("Video"));
    EXPECT_EQ(copied[1].uploadedBackgroundVideoURL, copied[0].uploadedBackgroundVideoURL);
    EXPECT_FALSE(general.previewCard().applyToAllButton().isVisible());
    view->undo();
    std::vector<ZelEditorState> restored = savedSegmentLooks();
    EXPECT_EQ(restored[1].backgroundModeRawValue, own[1].backgroundModeRawValue);
    EXPECT_EQ(restored[1].uploadedBackgroundVideoURL, own[1].uploadedBackgroundVideoURL);
    (void)library;
}

TEST_F(GeneralPaneTest, AFileTheLibraryRefusesIsNamedInAToastAndChangesNothing)
{
    open(1, 0);
    const QString notes = home.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const ZelEditorState before = savedSegmentLooks().at(0);
    const std::size_t steps = undoSteps();
    view->controllers().imports().importPickedBackgroundFile(QUrl::fromLocalFile(notes),
                                                             EditorMediaType::image);
    view->controllers().imports().waitForMediaImports();
    QCoreApplication::processEvents();
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_TRUE(toasts.back().contains(QStringLiteral("notes.txt"))) << toasts.back().toStdString();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(savedSegmentLooks().at(0), before);
}

TEST_F(GeneralPaneTest, AFailedSaveAfterApplyingTheBackgroundLeavesTheNotSavedStatus)
{
    open(2, 0);
    EditorTopBar bar(*view);
    GeneralPane& general = showPane();
    clickSegment(general.modeControl(), int(EditorBackgroundMode::color));
    view->waitForPendingWrites();
    // The project file becomes a folder: the next write fails.
    const QString path = view->document().projectFileURL()->toLocalFile();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_TRUE(general.previewCard().applyToAllButton().isVisible());
    general.previewCard().applyToAllButton().click();
    view->waitForPendingWrites();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->document().saveStatus().saved);
    auto* status = bar.findChild<QLabel*>(QStringLiteral("editorSaveStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Not saved")))
        << status->text().toStdString();
    EXPECT_TRUE(toasts.contains(QStringLiteral("Applied background to all layers")));
}

// The layout strips are reached through the editor's own inspector; when the save after a
// click fails, the top bar keeps "Not saved" and the notice still names the change.
TEST_F(GeneralPaneTest, TheInspectorsLayoutStripCommitsAndAFailedSaveStaysVisible)
{
    open(2, 1);
    EditorTopBar bar(*view);
    EditorWorkspace workspace({*view, pictures}, standardEditorPanes());
    workspace.resize(1360, 900);
    workspace.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace));
    view->startEditorOnAppear({});
    auto* panel = qobject_cast<InspectorPanel*>(workspace.slotWidget(WorkspaceSlot::inspector));
    ASSERT_NE(panel, nullptr);
    auto* presets = panel->pane()->findChild<LayoutPresetControls*>();
    ASSERT_NE(presets, nullptr);
    GeneralSegmentedControl& strip = presets->layoutControl();
    const QPoint full = strip.segmentRect(3).center().toPoint();
    view->waitForPendingWrites();

    // The project file becomes a folder: the next write fails.
    const QString path = view->document().projectFileURL()->toLocalFile();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    const std::size_t steps = view->undoHistory().undoEntries().size();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, full);
    view->waitForPendingWrites();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->undoHistory().undoEntries().size(), steps + 1);
    EXPECT_EQ(toasts.count(QStringLiteral("Applied Full layout to this segment")), 1);
    for (const QString& toast : toasts)
        EXPECT_FALSE(toast.contains(QStringLiteral("saved"), Qt::CaseInsensitive))
            << toast.toStdString();
    EXPECT_FALSE(view->document().saveStatus().saved);
    auto* status = bar.findChild<QLabel*>(QStringLiteral("editorSaveStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Not saved")))
        << status->text().toStdString();
    EXPECT_EQ(view->state().look.paddingAmount, 0); // the editor has the change all the same
}

TEST_F(GeneralPaneTest, TheInspectorIsTheWindowsSidebarAndFollowsTheSelection)
{
    open(2, 2);
    EditorWorkspace workspace({*view, pictures}, standardEditorPanes());
    workspace.resize(1360, 900);
    workspace.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace));
    view->startEditorOnAppear({});
    ASSERT_FALSE(workspace.isPlaceholder(WorkspaceSlot::inspector));
    auto* panel = qobject_cast<InspectorPanel*>(workspace.slotWidget(WorkspaceSlot::inspector));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->choice().branch, InspectorBranch::general);
    EXPECT_NE(qobject_cast<GeneralPane*>(panel->pane()), nullptr);
    QWidget* generalPane = panel->pane();

    const TimelineClip screen =
        firstTrack(view->state().editorTimeline, TimelineTrackKind::screen)->clips.front();
    view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{screen.id}), false);
    EXPECT_EQ(panel->choice(), (InspectorPaneChoice{InspectorBranch::screenClip, screen.id}));
    EXPECT_EQ(panel->pane()->objectName(), QStringLiteral("screenLayerPane"));
    QCoreApplication::processEvents();
    saveInspectorShot(workspace, QStringLiteral("inspshell-window-segment-selected"));
    view->deselectAllEditorElements();
    EXPECT_EQ(panel->choice().branch, InspectorBranch::general);
    EXPECT_NE(panel->pane(), generalPane); // built again for the new choice

    // Screenshots of the sidebar in each mode at the default width, and at the widest.
    auto& general = *qobject_cast<GeneralPane*>(panel->pane());
    for (const EditorBackgroundMode mode : allCases<EditorBackgroundMode>()) {
        clickSegment(general.modeControl(), int(mode));
        general.previewCard().renderer().waitForIdle();
        QCoreApplication::processEvents();
        saveInspectorShot(*panel,
                          QStringLiteral("inspshell-general-%1").arg(rawValue(mode).toLower()));
    }
    view->controllers().workspace().setResizingRightSidebar(true);
    view->controllers().workspace().resizeRightSidebar(-400);
    view->controllers().workspace().setResizingRightSidebar(false);
    EXPECT_EQ(view->controllers().workspace().state().rightSidebarWidth, 560);
    EXPECT_TRUE(test::waitFor([&] { return panel->width() == 560; })) << panel->width();
    general.previewCard().renderer().waitForIdle();
    QCoreApplication::processEvents();
    saveInspectorShot(workspace, QStringLiteral("inspshell-window-560"));

    // An overlay pane lies over the inspector on its translucent backing; closing it uncovers
    // the inspector as it was, its pane and its scroll position.
    QScrollBar& scroll = *panel->verticalScrollBar();
    scroll.setValue(scroll.maximum() / 2);
    const int scrolled = scroll.value();
    QWidget* shown = panel->pane();
    QWidget* overlay = workspace.slotWidget(WorkspaceSlot::performancePanel);
    view->controllers().workspace().togglePanel(EditorSidePanel::performance);
    ASSERT_TRUE(test::waitFor([&] {
        return overlay->isVisible() && overlay->parentWidget()->graphicsEffect() == nullptr;
    }));
    EXPECT_TRUE(panel->isVisible());
    saveInspectorShot(workspace, QStringLiteral("inspshell-window-overlay"));
    view->controllers().workspace().togglePanel(EditorSidePanel::performance);
    ASSERT_TRUE(test::waitFor([&] { return !overlay->parentWidget()->isVisible(); }));
    EXPECT_EQ(panel->pane(), shown);
    EXPECT_EQ(scroll.value(), scrolled);
}

} // namespace
} // namespace frambolt
