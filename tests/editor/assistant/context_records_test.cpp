// What the assistant's JSON context names: which clips an edit request focuses on, the texts
// and captions it lists, how the records encode, and which record a request carries.

#include "assistant_test_support.h"

#include "editor/model/assistant/assistant_json.h"
#include "editor/model/assistant/project_chat_context_records.h"
#include "editor/model/assistant/project_chat_request_payload.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::assistantTestCaption;
using test::assistantTestClip;
using test::assistantTestText;

// Each test gets a new project and a reading made from it. The reading owns a copy of the
// timeline, so the helpers below change what the assistant sees and leave the project as it was
// built; tests that compare with the encoded project depend on this.
class AssistantContextRecords : public ::testing::Test {
protected:
    AssistantContextRecords()
    {
        reading.projectTitleStem = QStringLiteral("Demo");
        reading.sourceURL = t.project.sourceURL;
        // Inside the second segment, which runs from 10 s to 20 s.
        reading.playbackTime = 12.5;
        reading.timelineDuration = 30;
        reading.timeline = *t.project.timeline;
        reading.currentEditorState = t.project.editorState;
    }

    // The reference leads into the reading, so changes made through it stay. The kind must be
    // present, since the search result is dereferenced unchecked.
    TimelineTrack& track(TimelineTrackKind kind)
    {
        return *std::ranges::find(reading.timeline.tracks, kind, &TimelineTrack::kind);
    }
    TimelineClip& screen(int i) { return track(TimelineTrackKind::screen).clips[std::size_t(i)]; }
    // Puts a caption of the audio clip on a segment.
    void captionAudioOn(int segment)
    {
        // Starts from the project's look, so a look the segment already had is replaced along with
        // its annotations. For segment 1 the caption runs from 11 s to 12 s, inside that segment.
        ZelEditorState look = t.project.editorState;
        look.annotations = {assistantTestCaption(t.audio, QStringLiteral("On %1").arg(segment),
                                                 segment * 10.0 + 1, 1)};
        screen(segment).editorState = look;
    }
    // Keeps the order of the focus clips, so comparing the result checks order as well as
    // membership.
    std::vector<QUuid> focusIDs(const ProjectChatFocusedEditContext& record)
    {
        std::vector<QUuid> ids;
        for (const auto& clip : record.focusClips)
            ids.push_back(clip.clipID);
        return ids;
    }

    test::AssistantTestProject t = test::assistantTestProject();
    ProjectChatEditorReading reading;
};

TEST(AssistantGraphemes, CountsUserPerceivedCharacters)
{
    // The counts differ from the string lengths on purpose. The text with the thumb is 8 UTF-16
    // units, because the emoji and its skin tone take two units each, yet it counts 5. In the
    // fourth row the first CR stands alone and the second joins the LF, which with the tab makes
    // 3.
    const struct {
        QString text;
        qsizetype count;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("{\"a\": 1}"), 8},
        {QStringLiteral("a\r\nb\n\r"), 5}, // CR LF is one cluster, LF CR two
        {QStringLiteral("\r\r\n\t"), 3},
        {QStringLiteral("e\u0301 ok"), 4},               // a combining mark joins its base
        {QStringLiteral("hi \U0001F44D\U0001F3FD!"), 5}, // an emoji with its skin tone
    };
    for (const auto& c : cases)
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text.toStdString();
}

