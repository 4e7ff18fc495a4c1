// The library's preview and optimisation sheets in a real editor workspace on the test's own X
// server and sound server, over generated media in a temporary library: opened from a card
// of the drawer, the facts read from the files, the player's transport, the header's buttons,
// Escape, and the optimisation sheet's options and run (ffmpeg, checked with ffprobe).
// FRAMBOLT_SCREENSHOT_DIR, when set, receives pictures of both sheets.

#include "editor/import/import_controller.h"
#include "editor/media_gallery/media_gallery_model.h"
#include "editor/media_gallery/media_gallery_optimization.h"
#include "editor/media_gallery/media_gallery_thumbnails.h"
#include "editor/media_gallery/media_preview_controller.h"
#include "editor/support/one_segment_editor_fixture.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/ui/code/code_mode_buttons.h"
#include "editor/ui/editor_pane_registry.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/gallery/media_gallery_card_painter.h"
#include "editor/ui/gallery/media_gallery_card_view.h"
#include "editor/ui/gallery/media_gallery_drawer.h"
#include "editor/ui/gallery/media_optimization_sheet.h"
#include "editor/ui/gallery/media_preview_sheet.h"
#include "editor/ui/gallery/media_preview_transport_bar.h"
#include "editor/ui/gallery/media_preview_waveform_view.h"
#include "editor/workspace/workspace_controller.h"
#include "media/audio_reader.h"
#include "media/media_probe.h"
#include "project/file_system.h"
#include "project/mouse_trace_file.h"
#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/silent_file_manager.h"
#include "support/widget_screenshots.h"
#include "core/atomic_file.h"
#include "project/timeline_waveform_cache.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace frambolt::test {
namespace {

class MediaPreviewSheetTest : public OneSegmentEditorTest {
protected:
    MediaPreviewSheetTest()
    {
        for (const char* folder : {"Images", "Videos", "Sounds", "JSON"})
            QDir().mkpath(library(folder));
        editor->controllers().timeline().waveforms().setTimelineWaveformCache(&waveforms);
    }

    QString library(const QString& relative) const
    {
        return FileSystem::framboltMediaDirectory()->toLocalFile() + "/" + relative;
    }

    static void picture(const QString& path, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(80, 140, 200));
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(image.save(path, "PNG")); // whatever the extension says
    }

    static void trace(const QString& path, int samples)
    {
        MouseTraceFile file;
        // One zoom sample a second, as the recorder writes them.
        file.sampleIntervalSeconds = 1.0;
        file.recordedDurationSeconds = samples;
        file.startedAt = QDateTime::currentDateTimeUtc().addSecs(-samples - 1);
        file.endedAt = QDateTime::currentDateTimeUtc();
        file.cursorSamples = std::vector<MouseTraceSample>(); // a zoom track only
        for (int i = 0; i < samples; ++i)
            file.samples.push_back(MouseTraceSample{
                .timeOffsetSeconds = double(i), .screenX = double(i % 100), .screenY = 10});
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(encodeMouseTraceFile(file).value());
    }

    // The workspace with the drawer and both sheets, the library listed.
    void showWorkspace()
    {
        editor->startEditorOnAppear({});
        const EditorPaneRegistry standard = standardEditorPanes();
        EditorPaneRegistry registry;
        for (WorkspaceSlot slot :
             {WorkspaceSlot::mediaGalleryDrawer, WorkspaceSlot::mediaGalleryPreview,
              WorkspaceSlot::mediaGalleryOptimization})
            registry.add(slot, *standard.factory(slot));
        workspace =
            std::make_unique<EditorWorkspace>(EditorPaneContext{*editor, nullptr}, registry);
        workspace->resize(1280, 860);
        workspace->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        editor->controllers().workspace().setMediaGalleryDrawerShown(true);
        model().reload();
        ASSERT_TRUE(
            waitFor([&] { return !model().isReloading() && !model().state().items.empty(); }));
    }

