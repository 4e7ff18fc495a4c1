// The lenient reading of operation replies and the layout adjustments it expands.

#include "assistant_test_support.h"

#include "editor/model/assistant/layout_adjustment.h"
#include "editor/model/assistant/operation_repair.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::assistantTestId;

// Runs replies that miss the strict format through the lenient repair and compares the operations
// or the error code that come out. Each test gets its own copy of the test project, so it can
// change looks or hide segments before calling the repair, which reads the project as it is at
// that moment. The strict error handed in has a recognisable message, so a test can tell when the
// repair gives it back instead of an error of its own. Later tests call the steps beneath
// directly: merging a partial look, finding the target segments, reading the centring intent and
// moving the position.
class AssistantRepairTest : public ::testing::Test {
protected:
    test::AssistantTestProject t = test::assistantTestProject();
    const ProjectChatOperationError strict{0, QStringLiteral("strict")};

    std::expected<ProjectChatOperationEnvelope, ProjectChatOperationError>
    repair(const QString& reply)
    {
        return repairedProjectChatOperations(reply, t.project, strict);
    }
    QString first() const { return assistantTestId(t.screen[0]); }
};

TEST_F(AssistantRepairTest, ShapesTheModelWritesBecomeOperations)
{
    struct Case {
        QString reply;
        std::optional<QString> mode;
    };
    const QString id = first();
    // The shapes differ but carry the same ID and the same one-field look, so one set of
    // expectations serves them all. The type name is matched after hyphens and capitals are evened
    // out, and "clipId" serves as well as "clipID".
    const Case cases[] = {
        // A bare array, no mode.
        {QStringLiteral(
             R"([{"type": "replace_clip_editor_state", "clipID": "%1", "editorState": {"paddingAmount": 3}}])")
             .arg(id),
         std::nullopt},
        // One operation without an "operations" list keeps its mode.
        {QStringLiteral(
             R"({"mode": "m", "type": "Replace-Clip-Editor-State", "clipId": "%1", "editorState": {"paddingAmount": 3}})")
             .arg(id),
         QStringLiteral("m")},
        // Nested under its type name.
        {QStringLiteral(
             R"({"replace_clip_editor_state": {"clipId": "%1", "editorState": {"paddingAmount": 3}}})")
             .arg(id),
         std::nullopt},
        // Type under another key, with hyphens and capitals.
        {QStringLiteral(
             R"({"operations": [{"operation": "REPLACE-CLIP-EDITOR-STATE", "clipID": "%1", "editorState": {"paddingAmount": 3}}]})")
             .arg(id),
         std::nullopt},
    };
    for (const Case& c : cases) {
        auto envelope = repair(c.reply);
        ASSERT_TRUE(envelope) << c.reply.toStdString() << ": "
                              << envelope.error().message.toStdString();
        // Checked before the indexing below, since an empty list would make operations[0] invalid.
        ASSERT_EQ(envelope->operations.size(), 1u);
        EXPECT_EQ(envelope->operations[0].clipID, t.screen[0]);
        EXPECT_EQ(envelope->operations[0].editorState.paddingAmount, 3);
        // The mode is passed on as written and stays empty when the reply has none; no default is
        // filled in.
        EXPECT_EQ(envelope->mode, c.mode) << c.reply.toStdString();
    }
}