// All three records go through the same encoder and are then parsed again, so the checks are made
// on the text that results and not on the structs.
TEST_F(AssistantContextRecords, TheThreeRecordsEncodeSortedWithoutNullsAndWithUpperCaseIDs)
{
    // The first segment shows two captions, so one selection is enough for both a caption record
    // and a surgical record.
    reading.selectedScreenClipID = t.screen[0];
    const auto caption = projectChatCaptionEditContext(reading, t.project);
    const auto surgical =
        projectChatFocusedEditContext(reading, QStringLiteral("zoom in"), t.project);
    // Both records are optional and are dereferenced in the table below, so the test has to stop
    // here if either is absent.
    ASSERT_TRUE(caption && surgical);
    const struct {
        const char* schema;
        std::optional<QString> text;
    } records[] = {
        {kProjectChatConversationSchema,
         projectChatEncodedJSON(toJson(projectChatConversationContext(reading)))},
        {kProjectChatCaptionSchema, projectChatEncodedJSON(toJson(*caption))},
        {kProjectChatSurgicalSchema, projectChatEncodedJSON(toJson(*surgical))},
    };
    // Matches only UUIDs without upper-case letters; a single A to F in capitals is enough for no
    // match.
    const QRegularExpression lowerUUID(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    for (const auto& record : records) {
        SCOPED_TRACE(record.schema);
        ASSERT_TRUE(record.text);
        const auto parsed = parseAssistantJson(*record.text);
        ASSERT_TRUE(parsed && parsed->is_object());
        EXPECT_EQ((*parsed)["schema"], record.schema);
        std::vector<std::string> keys;
        for (const auto& [key, value] : parsed->items())
            keys.push_back(key);
        EXPECT_TRUE(std::ranges::is_sorted(keys));
        // Searches the whole text, values included, so a name or prompt containing this word would
        // also fail here.
        EXPECT_FALSE(record.text->contains(QStringLiteral("null")));
        EXPECT_FALSE(record.text->contains(lowerUUID));
    }
    const auto conversation = parseAssistantJson(*records[0].text).value();
    // The reading has no file path, so a fixed phrase takes its place.
    EXPECT_EQ(conversation["projectFilePath"], "Unsaved autosave project");
    // The record is built from the reading alone, which holds the stem "Demo"; the extension is
    // added to it.
    EXPECT_EQ(conversation["projectTitle"], "Demo.zel");
    EXPECT_EQ(conversation["requestMode"], "conversation");
    const auto surgicalJson = parseAssistantJson(*records[2].text).value();
    EXPECT_EQ(surgicalJson["primaryTargetClipID"], uuidString(t.screen[0]).toStdString());
    // Just the file name: the folder from the clip's URL is left out of the record.
    EXPECT_EQ(surgicalJson["focusClips"][0]["sourceURL"], "screen.mov");
    EXPECT_EQ(surgicalJson["projectBaseline"]["paddingAmount"], 10);
    // An option that the look does not set is left out as a key.
    EXPECT_FALSE(surgicalJson["projectBaseline"].contains("sceneTransitionStyleRawValue"));
    EXPECT_EQ(surgicalJson["supportedOperations"].size(), 3u);
}

TEST_F(AssistantContextRecords, CaptionTargetsFollowTheSelection)
{
    // A selected segment without captions of its own still gives one empty target.
    reading.selectedScreenClipID = t.screen[1];
    auto record = projectChatCaptionEditContext(reading, t.project);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->captionTargets.size(), 1u);
    EXPECT_TRUE(record->captionTargets[0].currentCaptions.empty());
    EXPECT_EQ(record->primaryTargetKindRawValue, QStringLiteral("screen"));
    EXPECT_FALSE(record->projectBaseline);

    // An audio clip: its captions on the segment that shows them, in time order, ties by ID.
    reading.selectedScreenClipID.reset();
    reading.selectedAudioClipID = t.audio;
    // Copies the look that already holds captions at 1 s and 3 s. With the four added below, the
    // target should list six.
    ZelEditorState look = *screen(0).editorState;
    ZelAnnotation early = assistantTestCaption(t.audio, QStringLiteral(" Early "), 0.5, 0.4);
    ZelAnnotation tieA = assistantTestCaption(t.audio, QStringLiteral("Tie"), 6, 1);
    // Only 0.00005 s after the other one, which is close enough to count as the same start, so the
    // ID decides their order.
    ZelAnnotation tieB = assistantTestCaption(t.audio, QStringLiteral("Tie"), 6.00005, 1);
    ZelAnnotation untimed = assistantTestCaption(t.audio, QStringLiteral("Untimed"), 0, 0);
    untimed.startTime.reset();
    untimed.duration.reset();
    // Put in front and out of time order, so the expected sequence can only come from sorting: 0,
    // 0.5, 1, 3, then the two ties at 6.
    look.annotations.insert(look.annotations.begin(), {tieB, tieA, early, untimed});
    screen(0).editorState = look;
    record = projectChatCaptionEditContext(reading, t.project);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->captionTargets.size(), 1u);
    const auto& captions = record->captionTargets[0].currentCaptions;
    ASSERT_EQ(captions.size(), 6u);
    EXPECT_EQ(captions[0].text, QStringLiteral("Untimed")); // no start counts as 0 …
    EXPECT_EQ(captions[0].startTime, 0);                    // … and takes the clip's start
    EXPECT_EQ(captions[1].text, QStringLiteral(" Early "));
    // The IDs are random, so the winner of the tie is worked out on each run. The ties take
    // positions 4 and 5.
    const bool aFirst = uuidString(tieA.id) < uuidString(tieB.id);
    EXPECT_EQ(captions[4].id, aFirst ? tieA.id : tieB.id);
    EXPECT_EQ(record->captionTargets[0].sourceKindRawValue, QStringLiteral("audio"));
    // The primary target is the segment that holds the captions, not the audio clip that was
    // selected.
    EXPECT_EQ(record->primaryTargetClipID, t.screen[0]);

    // Shown by three segments: no caption record and no surgical record.
    captionAudioOn(1);
    captionAudioOn(2);
    // The first segment still shows its captions, so it counts along with the two added here.
    EXPECT_EQ(projectChatCaptionOwnerScreenClips(reading, t.audio).size(), 3u);
    EXPECT_FALSE(projectChatCaptionEditContext(reading, t.project));
    EXPECT_FALSE(projectChatFocusedEditContext(reading, QStringLiteral("fix captions"), t.project));
}

