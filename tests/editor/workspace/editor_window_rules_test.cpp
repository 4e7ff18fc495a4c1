// The editor's reactive rules, start-up and canvas ratio change, driven through the
// FramboltEditorView commands the panes use.

#include "editor/shell/frambolt_editor_view.h"

#include "capture/capture_options.h"
#include "editor/support/editor_test_support.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "support/temp_home.h"
#include "editor/document/project_document_controller.h"
#include "editor/look/background_look_controller.h"
#include "editor/look/segment_editor_state.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>

#include <numeric>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Every call draws a new random id, so two tracks of one kind stay distinct. Left out, the clip
// list makes an empty track.
TimelineTrack track(TimelineTrackKind kind, std::vector<TimelineClip> clips = {})
{
    TimelineTrack t;
    t.id = QUuid::createUuid();
    t.kind = kind;
    t.clips = std::move(clips);
    return t;
}

// Builds a session with one screen track and one empty audio track. The duration is stored as
// given and not worked out from the clips, so a caller whose clips do not end at 8 has to pass its
// own. A test that needs a further track, such as a camera, appends it to the result.
EditorSession sessionWith(std::vector<TimelineClip> screenClips, double duration = 8)
{
    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/Demo take.mov"));
    session.timelineDuration = duration;
    session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
    session.timeline.tracks = {track(TimelineTrackKind::screen, std::move(screenClips)),
                               track(TimelineTrackKind::audio)};
    return session;
}

// The settings file and the projects path are derived from home, which belongs to the base class
// and so exists before these initialisers run. The QSettings object is shared by every view a test
// opens, so what one view stores is there for the next unless the test clears or overwrites it.
class EditorWindowRulesTest : public test::TempHomeTest {
protected:
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    QString projectsDir = home.filePath(QStringLiteral("Projects"));
    // Counts calls of the persist handler that open() installs, summed over all views of the test.
    // The tests therefore compare it with an earlier reading or know that only one view was
    // opened.
    int saves = 0;

    // Gives back a view whose start-up has already run. The view's callbacks capture this fixture,
    // so a view must not outlive the test that opened it.
    std::unique_ptr<FramboltEditorView> open(EditorSession session,
                                             FramboltEditorView::StartupOptions startup = {})
    {
        FramboltEditorView::Options o;
        // The folder is made when the view asks for it, not when the fixture is built, so a test
        // that never asks leaves no Projects folder behind.
        o.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            QDir().mkpath(projectsDir);
            return QUrl::fromLocalFile(projectsDir);
        };
        auto view = std::make_unique<FramboltEditorView>(std::move(session), settings, o);
        // Installed before start-up runs, because start-up itself makes the first save; set
        // afterwards, the handler would miss it and the count would begin at 0 instead of 1.
        view->document().setPersistHandler([this](const ZelProjectFile&) { ++saves; });
        view->startEditorOnAppear(startup);
        return view;
    }
};

// Drives three panels through togglePanel and counts the hooks that run as side effects. A toggle
// opens a closed panel and closes an open one, so the order of the calls decides what each step
// tests.
TEST_F(EditorWindowRulesTest, OpeningOnePanelClosesTheOthersAndRunsTheirClosingReactions)
{
    auto view = open(sessionWith({test::screenClip(0, 8)}));
    int discarded = 0;
    int publishDefaults = 0;
    // Both hooks are set after open() returns, so whatever start-up does is not counted.
    view->observerHooks().discardProjectVersionPreviewIfNeeded = [&] { ++discarded; };
    view->observerHooks().ensureProjectPublishDefaultsIfNeeded = [&] { ++publishDefaults; };

    view->controllers().workspace().togglePanel(EditorSidePanel::versions);
    ASSERT_TRUE(view->controllers().workspace().isPanelOpen(EditorSidePanel::versions));
    view->controllers().workspace().togglePanel(EditorSidePanel::publish);
    EXPECT_TRUE(view->controllers().workspace().isPanelOpen(EditorSidePanel::publish));
    EXPECT_FALSE(view->controllers().workspace().isPanelOpen(EditorSidePanel::versions));
    EXPECT_EQ(discarded, 1); // the versions panel's closing reaction ran
    // Opening the publish panel asks for the publish defaults once, in the same command that
    // closed the versions panel.
    EXPECT_EQ(publishDefaults, 1);

    view->controllers().workspace().togglePanel(EditorSidePanel::performance);
    EXPECT_FALSE(view->controllers().workspace().isPanelOpen(EditorSidePanel::publish));
    EXPECT_TRUE(view->controllers().workspace().isPanelOpen(EditorSidePanel::performance));
    view->controllers().workspace().togglePanel(
        EditorSidePanel::performance); // its own toggle closes it
    // Closing the last open panel by its own toggle must not bring back one that was closed
    // earlier, so each of them is checked.
    for (auto panel : {EditorSidePanel::chat, EditorSidePanel::versions,
                       EditorSidePanel::performance, EditorSidePanel::publish})
        EXPECT_FALSE(view->controllers().workspace().isPanelOpen(panel));
    // Still 1: the versions panel was closed once, and neither opening nor closing the other
    // panels runs its closing reaction again.
    EXPECT_EQ(discarded, 1);
}

