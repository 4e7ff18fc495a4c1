// The editor's one change notice, on an editor started the way its window starts it (the change
// observers attached, every standard pane shown): each command sends exactly one notice, which
// names the kinds the command's writes announced; commands joined in one scope send one notice;
// a command that changes nothing sends none; a tick of the playback clock that moved only the
// playhead's time names the time alone; and the observers' rules run on the kinds announced,
// their own writes announced in the same notice.

#include "editor/support/window_started_editor.h"

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/export/export_controller.h"
#include "editor/look/segment_editor_state.h"
#include "editor/preview/preview_controller.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/timeline/timeline_zoom_cue_controller.h"
#include "editor/ui/editor_tool_rail.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/workspace/workspace_controller.h"

#include <QPointer>
#include <QScrollArea>

#include <algorithm>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace frambolt {

// For the failure messages: the kinds by name.
void PrintTo(EditorChange change, std::ostream* out)
{
    static const std::pair<EditorChange::Kind, const char*> kNames[] = {
        {EditorChange::timeline, "timeline"}, {EditorChange::selection, "selection"},
        {EditorChange::time, "time"},         {EditorChange::playhead, "playhead"},
        {EditorChange::look, "look"},         {EditorChange::panels, "panels"},
        {EditorChange::hover, "hover"},       {EditorChange::other, "other"},
    };
    *out << '{';
    const char* separator = "";
    for (const auto& [kind, name] : kNames) {
        if (change.has(kind)) {
            *out << separator << name;
            separator = ", ";
        }
    }
    *out << '}';
}

namespace change_notice {
namespace {

using Fixture = test::WindowStartedEditorTest;

std::string described(const std::vector<EditorChange>& notices)
{
    std::ostringstream out;
    for (const EditorChange& notice : notices)
        PrintTo(notice, &out);
    return out.str();
}

// The notices the editor sends from now on.
struct NoticeLog {
    explicit NoticeLog(FramboltEditorView& view)
    {
        connection = QObject::connect(&view, &FramboltEditorView::changed,
                                      [this](EditorChange change) { notices.push_back(change); });
    }
    ~NoticeLog() { QObject::disconnect(connection); }
    NoticeLog(const NoticeLog&) = delete;
    NoticeLog& operator=(const NoticeLog&) = delete;

    std::vector<EditorChange> notices;
    QMetaObject::Connection connection;
};

void selectCamera(Fixture& f)
{
    f.view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Camera{f.camera.id}),
                               false);
}

// The timeline with the standalone sound two seconds shorter.
TimelineProject shorterSound(const Fixture& f)
{
    TimelineProject timeline = f.view->state().editorTimeline;
    for (TimelineTrack& track : timeline.tracks) {
        for (TimelineClip& clip : track.clips) {
            if (clip.id == f.sound.id)
                clip.duration = 8;
        }
    }
    return timeline;
}

struct NoticeCase {
    const char* name;
    // What the command needs first (a selection, an earlier edit); its notices are not looked at.
    std::function<void(Fixture&)> prepare;
    std::function<void(Fixture&)> run;
    // The kinds the one notice names at least (the rules' own writes may add more).
    EditorChange expected;
};

std::ostream& operator<<(std::ostream& out, const NoticeCase& c)
{
    return out << c.name;
}

void nothing(Fixture&) {}