    MediaGalleryModel& model() { return editor->controllers().imports().mediaGalleryModel(); }
    MediaGalleryPreviewController& preview() { return editor->controllers().mediaGalleryPreview(); }
    MediaPreviewSheet& sheet()
    {
        return *qobject_cast<MediaPreviewSheet*>(
            workspace->slotWidget(WorkspaceSlot::mediaGalleryPreview));
    }
    MediaOptimizationSheet& optimizationSheet()
    {
        return *qobject_cast<MediaOptimizationSheet*>(
            workspace->slotWidget(WorkspaceSlot::mediaGalleryOptimization));
    }
    MediaGalleryCardView& cards()
    {
        return qobject_cast<MediaGalleryDrawer*>(
                   workspace->slotWidget(WorkspaceSlot::mediaGalleryDrawer))
            ->cardView();
    }

    // Clicks a part of the card of `fileName` in the drawer (all kinds listed).
    void clickCard(const QString& fileName, MediaGalleryCardPart part)
    {
        MediaGalleryCardView& view = cards();
        int row = -1;
        for (size_t i = 0; i < view.items().size(); ++i)
            if (view.items()[i].url.fileName() == fileName)
                row = int(i);
        ASSERT_GE(row, 0) << fileName.toStdString();
        const MediaGalleryItem& item = view.items()[size_t(row)];
        const QRectF card(view.cardRect(row));
        const QPoint middle = MediaGalleryCard::previewRect(card).center().toPoint();
        // Off the card first: the hover waited for below must be this move's, not one left
        // from the last visit that a late leave would take away before the click.
        QTest::mouseMove(view.window(), QPoint(2, 2));
        ASSERT_TRUE(waitFor([&] { return !MediaGalleryCard::showsButtons(view.hoverOf(row)); }));
        QTest::mouseMove(view.viewport(), middle);
        // The pointer's move comes back from the X server: on a busy machine it takes a while.
        ASSERT_TRUE(
            waitFor([&] { return MediaGalleryCard::showsButtons(view.hoverOf(row)); }, 15000));
        const QPoint target =
            part == MediaGalleryCardPart::preview
                ? middle
                : MediaGalleryCard::buttonRect(card, item.kind, part).center().toPoint();
        QTest::mouseMove(view.viewport(), target);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, target);
    }

    // From its card when the drawer's page shows one (traces are listed under JSON only),
    // else through the gallery's preview command the card runs.
    void openPreview(const QString& fileName)
    {
        const auto& shown = cards().items();
        if (std::ranges::any_of(shown, [&](const auto& i) { return i.url.fileName() == fileName; }))
            clickCard(fileName, MediaGalleryCardPart::preview);
        else
            for (const MediaGalleryItem& item : model().state().items)
                if (item.url.fileName() == fileName)
                    model().presentPreview(item);
        ASSERT_TRUE(waitFor(
            [&] { return preview().item() && preview().item()->url.fileName() == fileName; }));
        ASSERT_TRUE(sheet().isVisible());
    }

    // The options card as the user sees it: every row of the card shown, each as wide as the
    // card's inside, stacked without overlap and wholly inside the card, the card inside the
    // sheet and the sheet tall enough for all of it; nothing left over from the last options.
    void expectOptionsCardLaidOut()
    {
        MediaOptimizationSheet& opt = optimizationSheet();
        auto* card = opt.findChild<QWidget*>("mediaOptimizationOptions");
        ASSERT_TRUE(card);
        EXPECT_TRUE(opt.rect().contains(card->geometry())) << "card outside the sheet";
        EXPECT_GE(opt.height(), opt.sizeHint().height());
        const QRect inside = card->rect().adjusted(14, 14, -14, -14);
        int shownRows = 0;
        int previousBottom = inside.top() - 1;
        std::vector<QWidget*> rows;
        for (QObject* child : card->children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isVisible())
                rows.push_back(widget);
        std::ranges::sort(rows, {}, [](QWidget* w) { return w->y(); });
        for (QWidget* row : rows) {
            const QString name = row->objectName();
            EXPECT_EQ(row->width(), inside.width()) << name.toStdString();
            const int wanted = row->hasHeightForWidth() ? row->heightForWidth(row->width())
                                                        : row->sizeHint().height();
            EXPECT_GE(row->height(), wanted) << name.toStdString();
            EXPECT_TRUE(inside.contains(row->geometry())) << name.toStdString();
            EXPECT_GT(row->y(), previousBottom) << "overlaps the row above: " << name.toStdString();
            previousBottom = row->geometry().bottom();
            if (name.startsWith("row:"))
                ++shownRows;
        }
        EXPECT_EQ(shownRows, opt.rowTitles().size()) << "stale or missing rows";
    }

    std::vector<TimelineClip> clips(TimelineTrackKind kind)
    {
        for (const auto& track : editor->state().editorTimeline.tracks)
            if (track.kind == kind)
                return track.clips;
        return {};
    }

    QTemporaryDir waveformFolder;
    TimelineWaveformCacheService waveforms{waveformFolder.path(), waveformPcmSource()};
    std::unique_ptr<EditorWorkspace> workspace;
};