// Goes through the ways a target is chosen when the request is not about all visible text: by
// playhead, by selected camera clip and by the words of the prompt.
TEST_F(AssistantContextRecords, SurgicalTargetsAreTheSmallestLocalClips)
{
    // Nothing selected: the segment at the playhead, also in a gap.
    reading.playbackTime = 12.5;
    auto record = projectChatFocusedEditContext(reading, QStringLiteral("zoom in"), t.project);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->primaryTargetClipID, t.screen[1]);
    EXPECT_EQ(focusIDs(*record), std::vector<QUuid>{t.screen[1]});
    screen(1).startTime = 11; // a gap from 10 s to 11 s
    // Half a second from the end of the first segment at 10 s and from the start of the second at
    // 11 s. Both are equally near, so either is accepted.
    reading.playbackTime = 10.5;
    record = projectChatFocusedEditContext(reading, QStringLiteral("zoom in"), t.project);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->primaryTargetClipID == t.screen[0] ||
                record->primaryTargetClipID == t.screen[1]);

    // A camera clip: its owner segment for captions, itself for anything else; both in focus.
    reading.selectedCameraClipID = t.camera;
    // The selection is the same in both rows, so the prompt alone moves the primary target. The
    // focus list does not depend on it: the camera clip comes first, then its owner segment.
    const struct {
        const char* prompt;
        QUuid primary;
        const char* kind;
    } cases[] = {{"make the captions bigger", t.screen[0], "screen"},
                 {"zoom in on the camera", t.camera, "camera"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        record = projectChatFocusedEditContext(reading, QString::fromLatin1(c.prompt), t.project);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->primaryTargetClipID, c.primary);
        EXPECT_EQ(record->primaryTargetKindRawValue, QString::fromLatin1(c.kind));
        EXPECT_EQ(focusIDs(*record), (std::vector<QUuid>{t.camera, t.screen[0]}));
        EXPECT_TRUE(record->notes.last().startsWith(
            QStringLiteral("When captions belong to a camera or audio clip")));
    }

    // No screen clip: no surgical record.
    reading.selectedCameraClipID.reset();
    // Camera and audio clips are still in the reading, but they are not enough to build the
    // record.
    track(TimelineTrackKind::screen).clips.clear();
    EXPECT_FALSE(projectChatFocusedEditContext(reading, QStringLiteral("zoom in"), t.project));
}