TEST_F(AssistantRepairTest, FailuresCarryTheirCodesAndTheLastCandidateWins)
{
    struct Case {
        QString reply;
        int code;
    };
    const QString id = first();
    // A well-formed ID that belongs to no segment of the project, so the failure is about the
    // lookup and not the format.
    const QString stranger = assistantTestId(QUuid::createUuid());
    // The codes separate the stages. An entry with no usable type gives 12, an absent look 13, a
    // look that is not an object 14, an ID not in the project 15 and an unreadable ID 17. Where
    // the strict decoder moves on from "abc" to "clipId", the repair stops at the first key
    // present. A layout that names no target ends in 21.
    const Case cases[] = {
        {QStringLiteral(R"({"operations": []})"), 2},
        {QStringLiteral(R"({"operations": [{"foo": 1}]})"), 12},
        {QStringLiteral(R"({"type": "replace_clip_editor_state", "clipID": "%1"})").arg(id), 13},
        {QStringLiteral(R"({"type": "replace_project_editor_state", "editorState": 4})"), 14},
        {QStringLiteral(
             R"({"type": "replace_clip_editor_state", "clipID": "%1", "editorState": {}})")
             .arg(stranger),
         15},
        // A present but unreadable "clipID" hides a valid "clipId".
        {QStringLiteral(
             R"({"type": "replace_clip_editor_state", "clipID": "abc", "clipId": "%1", "editorState": {}})")
             .arg(id),
         17},
        {QStringLiteral(R"({"type": "replace_source_caption_segments", "segments": []})"), 18},
        {QStringLiteral(R"({"type": "explode"})"), 18},
        {QStringLiteral(R"({"type": "zoom", "clipID": "%1", "percent": 150})").arg(id), 20},
        {QStringLiteral(R"({"type": "layout", "center": true})"), 21},
        // Arrays of anything but objects leave the strict error in place.
        {QStringLiteral("[1, 2]"), 0},
        {QStringLiteral("5"), 0},
    };
    // Each reply must fail, and the assertion has to come before error() is read.
    for (const Case& c : cases) {
        auto envelope = repair(c.reply);
        ASSERT_FALSE(envelope) << c.reply.toStdString();
        EXPECT_EQ(envelope.error().code, c.code)
            << c.reply.toStdString() << ": " << envelope.error().message.toStdString();
    }
    // Beyond the code 0, the message shows that the caller's own error came back unchanged.
    EXPECT_EQ(repair(QStringLiteral("[1]")).error().message, QStringLiteral("strict"));
    // The type is quoted as the model wrote it, capital included, although matching ignores case.
    EXPECT_EQ(repair(QStringLiteral(R"({"type": "Explode"})")).error().message,
              QStringLiteral("Nimbra returned unsupported operation type \"Explode\". Supported "
                             "operation types are replace_clip_editor_state, "
                             "replace_project_editor_state, and replace_source_caption_segments."));

    // The whole text fails (code 13), the object inside it succeeds and brings its mode.
    const QString reply =
        QStringLiteral(
            R"(Try {"mode": "fixed", "type": "replace_clip_editor_state", "clipID": "%1", "editorState": {"cornerRadius": 9}} {"x": "y")")
            .arg(id);
    // The second object is left open at the end of the text. That must not keep the first,
    // complete one from being read.
    auto envelope = repair(reply);
    ASSERT_TRUE(envelope) << envelope.error().message.toStdString();
    EXPECT_EQ(envelope->mode, QStringLiteral("fixed"));
}