// 420 is a lower bound and not a fixed width: 300 is raised to 420, 420 stays, and a sidebar
// already at 500 is not narrowed.
TEST_F(EditorWindowRulesTest, PublishWidensANarrowSidebarTo420)
{
    for (const auto& [width, expected] :
         std::vector<std::pair<double, double>>{{300, 420}, {420, 420}, {500, 500}}) {
        // A new view for each width, since a second toggle on the same view would close the
        // publish panel instead of opening it.
        auto view = open(sessionWith({test::screenClip(0, 8)}));
        view->controllers().workspace().setRightSidebarWidth(width);
        view->controllers().workspace().togglePanel(EditorSidePanel::publish);
        EXPECT_EQ(view->controllers().workspace().state().rightSidebarWidth, expected) << width;
    }
}

// Two stored values must fall back to Layout when a clip without sound is selected: the audio tab,
// which such a clip cannot show, and a string that names no tab. The last part shows that the
// fallback is not a blanket reset, as Cursor survives the same selection.
TEST_F(EditorWindowRulesTest, ASoundlessSegmentResetsAStoredAudioOrUnknownTabToLayout)
{
    const TimelineClip clip = test::screenClip(0, 8); // its file does not exist: no sound
    for (const QString& stored : {QStringLiteral("Audio"), QStringLiteral("audio tab")}) {
        auto view = open(sessionWith({clip}));
        // Stored before the clip is selected, so that the selection meets the unsuitable value. It
        // also overwrites what the previous round left in the shared settings.
        view->settings().setSelectedScreenInspectorTabRawValue(stored);
        view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{clip.id}), false);
        EXPECT_EQ(view->settings().selectedScreenInspectorTabRawValue(), "Layout");
    }
    auto view = open(sessionWith({clip}));
    view->settings().setSelectedScreenInspectorTabRawValue(QStringLiteral("Cursor"));
    view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{clip.id}), false);
    EXPECT_EQ(view->settings().selectedScreenInspectorTabRawValue(), "Cursor");
}

