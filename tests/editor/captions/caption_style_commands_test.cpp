/*
 * Runs caption and annotation style commands through a complete editor view and checks how far
 * each one spreads. The fixture opens a two-segment project, and show() then fills the live
 * annotation list of the second segment. A test runs a command and compares the live list, the
 * looks stored on the timeline clips, the project file read back from disk, the undo count and the
 * toasts. Toasts pile up over a test, so their index follows the order of the commands. Once a
 * test breaks the project file, saved() can no longer be used in it.
 */
#include "editor/shell/frambolt_editor_view.h"

#include "editor/support/editor_test_support.h"
#include "project/zel_project_service.h"
#include "support/temp_home.h"
#include "editor/support/timeline_editing_test_support.h"
#include "editor/captions/captions_controller.h"
#include "editor/timeline/timeline_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Segments A (0–8 s) and B (8–20 s); A's recording has captions in both, B is on screen. A
// also stores a rectangle and a record this build cannot read.
class CaptionStyleCommandsTest : public test::TempHomeTest {
protected:
    // Both captions carry A's clip id as their source, although the second one starts at 9 s and
    // so lies in B. That is what lets a command started from B's caption reach the caption stored
    // in A.
    void SetUp() override
    {
        m_a = test::screenClip(0, 8);
        m_b = test::screenClip(8, 12);
        m_captionInA = test::captionAnnotation(1, 2, "First words", {}, m_a.id);
        m_captionInB = test::captionAnnotation(9, 2, "Later words", {}, m_a.id);
        ZelEditorState lookA = test::minimalEditorState();
        ZelAnnotation unreadable = serializeAnnotation(test::textAnnotation(3, 1));
        // The record is an ordinary text annotation except for its tool name. The tests compare it
        // as a whole afterwards, so a command that dropped, rewrote or moved it would fail.
        unreadable.toolRawValue = QStringLiteral("hologram");
        m_boxInA = test::textAnnotation(2, 3);
        m_boxInA.tool = EditorTool::rectangle;
        m_boxInA.geometry = AnnotationGeometry::rect({0.5, 0.5, 0.2, 0.2});
        // The order matters, because the tests address these by index: caption 0, unreadable
        // record 1. The rectangle is looked up by id instead.
        lookA.annotations = {serializeAnnotation(m_captionInA), unreadable,
                             serializeAnnotation(m_boxInA)};
        m_unreadable = unreadable;
        m_a.editorState = lookA;
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = m_a.sourceURL;
        session.timeline = TimelineProject::empty(QStringLiteral("captions"));
        session.timeline.append(m_a, TimelineTrackKind::screen);
        session.timeline.append(m_b, TimelineTrackKind::screen);
        session.timelineDuration = 20;
        session.restoredState = test::minimalEditorState();
        FramboltEditorView::Options options;
        // The view takes its time from m_now, which stands still until a test advances it. Tests
        // move it on by one before the commands they check.
        options.clock = [this] { return m_now; };
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        m_view = std::make_unique<FramboltEditorView>(std::move(session), m_settings, options);
        m_view->openProjectFileOnAppear();
        LayerDeletionHooks hooks;
        hooks.showToast = [this](const QString& message, double) { m_toasts << message; };
        m_view->controllers().timeline().deletion().setLayerDeletionHooks(hooks);
    }

    // Makes `live` the annotations on show for segment B. The look is applied with B's clip,
    // pending events are run, and the playhead goes to 10 s, which lies inside B (8–20 s). Undo
    // counts are taken after this call, so they measure the command alone.
    void show(std::vector<EditorAnnotation> live)
    {
        ZelEditorState look = test::minimalEditorState();
        look.annotations = serializeAnnotations(live);
        const TimelineClip b = m_view->state().editorTimeline.tracks[0].clips[1];
        m_view->segmentState().applyEditorState(look, true, true, b);
        QCoreApplication::processEvents();
        m_view->setPlaybackTime(10, false);
    }
    // The reference points into the view's current state, so the tests call this again after a
    // command or an undo instead of keeping an old result.
    const TimelineClip& clip(int index) const
    {
        return m_view->state().editorTimeline.tracks[0].clips[size_t(index)];
    }
    // Waits for queued writes first, otherwise the file could still hold the state before the
    // command. A file that cannot be opened or decoded fails the test and yields an empty project,
    // which is why callers assert that `timeline` is there before they use it.
    ZelProjectFile saved()
    {
        m_view->waitForPendingWrites();
        QFile file(m_view->document().projectFileURL()->toLocalFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        auto decoded = ZelProjectService().decodeProject(file.readAll());
        EXPECT_TRUE(decoded) << file.fileName().toStdString();
        return decoded.value_or(ZelProjectFile{});
    }
    // A missing size reads as 0, so a comparison with 30 or 24 fails plainly instead of
    // dereferencing an empty optional.
    static double fontSizeOf(const ZelAnnotation& a) { return a.fontSize.value_or(0); }
    // The project file can no longer be written: a folder stands where it goes.
    void breakTheProjectFile()
    {
        // A write still in the queue could otherwise land after the removal and put the file back,
        // and then the folder could not be created in its place.
        m_view->waitForPendingWrites();
        const QString path = m_view->document().projectFileURL()->toLocalFile();
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkpath(path));
    }
    size_t undoCount() const { return m_view->undoHistory().undoEntries().size(); }