TEST_F(MediaPreviewSheetTest, FactsAreReadFromTheFilesOnceOnAWorker)
{
    ASSERT_TRUE(generateVideo(library("Videos/wide.mp4"), {1920, 1080, 30, 0.5, true}));
    ASSERT_TRUE(generateVideo(library("Videos/plain.mp4"), {1920, 1080, 30, 0.5, false}));
    ASSERT_TRUE(runFfmpeg({"-i", library("Videos/plain.mp4"), "-c", "copy", "-metadata:s:v:0",
                           "rotate=90", library("Videos/portrait.mp4")}));
    QFile::remove(library("Videos/plain.mp4"));
    ASSERT_TRUE(generateVideo(library("Videos/ntsc.mp4"), {320, 240, 30000.0 / 1001, 0.5, false}));
    picture(library("Images/board.png"), {800, 600});
    picture(library("Images/small.png"), {300, 200});
    ASSERT_TRUE(generateTone(library("Sounds/voice.wav"), 1.0));
    trace(library("JSON/take.json"), 120);
    ASSERT_TRUE(writeFileAtomically(library("JSON/other.json"), "{\"hello\": 1}"));
    showWorkspace();

    const struct {
        const char* file;
        QStringList facts; // resolution, dimensions, fps
    } cases[] = {
        {"wide.mp4", {"1080p", "1920 x 1080", "30 fps"}},
        {"portrait.mp4", {"1080p", "1080 x 1920", "30 fps"}},
        {"ntsc.mp4", {"320 px", "320 x 240", "30 fps"}},
        {"board.png", {"0.5 MP", "800 x 600", "Still"}},
        {"small.png", {"300 px", "300 x 200", "Still"}},
        {"voice.wav", {"Audio", "-", "-"}},
        {"take.json", {"JSON", "120 zoom / 0 cursor", "-"}},
        {"other.json", {"JSON", "Trace data", "-"}},
    };
    for (const auto& c : cases) {
        openPreview(c.file);
        ASSERT_TRUE(waitFor([&] { return sheet().factValues().front() != "Loading..."; }))
            << c.file;
        const QStringList values = sheet().factValues();
        EXPECT_EQ(values.mid(0, 3), c.facts) << c.file;
        EXPECT_NE(values[3], "-"); // file size
        EXPECT_NE(values[4], "-"); // modification date
        preview().dismiss();
        EXPECT_FALSE(sheet().isVisible());
    }
    // Reopening shows the stored texts at once.
    openPreview("board.png");
    EXPECT_EQ(sheet().factValues().mid(0, 3), (QStringList{"0.5 MP", "800 x 600", "Still"}));
    EXPECT_EQ(sheet().contentKind(), "picture");
    saveWidgetScreenshot(*workspace, "gallery-preview-picture");
    preview().dismiss();

    // The trace card counts the samples; another JSON file shows its name.
    openPreview("take.json");
    ASSERT_TRUE(waitFor([&] { return sheet().jsonSubtitle() != "Loading..."; }));
    EXPECT_EQ(sheet().jsonSubtitle(), "120 zoom sample(s) | 0 cursor sample(s)");
    EXPECT_FALSE(sheet().addButton()->isVisible());
    EXPECT_TRUE(sheet().deleteButton()->isVisible());
    preview().dismiss();
    openPreview("other.json");
    ASSERT_TRUE(waitFor([&] { return sheet().jsonSubtitle() != "Loading..."; }));
    EXPECT_EQ(sheet().jsonSubtitle(), "other.json");
    preview().dismiss();
    trace(library("JSON/long.json"), 1800);
    model().reload();
    ASSERT_TRUE(waitFor([&] { return !model().isReloading(); }));
    openPreview("long.json");
    ASSERT_TRUE(waitFor([&] { return sheet().jsonSubtitle() != "Loading..."; }));
    EXPECT_EQ(sheet().jsonSubtitle(), "1800 zoom sample(s) | 0 cursor sample(s)");
}

