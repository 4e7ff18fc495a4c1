// A plain "change the caption to …" turned into a caption-segment operation without the
// model: which caption is meant, the word timings of the new text, and what the operation
// keeps of the captions around it.

#include "assistant_test_support.h"

#include "editor/model/assistant/direct_caption_replacement.h"
#include "editor/model/assistant/operation_application.h"
#include "editor/model/assistant/project_chat_operation.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The editor showing the first segment of the test project, playhead at `playhead`.
ProjectChatEditorReading readingAt(const test::AssistantTestProject& t, double playhead)
{
    ProjectChatEditorReading reading;
    reading.timeline = *t.project.timeline;
    reading.playbackTime = playhead;
    reading.ownerScreenClipID = t.screen[0];
    reading.currentEditorState = *reading.timeline.tracks[0].clips[0].editorState;
    return reading;
}

CaptionWordTiming timing(const QString& word, double start, std::optional<double> end)
{
    return CaptionWordTiming{word, start, end};
}

TEST(AssistantDirectCaptionReplacement, TargetIsTheSelectedCaptionElseTheOneAtThePlayhead)
{
    const auto t = test::assistantTestProject();
    const auto& captions = t.project.timeline->tracks[0].clips[0].editorState->annotations;
    const QUuid hello = captions[0].id;  // 1 s – 3 s
    const QUuid kenobi = captions[1].id; // 3 s – 5 s

    struct Case {
        const char* name;
        double playhead;
        bool selectKenobi;
        std::optional<QUuid> expected;
    };
    const Case cases[] = {
        {"inside the first", 1.5, false, hello},
        {"a millisecond before the first starts", 0.9995, false, hello},
        {"on the shared edge both count, so none is clear", 3.0, false, std::nullopt},
        {"between none and several: no target", 8, false, std::nullopt},
        {"the selection wins over the playhead", 1.5, true, kenobi},
    };
    for (const Case& c : cases) {
        ProjectChatEditorReading reading = readingAt(t, c.playhead);
        if (c.selectKenobi)
            reading.selectedAnnotation = captions[1];
        const auto target = directCaptionReplacementTarget(reading);
        ASSERT_EQ(target.has_value(), c.expected.has_value()) << c.name;
        if (target) {
            EXPECT_EQ(target->annotation.id, *c.expected) << c.name;
            EXPECT_EQ(target->ownerClipID, t.screen[0]) << c.name;
            EXPECT_EQ(target->sourceClipID, t.audio) << c.name;
        }
    }

    // The only caption there is, wherever the playhead; none without any.
    ProjectChatEditorReading single = readingAt(t, 8);
    single.currentEditorState.annotations.pop_back();
    ASSERT_TRUE(directCaptionReplacementTarget(single));
    EXPECT_EQ(directCaptionReplacementTarget(single)->annotation.id, hello);
    single.currentEditorState.annotations.clear();
    EXPECT_FALSE(directCaptionReplacementTarget(single));

    // A selected plain text layer is no caption: the playhead decides.
    ProjectChatEditorReading text = readingAt(t, 1.5);
    text.selectedAnnotation = test::assistantTestText(QStringLiteral("Title"), 0, 5);
    EXPECT_EQ(directCaptionReplacementTarget(text)->annotation.id, hello);

    // Without a segment on show, the selected segment or the one at the playhead owns it.
    ProjectChatEditorReading unowned = readingAt(t, 1.5);
    unowned.ownerScreenClipID.reset();
    EXPECT_EQ(directCaptionReplacementTarget(unowned)->ownerClipID, t.screen[0]);
    unowned.selectedScreenClipID = t.screen[1];
    EXPECT_EQ(directCaptionReplacementTarget(unowned)->ownerClipID, t.screen[1]);
}

