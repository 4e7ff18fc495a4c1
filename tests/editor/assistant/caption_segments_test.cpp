// Caption-segment operations rebuilding the captions an owner segment shows for one source.

#include "assistant_test_support.h"

#include "editor/model/assistant/caption_segments.h"
#include "editor/model/assistant/operation_application.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Without an ID by default, which leaves the choice of the caption's ID to the operation under
// test.
ProjectChatCaptionSegment segment(const QString& text, double start, double duration,
                                  std::optional<QUuid> id = {})
{
    ProjectChatCaptionSegment s;
    s.id = id;
    s.text = text;
    s.startTime = start;
    s.duration = duration;
    return s;
}

// Keeps the stored order, so tests can compare captions by position. The owner must exist and have
// a look of its own, since both are dereferenced unchecked. The result holds copies, so a list
// taken before an edit can be compared with one taken after it.
std::vector<ZelAnnotation> captionsOf(const ZelProjectFile& project, const QUuid& owner,
                                      const QUuid& source)
{
    std::vector<ZelAnnotation> out;
    for (const auto& a : test::assistantTestFind(project, owner)->editorState->annotations)
        if (a.roleRawValue == QStringLiteral("caption") && a.sourceClipID == source)
            out.push_back(a);
    return out;
}

// Three segments meet two existing captions: the first two take over the old IDs by position, and
// the third gets a new ID with the style of the last old caption.
TEST(AssistantCaptionSegments, NewSegmentsReuseIDsAndStylesByPositionAndStayInsideTheClip)
{
    auto t = test::assistantTestProject();
    // An annotation of a kind this build does not draw, and a caption of another source.
    ZelEditorState& owner = *t.project.timeline->tracks[0].clips[0].editorState;
    ZelAnnotation unknown = test::assistantTestText(QStringLiteral("keep"), 0.5, 1);
    // The owner's list now mixes three sorts of entries, and only the captions of the audio clip
    // may be replaced.
    unknown.toolRawValue = QStringLiteral("laser");
    unknown.geometry = ZelAnnotationGeometry::path({ZelPoint{0, 0}});
    ZelAnnotation otherSource = test::assistantTestCaption(t.camera, QStringLiteral("cam"), 4, 1);
    owner.annotations.push_back(unknown);
    owner.annotations.push_back(otherSource);
    const std::vector<ZelAnnotation> before = captionsOf(t.project, t.screen[0], t.audio);
    // The last of the two old captions, the one whose font size and position the surplus third
    // segment should copy.
    ZelAnnotation restyled = before[1];

    // The third segment asks for 50 s to 54 s in a clip that ends at 10 s. It is kept at the
    // minimum length of 0.05 s and pulled back to start at 10 - 0.05 = 9.95 s.
    const std::vector<ProjectChatCaptionSegment> segments = {
        segment(QStringLiteral("One"), 0.5, 1), segment(QStringLiteral("Two"), 2, 1),
        segment(QStringLiteral("Three"), 50, 4), // past the clip's end (10 s)
    };
    auto updated = applyingProjectChatCaptionSegments(segments, t.screen[0], t.audio, t.project);
    ASSERT_TRUE(updated);
    const auto after = captionsOf(*updated, t.screen[0], t.audio);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].id, before[0].id);
    EXPECT_EQ(after[1].id, before[1].id);
    EXPECT_NE(after[2].id, before[0].id);
    EXPECT_NE(after[2].id, before[1].id);
    EXPECT_EQ(after[2].fontSize, restyled.fontSize);
    EXPECT_EQ(after[2].geometry.asText()->point, restyled.geometry.asText()->point);
    EXPECT_NEAR(*after[2].startTime, 10 - 0.05, 1e-9);
    EXPECT_NEAR(*after[2].duration, 0.05, 1e-9);
    EXPECT_EQ(after[0].geometry.asText()->value, QStringLiteral("One"));

    // Everything else of the owner is still there, untouched, and the list is in caption order.
    const auto& annotations =
        test::assistantTestFind(*updated, t.screen[0])->editorState->annotations;
    // The search compares whole annotations, so a change to a compared field of the kept entry
    // would fail here, not just its loss.
    EXPECT_NE(std::find(annotations.begin(), annotations.end(), unknown), annotations.end());
    EXPECT_NE(std::find(annotations.begin(), annotations.end(), otherSource), annotations.end());
    // An annotation without a start sorts as if it began at 0.
    EXPECT_TRUE(
        std::is_sorted(annotations.begin(), annotations.end(), [](const auto& a, const auto& b) {
            return a.startTime.value_or(0) < b.startTime.value_or(0);
        }));
}