    double m_now = 100;
    TimelineClip m_a, m_b;
    EditorAnnotation m_captionInA, m_captionInB, m_boxInA;
    ZelAnnotation m_unreadable;
    QStringList m_toasts;
    QSettings m_settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    // Declared last so that it is destroyed first: the callbacks given to the view use m_now and
    // m_toasts through `this`.
    std::unique_ptr<FramboltEditorView> m_view;
};

TEST_F(CaptionStyleCommandsTest, APresetReachesEveryCaptionOfTheSourceAsOneStep)
{
    show({m_captionInB});
    const size_t undoBefore = m_view->undoHistory().undoEntries().size();
    m_now += 1;
    m_view->controllers().captions().applyCaptionStylePreset(CaptionStylePreset::bold,
                                                             m_captionInB.id, {});

    // The source clip, both segments and the live list, with the unreadable record in place.
    ASSERT_TRUE(clip(0).editorState);
    EXPECT_EQ(clip(0).editorState->captionFontSize, 30);
    const auto& storedA = clip(0).editorState->annotations;
    ASSERT_EQ(storedA.size(), 3u);
    EXPECT_EQ(fontSizeOf(storedA[0]), 30);
    EXPECT_EQ(storedA[1], m_unreadable);
    ASSERT_TRUE(clip(1).editorState);
    EXPECT_EQ(fontSizeOf(clip(1).editorState->annotations.at(0)), 30);
    // B's caption exists twice while B is on screen, once in the clip's stored look and once in
    // the live list. Both copies have to change together.
    EXPECT_EQ(m_view->state().annotations.at(0).fontSize, 30);
    EXPECT_EQ(m_view->state().annotations.at(0).textAlignmentRawValue, "center");
    EXPECT_EQ(m_view->undoHistory().undoEntries().size(), undoBefore + 1);

    // The saved project reads back restyled.
    const ZelProjectFile file = saved();
    ASSERT_TRUE(file.timeline);
    EXPECT_EQ(fontSizeOf(file.timeline->tracks[0].clips[0].editorState->annotations.at(0)), 30);
    EXPECT_EQ(file.timeline->tracks[0].clips[0].editorState->annotations.at(1), m_unreadable);

    // One undo restores all three places.
    m_view->undo();
    QCoreApplication::processEvents();
    // Only the departure from 30 is checked here, for A's stored caption, A's caption size and the
    // live caption.
    EXPECT_NE(fontSizeOf(clip(0).editorState->annotations.at(0)), 30);
    EXPECT_NE(clip(0).editorState->captionFontSize, 30);
    EXPECT_NE(m_view->state().annotations.at(0).fontSize, 30);

    // Applying a style all captions already show changes nothing.
    m_now += 1;
    // The undo above took the style away, so this call really changes something again. The count
    // is taken after it, and the second call then asks for the same bold settings by source id
    // instead of by caption and preset.
    m_view->controllers().captions().applyCaptionStylePreset(CaptionStylePreset::bold,
                                                             m_captionInB.id, {});
    const size_t undoAfter = m_view->undoHistory().undoEntries().size();
    m_view->controllers().captions().applyCaptionStyle(
        captionStyleSettings(CaptionStylePreset::bold, {}), m_a.id);
    EXPECT_EQ(m_view->undoHistory().undoEntries().size(), undoAfter);
}