// Checks the rule that turns a line width into a font size for a selected text without one. Width
// 4 gives 13 and width 10 gives 26, while the text that already has size 40 keeps it at width 6,
// although the rule runs for it too.
TEST_F(EditorWindowRulesTest, LineWidthSizesASizelessTextOnceForTheLastValueOfACommand)
{
    TimelineClip clip = test::screenClip(0, 8);
    auto view = open(sessionWith({clip}));
    auto text = [](std::optional<double> fontSize) {
        EditorAnnotation annotation;
        annotation.id = QUuid::createUuid();
        annotation.tool = EditorTool::text;
        annotation.geometry = AnnotationGeometry::text({0.5, 0.5}, QStringLiteral("Hello"));
        annotation.fontSize = fontSize;
        return annotation;
    };
    const EditorAnnotation narrow = text(std::nullopt);
    const EditorAnnotation wide = text(std::nullopt);
    const EditorAnnotation sized = text(40);
    // Leaves the width at 7, so the first case, which ends at 4, is a real change.
    view->controllers().workspace().setAnnotationLineWidth(7); // nothing selected: nothing sized
    view->commitLook([&](EditorLookEdit& edit) { edit.annotations() = {narrow, wide, sized}; });
    // Looks the annotation up in the current state at each call, because a command may replace the
    // list. The result of the search is used unchecked, so the id must be one of the three
    // committed above.
    auto fontSize = [&](const QUuid& id) {
        const auto& list = view->state().annotations;
        return std::ranges::find(list, id, &EditorAnnotation::id)->fontSize;
    };
    std::vector<std::string> reactions;
    // Receives the name of each rule as it runs, which lets the test count runs and not just look
    // at the outcome.
    view->observerHooks().reactionRan = [&](const char* rule) { reactions.push_back(rule); };

    struct Case {
        QUuid annotation;
        double width;
        double fontSize;
    };
    for (const Case& c : {Case{narrow.id, 4, 13}, Case{wide.id, 10, 26}, Case{sized.id, 6, 40}}) {
        view->selectTimelineClip(
            EditorTimelineSelectionTarget(selection::Annotation{clip.id, c.annotation}), false);
        // Cleared after the selection, whose own reactions must not count towards the width
        // change.
        reactions.clear();
        {
            // The rules wait for the end of the outermost scope, so the inner braces matter: the
            // expectations below hold only once this object is destroyed.
            FramboltEditorView::ChangeScope scope(*view);
            // For the first case the width goes 7, 5, 4. A rule reacting to each write would run
            // twice and would size the text for 5 first; since it then has a size, the 4 would
            // come too late.
            view->controllers().workspace().setAnnotationLineWidth(c.width + 1);
            view->controllers().workspace().setAnnotationLineWidth(
                c.width); // set twice: one reaction, to the last value
        }
        EXPECT_EQ(fontSize(c.annotation), c.fontSize) << c.width;
        EXPECT_EQ(std::ranges::count(reactions, editor_rule::annotationLineWidth), 1) << c.width;
    }

    // Set and set back within one command: no reaction at all.
    reactions.clear();
    {
        FramboltEditorView::ChangeScope scope(*view);
        // The last case above left the width at 6, so 3 followed by 6 ends where the command
        // began. If the last case gets another width, the 6 here has to change with it.
        view->controllers().workspace().setAnnotationLineWidth(3);
        view->controllers().workspace().setAnnotationLineWidth(6);
    }
    EXPECT_EQ(std::ranges::count(reactions, editor_rule::annotationLineWidth), 0);
}

// The editor's log lines ("frambolt.editor") while it lives.
class EditorLogLines {
public:
    // Qt's message handler is one plain function for the whole process, which is why the lines and
    // the former handler are static. Keep one object alive at a time: a second would store
    // handle() itself as the former handler, and passing on a foreign message would then call
    // itself without end.
    EditorLogLines() { s_previous = qInstallMessageHandler(&EditorLogLines::handle); }
    // The former handler goes back first, so nothing is collected any more when the list is
    // emptied and the next object starts with no lines.
    ~EditorLogLines()
    {
        qInstallMessageHandler(s_previous);
        s_lines.clear();
    }
    // A copy's destructor would put the former handler back and empty the list while the first
    // object is still in use.
    EditorLogLines(const EditorLogLines&) = delete;
    EditorLogLines& operator=(const EditorLogLines&) = delete;

    // Refers to the shared list, which is emptied when this object goes; copy the lines to keep
    // them longer.
    const QStringList& lines() const { return s_lines; }

private:
    // Keeps the editor's lines to itself, whatever their type, and hands every other message to
    // the former handler, if there was one. The category pointer can be null, so it is tested
    // before it is compared.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QLatin1String(context.category) == QLatin1String("frambolt.editor"))
            s_lines << message;
        else if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

// Rules that keep undoing each other's writes stop at the passes' bound: the command returns,
// its one notice goes out, and the editor's log tells once which rules were still reacting and
// what they announced; the same cycle again is not told again.
TEST_F(EditorWindowRulesTest, RulesStillChangingWhenThePassesEndAreLoggedOnce)
{
    auto view = open(sessionWith({test::screenClip(0, 8)}));
    WorkspaceController& workspace = view->controllers().workspace();
    // A component that closes the versions panel whenever it opens and opens it whenever it
    // closes.
    const auto toggleVersions = [&workspace] { workspace.togglePanel(EditorSidePanel::versions); };
    // Opening the panel runs the refresh hook, which closes it; closing it runs the discard hook,
    // which opens it again. The two never settle, so only the bound on the passes ends the
    // command.
    view->observerHooks().refreshProjectVersionEntries = toggleVersions;
    view->observerHooks().discardProjectVersionPreviewIfNeeded = toggleVersions;
    int notices = 0;
    QObject::connect(view.get(), &FramboltEditorView::changed, [&notices] { ++notices; });

    const EditorLogLines log;
    workspace.togglePanel(EditorSidePanel::versions);
    // The passes share one notice, however often the panel flipped in between.
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("Editor rules still changing after 8 passes: versions "
                                         "panel (announcing panels)")});
    // It does not matter whether the bound left the panel open or closed, as a toggle in either
    // direction starts the same cycle.
    workspace.togglePanel(EditorSidePanel::versions);
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();

    // Ends the cycle before the view is torn down, while the workspace that both lambdas refer to
    // still exists.
    view->observerHooks().refreshProjectVersionEntries = nullptr;
    view->observerHooks().discardProjectVersionPreviewIfNeeded = nullptr;
}