TEST_F(AssistantRepairTest, APartialLookChangesOnlyWhatItNames)
{
    // The second segment has no look of its own: the project's look is the base.
    auto envelope = repair(
        QStringLiteral(
            R"({"type": "replace_clip_editor_state", "clipID": "%1", "editorState": {"mediaZoomPercent": 180}})")
            .arg(assistantTestId(t.screen[1])));
    ASSERT_TRUE(envelope);
    // Starting from the project's look and changing one field makes the comparison cover the whole
    // state: a field reset to its default by the merge would show up here.
    ZelEditorState expected = t.project.editorState;
    expected.mediaZoomPercent = 180;
    EXPECT_EQ(envelope->operations[0].editorState, expected);

    // Annotations merge by "id"; new or id-less ones are appended.
    const ZelEditorState base = *test::assistantTestFind(t.project, t.screen[0])->editorState;
    // The caption is named by its real ID and brings nothing but new geometry, so the rest has to
    // come from the base. The second annotation has a fresh ID and nothing to inherit, which is
    // why it spells out its tool, colour and line width.
    const QString captionID = assistantTestId(base.annotations[0].id);
    auto merged = projectChatMergedEditorState(
        base, parseAssistantJson(QStringLiteral(R"({"annotations": [
            {"id": "%1", "geometry": {"kind": "text", "value": "Hi", "point": {"x": 0.5, "y": 0.9}}},
            {"id": "%2", "toolRawValue": "text", "geometry": {"kind": "text", "value": "New", "point": {"x": 0, "y": 0}},
             "color": {"red": 1, "green": 1, "blue": 1, "alpha": 1}, "lineWidth": 1}]})")
                                     .arg(captionID, assistantTestId(QUuid::createUuid())))
                  .value());
    ASSERT_TRUE(merged) << merged.error().message.toStdString();
    // The base holds two captions: one is updated in place and the new layer is added, 2 + 1 = 3.
    // The order of the old ones is kept, so the new one is at index 2.
    ASSERT_EQ(merged->annotations.size(), 3u);
    EXPECT_EQ(merged->annotations[0].geometry.asText()->value, QStringLiteral("Hi"));
    EXPECT_EQ(merged->annotations[0].fontSize, base.annotations[0].fontSize);
    EXPECT_EQ(merged->annotations[2].geometry.asText()->value, QStringLiteral("New"));
}

TEST_F(AssistantRepairTest, AChangedTextContentFollowsIntoTheLayersThatShowedIt)
{
    // The content field and the text layers are separate copies of the same words. A reply that
    // changes the field alone would leave the old words on screen, so the merge carries the change
    // into the layers that matched the old content.
    ZelEditorState base = t.project.editorState;
    base.textAnnotationContent = QStringLiteral("Hello world");
    // Differs from the content in case and spacing and still counts as showing it.
    ZelAnnotation shown = test::assistantTestText(QStringLiteral("hello   WORLD"));
    ZelAnnotation other = test::assistantTestText(QStringLiteral("Keep me"));
    ZelAnnotation hidden = test::assistantTestText(QStringLiteral("Hello world"));
    // The text matches exactly, so being hidden is the one thing that keeps this layer from being
    // rewritten.
    hidden.isHidden = true;
    base.annotations = {shown, other, hidden};
    // Captures the base by reference, so the calls after the layers are swapped below see the new
    // ones.
    const auto withContent = [&](const char* text) {
        return projectChatMergedEditorState(
                   base, parseAssistantJson(QStringLiteral(R"({"textAnnotationContent": "%1"})")
                                                .arg(QLatin1String(text)))
                             .value())
            .value();
    };
    // Case and spacing alone are no change.
    EXPECT_EQ(withContent("HELLO  world").annotations, base.annotations);
    const ZelEditorState changed = withContent("Bonjour");
    EXPECT_EQ(changed.annotations[0].geometry.asText()->value, QStringLiteral("Bonjour"));
    EXPECT_EQ(changed.annotations[1].geometry.asText()->value, QStringLiteral("Keep me"));
    EXPECT_EQ(changed.annotations[2].geometry.asText()->value, QStringLiteral("Hello world"));

    // No layer showed the old text: the only visible text layer takes it.
    base.annotations = {other, hidden};
    // "Keep me" does not match the old content. It is replaced here because it is the one visible
    // text layer, whereas above a matching layer took the change and it was left alone.
    EXPECT_EQ(withContent("Bonjour").annotations[0].geometry.asText()->value,
              QStringLiteral("Bonjour"));
}