const std::vector<NoticeCase>& noticeCases()
{
    using F = Fixture;
    static const std::vector<NoticeCase> cases = {
        // --- the commit port's commands ---
        {"CommitLook", nothing,
         [](F& f) {
             f.view->commitLook([](EditorLookEdit& edit) {
                 edit.look().backgroundMode = EditorBackgroundMode::color;
             });
         },
         EditorChange::look},
        {"CommitTimeline", nothing, [](F& f) { f.view->commitTimeline(shorterSound(f)); },
         EditorChange::timeline},
        {"CommitScreenTrackClips", nothing,
         [](F& f) {
             std::vector<TimelineClip> clips = editorScreenClips(f.view->state().editorTimeline);
             clips.back().duration = 4;
             f.view->commitScreenTrackClips(std::move(clips));
         },
         EditorChange::timeline},
        {"SelectTimelineClip", nothing, selectCamera, EditorChange::selection},
        {"DeselectAll", selectCamera, [](F& f) { f.view->deselectAllEditorElements(); },
         EditorChange::selection},
        {"SetPlaybackTime", nothing, [](F& f) { f.view->setPlaybackTime(3, false); },
         EditorChange::time | EditorChange::playhead},
        {"ReplaceProjectContent", nothing,
         [](F& f) { f.view->replaceProjectContent(f.view->currentProjectSnapshot(false), false); },
         EditorChange::everything()},
        {"UndoOfATimelineEdit", [](F& f) { f.view->commitTimeline(shorterSound(f)); },
         [](F& f) { f.view->undo(); }, EditorChange::timeline},
        // --- controllers writing their own state ---
        // Named by the panels' writer.
        {"TogglePanel", nothing,
         [](F& f) { f.view->controllers().workspace().togglePanel(EditorSidePanel::versions); },
         EditorChange::panels},
        // Named by the controller.
        {"DropTargeted", nothing,
         [](F& f) { f.view->controllers().workspace().setMediaGalleryDropTargeted(true); },
         EditorChange::panels},
        {"Hover", nothing,
         [](F& f) {
             f.view->controllers().workspace().setHover(HoverArea::topBar,
                                                        QStringLiteral("ratio_4:3"), true);
         },
         EditorChange::hover},
        // An announcement without kinds, of state no group holds.
        {"ExportOverlayShown", nothing,
         [](F& f) {
             const bool shown = f.view->state().exportProgress.exportProgressOverlayElementsVisible;
             f.view->controllers().exports().setExportProgressOverlayElementsVisible(!shown);
         },
         EditorChange::other},
        {"ScrubTimeline", [](F& f) { f.view->controllers().preview().beginTimelineScrub(); },
         [](F& f) { f.view->controllers().preview().scrubTimeline(6); },
         EditorChange::time | EditorChange::playhead},
    };
    return cases;
}

class EditorChangeNoticeTest : public Fixture, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(EditorChangeNoticeTest, OneNoticeNamesWhatTheCommandChanged)
{
    const NoticeCase& command = GetParam();
    open();
    command.prepare(*this);
    settleEditor();
    later();

    NoticeLog log(*view);
    command.run(*this);
    ASSERT_EQ(log.notices.size(), 1u) << described(log.notices);
    const EditorChange notice = log.notices.front();
    EXPECT_EQ(notice | command.expected, notice)
        << "named " << described({notice}) << ", expected at least "
        << described({command.expected});
}

std::string caseName(const ::testing::TestParamInfo<NoticeCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, EditorChangeNoticeTest, ::testing::ValuesIn(noticeCases()),
                         caseName);

using EditorChangeNoticeRulesTest = Fixture;

// An equal timeline is no edit: no notice, no step, no save. Two commands joined in one scope
// are one change: one notice naming what both changed.
TEST_F(EditorChangeNoticeRulesTest, NothingChangedSendsNothingAndAJoinedChangeSendsOne)
{
    open();
    const std::size_t stepsBefore = steps();
    const int savesBefore = saves;
    {
        NoticeLog log(*view);
        view->commitTimeline(view->state().editorTimeline);
        settleEditor();
        EXPECT_TRUE(log.notices.empty()) << described(log.notices);
    }
    EXPECT_EQ(steps(), stepsBefore);
    EXPECT_EQ(saves, savesBefore);

    NoticeLog log(*view);
    {
        FramboltEditorView::ChangeScope scope(*view);
        selectCamera(*this);
        view->setPlaybackTime(2, false);
        view->commitTimeline(shorterSound(*this));
        EXPECT_TRUE(log.notices.empty()) << "sent before the change ended";
    }
    ASSERT_EQ(log.notices.size(), 1u) << described(log.notices);
    const EditorChange joined = EditorChange::selection | EditorChange::time |
                                EditorChange::playhead | EditorChange::timeline;
    EXPECT_EQ(log.notices.front() | joined, log.notices.front()) << described(log.notices);
}