TEST_F(CaptionStyleCommandsTest, ApplyToAllCopiesTheToolsStyleAndSaysWhenTheSaveFailed)
{
    EditorAnnotation first = test::textAnnotation(8, 4);
    first.tool = EditorTool::rectangle;
    first.geometry = AnnotationGeometry::rect({0.1, 0.1, 0.2, 0.2});
    // Copied before any style is set on `first`, so `second` shares its tool and geometry but
    // keeps the plain style. It needs its own id, since the lookups below go by id.
    EditorAnnotation second = first;
    second.id = QUuid::createUuid();
    first.rectFillStyleRawValue = "color";
    first.rectFillColor = RGBAColorData{0, 1, 0, 1};
    first.color = {0, 0, 1, 1};
    first.lineWidth = 7;
    first.shapeCornerRadius = 3;
    first.animationDuration = 0.4;
    EditorAnnotation text = test::textAnnotation(8, 4);
    show({first, second, text, m_captionInB});
    // Every segment counts: A's rectangle and caption too.
    EXPECT_EQ(m_view->controllers().captions().annotationStyleApplicationTargetCount(first), 3);
    // The 3 fits `text` plus the captions in A and B, while a caption counts only captions and
    // gives 2. For the rectangle above, the 3 are `first`, `second` and the one stored in A.
    EXPECT_EQ(m_view->controllers().captions().annotationStyleApplicationTargetCount(text), 3);
    EXPECT_EQ(m_view->controllers().captions().annotationStyleApplicationTargetCount(m_captionInB),
              2);

    m_view->selectTimelineClip(selection::Annotation{m_b.id, first.id}, false);
    const size_t undoBefore = undoCount();
    m_now += 1;
    m_view->controllers().captions().applySelectedAnnotationStyleToAllLayers();
    const auto& live = m_view->state().annotations;
    const auto other = std::ranges::find(live, second.id, &EditorAnnotation::id);
    EXPECT_EQ(other->rectFillStyleRawValue, "color");
    EXPECT_EQ(other->rectFillColor, first.rectFillColor);
    EXPECT_EQ(other->color, first.color);
    EXPECT_EQ(other->lineWidth, 7);
    EXPECT_EQ(other->shapeCornerRadius, 3);
    EXPECT_EQ(other->animationDuration, 0.4);
    EXPECT_EQ(other->geometry, second.geometry);
    // Compared as a whole: a text annotation must not pick up anything from a rectangle's style.
    EXPECT_EQ(*std::ranges::find(live, text.id, &EditorAnnotation::id), text);
    EXPECT_EQ(m_toasts.value(0), "Applied style to all layers");
    // The other segment's rectangle too, with the unreadable record in place, saved at once.
    const auto storedBox = [&](const TimelineClip& owner) {
        // Searches by id and returns an empty record when the rectangle is gone, so the checks
        // fail on a value instead of reading past the end of the list.
        const auto& stored = owner.editorState->annotations;
        const auto found = std::ranges::find(stored, m_boxInA.id, &ZelAnnotation::id);
        return found == stored.end() ? ZelAnnotation{} : *found;
    };
    EXPECT_EQ(storedBox(clip(0)).lineWidth, 7);
    EXPECT_EQ(storedBox(clip(0)).rectFillStyleRawValue, "color");
    EXPECT_EQ(clip(0).editorState->annotations.at(1), m_unreadable);
    // A's caption keeps its size, because the copied style goes to rectangles only, in stored
    // segments as well as in the live list.
    EXPECT_EQ(clip(0).editorState->annotations.at(0).fontSize,
              serializeAnnotation(m_captionInA).fontSize);
    const ZelProjectFile file = saved();
    ASSERT_TRUE(file.timeline);
    EXPECT_EQ(storedBox(file.timeline->tracks[0].clips[0]).lineWidth, 7);
    EXPECT_EQ(file.timeline->tracks[0].clips[0].editorState->annotations.at(1), m_unreadable);
    // One step takes it back in both segments.
    EXPECT_EQ(undoCount(), undoBefore + 1);
    m_view->undo();
    QCoreApplication::processEvents();
    EXPECT_NE(storedBox(clip(0)).lineWidth, 7);
    // `live` still refers to the view's list, but the command and the undo may have rebuilt its
    // contents, so the annotation is looked up again instead of reusing `other`.
    const auto undone = std::ranges::find(live, second.id, &EditorAnnotation::id);
    ASSERT_NE(undone, live.end());
    EXPECT_NE(undone->lineWidth, 7);

    // A project file that cannot be written is reported, in both branches.
    breakTheProjectFile();
    // The undo removed the copied style, so applying it again gives the command a real change to
    // save. The undo showed no toast, hence index 1 for the next message.
    m_view->selectTimelineClip(selection::Annotation{m_b.id, first.id}, false);
    m_now += 1;
    m_view->controllers().captions().applySelectedAnnotationStyleToAllLayers();
    EXPECT_EQ(m_toasts.value(1), "Could not save the style applied to all layers");
    EXPECT_FALSE(m_view->document().saveStatus().saved);
    // A failed save does not roll the edit back: the new line width stays in the timeline while
    // the save status reports unsaved.
    EXPECT_EQ(storedBox(clip(0)).lineWidth, 7);

    m_view->selectTimelineClip(selection::Annotation{m_b.id, m_captionInB.id}, false);
    m_now += 1;
    // The caption first gets a size of its own, so that there is a difference to copy. The 40 must
    // then turn up on A's caption, even though this save fails as well.
    m_view->commitLook([&](EditorLookEdit& edit) {
        for (EditorAnnotation& a : edit.annotations())
            if (a.id == m_captionInB.id)
                a.fontSize = 40;
    });
    m_view->controllers().captions().applySelectedAnnotationStyleToAllLayers();
    EXPECT_EQ(m_toasts.value(2), "Could not save the caption style applied to all layers");
    EXPECT_FALSE(m_view->document().saveStatus().saved);
    EXPECT_EQ(fontSizeOf(clip(0).editorState->annotations.at(0)), 40);
}