// The second segment, 10 s to 20 s, is owner and source at once and has no look yet, so one must
// be made before captions can go on it.
TEST(AssistantCaptionSegments, AnOwnerWithoutCaptionsGetsStyledNewOnesOnACopyOfTheProjectLook)
{
    auto t = test::assistantTestProject();
    auto updated = applyingProjectChatCaptionSegments(
        {segment(QStringLiteral("Hi"), 12, 2), segment(QStringLiteral("tiny"), 19.99, 0)},
        t.screen[1], t.screen[1], t.project);
    ASSERT_TRUE(updated);
    const auto captions = captionsOf(*updated, t.screen[1], t.screen[1]);
    ASSERT_EQ(captions.size(), 2u); // the late one is moved back to fit 0.05 s
    EXPECT_EQ(captions[0].toolRawValue, QStringLiteral("text"));
    EXPECT_DOUBLE_EQ(captions[0].geometry.asText()->point.x, 0.5);
    EXPECT_NEAR(captions[0].geometry.asText()->point.y, 0.97259, 1e-5);
    EXPECT_EQ(captions[0].isHidden, false);
    // A start of 19.99 with length 0 leaves no room for 0.05 s before the end at 20, so the start
    // moves to 20 - 0.05 = 19.95.
    EXPECT_NEAR(*captions[1].startTime, 19.95, 1e-9);
    // Equal padding shows that the new look was taken from the project's own.
    EXPECT_EQ(test::assistantTestFind(*updated, t.screen[1])->editorState->paddingAmount,
              t.project.editorState.paddingAmount);
}

// Each call breaks more than one rule where it can, so the code shows which check comes first:
// with both IDs unknown the owner error 6 is reported, and without a timeline the same IDs give 5.
TEST(AssistantCaptionSegments, MissingTimelineOwnerOrSourceAreErrorsInThatOrder)
{
    auto t = test::assistantTestProject();
    const QUuid stranger = QUuid::createUuid();
    EXPECT_EQ(applyingProjectChatCaptionSegments({}, stranger, stranger, t.project).error().code,
              6);
    EXPECT_EQ(applyingProjectChatCaptionSegments({}, t.screen[0], stranger, t.project).error().code,
              7);
    // The message names the ID that was not found.
    EXPECT_TRUE(applyingProjectChatCaptionSegments({}, t.screen[0], stranger, t.project)
                    .error()
                    .message.contains(uuidString(stranger)));
    // Comes last because the calls above need the timeline.
    t.project.timeline.reset();
    EXPECT_EQ(applyingProjectChatCaptionSegments({}, stranger, stranger, t.project).error().code,
              5);
}

// Both operations target the same clip and are applied in list order, so the second look replaces
// the first.
TEST(AssistantOperationApplication, ClipStatesLandOnTheFirstClipWithTheIDAndLaterOperationsWin)
{
    auto t = test::assistantTestProject();
    // Paddings 1 and 2 differ from each other and from the project's 10, so the final value tells
    // which operation took effect.
    ZelEditorState a = t.project.editorState;
    a.paddingAmount = 1;
    ZelEditorState b = t.project.editorState;
    b.paddingAmount = 2;
    ProjectChatOperationEnvelope envelope;
    envelope.operations = {ProjectChatOperation::replaceClipEditorState(t.screen[1], a),
                           ProjectChatOperation::replaceClipEditorState(t.screen[1], b)};
    auto updated = applyingProjectChatOperations(envelope, t.project);
    ASSERT_TRUE(updated);
    EXPECT_EQ(test::assistantTestFind(*updated, t.screen[1])->editorState->paddingAmount, 2);

    // One unknown clip ID fails the whole call, although the two operations before it are valid.
    envelope.operations.push_back(
        ProjectChatOperation::replaceClipEditorState(QUuid::createUuid(), a));
    EXPECT_EQ(applyingProjectChatOperations(envelope, t.project).error().code, 4);
    t.project.timeline.reset();
    // The envelope still holds the unknown ID, so code 3 shows that the timeline is checked before
    // the clips.
    EXPECT_EQ(applyingProjectChatOperations(envelope, t.project).error().code, 3);
}

} // namespace
} // namespace frambolt