// The rules run on the kinds a change announced, and react only where the value they derive
// moved: a timeline edit or an announcement of state no rule reads runs no reaction; opening a
// side panel runs its rule, which closes the panel open before, whose closing rule runs in the
// next pass, and the closing is in the same notice.
TEST_F(EditorChangeNoticeRulesTest, TheRulesRunOnTheAnnouncedKinds)
{
    open();
    std::vector<std::string> reactions;
    view->observerHooks().reactionRan = [&reactions](const char* rule) {
        reactions.emplace_back(rule);
    };
    int versionsDiscarded = 0;
    view->observerHooks().discardProjectVersionPreviewIfNeeded = [&versionsDiscarded] {
        ++versionsDiscarded;
    };
    const auto ran = [&reactions](const std::vector<std::string>& expected) {
        return std::ranges::all_of(expected, [&reactions](const std::string& rule) {
            return std::ranges::find(reactions, rule) != reactions.end();
        });
    };

    view->commitTimeline(shorterSound(*this));
    view->announceStateChanged();
    settleEditor();
    EXPECT_TRUE(reactions.empty()) << ::testing::PrintToString(reactions);

    WorkspaceController& workspace = view->controllers().workspace();
    workspace.togglePanel(EditorSidePanel::versions);
    settleEditor();
    ASSERT_TRUE(view->state().panels.isProjectVersionsEnabled);
    EXPECT_TRUE(ran({"versions panel"})) << ::testing::PrintToString(reactions);

    reactions.clear();
    NoticeLog log(*view);
    workspace.togglePanel(EditorSidePanel::chat);
    ASSERT_EQ(log.notices.size(), 1u) << described(log.notices);
    EXPECT_TRUE(log.notices.front().has(EditorChange::panels)) << described(log.notices);
    EXPECT_TRUE(view->state().panels.isProjectChatEnabled);
    EXPECT_FALSE(view->state().panels.isProjectVersionsEnabled);
    EXPECT_TRUE(ran({"chat panel", "versions panel"})) << ::testing::PrintToString(reactions);
    EXPECT_EQ(versionsDiscarded, 1);
    settleEditor();
    view->observerHooks().reactionRan = nullptr;
    view->observerHooks().discardProjectVersionPreviewIfNeeded = nullptr;
}

// While the clock plays within one segment, each tick sends one notice naming the time alone:
// the panes that do not show the time (they follow every kind but it) are left alone. Starting
// and stopping are commands, which name the playhead.
TEST_F(EditorChangeNoticeRulesTest, ATickThatMovedOnlyTheTimeNamesTheTimeAlone)
{
    open();
    view->setPlaybackTime(0.2, true);
    settleEditor();

    NoticeLog log(*view);
    view->controllers().preview().togglePlayback();
    ASSERT_TRUE(view->state().playback.isPlaybackActive);
    ASSERT_EQ(log.notices.size(), 1u) << described(log.notices);
    EXPECT_TRUE(log.notices.front().has(EditorChange::playhead)) << described(log.notices);
    log.notices.clear();
    // The camera clip enters at 1 s; a few ticks well before it.
    ASSERT_TRUE(test::waitFor([&] { return log.notices.size() >= 3; }, 15000))
        << described(log.notices);
    const double reached = view->state().playbackTime;
    const std::vector<EditorChange> ticks = log.notices;
    view->controllers().preview().togglePlayback();
    ASSERT_LT(reached, 0.9) << "the clock went past the camera clip before three ticks";
    for (const EditorChange& tick : ticks)
        EXPECT_EQ(tick, EditorChange(EditorChange::time)) << described(ticks);
}

// A look command builds the look once for everything that reads it: its undo step, write-back
// and save take that look, and so do the notice's readers (every standard pane, the queries
// they make of the controllers, a reader of the test's own), however many read it.
TEST_F(EditorChangeNoticeRulesTest, ALookCommandsNoticeReadersShareTheLookItBuilt)
{
    open();
    std::vector<double> paddingsRead;
    const QMetaObject::Connection reader =
        QObject::connect(view.get(), &FramboltEditorView::changed, [this, &paddingsRead] {
            const TimelineEditingContext& context = view->timelineContext();
            paddingsRead.push_back(context.currentEditorState().paddingAmount);
            paddingsRead.push_back(context.screenClipEditorState(segmentA).paddingAmount);
        });
    for (const double padding : {31.0, 47.0}) {
        later();
        paddingsRead.clear();
        const std::uint64_t looksBefore = view->segmentState().looksBuilt();
        view->commitLook([padding](EditorLookEdit& edit) { edit.look().paddingAmount = padding; });
        EXPECT_EQ(paddingsRead, (std::vector<double>{padding, padding}));
        EXPECT_EQ(view->segmentState().looksBuilt() - looksBefore, 1u)
            << "the panes built the look again";
    }
    QObject::disconnect(reader);
}

