// What the assistant is told about the project in plain text: the sections, their fixed
// formats and the limits that keep them small whatever the project's size.

#include "assistant_test_support.h"

#include "editor/model/assistant/project_chat_context_summary.h"
#include "support/fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::assistantTestClip;

// The project must have a timeline. It is copied, so tests can rearrange the reading without
// touching the project. The playhead at 12.5 s lies in the second segment, and nothing is selected
// at first.
ProjectChatEditorReading summaryReadingOf(const ZelProjectFile& project)
{
    ProjectChatEditorReading reading;
    reading.projectTitleStem = QStringLiteral("Demo");
    reading.projectFilePath = QStringLiteral("/home/me/Projects/Demo.zel");
    reading.sourceURL = project.sourceURL;
    reading.mediaType = project.mediaType;
    reading.playbackTime = 12.5;
    reading.timelineDuration = 30;
    reading.timeline = *project.timeline;
    reading.currentEditorState = project.editorState;
    return reading;
}

// Gives access to the reading's own track. The kind must exist, since the result of the search is
// dereferenced unchecked.
TimelineTrack& summaryTrack(ProjectChatEditorReading& reading, TimelineTrackKind kind)
{
    return *std::ranges::find(reading.timeline.tracks, kind, &TimelineTrack::kind);
}

// Each optional line of a summary appears only when its value says something, and the cases lie
// near or beyond the points where a line comes, goes or is limited.
TEST(AssistantContextSummary, ClipAndAnnotationLinesFollowTheirThresholds)
{
    // A volume of 1.00005 is close enough to 1 for no line, 1.5 is capped at 100%, and 0.004,
    // which is 0.4%, is shown as 0%. The media word comes from the extension in either letter
    // case, and audio files are reported as "image".
    const struct {
        const char* file;
        double volume;
        double offset;
        const char* media;
        const char* volumeLine; // "" for none
        bool offsetLine;
    } cases[] = {
        {"take.MOV", 1.00005, 0, "video", "", false},
        {"take.mp4", 0.5, 2, "video", "- Volume: 50%", true},
        {"voice.m4a", 1.5, 0, "image", "- Volume: 100%", false},
        {"voice.wav", 0.004, 0, "image", "- Volume: 0%", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Start 1 plus duration 2.5 gives the end of 3.50s expected below.
        TimelineClip clip =
            assistantTestClip(QStringLiteral("Clip"), QString::fromLatin1(c.file), 1, 2.5);
        clip.audioVolume = c.volume;
        clip.sourceStartOffset = c.offset;
        const QString text = projectChatClipSummary(clip, QStringLiteral("Selected audio clip"));
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("Selected audio clip: Clip\n- Media: %1 (%2)\n- "
                                           "Timeline: 1.00s-3.50s")
                                .arg(QString::fromLatin1(c.file), QString::fromLatin1(c.media))))
            << text.toStdString();
        // The first character is zero for an empty string, so this asks for a volume line exactly
        // when the row names one.
        EXPECT_EQ(text.contains(QStringLiteral("- Volume:")), *c.volumeLine != 0);
        if (*c.volumeLine) {
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.volumeLine))) << text.toStdString();
        }
        EXPECT_EQ(text.contains(QStringLiteral("- Source offset: 2.00s")), c.offsetLine);
    }

    // The negative duration counts as 0, so the range ends at 2.00s and not at 1.00s. The text is
    // trimmed before it is shown.
    ZelAnnotation note = test::assistantTestText(QStringLiteral("  Hello\n"), 2, -1);
    note.rectFillStyleRawValue = QStringLiteral("sparkles"); // unknown: no fill line
    note.isHidden = true;
    EXPECT_EQ(projectChatAnnotationSummary(note),
              QStringLiteral("Selected annotation: Text\n- Text: Hello\n- Timing: 2.00s-2.00s\n- "
                             "Hidden: yes"));
    // A copy of the note, so it still has the duration of -1. Once the start is cleared, that
    // duration alone gives no timing line.
    ZelAnnotation box = note;
    box.toolRawValue = QStringLiteral("blur");
    // The width of -0.3 is reported as 0.30, while x stays at 0.10.
    box.geometry = ZelAnnotationGeometry::rect(ZelRect{0.1, 0.2, -0.3, 0.4});
    box.rectFillStyleRawValue = QStringLiteral("image");
    // Only the file name of the fill image is expected in the summary, without its folder.
    box.rectFillMediaURL = QUrl::fromLocalFile(QStringLiteral("/tmp/a/b.png"));
    box.startTime.reset();
    box.isHidden.reset();
    EXPECT_EQ(projectChatAnnotationSummary(box),
              QStringLiteral("Selected annotation: Blur Box\n- Rect: x 0.10, y 0.20, w 0.30, h "
                             "0.40\n- Fill: Image\n- Fill media: b.png"));
    // 100 characters against a limit of 80: the first 80 remain, followed by three dots.
    ZelAnnotation longText = test::assistantTestText(QString(100, QLatin1Char('x')));
    EXPECT_TRUE(projectChatAnnotationSummary(longText).endsWith(QString(80, QLatin1Char('x')) +
                                                                QStringLiteral("...")));
}