// A pointer moving between neighbours can enter the new control before it leaves the old one. The
// leave therefore counts only if it names the control that is hovered now.
TEST_F(EditorWindowRulesTest, HoverLeavingClearsOnlyItsOwnControl)
{
    auto view = open(sessionWith({test::screenClip(0, 8)}));
    int hoverSignals = 0;
    QObject::connect(view.get(), &FramboltEditorView::changed, [&](EditorChange change) {
        // Other changes may send notices too, so only those carrying the hover flag are counted.
        hoverSignals += change.has(EditorChange::hover) ? 1 : 0;
    });
    view->controllers().workspace().setHover(HoverArea::topBar, QStringLiteral("ratio_16:9"), true);
    view->controllers().workspace().setHover(HoverArea::topBar, QStringLiteral("ratio_4:3"), true);
    view->controllers().workspace().setHover(HoverArea::topBar, QStringLiteral("ratio_16:9"),
                                             false); // late leave
    EXPECT_EQ(view->controllers().workspace().state().topBarHover.hovered(), "ratio_4:3");
    // Two enters, two signals: the late leave changed nothing and so announced nothing.
    EXPECT_EQ(hoverSignals, 2);
    view->controllers().workspace().setHover(HoverArea::topBar, QStringLiteral("ratio_4:3"), false);
    EXPECT_EQ(view->controllers().workspace().state().topBarHover.hovered(), std::nullopt);
}

// Start-up is finished when open() returns, so the step numbers, the save and the file can be
// checked straight away. The lambdas refer to locals of this test, which are declared before the
// view and outlive it.
TEST_F(EditorWindowRulesTest, StartUpRunsItsStepsInOrderAndMakesTheFirstSave)
{
    std::vector<int> steps;
    FramboltEditorView::StartupOptions startup;
    startup.stepRan = [&](int number) { steps.push_back(number); };
    bool hookSawTheFile = false;
    // Hooks are keyed by step number. The comparison with exactly 1 fails both when the save comes
    // later than this step and when a second one came before it.
    startup.hooks[21] = [&] { hookSawTheFile = saves == 1; }; // the save precedes step 21
    auto holder = open(sessionWith({test::screenClip(0, 8)}), startup);

    // The numbers 1 to 25, so a step that is skipped, repeated or out of order makes the lists
    // differ.
    std::vector<int> expected(25);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(hookSawTheFile);
    ASSERT_TRUE(holder->document().projectFileURL());
    const QString path = holder->document().projectFileURL()->toLocalFile();
    EXPECT_TRUE(path.startsWith(projectsDir)) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Decoding the file and comparing the project id shows that the save wrote this project to
    // disk. Nothing waits for pending writes here, so the first save has to be on disk by the time
    // start-up ends.
    const auto read = ZelProjectService().decodeProject(file.readAll());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->projectID, holder->state().currentProjectID);
}