// The look the readers share is never a stale one: after each change they read the look as it
// is built afresh, when the watchers change the look after the command (the line width sizes
// the selected text), when a look command is one step of a larger command (which then selects
// the other segment), and when a look is applied outside any command.
TEST_F(EditorChangeNoticeRulesTest, TheLookTheReadersShareIsTheLookTheChangeLeft)
{
    open();
    std::vector<ZelEditorState> looksRead;
    const QMetaObject::Connection reader =
        QObject::connect(view.get(), &FramboltEditorView::changed, [this, &looksRead] {
            looksRead.push_back(view->timelineContext().currentEditorState());
        });
    const auto textSize = [this](const ZelEditorState& look) -> std::optional<double> {
        const auto found = std::ranges::find(look.annotations, textA.id, &ZelAnnotation::id);
        return found == look.annotations.end() ? std::nullopt : found->fontSize;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"the watchers size the text",
         [&] {
             selectAnnotation(segmentA, textA);
             settleEditor();
             looksRead.clear();
             view->controllers().workspace().setAnnotationLineWidth(6);
             ASSERT_FALSE(looksRead.empty());
             EXPECT_EQ(textSize(looksRead.back()), textFontSizeForLineWidth(6));
         }},
        {"a step of a larger command",
         [&] {
             looksRead.clear();
             {
                 FramboltEditorView::ChangeScope scope(*view);
                 view->commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 53; });
                 view->selectTimelineClip(
                     EditorTimelineSelectionTarget(selection::Screen{segmentB.id}), true);
             }
             ASSERT_FALSE(looksRead.empty());
             EXPECT_NE(looksRead.back().paddingAmount, 53);
             EXPECT_FALSE(textSize(looksRead.back()).has_value()) << "segment A's look was read";
         }},
    };
    for (const auto& [name, change] : changes) {
        later();
        change();
        for (const ZelEditorState& look : looksRead)
            EXPECT_TRUE(look == view->segmentState().currentEditorState()) << name;
    }
    QObject::disconnect(reader);

    ZelEditorState applied = view->timelineContext().currentEditorState();
    applied.paddingAmount = 12;
    view->segmentState().applyEditorState(applied, false, false, segmentB.id);
    EXPECT_EQ(view->timelineContext().currentEditorState().paddingAmount, 12);
}

// The look the readers share is kept against the state's revision: after a write by any path
// (a command, its undo and its redo, a project loaded over the content, a stored look applied
// outside any command) the notice's readers and every read after it see the new look, never
// the one shared before.
TEST_F(EditorChangeNoticeRulesTest, AWriteByAnyPathMakesTheNextReadSeeTheNewLook)
{
    open();
    const auto paddingRead = [this] {
        return view->timelineContext().currentEditorState().paddingAmount;
    };
    std::vector<double> readInNotices;
    const QMetaObject::Connection reader =
        QObject::connect(view.get(), &FramboltEditorView::changed, [&readInNotices, &paddingRead] {
            readInNotices.push_back(paddingRead());
        });
    const double opened = paddingRead();
    const auto withPadding = [](ZelEditorState look, double padding) {
        look.paddingAmount = padding;
        return look;
    };
    struct Path {
        const char* name;
        std::function<void()> write;
        double padding;
    };
    const std::vector<Path> paths = {
        {"a command",
         [this] { view->commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 31; }); },
         31},
        {"its undo", [this] { view->undo(); }, opened},
        {"its redo", [this] { view->redo(); }, 31},
        {"a project loaded over the content",
         [this, &withPadding] {
             ZelProjectFile project = view->currentProjectSnapshot(false);
             project.editorState = withPadding(project.editorState, 77);
             for (TimelineTrack& track : project.timeline->tracks) {
                 for (TimelineClip& clip : track.clips) {
                     if (clip.editorState)
                         clip.editorState = withPadding(*clip.editorState, 77);
                 }
             }
             view->replaceProjectContent(project, false);
         },
         77},
        {"a stored look applied outside any command",
         [this, &withPadding, &paddingRead] {
             // The look kept for the last notice's readers is the one read here.
             ASSERT_EQ(paddingRead(), 77);
             view->segmentState().applyEditorState(
                 withPadding(view->segmentState().currentEditorState(), 12), false, false,
                 view->timelineContext().editorStateTargetScreenClipID());
         },
         12},
    };
    for (const Path& path : paths) {
        later();
        readInNotices.clear();
        path.write();
        for (const double padding : readInNotices)
            EXPECT_EQ(padding, path.padding) << path.name << ": read in its notice";
        EXPECT_EQ(paddingRead(), path.padding) << path.name << ": read after it";
        EXPECT_EQ(view->segmentState().currentEditorState().paddingAmount, path.padding)
            << path.name;
        settleEditor();
    }
    QObject::disconnect(reader);
}