TEST(AssistantContextSummary, ListsAreShortenedToAFewEntriesAndACount)
{
    const QStringList names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                               QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                               QStringLiteral("G"), QStringLiteral("H")};
    // Eight names with a limit of six leave two, given as a count. A list within the limit gets no
    // such ending.
    EXPECT_EQ(projectChatPresetListSummary(names, 6), QStringLiteral("A, B, C, D, E, F +2 more"));
    EXPECT_EQ(projectChatPresetListSummary(names.mid(0, 2), 6), QStringLiteral("A, B"));
    EXPECT_EQ(projectChatPresetListSummary({}, 6), QString());

    // An empty library gives a full sentence, unlike an empty preset list, which gives an empty
    // string.
    EXPECT_EQ(projectChatMediaLibrarySummary({}, 3),
              QStringLiteral("Shared media library: unavailable or not loaded yet"));
    // The numbers are days of one month. Either date may be left out, which the order of the
    // entries depends on.
    const auto item = [](const char* name, MediaGalleryAssetKind kind, std::optional<int> imported,
                         std::optional<int> modified = {}) {
        MediaGalleryItem it;
        it.url = QUrl::fromLocalFile(QStringLiteral("/lib/") + QString::fromLatin1(name));
        it.kind = kind;
        const auto date = [](int day) {
            return QDateTime(QDate(2026, 1, day), QTime(12, 0), QTimeZone::utc());
        };
        if (imported)
            it.importedDate = date(*imported);
        if (modified)
            it.contentModificationDate = date(*modified);
        return it;
    };
    using K = MediaGalleryAssetKind;
    EXPECT_EQ(projectChatMediaLibrarySummary({item("a.mp3", K::sound, 1)}, 3),
              QStringLiteral("Shared media library:\n- Sound: 1 file(s) [a.mp3]"));
    // Newest first: the import date, else the modification date; undated last.
    const std::vector<MediaGalleryItem> library = {
        item("old.png", K::image, 1),          item("undated.png", K::image, {}),
        item("modified.png", K::image, {}, 9), item("new.png", K::image, 20),
        item("clip.mov", K::video, 3),         item("mid.png", K::image, 5),
    };
    EXPECT_EQ(projectChatMediaLibrarySummary(library, 3),
              QStringLiteral("Shared media library:\n- Image: 5 file(s) [new.png, modified.png, "
                             "mid.png] +2 more\n- Video: 1 file(s) [clip.mov]"));
}