TEST_F(CaptionStyleCommandsTest, ResetPutsTheKindsDefaultsBack)
{
    EditorAnnotation blur = test::textAnnotation(8, 4);
    blur.tool = EditorTool::blur;
    blur.geometry = AnnotationGeometry::rect({0.1, 0.1, 0.2, 0.2});
    blur.color = {0, 0, 1, 0.3};
    blur.animationDuration = 2;
    EditorAnnotation other =
        test::captionAnnotation(9, 1, "Other words", {{"Other", 0, 0.5}}, m_a.id);
    // Keeps the id of m_captionInB, so selecting by that id finds this altered copy. The size of
    // 50 differs from the default of 24 and is what the undo must bring back.
    EditorAnnotation caption = m_captionInB;
    caption.fontSize = 50;
    caption.wordAnimationTimings = std::vector<CaptionWordTiming>{{"Later", 0, 0.4}};
    show({blur, caption, other});

    m_view->controllers()
        .captions()
        .resetSelectedAnnotationToDefaults(); // nothing selected: nothing, no toast
    // The empty list also fixes the numbering below: the first successful reset is toast 0.
    EXPECT_TRUE(m_toasts.isEmpty());

    m_view->selectTimelineClip(selection::Annotation{m_b.id, blur.id}, false);
    m_now += 1;
    m_view->controllers().captions().resetSelectedAnnotationToDefaults();
    const auto& live = m_view->state().annotations;
    const auto resetBlur = std::ranges::find(live, blur.id, &EditorAnnotation::id);
    // The blur started with an alpha of 0.3 and a duration of 2. The reset makes it opaque and
    // removes the duration, but leaves the rectangle where it was.
    EXPECT_EQ(resetBlur->color.alpha, 1); // opaque again
    EXPECT_EQ(resetBlur->animationDuration, std::nullopt);
    EXPECT_EQ(resetBlur->geometry, blur.geometry);
    EXPECT_EQ(m_toasts.value(0), "Annotation reset");

    // A caption loses its word timings and the other captions of its source follow it.
    m_view->selectTimelineClip(selection::Annotation{m_b.id, caption.id}, false);
    m_now += 1;
    m_view->controllers().captions().resetSelectedAnnotationToDefaults();
    const auto resetCaption = std::ranges::find(live, caption.id, &EditorAnnotation::id);
    EXPECT_EQ(resetCaption->fontSize, 24);
    EXPECT_EQ(resetCaption->wordAnimationTimings, std::nullopt);
    EXPECT_EQ(resetCaption->textBottomMarginAnchorRawValue, "canvas");
    EXPECT_EQ(resetCaption->textBottomMargin, 40);
    EXPECT_EQ(std::ranges::find(live, other.id, &EditorAnnotation::id)->fontSize, 24);
    // So does the source's caption stored in the other segment, as one step, saved.
    EXPECT_EQ(fontSizeOf(clip(0).editorState->annotations.at(0)), 24);
    EXPECT_EQ(clip(0).editorState->annotations.at(1), m_unreadable);
    EXPECT_EQ(clip(0).editorState->captionFontSize, 24);
    EXPECT_EQ(m_toasts.value(1), "Annotation reset");
    const ZelProjectFile file = saved();
    ASSERT_TRUE(file.timeline);
    EXPECT_EQ(fontSizeOf(file.timeline->tracks[0].clips[0].editorState->annotations.at(0)), 24);
    m_view->undo();
    QCoreApplication::processEvents();
    const auto undone = std::ranges::find(live, caption.id, &EditorAnnotation::id);
    ASSERT_NE(undone, live.end());
    // Back to the 50 set above. The failing reset below depends on this, since it needs a caption
    // that differs from the defaults.
    EXPECT_EQ(undone->fontSize, 50);

    // A reset that cannot be saved says so.
    breakTheProjectFile();
    m_view->selectTimelineClip(selection::Annotation{m_b.id, caption.id}, false);
    m_now += 1;
    m_view->controllers().captions().resetSelectedAnnotationToDefaults();
    EXPECT_EQ(m_toasts.value(2), "Could not save the annotation reset");
    EXPECT_FALSE(m_view->document().saveStatus().saved);
}

} // namespace
} // namespace frambolt