// A file replaced on disk shows its new facts after a rescan, whichever way the rescan comes:
// the drawer's Refresh button or the drawer shown again.
TEST_F(MediaPreviewSheetTest, ARescanReadsTheFactsOfAReplacedFileAgain)
{
    const QString path = library("Videos/take.mp4");
    ASSERT_TRUE(generateVideo(path, {640, 360, 30, 0.5, false}));
    showWorkspace();
    const auto shownFacts = [&] {
        // From the card, the pointer coming onto it afresh.
        EXPECT_TRUE(waitFor([&] { return cards().isVisible() && !cards().items().empty(); }));
        QTest::mouseMove(workspace.get(), QPoint(2, 2));
        openPreview("take.mp4");
        EXPECT_TRUE(waitFor([&] { return sheet().factValues().front() != "Loading..."; }));
        const QStringList values = sheet().factValues();
        preview().dismiss();
        return values;
    };
    const QStringList first = shownFacts();
    EXPECT_EQ(first.mid(0, 3), (QStringList{"640 px", "640 x 360", "30 fps"}));

    const auto replace = [&](const GeneratedVideo& video) {
        const QString replacement = home.filePath("replacement.mp4");
        QFile::remove(replacement);
        ASSERT_TRUE(generateVideo(replacement, video));
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(replacement, path));
    };
    const auto listedSize = [&] {
        for (const MediaGalleryItem& item : model().state().items)
            if (item.url.fileName() == "take.mp4")
                return item.fileSize;
        return qint64(-1);
    };
    const struct {
        const char* rescan;
        GeneratedVideo video;
        QStringList facts; // resolution, dimensions, fps
    } cases[] = {
        {"Refresh", {1280, 720, 24, 1.5, false}, {"720p", "1280 x 720", "24 fps"}},
        {"drawer shown again", {1920, 1080, 25, 1.0, false}, {"1080p", "1920 x 1080", "25 fps"}},
    };
    QStringList before = first;
    for (const auto& c : cases) {
        const qint64 oldSize = listedSize();
        replace(c.video);
        if (QLatin1String(c.rescan) == QLatin1String("Refresh")) {
            auto* refresh = workspace->findChild<QAbstractButton*>("mediaGallery_arrow.clockwise");
            ASSERT_TRUE(refresh);
            QTest::mouseClick(refresh, Qt::LeftButton);
        } else {
            editor->controllers().workspace().setMediaGalleryDrawerShown(false);
            editor->controllers().workspace().setMediaGalleryDrawerShown(true);
        }
        ASSERT_TRUE(waitFor([&] { return !model().isReloading() && listedSize() != oldSize; }))
            << c.rescan;
        const QStringList now = shownFacts();
        EXPECT_EQ(now.mid(0, 3), c.facts) << c.rescan;
        EXPECT_NE(now[3], before[3]) << c.rescan << ": the file size";
        before = now;
    }
}