// Covers both limits: at most 16 clips in focus, and at most 80 texts among their targets.
TEST_F(AssistantContextRecords, VisibleTextRequestsFocusOnSixteenClipsAndEightyTexts)
{
    std::vector<TimelineClip>& clips = track(TimelineTrackKind::screen).clips;
    clips.clear();
    // Twenty clips exceed the limit by four. Each carries a hidden text, one of whitespace only
    // and one real title, so only the title should become a target.
    for (int i = 0; i < 20; ++i) {
        TimelineClip clip =
            assistantTestClip(QStringLiteral("S%1").arg(i), QStringLiteral("s.mov"), i * 2.0, 2);
        ZelEditorState look = t.project.editorState;
        ZelAnnotation hidden = assistantTestText(QStringLiteral("Hidden"));
        hidden.isHidden = true;
        look.annotations = {hidden, assistantTestText(QStringLiteral(" \n ")),
                            assistantTestText(QStringLiteral("Title %1").arg(i))};
        clip.editorState = look;
        clips.push_back(clip);
    }
    // Not the first clip, so that moving the selected clip to the front can be seen.
    reading.selectedScreenClipID = clips[2].id;
    auto record =
        projectChatFocusedEditContext(reading, QStringLiteral("translate the text"), t.project);
    ASSERT_TRUE(record);
    // The selected clip leads, and the other fifteen places go to clips 0, 1 and 3 to 15 in
    // timeline order.
    std::vector<QUuid> expected = {clips[2].id};
    for (int i = 0; i < 16; ++i) {
        if (i != 2)
            expected.push_back(clips[std::size_t(i)].id);
    }
    EXPECT_EQ(focusIDs(*record), expected);
    EXPECT_EQ(record->primaryTargetClipID, clips[2].id);
    EXPECT_TRUE(record->primaryTargetReason.startsWith(
        QStringLiteral("The user is targeting visible text layers")));
    // One text per clip: hidden and blank ones give none.
    ASSERT_EQ(record->textTargets.size(), 16u);
    // Text targets follow the focus order, so the selected clip's title comes before "Title 0".
    EXPECT_EQ(record->textTargets[0].text, QStringLiteral("Title 2"));
    EXPECT_EQ(record->textTargets[0].targetKind, QStringLiteral("textAnnotationGeometry"));
    // The path addresses the annotation by its ID and not by its position in the list.
    EXPECT_EQ(record->textTargets[0].updateField,
              QStringLiteral("editorState.annotations[id=%1].geometry.value")
                  .arg(uuidString(*record->textTargets[0].annotationID)));
    EXPECT_EQ(record->notes.size(), 8);

    // 81 texts in one clip: the first 80; an HTML text with a text geometry gives both.
    ZelEditorState crowded = t.project.editorState;
    // Made by the text builder, so it keeps a text geometry beside its HTML content and yields two
    // targets.
    ZelAnnotation html = assistantTestText(QStringLiteral("Shown"));
    html.toolRawValue = QStringLiteral("html");
    html.htmlContent = QStringLiteral(" <b>Shown</b> ");
    crowded.annotations.push_back(html);
    for (int i = 0; i < 80; ++i)
        crowded.annotations.push_back(assistantTestText(QStringLiteral("T%1").arg(i)));
    // Filled by hand and passed straight to the collector, so this part does not depend on how
    // clips are chosen for focus.
    ProjectChatFocusedClipContext one;
    one.clipID = clips[0].id;
    one.kindRawValue = QStringLiteral("screen");
    one.editorState = crowded;
    const auto targets = projectChatTextTargetContexts({one});
    // The HTML annotation gives 2 candidates and the plain texts 80, together 82, so the last two
    // are dropped.
    ASSERT_EQ(targets.size(), 80u);
    EXPECT_EQ(targets[0].targetKind, QStringLiteral("textAnnotationGeometry"));
    EXPECT_EQ(targets[1].targetKind, QStringLiteral("htmlAnnotationContent"));
    // The surrounding spaces are trimmed, but the markup stays.
    EXPECT_EQ(targets[1].text, QStringLiteral("<b>Shown</b>"));
    // Positions 0 and 1 belong to the HTML annotation, so T0 is at 2 and position 79 holds T77.
    EXPECT_EQ(targets[79].text, QStringLiteral("T77"));
}