TEST(AssistantDirectCaptionReplacement, WordTimingsKeepTheOldOnesOrSpreadEvenly)
{
    ZelAnnotation caption =
        test::assistantTestCaption(QUuid::createUuid(), QStringLiteral("a b"), 0, 2);
    // Stored out of order and with an empty word: cleaned before they are paired.
    caption.wordAnimationTimings = {timing(QStringLiteral("b"), 1, 2),
                                    timing(QStringLiteral(" "), 0.5, {}),
                                    timing(QStringLiteral("a"), 0, 1)};

    const auto paired = directCaptionReplacementWordTimings(QStringLiteral("Hi there"), caption, 2);
    ASSERT_TRUE(paired);
    EXPECT_EQ(*paired, (std::vector{timing(QStringLiteral("Hi"), 0, 1),
                                    timing(QStringLiteral("there"), 1, 2)}));

    const auto spread =
        directCaptionReplacementWordTimings(QStringLiteral("one two three"), caption, 0.9);
    ASSERT_TRUE(spread);
    ASSERT_EQ(spread->size(), 3u);
    EXPECT_DOUBLE_EQ((*spread)[1].startSeconds, 0.3);
    EXPECT_DOUBLE_EQ(*(*spread)[1].endSeconds, 0.6);
    EXPECT_EQ((*spread)[2].endSeconds, 0.9); // exactly the duration

    // A very short caption still spreads over 0.05 s.
    EXPECT_EQ(
        directCaptionReplacementWordTimings(QStringLiteral("x"), caption, 0)->front().endSeconds,
        0.05);
    EXPECT_FALSE(directCaptionReplacementWordTimings(QStringLiteral("   "), caption, 2));

    // No timings: only a word-by-word caption gets new ones.
    caption.wordAnimationTimings.reset();
    EXPECT_FALSE(directCaptionReplacementWordTimings(QStringLiteral("Hi"), caption, 2));
    caption.animationTimingRawValue = QStringLiteral("wordByWord");
    EXPECT_EQ(directCaptionReplacementWordTimings(QStringLiteral("Hi"), caption, 2)->size(), 1u);
}

TEST(AssistantDirectCaptionReplacement, OperationRewritesOnlyTheTargetAndAppliesToTheProject)
{
    const auto t = test::assistantTestProject();
    const ProjectChatEditorReading reading = readingAt(t, 1.5);
    const auto operation = directCaptionReplacementOperation(reading, QStringLiteral("Hi \"you\""));
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->ownerClipID, t.screen[0]);
    EXPECT_EQ(operation->sourceClipID, t.audio);
    ASSERT_EQ(operation->segments.size(), 2u);
    EXPECT_EQ(operation->segments[0].text, QStringLiteral("Hi \"you\""));
    EXPECT_EQ(operation->segments[1].text, QStringLiteral("General Kenobi"));

    // The operations text reads back as the same operation and applies: the target's text
    // changes, its ID, place, timing and style stay.
    const auto decoded =
        decodeProjectChatOperations(directCaptionReplacementOperationsText(*operation));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->operations, std::vector{*operation});
    const auto applied = applyingProjectChatOperations(*decoded, t.project);
    ASSERT_TRUE(applied);
    const auto& before = t.project.timeline->tracks[0].clips[0].editorState->annotations;
    const auto& after = applied->timeline->tracks[0].clips[0].editorState->annotations;
    ASSERT_EQ(after.size(), 2u);
    ZelAnnotation expected = before[0];
    expected.geometry = ZelAnnotationGeometry::text(before[0].geometry.asText()->point,
                                                    QStringLiteral("Hi \"you\""));
    EXPECT_EQ(after[0], expected);
    EXPECT_EQ(after[1], before[1]);

    // A source no longer on the timeline, or no caption to target: nothing to propose.
    ProjectChatEditorReading gone = reading;
    gone.timeline.tracks[2].clips.clear();
    EXPECT_FALSE(directCaptionReplacementOperation(gone, QStringLiteral("Hi")));
    EXPECT_FALSE(directCaptionReplacementOperation(readingAt(t, 8), QStringLiteral("Hi")));
}

TEST(AssistantDirectCaptionReplacement, TextsQuoteAShortenedCaption)
{
    EXPECT_EQ(directCaptionReplacementReply(QStringLiteral("Hi")),
              QStringLiteral("The selected caption text will be updated to \"Hi\" while "
                             "preserving timing and style."));
    EXPECT_EQ(directCaptionReplacementSummary(QString(90, QLatin1Char('a'))),
              QStringLiteral("Update the selected caption to \"") + QString(80, QLatin1Char('a')) +
                  QStringLiteral("...\" while preserving timing and style."));
}

} // namespace
} // namespace frambolt