TEST_F(MediaPreviewSheetTest, APictureReadsStillWhileItsFactsLoad)
{
    picture(library("Images/board.png"), {800, 600});
    showWorkspace();
    // Nothing loaded yet for the item: the first rows wait, the frame rate of a picture and
    // its size and date do not.
    clickCard("board.png", MediaGalleryCardPart::preview);
    ASSERT_TRUE(preview().item());
    const QStringList first = sheet().factValues();
    if (first[0] == "Loading...") {
        EXPECT_EQ(first[1], "Loading...");
        EXPECT_EQ(first[2], "Still");
    }
    EXPECT_EQ(first[2], "Still");
}

TEST_F(MediaPreviewSheetTest, TransportOnASoundAndAMovie)
{
    ASSERT_TRUE(generateTone(library("Sounds/voice.wav"), 2.0));
    ASSERT_TRUE(generateVideo(library("Videos/demo.mp4"), {640, 360, 30, 2.0, true}));
    showWorkspace();
    preview().setVolume(0.3); // kept from one preview to the next

    for (const char* file : {"voice.wav", "demo.mp4"}) {
        SCOPED_TRACE(file);
        openPreview(file);
        ASSERT_TRUE(waitFor([&] { return preview().player() != nullptr; }, 10000));
        EXPECT_FALSE(preview().isPlaying());
        EXPECT_EQ(preview().displayedTime(), 0);
        EXPECT_EQ(preview().volume(), 0.3);
        EXPECT_EQ(preview().volumeIconName(), "speaker.wave.1.fill");
        const double duration = preview().resolvedDuration();
        EXPECT_NEAR(duration, 2.0, 0.1);
        MediaPreviewTransportBar& bar = *sheet().transport();
        bar.refresh();
        EXPECT_EQ(bar.timeLabel()->text(), "0:00.00");
        EXPECT_TRUE(bar.scrubber()->isEnabled());

        // Skips stop at the ends and keep the play state.
        preview().skip(10);
        EXPECT_DOUBLE_EQ(preview().displayedTime(), duration);
        EXPECT_FALSE(preview().isPlaying());
        preview().skip(-10);
        EXPECT_DOUBLE_EQ(preview().displayedTime(), 0);

        // Play near the end starts over.
        preview().seek(duration - 0.03, false);
        preview().togglePlayback();
        EXPECT_TRUE(preview().isPlaying());
        EXPECT_LT(preview().displayedTime(), 0.05);
        ASSERT_TRUE(waitFor([&] { return preview().displayedTime() > 0.2; }, 5000));

        // A scrub begun while playing pauses, and resumes after the seek.
        preview().setScrubbing(true);
        EXPECT_FALSE(preview().isPlaying());
        EXPECT_TRUE(preview().isScrubbing());
        editor->controllers().workspace().mediaGalleryPreviewScrubberBinding().set(1.0);
        const double before = preview().displayedTime();
        QTest::qWait(100); // the position stays where the scrubber put it during the drag
        EXPECT_DOUBLE_EQ(preview().displayedTime(), before);
        preview().setScrubbing(false);
        EXPECT_TRUE(preview().isPlaying());
        EXPECT_NEAR(preview().displayedTime(), 1.0, 0.05);
        // Paused scrubs stay paused.
        preview().togglePlayback();
        preview().setScrubbing(true);
        preview().setScrubbing(false);
        EXPECT_FALSE(preview().isPlaying());

        // Plays to the end, which stops at the duration.
        preview().seek(duration - 0.3, true);
        ASSERT_TRUE(waitFor([&] { return !preview().isPlaying(); }, 5000));
        EXPECT_NEAR(preview().displayedTime(), duration, 0.05);

        if (QString(file) == "voice.wav") {
            // The waveform fills in and lights up with the position.
            ASSERT_TRUE(waitFor([&] { return !sheet().waveform()->levels().empty(); }, 10000));
            EXPECT_EQ(sheet().waveform()->levels().size(), 96u);
            EXPECT_EQ(sheet().contentKind(), "sound");
            saveWidgetScreenshot(*workspace, "gallery-preview-sound");
        } else {
            EXPECT_EQ(sheet().contentKind(), "video");
            QTest::mouseMove(sheet().transport()->parentWidget(),
                             sheet().transport()->parentWidget()->rect().center());
            saveWidgetScreenshot(*workspace, "gallery-preview-video");
        }
        preview().setVolume(0.0001);
        EXPECT_EQ(preview().volumeIconName(), "speaker.slash.fill");
        preview().setVolume(0.3);
        preview().dismiss();
        EXPECT_EQ(preview().player(), nullptr);
        EXPECT_EQ(preview().displayedTime(), 0);
    }
}