TEST_F(AssistantRepairTest, ALayoutAdjustmentCentresTheNamedAxisOfItsTarget)
{
    // Both axes start off centre. The vertical values have to move and the horizontal ones have to
    // stay, so a mix-up of the axes shows on either side.
    ZelEditorState look = t.project.editorState;
    look.mediaContainerPositionRawValue = QStringLiteral("bottomLeft");
    look.mediaZoomAnchorX = 0.2;
    look.mediaZoomAnchorY = 0.9;
    look.mediaZoomOffsetX = 40;
    look.mediaZoomOffsetY = 50;
    ZelZoomKeyframe keyframe;
    keyframe.anchorX = 0.1;
    keyframe.anchorY = 0.8;
    keyframe.offsetY = 60;
    keyframe.zoomPercent = 950; // outside the keyframe bounds
    look.mediaZoomKeyframes = {keyframe};
    // The look must be in the project before the repair runs, because the operation is built from
    // the segment's current look.
    t.project.timeline->tracks[0].clips[2].editorState = look;

    // The entry has no type; the centring key is enough to mark it as a layout adjustment.
    auto envelope =
        repair(QStringLiteral(R"({"operations": [{"center_vertical": true, "clipID": "%1"}]})")
                   .arg(assistantTestId(t.screen[2])));
    ASSERT_TRUE(envelope) << envelope.error().message.toStdString();
    const ZelEditorState& state = envelope->operations.at(0).editorState;
    // The position name is changed in its vertical half alone: "bottomLeft" becomes "centerLeft".
    // Centring an axis also means an anchor of 0.5 and an offset of 0, or the media would still
    // sit off centre.
    EXPECT_EQ(state.mediaContainerPositionRawValue, QStringLiteral("centerLeft"));
    EXPECT_EQ(state.mediaZoomAnchorY, 0.5);
    EXPECT_EQ(state.mediaZoomOffsetY, 0);
    EXPECT_EQ(state.mediaZoomAnchorX, 0.2);
    EXPECT_EQ(state.mediaZoomOffsetX, 40);
    ASSERT_EQ(state.mediaZoomKeyframes.size(), 1u);
    // The keyframe is edited in place and keeps its ID. Keyframes need the same centring as the
    // look itself, as they hold anchors and offsets of their own.
    EXPECT_EQ(state.mediaZoomKeyframes[0].id, keyframe.id);
    EXPECT_EQ(state.mediaZoomKeyframes[0].anchorY, 0.5);
    EXPECT_EQ(state.mediaZoomKeyframes[0].offsetY, 0);
    EXPECT_EQ(state.mediaZoomKeyframes[0].anchorX, 0.1);
    // Rebuilding the look also brings the zoom back into bounds, from 950 down to 300.
    EXPECT_EQ(state.mediaZoomKeyframes[0].zoomPercent, 300);
}