// A preset on the session wins even when it is free, which gives 4:3 and not the model's 16:9. The
// model's preset counts only when the session has none.
TEST_F(EditorWindowRulesTest, StartUpTakesTheRatioOfTheSessionElseOfTheModel)
{
    struct Case {
        std::optional<AspectRatioPreset> session;
        AspectRatioPreset model;
        EditorCanvasRatio expected;
    };
    for (const Case& c :
         {Case{AspectRatioPreset::free, AspectRatioPreset::ratio16x9, EditorCanvasRatio::ratio4x3},
          Case{AspectRatioPreset::ratio9x16, AspectRatioPreset::ratio16x9,
               EditorCanvasRatio::ratio9x16},
          Case{std::nullopt, AspectRatioPreset::ratio1x1, EditorCanvasRatio::ratio1x1}}) {
        EditorSession session = sessionWith({test::screenClip(0, 8)});
        session.preferredCanvasAspectRatioPreset = c.session;
        FramboltEditorView::StartupOptions startup;
        startup.modelRatioPreset = c.model;
        EXPECT_EQ(open(session, startup)->state().canvasRatio, c.expected);
    }
}

// An empty screen track is filled at start-up with one clip that starts at 0, covers the session's
// 6.5 and points at the session's source. The clip also gets a look of its own with the default
// zoom values.
TEST_F(EditorWindowRulesTest, AProjectWithoutScreenClipsGetsOneOfItsBaselineLength)
{
    EditorSession session = sessionWith({}, 6.5);
    // Passed as a copy, since the session's source is compared with the clip further down.
    auto view = open(session);
    const auto clips = editorScreenClips(view->state().editorTimeline);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].startTime, 0);
    EXPECT_EQ(clips[0].duration, 6.5);
    EXPECT_EQ(clips[0].name, "Demo take"); // the title stem before the project has a file
    EXPECT_EQ(clips[0].sourceURL, session.sourceURL);
    ASSERT_TRUE(clips[0].editorState);
    EXPECT_EQ(clips[0].editorState->mediaZoomPercent, 100);
    EXPECT_EQ(clips[0].editorState->mediaZoomPerspectiveAmount, 0.5);
    EXPECT_EQ(clips[0].editorState->mediaZoomAnimationTimingRawValue, "easeInOut");

    auto tiny = open(sessionWith({}, 0.02));
    // A length of 0.02 is raised to the shortest allowed clip, 0.1.
    EXPECT_EQ(editorScreenClips(tiny->state().editorTimeline).at(0).duration, 0.1);
}

// The image format comes from the extension of the source, whatever its case: JPEG gives jpg, tiff
// gives tiff, and webp leaves the setting unwritten. A stored target of Image is kept, while
// Audio, like no stored target, reads as video.
TEST_F(EditorWindowRulesTest, StartUpFillsOnlyEmptyExportSettings)
{
    struct Case {
        QString source;
        std::optional<QString> storedTarget;
        std::optional<ImageExportFormat> imageFormat;
        EditorExportTarget target;
    };
    for (const Case& c :
         {Case{"/tmp/shot.JPEG", std::nullopt, ImageExportFormat::jpg, EditorExportTarget::video},
          Case{"/tmp/shot.webp", "Audio", std::nullopt, EditorExportTarget::video},
          Case{"/tmp/shot.tiff", "Image", ImageExportFormat::tiff, EditorExportTarget::image}}) {
        // The rounds share one settings object; without this, the image format written for the
        // first source would still be there for the webp one.
        settings.clear();
        if (c.storedTarget)
            settings.setValue(export_setting_keys::target, *c.storedTarget);
        EditorSession session = sessionWith({test::screenClip(0, 8)});
        session.sourceURL = QUrl::fromLocalFile(c.source);
        auto view = open(session);
        // Asks the store itself whether the key was written, since a getter could not show that
        // nothing was stored.
        const bool hasImageFormat = settings.contains(export_setting_keys::imageFormat);
        EXPECT_EQ(hasImageFormat, c.imageFormat.has_value()) << c.source.toStdString();
        if (c.imageFormat) {
            EXPECT_EQ(view->settings().exportImageFormat(), *c.imageFormat);
        }
        EXPECT_EQ(view->settings().exportTarget(), c.target) << c.source.toStdString();
        EXPECT_EQ(view->settings().exportVideoFormat(), VideoExportFormat::mp4);
    }
}