TEST_F(MediaPreviewSheetTest, HeaderButtonsAndEscape)
{
    ASSERT_TRUE(generateTone(library("Sounds/voice.wav"), 1.0));
    showWorkspace();

    // A file outside the library has no delete button.
    const QString outside = home.filePath("outside.wav");
    ASSERT_TRUE(generateTone(outside, 1.0));
    model().presentPreview(
        MediaGalleryItem{QUrl::fromLocalFile(outside), MediaGalleryAssetKind::sound, {}, {}, 1});
    ASSERT_TRUE(waitFor([&] { return preview().item().has_value(); }));
    EXPECT_FALSE(sheet().deleteButton()->isVisible());
    EXPECT_TRUE(sheet().revealButton()->isVisible());
    EXPECT_EQ(sheet().revealButton()->toolTip(), "Show in File Manager");
    sheet().closeButton()->click();
    EXPECT_FALSE(preview().item());

    // Escape closes the sheet before it clears the selection.
    editor->selectTimelineClip(EditorTimelineSelectionTarget(
                                   selection::Screen{clips(TimelineTrackKind::screen).front().id}),
                               true);
    const std::optional<QUuid> selected = editor->state().selection.selectedScreenClipID;
    ASSERT_TRUE(selected);
    openPreview("voice.wav");
    editor->controllers().workspace().handleEscape();
    EXPECT_FALSE(preview().item());
    EXPECT_FALSE(sheet().isVisible());
    EXPECT_EQ(editor->state().selection.selectedScreenClipID, selected);
    editor->controllers().workspace().handleEscape();
    EXPECT_FALSE(editor->state().selection.selectedScreenClipID);

    // Add to Editor puts one audio clip on the timeline and closes.
    openPreview("voice.wav");
    EXPECT_TRUE(sheet().deleteButton()->isVisible());
    const size_t audioBefore = clips(TimelineTrackKind::audio).size();
    sheet().addButton()->click();
    EXPECT_FALSE(preview().item());
    ASSERT_TRUE(waitFor([&] { return clips(TimelineTrackKind::audio).size() == audioBefore + 1; }));
}

// The preview's waveform load is not given up when the sheet closes: the timeline's clip of
// the same file finds it in the shared table.
TEST_F(MediaPreviewSheetTest, AWaveformLoadStartedByThePreviewRunsToItsEnd)
{
    ASSERT_TRUE(generateTone(library("Sounds/long.wav"), 30.0));
    showWorkspace();
    openPreview("long.wav");
    const QString key = TimelineWaveformCacheService::cacheIdentity(library("Sounds/long.wav"));
    ASSERT_TRUE(
        editor->controllers().timeline().waveforms().timelineWaveformStates().contains(key));
    preview().dismiss();
    // The timeline draws nothing of this file: its retain would have cancelled the load.
    editor->controllers().timeline().waveforms().retainTimelineWaveformLoads({});
    ASSERT_TRUE(waitFor(
        [&] {
            const auto& states =
                editor->controllers().timeline().waveforms().timelineWaveformStates();
            const auto found = states.find(key);
            return found != states.end() &&
                   found->second.phase == TimelineWaveformState::Phase::ready;
        },
        20000));

    // The clip of that file added to the timeline afterwards finds its waveform ready.
    const size_t audioBefore = clips(TimelineTrackKind::audio).size();
    model().addToTimeline(model().state().items.front());
    ASSERT_TRUE(waitFor([&] { return clips(TimelineTrackKind::audio).size() == audioBefore + 1; }));
    const auto audio = clips(TimelineTrackKind::audio);
    const auto added = std::ranges::find_if(
        audio, [](const TimelineClip& clip) { return clip.sourceURL.fileName() == "long.wav"; });
    ASSERT_NE(added, audio.end());
    EXPECT_EQ(TimelineWaveformCacheService::cacheIdentity(added->sourceURL.toLocalFile()), key);
    EXPECT_EQ(editor->controllers().timeline().waveforms().timelineWaveformStates().at(key).phase,
              TimelineWaveformState::Phase::ready);
}