// Clips are listed by start time whatever their stored order, and the limit counts clips, not
// lines.
TEST(AssistantContextSummary, TrackSectionsListTwelveClipsByStartWithTheirTags)
{
    test::AssistantTestProject t = test::assistantTestProject();
    ProjectChatEditorReading reading = summaryReadingOf(t.project);
    std::vector<TimelineClip>& screen = summaryTrack(reading, TimelineTrackKind::screen).clips;
    screen.clear();
    for (int i = 14; i >= 0; --i) // out of order on purpose
        screen.push_back(
            assistantTestClip(QStringLiteral("S%1").arg(i), QStringLiteral("s.mov"), i * 2.0, 2));
    // The loop stored S14 at index 0 and S0 at index 14, so index 12 holds S2.
    const QUuid third = screen[12].id; // S2, 4 s to 6 s
    reading.selectedScreenClipID = third;
    // Falls inside the selected clip, so that one line has to carry both tags.
    reading.playbackTime = 5;
    const QString section = projectChatClipSectionSummary(
        reading, TimelineTrackKind::screen, QStringLiteral("Screen image/video segments"), 12);
    const QStringList lines = section.split(QLatin1Char('\n'));
    // One heading, twelve clips and a last line for the rest.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], QStringLiteral("Screen image/video segments: 15 clip/segment(s)"));
    EXPECT_EQ(lines[1], QStringLiteral("- S0 \u2022 video \u2022 0.00s-2.00s"));
    EXPECT_EQ(lines[3], QStringLiteral("- S2 \u2022 video \u2022 4.00s-6.00s [selected, active]"));
    EXPECT_EQ(lines[12], QStringLiteral("- S11 \u2022 video \u2022 22.00s-24.00s"));
    // 15 clips less the 12 that are listed.
    EXPECT_EQ(lines[13], QStringLiteral("- +3 more"));

    reading.selectedScreenClipID.reset();
    reading.selectedCameraClipID = t.camera;
    // The camera clip also covers the playhead at 5 s, but here its line is tagged as selected
    // only.
    EXPECT_EQ(projectChatClipSectionSummary(reading, TimelineTrackKind::camera,
                                            QStringLiteral("Camera layers"), 12),
              QStringLiteral("Camera layers: 1 clip/segment(s)\n- Camera \u2022 video \u2022 "
                             "0.00s-30.00s [selected]"));
    // First a track without clips, then no such track at all; both must read the same. The helper
    // can't be used for audio after the track is erased, because it needs to find one.
    summaryTrack(reading, TimelineTrackKind::audio).clips.clear();
    EXPECT_EQ(projectChatClipSectionSummary(reading, TimelineTrackKind::audio,
                                            QStringLiteral("Audio"), 12),
              QStringLiteral("Audio: none"));
    std::erase_if(reading.timeline.tracks,
                  [](const TimelineTrack& t) { return t.kind == TimelineTrackKind::audio; });
    EXPECT_EQ(projectChatClipSectionSummary(reading, TimelineTrackKind::audio,
                                            QStringLiteral("Audio"), 12),
              QStringLiteral("Audio: none"));
}

// Selections are added one after another and not cleared, so each new one has to outrank those
// before it: annotation over screen clip, screen clip over audio clip, and a selection over the
// playhead.
TEST(AssistantContextSummary, TheInspectorFocusIsTheFirstSelectionThatApplies)
{
    test::AssistantTestProject t = test::assistantTestProject();
    ProjectChatEditorReading reading = summaryReadingOf(t.project);
    // Nothing selected: the clip under the playhead (12.5 s: "Main Part").
    EXPECT_TRUE(projectChatSelectionSummary(reading).startsWith(
        QStringLiteral("Background inspector with active screen clip: Main Part\n")));
    reading.selectedAudioClipID = t.audio;
    EXPECT_TRUE(projectChatSelectionSummary(reading).startsWith(
        QStringLiteral("Selected audio clip: Voice\n- Media: voice.m4a (image)")));
    reading.selectedScreenClipID = t.screen[0];
    EXPECT_TRUE(projectChatSelectionSummary(reading).startsWith(
        QStringLiteral("Selected screen clip: Intro\n")));
    // The reading holds the annotation itself and not an ID, so it need not belong to a clip of
    // the timeline.
    reading.selectedAnnotation = test::assistantTestText(QStringLiteral("Title"));
    EXPECT_TRUE(projectChatSelectionSummary(reading).startsWith(
        QStringLiteral("Selected annotation: Text\n- Text: Title")));

    // A new reading, because the first one now has three selections that would hide this case.
    ProjectChatEditorReading empty = summaryReadingOf(t.project);
    summaryTrack(empty, TimelineTrackKind::screen).clips.clear();
    EXPECT_EQ(projectChatSelectionSummary(empty),
              QStringLiteral("Background inspector with no active clip"));
}