// Each row pairs a prompt with the mode, profile and record it should lead to, all with the first
// segment selected.
TEST_F(AssistantContextRecords, TheRequestCarriesTheRecordOfItsRow)
{
    reading.selectedScreenClipID = t.screen[0];
    const struct {
        const char* prompt;
        bool update;
        ProjectChatRequestMode mode;
        ProjectChatPromptProfile profile;
        const char* schema; // none: the whole project
    } cases[] = {
        {"What is this video about?", false, ProjectChatRequestMode::conversationContext,
         ProjectChatPromptProfile::conversation, kProjectChatConversationSchema},
        {"Make captions one word per line", true, ProjectChatRequestMode::focusedOperations,
         ProjectChatPromptProfile::captionSegments, kProjectChatCaptionSchema},
        {"Zoom in a bit", true, ProjectChatRequestMode::focusedOperations,
         ProjectChatPromptProfile::focusedOperations, kProjectChatSurgicalSchema},
        {"Add a fade between all clips", true, ProjectChatRequestMode::fullProjectJSON,
         ProjectChatPromptProfile::fullProject, nullptr},
    };
    // Encoded once, as each payload must carry the full project as its base even when its context
    // is a small record.
    const QString project = QString::fromUtf8(ZelProjectService().encodedData(t.project).value());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        const QString prompt = QString::fromLatin1(c.prompt);
        // The payload takes the update flag as an argument, so the row's flag is first checked
        // against what the prompt itself would give.
        ASSERT_EQ(projectChatLikelyRequestsProjectUpdate(prompt), c.update);
        const ProjectChatRequestPayload payload =
            projectChatRequestPayload(reading, t.project, prompt, prompt, c.update);
        EXPECT_EQ(payload.requestMode, c.mode);
        EXPECT_EQ(payload.promptProfile, c.profile);
        // In these rows the preview image goes along only with requests that change the project.
        EXPECT_EQ(payload.includesPreviewImage, c.update);
        EXPECT_EQ(payload.baseProjectJSON, project);
        // A row with a schema sends a small record and the focused summary, and that includes the
        // conversation row. Without a schema the context is the whole project, and the summary
        // also lists the editor's presets.
        if (c.schema) {
            EXPECT_EQ(parseAssistantJson(payload.requestContextJSON).value()["schema"], c.schema);
            EXPECT_TRUE(
                payload.contextSummary.endsWith(QStringLiteral("Mode: focused surgical edit")));
        } else {
            EXPECT_EQ(payload.requestContextJSON, project);
            EXPECT_TRUE(
                payload.contextSummary.contains(QStringLiteral("Editor presets and options:")));
        }
    }

    // An audio clip whose captions three segments show: the whole project.
    reading.selectedScreenClipID.reset();
    reading.selectedAudioClipID = t.audio;
    captionAudioOn(1);
    captionAudioOn(2);
    // The caption and surgical records both refuse three owner segments, so the request falls back
    // to the whole project instead of failing.
    const ProjectChatRequestPayload payload = projectChatRequestPayload(
        reading, t.project, QStringLiteral("fix captions"), QStringLiteral("fix captions"), true);
    EXPECT_EQ(payload.requestMode, ProjectChatRequestMode::fullProjectJSON);
    // The added captions are in the reading only, so the project text encoded earlier is still the
    // right one to compare with.
    EXPECT_EQ(payload.requestContextJSON, project);
}

} // namespace
} // namespace frambolt