// Follows one ratio change through the screen clips, the camera clip, the look on display, the
// undo history and the saves. All of them must move together, as one step.
TEST_F(EditorWindowRulesTest, RatioChangeRewritesEverySegmentInOneUndoStepAndOneSave)
{
    ZelEditorState withPiP = test::minimalEditorState();
    withPiP.canvasRatioRawValue = QStringLiteral("16:9");
    withPiP.cameraPiPWidthNormalized = 0.9;
    withPiP.cameraPiPHeightNormalized = 0.01;
    TimelineClip a = test::screenClip(0, 3);
    a.editorState = withPiP;
    TimelineClip b = test::screenClip(3, 3);
    b.editorState = withPiP;
    // Starts without a look of its own, yet the loop below demands one with the new ratio, so the
    // change may not pass over such clips.
    TimelineClip stateless = test::screenClip(6, 2);
    EditorSession session = sessionWith({a, b, stateless});
    TimelineClip camera = test::screenClip(0, 3);
    camera.editorState = withPiP;
    session.timeline.tracks.push_back(track(TimelineTrackKind::camera, {camera}));
    // Makes start-up settle on the ratio the clips already store, so that the switch to 9:16 is a
    // real change for all of them.
    session.preferredCanvasAspectRatioPreset = AspectRatioPreset::ratio16x9;
    auto view = open(session);
    // Read after open(), because start-up has already saved once.
    const int savesBefore = saves;
    const auto undoBefore = view->undoHistory().undoEntries().size();
    // A copy, as a reference would follow the state and the comparison after the undo would prove
    // nothing.
    const TimelineProject timelineBefore = view->state().editorTimeline;

    view->applyCanvasRatioChange(EditorCanvasRatio::ratio9x16);
    // The save is queued, so it must be through before it can be counted.
    view->waitForPendingWrites();

    EXPECT_EQ(view->state().canvasRatio, EditorCanvasRatio::ratio9x16);
    const auto clips = editorScreenClips(view->state().editorTimeline);
    ASSERT_EQ(clips.size(), 3u);
    for (const TimelineClip& clip : clips) {
        ASSERT_TRUE(clip.editorState);
        EXPECT_EQ(clip.editorState->canvasRatioRawValue, "9:16");
        for (const auto& fraction : {clip.editorState->cameraPiPWidthNormalized,
                                     clip.editorState->cameraPiPHeightNormalized})
            if (fraction) {
                // The fractions are optional, so a clip without them is skipped; where they exist
                // they stay between 0.05 and 0.95.
                EXPECT_GE(*fraction, 0.05);
                EXPECT_LE(*fraction, 0.95);
            }
    }
    const TimelineClip migratedCamera =
        firstTrack(view->state().editorTimeline, TimelineTrackKind::camera)->clips.at(0);
    ASSERT_TRUE(migratedCamera.editorState);
    EXPECT_EQ(migratedCamera.editorState->canvasRatioRawValue, "9:16");
    // 90 % of a wide stage is more than the tall stage holds; 1 % is less than the least.
    EXPECT_EQ(migratedCamera.editorState->cameraPiPWidthNormalized, 0.95);
    EXPECT_EQ(migratedCamera.editorState->cameraPiPHeightNormalized, 0.05);
    // Only the camera picture's fractions are adjusted here; the container's width comes through
    // the change as it was.
    EXPECT_EQ(migratedCamera.editorState->mediaContainerWidthNormalized,
              withPiP.mediaContainerWidthNormalized);

    // One screen clip owns the look that the controls show. Its stored look must equal the shown
    // one after the change, or the next write-back would put differing values onto the segment.
    const auto owner = view->stateTracker().editorStateUIOwnerScreenClipID();
    ASSERT_TRUE(owner);
    const auto ownerClip = std::ranges::find(clips, *owner, &TimelineClip::id);
    ZelEditorState shown = view->segmentState().currentEditorState();
    ZelEditorState stored = *ownerClip->editorState;
    EXPECT_EQ(stored, shown);

    // One entry covers screen and camera clips alike, so a single undo takes the whole change
    // back.
    ASSERT_EQ(view->undoHistory().undoEntries().size(), undoBefore + 1);
    EXPECT_EQ(saves, savesBefore + 1);
    view->undo();
    EXPECT_EQ(editorScreenClips(view->state().editorTimeline)[0].editorState->canvasRatioRawValue,
              editorScreenClips(timelineBefore)[0].editorState->canvasRatioRawValue);

    // The ratio in force: no step, no save.
    view->redo();
    view->waitForPendingWrites();
    // Taken after the redo has been written, so only the repeated ratio could raise the counts.
    const int savesNow = saves;
    const auto undoNow = view->undoHistory().undoEntries().size();
    view->applyCanvasRatioChange(view->state().canvasRatio);
    view->waitForPendingWrites();
    EXPECT_EQ(saves, savesNow);
    EXPECT_EQ(view->undoHistory().undoEntries().size(), undoNow);
}