// A facts load given up by closing the sheet leaves no "loading" entry behind.
TEST_F(MediaPreviewSheetTest, AClosedSheetsFactsLoadIsNotLeftLoading)
{
    picture(library("Images/board.png"), {800, 600});
    showWorkspace();
    const MediaGalleryItem board = model().state().items.front();
    preview().ensureFactsLoaded(board);
    preview().cancelFactsLoad(board.id());
    EXPECT_EQ(preview().metadataState(board).phase,
              MediaGalleryPreviewMetadataState::Phase::loading); // no entry reads as loading
    QTest::qWait(200);
    EXPECT_FALSE(preview().facts(board)); // the late result was dropped
    openPreview("board.png");
    ASSERT_TRUE(waitFor([&] { return sheet().factValues().front() == "0.5 MP"; }));
}

TEST_F(MediaPreviewSheetTest, OptimizationSheetOptionsValidationAndRun)
{
    ASSERT_TRUE(generateVideo(library("Videos/demo.mov"), {640, 360, 30, 1.0, true}));
    picture(library("Images/anim.gif"), {64, 48});
    trace(library("JSON/take.json"), 12);
    showWorkspace();

    clickCard("demo.mov", MediaGalleryCardPart::optimize);
    ASSERT_TRUE(waitFor([&] { return optimizationSheet().isVisible(); }));
    MediaOptimizationSheet& opt = optimizationSheet();
    EXPECT_EQ(opt.rowTitles(),
              (QStringList{"Destination", "Quality", "Resolution", "FPS", "Format"}));
    expectOptionsCardLaidOut();
    EXPECT_EQ(opt.selectedOption("Destination"), "Save as New");
    EXPECT_EQ(opt.selectedOption("Quality"), "High");
    EXPECT_EQ(opt.selectedOption("Resolution"), "Original");
    EXPECT_EQ(opt.selectedOption("Format"), "MOV");
    EXPECT_EQ(opt.footerText(), "Optimized files stay in the shared Frambolt/Media library.");
    EXPECT_TRUE(opt.estimateText().startsWith("~"));
    ASSERT_TRUE(opt.chooseOption("Format", "MP4"));
    QCoreApplication::processEvents();
    EXPECT_EQ(opt.selectedOption("Format"), "MP4");
    expectOptionsCardLaidOut();
    saveWidgetScreenshot(*workspace, "gallery-optimization-sheet");

    // A run saves a new file beside the source; the drawer says so and the sheet closes.
    ASSERT_TRUE(opt.optimizeButton()->isEnabled());
    opt.optimizeButton()->click();
    EXPECT_EQ(opt.optimizeButton()->text(), "Optimizing...");
    EXPECT_FALSE(opt.cancelButton()->isEnabled());
    ASSERT_TRUE(waitFor(
        [&] { return !editor->controllers().workspace().state().isOptimizingMedia; }, 120000));
    EXPECT_FALSE(editor->controllers().workspace().state().hasMediaGalleryOptimizationItem);
    const QString output = library("Videos/demo-optimized.mp4");
    const QJsonObject probe = probeWithFfprobe(output);
    EXPECT_FALSE(ffprobeStream(probe, "video").isEmpty());
    EXPECT_TRUE(model().state().statusMessage.value_or("").startsWith("Saved demo-optimized.mp4"))
        << model().state().statusMessage.value_or("").toStdString();
    ASSERT_TRUE(waitFor(
        [&] {
            for (const auto& item : model().state().items)
                if (item.url.fileName() == "demo-optimized.mp4")
                    return model().thumbnails().thumbnail(item.id()) != nullptr;
            return false;
        },
        20000));

    // A GIF may only be saved as new.
    clickCard("anim.gif", MediaGalleryCardPart::optimize);
    ASSERT_TRUE(waitFor([&] { return optimizationSheet().isVisible(); }));
    EXPECT_EQ(opt.validationText(), "");
    ASSERT_TRUE(opt.chooseOption("Destination", "Replace"));
    QCoreApplication::processEvents();
    EXPECT_EQ(opt.validationText(), "Replace is not available for GIF files.");
    expectOptionsCardLaidOut();
    saveWidgetScreenshot(*workspace, "gallery-optimization-sheet-replace");
    EXPECT_FALSE(opt.optimizeButton()->isEnabled());
    opt.cancelButton()->click();
    EXPECT_FALSE(editor->controllers().workspace().state().hasMediaGalleryOptimizationItem);

    // Should the sheet be shown for JSON, it offers destination and quality only and refuses.
    editor->controllers().imports().mediaGalleryOptimization().present(
        *std::find_if(model().state().items.begin(), model().state().items.end(),
                      [](const auto& item) { return item.kind == MediaGalleryAssetKind::json; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(opt.rowTitles(), (QStringList{"Destination", "Quality"}));
    EXPECT_EQ(opt.validationText(), "Optimization isn't available for JSON files.");
    EXPECT_FALSE(opt.optimizeButton()->isEnabled());
}

TEST_F(MediaPreviewSheetTest, AFailedRunKeepsTheOptionsAndShowsTheErrorInRed)
{
    ASSERT_TRUE(writeFileAtomically(library("Images/broken.png"), "not a picture"));
    showWorkspace();
    clickCard("broken.png", MediaGalleryCardPart::optimize);
    ASSERT_TRUE(waitFor([&] { return optimizationSheet().isVisible(); }));
    MediaOptimizationSheet& opt = optimizationSheet();
    ASSERT_TRUE(opt.chooseOption("Quality", "Compact"));
    QCoreApplication::processEvents();
    opt.optimizeButton()->click();
    ASSERT_TRUE(waitFor(
        [&] { return !editor->controllers().workspace().state().isOptimizingMedia; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(opt.isVisible());
    EXPECT_TRUE(opt.footerIsError());
    EXPECT_FALSE(opt.footerText().isEmpty());
    EXPECT_EQ(opt.selectedOption("Quality"), "Compact");
}

// The sheet's Reveal with a file manager that takes the request on a real private session bus
// and never answers it: the click returns while the answer is pending, and the status line
// says the file could not be shown once the requests have timed out. Its own suite: the bus
// must be there before anything in the process connects to one.
class MediaPreviewRevealTest : public MediaPreviewSheetTest {
protected:
    static void SetUpTestSuite() { bus = std::make_unique<SilentFileManagerBus>(); }
    static void TearDownTestSuite() { bus.reset(); }

    static inline std::unique_ptr<SilentFileManagerBus> bus;
};

TEST_F(MediaPreviewRevealTest, RevealWaitsForNoFileManager)
{
    ASSERT_TRUE(bus->isRunning()) << bus->error().toStdString();
    // No folder handler on this desktop either, so nothing can show the file.
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
        qputenv(name, home.filePath("no-desktop").toUtf8());
    ASSERT_TRUE(generateTone(library("Sounds/voice.wav"), 1.0));
    showWorkspace();
    openPreview("voice.wav");

    sheet().revealButton()->click();
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    ASSERT_TRUE(waitFor([&] { return ticked; }));
    EXPECT_NE(model().state().statusMessage, "No file manager could show voice.wav.");
    EXPECT_TRUE(waitFor([&] { return bus->fileManager().calls().contains("ShowItems"); }));

    EXPECT_TRUE(waitFor(
        [&] { return model().state().statusMessage == "No file manager could show voice.wav."; }));
    EXPECT_TRUE(model().state().statusIsError);
    EXPECT_EQ(bus->fileManager().calls(), (QStringList{"ShowItems", "ShowFolders"}));
}

} // namespace
} // namespace frambolt::test