// A look change the timeline does not draw (a colour) names the look alone: the timeline's rows
// and the tool rail's layers menu are not built again. What the timeline draws from the look of
// the segment on show, its annotations' items and its zoom cues, names the timeline too, and the
// timeline shows it.
TEST_F(EditorChangeNoticeRulesTest, ALookChangeNamesTheTimelineOnlyForWhatTheTimelineDraws)
{
    open();
    const TimelineBar* bar = workspace->findChild<TimelineBar*>();
    const EditorToolRail* rail = workspace->findChild<EditorToolRail*>();
    ASSERT_TRUE(bar && rail);
    const auto* layers = qobject_cast<QScrollArea*>(rail->layersMenu());
    ASSERT_TRUE(layers && layers->widget());
    const auto commit = [this](const std::function<void(EditorLookEdit&)>& change) {
        later();
        NoticeLog log(*view);
        view->commitLook(change);
        EXPECT_EQ(log.notices.size(), 1u) << described(log.notices);
        // With what follows it (the save's status).
        settleEditor();
        EditorChange named;
        for (const EditorChange& notice : log.notices)
            named |= notice;
        return named;
    };

    // Rows built again are a new list; a layers menu built again deletes the one before.
    const EditorTimelineTrackRow* rows = bar->frame().rows.data();
    const QPointer<QWidget> layerItems = layers->widget();
    const EditorChange colour = commit([](EditorLookEdit& edit) {
        edit.look().backgroundColor = RGBAColorData{0.9, 0.1, 0.1, 1};
    });
    EXPECT_TRUE(colour.has(EditorChange::look)) << described({colour});
    EXPECT_FALSE(colour.has(EditorChange::timeline)) << described({colour});
    EXPECT_EQ(bar->frame().rows.data(), rows) << "the timeline's rows were built again";
    EXPECT_FALSE(layerItems.isNull()) << "the layers menu was built again";

    const auto textItemStart = [&]() -> std::optional<double> {
        const EditorTimelineSelectionTarget target = selection::Annotation{segmentA.id, textA.id};
        for (const EditorTimelineTrackRow& row : bar->frame().rows) {
            for (const EditorTimelineClipItem& item : row.clips) {
                if (item.selectionTarget == target)
                    return item.startTime;
            }
        }
        return std::nullopt;
    };
    ASSERT_EQ(textItemStart(), textA.startTime);
    const EditorChange moved = commit([this](EditorLookEdit& edit) {
        auto& annotations = edit.annotations();
        const auto text = std::ranges::find(annotations, textA.id, &EditorAnnotation::id);
        ASSERT_NE(text, annotations.end());
        text->startTime = 3;
    });
    EXPECT_TRUE(moved.has(EditorChange::look)) << described({moved});
    EXPECT_TRUE(moved.has(EditorChange::timeline)) << described({moved});
    EXPECT_EQ(textItemStart(), 3.0);

    const TimelineZoomCueController& cues = view->controllers().timeline().zoomCues();
    const auto cueBefore = cues.timelineZoomCue(segmentA);
    rows = bar->frame().rows.data();
    const EditorChange zoomed = commit([](EditorLookEdit& edit) {
        edit.zoom().appendZoomKeyframeAtCurrentTime(200, std::nullopt);
    });
    EXPECT_TRUE(zoomed.has(EditorChange::timeline)) << described({zoomed});
    EXPECT_NE(cues.timelineZoomCue(segmentA), cueBefore) << "no zoom cue to draw";
    EXPECT_NE(bar->frame().rows.data(), rows) << "the timeline was not drawn again";
}

} // namespace
} // namespace change_notice
} // namespace frambolt