// Compares both summaries in full with stored files, which catches a change of wording, order or
// spacing that the narrower tests would miss.
TEST(AssistantContextSummary, TheFullAndFocusedSummariesOfTheFixtureMatchTheirGoldenTexts)
{
    test::AssistantTestProject t = test::assistantTestProject();
    ProjectChatEditorReading reading = summaryReadingOf(t.project);
    reading.selectedScreenClipID = t.screen[1];
    // The last entry repeats the prompt that is passed to both summaries below.
    reading.transcript = {{true, QStringLiteral("Make it rounder")},
                          {false, QStringLiteral("Done: corner radius 24.")},
                          {true, QStringLiteral("Now zoom in")}};
    // Three spaces, so that a blank draft can be told from an absent one by its count of 3.
    reading.codeModeText = QStringLiteral("   ");
    MediaGalleryItem song;
    song.url = QUrl::fromLocalFile(QStringLiteral("/lib/song.mp3"));
    song.kind = MediaGalleryAssetKind::sound;
    reading.mediaLibrary = {song};

    const QString full = projectChatContextSummary(reading, QStringLiteral("Now zoom in"));
    const QString focused =
        projectChatFocusedContextSummary(reading, QStringLiteral("Now zoom in"));
    // The rows refer to the two strings above, which therefore have to outlive the loop.
    const struct {
        const char* file;
        const QString& text;
    } goldens[] = {{"assistant/summary_full.txt", full},
                   {"assistant/summary_focused.txt", focused}};
    for (const auto& golden : goldens) {
        SCOPED_TRACE(golden.file);
        const QString path = test::fixturePath(QString::fromLatin1(golden.file));
        // With this variable set, the stored file is overwritten first and then read back, so the
        // comparison only confirms what was just written. The inner block closes the file before
        // it is opened again for reading.
        if (qEnvironmentVariableIsSet("FRAMBOLT_UPDATE_GOLDEN")) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(golden.text.toUtf8());
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // An exact comparison, so a line break that an editor adds at the end of the stored file
        // fails the test.
        EXPECT_EQ(golden.text, QString::fromUtf8(in.readAll()));
        EXPECT_FALSE(golden.text.endsWith(QLatin1Char('\n')));
    }
    // A never-saved project; a blank code-mode text counts its characters here while the base
    // project text ignores it.
    reading.projectFilePath.reset();
    // Only this new call sees the cleared path; the texts made earlier still belong to the saved
    // project.
    EXPECT_TRUE(projectChatContextSummary(reading, std::nullopt)
                    .contains(QStringLiteral("\n\nProject file: Unsaved autosave project\n\n")));
    EXPECT_TRUE(full.endsWith(QStringLiteral("Code Mode draft: 3 characters")));
    EXPECT_TRUE(focused.endsWith(QStringLiteral("\n\nMode: focused surgical edit")));
    EXPECT_FALSE(focused.contains(QStringLiteral("Project file:")));
    // A blank draft counts as no draft, and the encoded project is used instead.
    EXPECT_EQ(projectChatFallbackBaseProjectJSON(QStringLiteral("  \n"), t.project),
              QString::fromUtf8(ZelProjectService().encodedData(t.project).value()));
    // A draft with content is returned as it is, including its leading space.
    EXPECT_EQ(projectChatFallbackBaseProjectJSON(QStringLiteral(" {\"draft\": 1}"), t.project),
              QStringLiteral(" {\"draft\": 1}"));
}

TEST(AssistantContextSummary, LogPreviewsStayOnOneLine)
{
    // Line breaks turn into visible escapes, CR and LF each on its own, and blank text gets a
    // marker. 300 characters with a limit of 220 give 220 and three dots, so the result may be
    // longer than the limit.
    const struct {
        QString text;
        int limit;
        QString preview;
    } cases[] = {
        {QStringLiteral("one\ntwo"), 160, QStringLiteral("one\\ntwo")},
        {QStringLiteral("ends\n"), 160, QStringLiteral("ends\\n")},
        {QStringLiteral("a\r\nb"), 160, QStringLiteral("a\\r\\nb")},
        {QStringLiteral("   "), 160, QStringLiteral("<empty>")},
        {QString(300, QLatin1Char('y')), 220,
         QString(220, QLatin1Char('y')) + QStringLiteral("...")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(projectChatDebugPreview(c.text, c.limit), c.preview) << c.text.toStdString();
}

TEST(AssistantContextSummary, AReplysDigestCountsWhatTheUserWouldSee)
{
    OpenAIProjectChatReply bare;
    bare.assistantMessage = QStringLiteral("Done");
    // Set but empty, and still reported as summary=false, so it is the content that counts and not
    // whether the field has a value.
    bare.proposalSummary = QString();
    // Proposals and tokens that were not set are written as 0, so the line keeps the same fields
    // for each reply.
    EXPECT_EQ(projectChatDebugReplySummary(bare),
              "transport=directOpenAI assistantChars=4 summary=false operationsChars=0 "
              "projectChars=0 tokens=0");

    OpenAIProjectChatReply full;
    full.transport = OpenAIProjectChatTransport::framboltAI;
    // A flag of two code points and an accented letter of two count once each.
    full.assistantMessage = QStringLiteral("Ok \U0001F1EB\U0001F1F7 e\u0301");
    full.proposalSummary = QStringLiteral("Zoom");
    // 17 characters, quotes and brackets included; the digest gives only this length and not the
    // content.
    full.proposedOperationsJSON = QStringLiteral("{\"operations\":[]}");
    full.proposedProjectJSON = QStringLiteral("{}");
    full.totalTokensUsed = 1234;
    EXPECT_EQ(projectChatDebugReplySummary(full),
              "transport=framboltAI assistantChars=6 summary=true operationsChars=17 "
              "projectChars=2 tokens=1234");
}

} // namespace
} // namespace frambolt