TEST_F(AssistantRepairTest, LayoutTargetsComeFromIDsNamesRangesOrTheLastSequence)
{
    const TimelineProject& timeline = *t.project.timeline;
    struct Case {
        QString adjustment;
        std::optional<int> screen; // index of the chosen segment; none: error 21
    };
    // A range may use a hyphen, an en dash or "to". "20-10" runs backwards and is passed over, so
    // "time" decides. A start of 5 with a duration of 3 means 5 to 8. An unreadable "startTime"
    // hides "startSeconds", which leaves no range and gives 21. Names are percent-decoded, ignore
    // case and may match in part. In a list of IDs an unreadable entry is skipped.
    const Case cases[] = {
        {QStringLiteral(R"({"clipRange": "12.5–20"})"), 1},
        {QStringLiteral(R"({"clipRange": "20-10", "time": "0 to 10"})"), 0},
        {QStringLiteral(R"({"startTime": 5, "duration": 3})"), 0},
        {QStringLiteral(R"({"startTime": "x", "startSeconds": 21, "endTime": 29})"), std::nullopt},
        {QStringLiteral(R"({"start": 21, "end": 29})"), 2},
        {QStringLiteral(R"({"clipName": "main%20PART"})"), 1},
        {QStringLiteral(R"({"clipName": "Main"})"), 1},
        {QStringLiteral(R"({"target_sequence": "last"})"), 2},
        {QStringLiteral(R"({"note": "the final sequence"})"), 2},
        {QStringLiteral(R"({"clipIDs": ["nope", "%1"]})").arg(assistantTestId(t.screen[1])), 1},
        {QStringLiteral(R"({"center": true})"), std::nullopt},
    };
    for (const Case& c : cases) {
        auto ids = projectChatTargetClipIDs(parseAssistantJson(c.adjustment).value(), timeline);
        if (!c.screen) {
            ASSERT_FALSE(ids) << c.adjustment.toStdString();
            EXPECT_EQ(ids.error().code, 21);
            continue;
        }
        ASSERT_TRUE(ids) << c.adjustment.toStdString();
        // Compares the whole list, so a neighbour that merely touches the range must not be
        // included: 12.5 to 20 yields one segment.
        EXPECT_EQ(*ids, std::vector<QUuid>{t.screen[*c.screen]}) << c.adjustment.toStdString();
    }

    // A hidden segment is never the last sequence or a name match, but a range still finds it.
    t.project.timeline->tracks[0].clips[2].isHidden = true;
    // value() throws if no target is found, so a failed lookup ends the test instead of reading a
    // missing first element.
    const auto target = [&](const char* adjustment) {
        return projectChatTargetClipIDs(parseAssistantJson(QString::fromUtf8(adjustment)).value(),
                                        *t.project.timeline)
            .value()
            .front();
    };
    EXPECT_EQ(target(R"({"target": "last one"})"), t.screen[1]);
    // The name finds nothing while its segment is hidden, so the search goes on to the time range.
    EXPECT_EQ(target(R"({"clipName": "outro", "time": "20-30"})"), t.screen[2]);
}

TEST_F(AssistantRepairTest, IntentAndPlacementRules)
{
    const auto intent = [](const char* adjustment) {
        return projectChatHighLevelAdjustmentIntent(
            parseAssistantJson(QString::fromUtf8(adjustment)).value());
    };
    // The first flag is the vertical axis and the second the horizontal. "left" speaks of the
    // horizontal axis, so that one alone is set, while true sets both.
    EXPECT_EQ(intent(R"({"type": "layout", "center": "left"})"),
              (ProjectChatLayoutIntent{false, true}));
    EXPECT_EQ(intent(R"({"type": "layout", "center": true})"),
              (ProjectChatLayoutIntent{true, true}));
    // A layout that asks for no centring still counts as an adjustment and gives the default
    // intent.
    EXPECT_EQ(intent(R"({"type": "layout", "fit": true})"), (ProjectChatLayoutIntent{}));

    const auto centred = [](std::optional<QString> raw, bool v, bool h) {
        return projectChatCenteredMainMediaPositionRawValue(raw, v, h);
    };
    // The name is read as a vertical and a horizontal half, and the flagged half becomes the
    // centre: "bottomRight" turns into "centerRight" or "bottomCenter". Centring both halves gives
    // no name at all, and neither does a missing or unknown position.
    EXPECT_EQ(centred(QStringLiteral("bottomRight"), true, false), QStringLiteral("centerRight"));
    EXPECT_EQ(centred(QStringLiteral("bottomRight"), false, true), QStringLiteral("bottomCenter"));
    EXPECT_EQ(centred(QStringLiteral("topRight"), true, true), std::nullopt);
    EXPECT_EQ(centred(std::nullopt, true, false), std::nullopt);
    EXPECT_EQ(centred(QStringLiteral("nowhere"), false, true), std::nullopt);

    // Works on a copy without a timeline. With one, this same adjustment fails with 21 for want of
    // a target, so 19 shows that the timeline is checked first.
    ZelProjectFile noTimeline = t.project;
    noTimeline.timeline.reset();
    EXPECT_EQ(
        projectChatRepairedHighLevelAdjustmentOperations(
            parseAssistantJson(QStringLiteral(R"({"type": "layout", "center": true})")).value(),
            noTimeline)
            .error()
            .code,
        19);
}

} // namespace
} // namespace frambolt