// The offset is the segment's centre less half the viewport, held between 0 and track width less
// viewport. At 400 % the centres lie at 1000 and 3000, giving 500 and 2500. At 100 % the last
// centre, 750, would give 250, but nothing can scroll, so it is 0.
TEST_F(EditorWindowRulesTest, ScrollingToALayerCentresItWithinTheTrack)
{
    const TimelineClip first = test::screenClip(0, 5);
    const TimelineClip last = test::screenClip(5, 5);
    auto view = open(sessionWith({first, last}, 10));
    struct Case {
        double zoomPercent;
        QUuid clip;
        double offset;
    };
    // Viewport 1000: at 100 % the whole track is visible; at 400 % the track is 4000 wide;
    // at 200 % the last segment's centre lies past the end, so the offset stops at 1000.
    for (const Case& c : {Case{100, last.id, 0}, Case{400, first.id, 500}, Case{400, last.id, 2500},
                          Case{200, last.id, 1000}}) {
        view->commitLook([](EditorLookEdit&) {});
        // state() is read-only, so the cast writes width and zoom straight into the viewport
        // without a command. No window lays the timeline out here, and the scroll below needs both
        // values.
        auto& viewport = const_cast<TimelineViewportState&>(view->state().timelineViewport);
        viewport.timelineTrackViewportWidth = 1000;
        viewport.timelineZoomPercent = c.zoomPercent;
        // The cases share one view, so each starts from the offset the last one left; the result
        // must depend on the segment and the zoom alone.
        view->controllers().timeline().view().scrollTimelineToScreenClip(c.clip);
        EXPECT_DOUBLE_EQ(view->state().timelineViewport.timelineHorizontalScrollOffset, c.offset)
            << c.zoomPercent;
    }
}

// A command of the look builds the stored look once (the undo step, the write-back onto its
// segment and the save all take that one), queues one save and sends one notice naming the
// look, on an editor started as its window starts it.
TEST_F(EditorWindowRulesTest, ALookCommandBuildsTheLookOnceAndSavesOnce)
{
    auto view = open(sessionWith({test::screenClip(0, 8)}));
    auto& background = view->controllers().backgroundLook();
    // The lambdas hold references to the view and its controller and are run later, in this order,
    // on the same view, so each command meets the look the one before it left.
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"colour",
         [&] {
             background.setBackgroundColour({0.2, 0.4, 0.6, 1});
         }},
        {"mode", [&] { background.setBackgroundMode(EditorBackgroundMode::gradient); }},
        {"gradient", [&] { background.setGradientStyle(EditorGradientStyle::radial); }},
        {"padding",
         [&] { view->commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 31; }); }},
    };
    std::vector<EditorChange> notices;
    QObject::connect(view.get(), &FramboltEditorView::changed,
                     [&](EditorChange change) { notices.push_back(change); });
    for (const auto& [name, command] : commands) {
        // Lets deferred events and queued writes of start-up or the previous command finish before
        // the counters are read, so that nothing left over is put down to this command.
        QCoreApplication::processEvents();
        view->waitForPendingWrites();
        // Both counters are running totals, so the test compares differences. The local saves
        // counts queued saves and hides the fixture's member of that name, which counts handler
        // calls.
        const std::uint64_t looks = view->segmentState().looksBuilt();
        const std::uint64_t saves = view->document().savesQueued();
        notices.clear();
        command();
        // No events are processed after the command, so the look, the queued save and the notice
        // must all come about before it returns.
        EXPECT_EQ(view->segmentState().looksBuilt() - looks, 1u) << name;
        EXPECT_EQ(view->document().savesQueued() - saves, 1u) << name;
        // Has to stop the test on failure, because front() on an empty list is undefined.
        ASSERT_EQ(notices.size(), 1u) << name;
        EXPECT_TRUE(notices.front().has(EditorChange::look)) << name;
    }
}

} // namespace
} // namespace frambolt
