/*
 * Exercises reading and writing of whole project documents, including the caption position update
 * that is applied while reading. Stored fixtures pin the exact text form, and small documents
 * assembled in code cover single rules by changing one thing in a valid document. Decoding turns
 * bytes into a project or an error, and encoding does the reverse. Several tests chain the two to
 * show that a load followed by a save is stable. Whether a decoded project makes sense, for
 * example its version number, is not judged at this stage.
 */
#include "project/zel_project_service.h"

#include "zel_project_test_support.h"

#include "core/atomic_file.h"
#include "support/fixtures.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace frambolt {
namespace {

using test::minimalEditorStateJson;
using test::minimalProjectJson;

// Returns empty bytes when the file cannot be read. Empty input does not decode, so the ASSERT on
// the decode result in the calling test ends that test.
QByteArray fixture(const char* name)
{
    const QString path = test::fixturePath(QStringLiteral("project/") + QLatin1String(name));
    auto bytes = readWholeFile(path);
    EXPECT_TRUE(bytes) << path.toStdString();
    return bytes.value_or(QByteArray());
}

// True when every object's keys appear in ascending order in the text itself.
bool keysSortedInText(const nlohmann::ordered_json& value)
{
    // Needs the ordered JSON type, which keeps members in the order of the text. The default type
    // sorts its keys and would make this check pass for any input.
    if (value.is_object()) {
        std::string previous;
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first && !(previous < it.key()))
                return false;
            previous = it.key();
            first = false;
            // Descends into the value before moving to the next key, so one unsorted object at any
            // depth makes the whole result false.
            if (!keysSortedInText(it.value()))
                return false;
        }
    } else if (value.is_array()) {
        for (const auto& item : value) {
            if (!keysSortedInText(item))
                return false;
        }
    }
    // Reached by strings, numbers, booleans and null as well, which have no keys to order.
    return true;
}

// Follows one document through decode, encode, decode and encode. The handwritten input may be
// untidy; from the first encode onwards the text must no longer change.
TEST(ZelProjectService, GoldenDocumentIsByteStable)
{
    const ZelProjectService service;
    auto decoded = service.decodeProject(fixture("handwritten.zel"));
    ASSERT_TRUE(decoded);
    auto first = service.encodedData(*decoded);
    ASSERT_TRUE(first);
    auto again = service.decodeProject(*first);
    ASSERT_TRUE(again);
    // Compares the records, which shows that the first encode lost nothing the project holds.
    EXPECT_EQ(*again, *decoded);
    auto second = service.encodedData(*again);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    // Pins the exact output, spacing and key order included. A deliberate change to the written
    // form needs a new golden.zel.
    EXPECT_EQ(*first, fixture("golden.zel"));

    const QString text = QString::fromUtf8(*first);
    EXPECT_TRUE(keysSortedInText(nlohmann::ordered_json::parse(first->toStdString())));
    // Dates in UTC with whole seconds; the +01:00 and -02:00 inputs are converted.
    EXPECT_TRUE(text.contains(QStringLiteral("\"savedAt\": \"2025-03-01T09:30:00Z\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"processedAt\": \"2025-03-01T11:20:00Z\"")));
    // Looks for a time whose seconds are followed by something other than Z. It would match the
    // plus sign in T10:30:00+01:00 and the dot in T09:30:00.750Z, so both offsets and fractions
    // are ruled out for the whole text.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("T\\d\\d:\\d\\d:\\d\\d[^Z]"))));
    // UUIDs upper case although the input had them in lower case.
    EXPECT_TRUE(text.contains(QStringLiteral("6F1C2B3A-9D4E-4F5A-8B6C-7D8E9F0A1B2C")));
    const QRegularExpression uuid(
        QStringLiteral("[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}"));
    // Walks through all UUIDs in the text, so nested ones such as clip and annotation identifiers
    // are covered along with the project's own.
    for (const auto& match : uuid.globalMatch(text))
        EXPECT_EQ(match.captured(), match.captured().toUpper());
    // Unknown keys are dropped; file URLs stay percent-encoded.
    EXPECT_FALSE(text.contains(QStringLiteral("futureKey")));
    EXPECT_FALSE(text.contains(QStringLiteral("\"unknown\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("file:///home/user/Movies/My%20Recording.mov")));
}

// The byte comparison cannot tell whether a value landed in the right field, so this test reads
// selected values from different depths of the golden document.
TEST(ZelProjectService, GoldenDocumentHoldsWhatWasStored)
{
    auto project = ZelProjectService().decodeProject(fixture("golden.zel"));
    ASSERT_TRUE(project);
    // The stored URL has %20 in the file name; converting it to a local path turns that into a
    // space.
    EXPECT_EQ(project->sourceURL.toLocalFile(),
              QStringLiteral("/home/user/Movies/My Recording.mov"));
    EXPECT_EQ(project->mediaType, EditorMediaType::video);
    ASSERT_TRUE(project->timeline);
    ASSERT_EQ(project->timeline->tracks.size(), 5u);
    // Tracks are addressed by their position in the document: index 0 is the screen track here and
    // index 2 the audio track.
    const TimelineClip& screen = project->timeline->tracks[0].clips.at(0);
    EXPECT_EQ(screen.zoomPlaybackRate, 1.5);
    ASSERT_TRUE(screen.editorState);
    EXPECT_EQ(screen.editorState->backgroundModeRawValue, QStringLiteral("Color"));
    const TimelineClip& audio = project->timeline->tracks[2].clips.at(0);
    EXPECT_EQ(audio.audioProcessingMetadata->processorRawValue, QStringLiteral("cleanvoice"));
    EXPECT_EQ(project->editorState.annotations.size(), 3u);
    EXPECT_EQ(project->projectChat->messages.size(), 2u);
    EXPECT_EQ(project->projectPublish->framboltShareHistory.at(0).maxViews, 20);
}

// Makes a text annotation in which only role and position matter to the caption update. The other
// members get fixed values, apart from a random identifier that keeps the annotations distinct. An
// empty role means that none is stored.
ZelAnnotation textAnnotation(std::optional<QString> role, double x, double y)
{
    ZelAnnotation a{};
    a.id = QUuid::createUuid();
    a.toolRawValue = QStringLiteral("text");
    a.roleRawValue = std::move(role);
    a.geometry = ZelAnnotationGeometry::text({x, y}, QStringLiteral("Hi"));
    a.color = {1, 1, 1, 1};
    a.lineWidth = 2;
    return a;
}

TEST(ZelProjectService, CaptionMigrationTable)
{
    const QString caption = QStringLiteral("caption");
    // The current default height for captions. The update writes this value, and an annotation
    // already there is left alone.
    constexpr double moved = 0.9725925925925926;
    // A caption moves only if its role is "caption", x is at the centre and y is at one of three
    // former default heights. The near misses show how tight the match is: x off by 0.0000009
    // still counts, while y off by 0.000001 does not. Anything else is taken as placed by the user
    // and must keep its position.
    const struct {
        const char* label;
        ZelAnnotation annotation;
        bool expectMoved;
    } cases[] = {
        {"upper old default", textAnnotation(caption, 0.5, 0.8892592592592593), true},
        {"middle old default", textAnnotation(caption, 0.5, 0.9077777777777778), true},
        {"lower old default", textAnnotation(caption, 0.5, 0.9262962962962963), true},
        {"x within tolerance", textAnnotation(caption, 0.5000009, 0.9077777777777778), true},
        {"y 1e-6 away", textAnnotation(caption, 0.5, 0.9077787777777778), false},
        {"x off centre", textAnnotation(caption, 0.4, 0.9077777777777778), false},
        {"no role", textAnnotation(std::nullopt, 0.5, 0.9077777777777778), false},
        {"other role", textAnnotation(QStringLiteral("title"), 0.5, 0.9077777777777778), false},
        {"already current", textAnnotation(caption, 0.5, moved), false},
    };
    // All cases go into one state, so the test also shows that the update keeps the number and
    // order of annotations and treats each on its own.
    ZelEditorState state{};
    for (const auto& c : cases)
        state.annotations.push_back(c.annotation);
    // A caption with rectangle geometry is never moved.
    ZelAnnotation rect = textAnnotation(caption, 0.5, 0.9077777777777778);
    // Has the right role and a former default position, so geometry of another kind is the one
    // thing that sets it apart.
    rect.geometry = ZelAnnotationGeometry::rect({0.5, 0.9077777777777778, 0.2, 0.1});
    state.annotations.push_back(rect);

    const ZelEditorState migrated = ZelProjectService::migratedCaptionDefaults(state);
    // The loop below indexes the updated list by case number, so a different size has to end the
    // test here.
    ASSERT_EQ(migrated.annotations.size(), state.annotations.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Builds the expected result from the original by changing y alone. The row with x at
        // 0.5000009 therefore also checks that x is not snapped to 0.5.
        ZelAnnotation expected = cases[i].annotation;
        if (cases[i].expectMoved)
            expected.geometry.asText()->point.y = moved;
        EXPECT_EQ(migrated.annotations[i], expected) << cases[i].label;
    }
    EXPECT_EQ(migrated.annotations.back(), rect);
    // A second run changes nothing because the new height is not one of the former defaults. That
    // matters because the update runs on each load, also for documents saved after an earlier one.
    EXPECT_EQ(ZelProjectService::migratedCaptionDefaults(migrated), migrated);
}

TEST(ZelProjectService, DecodingMigratesEveryClipStateAndLeavesOthersAlone)
{
    const std::string oldCaption = R"([{"id": "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE",
        "toolRawValue": "text", "roleRawValue": "caption",
        "geometry": {"kind": "text", "point": {"x": 0.5, "y": 0.9077777777777778}, "value": "Hi"},
        "color": {"red": 1, "green": 1, "blue": 1, "alpha": 1}, "lineWidth": 2}])";
    // The same state text serves the project and the clips, so all of them start with a caption at
    // a former default height.
    const std::string state = minimalEditorStateJson(oldCaption);
    // Writes one clip, leaving the editorState member out entirely when withState is false.
    auto clip = [&](const char* id, bool withState) {
        return std::string(R"({"id": ")") + id +
               R"(", "name": "c", "sourceURL": "file:///tmp/a.mov", "startTime": 0,
                 "duration": 1)" +
               (withState ? ", \"editorState\": " + state : "") + "}";
    };
    // Starts with a comma because minimalProjectJson places it directly after the editor state.
    // Two tracks are used so that an update limited to the first track would be noticed.
    const std::string timeline = R"(, "timeline": {"id": "12345678-90AB-CDEF-1234-567890ABCDEF",
        "name": "t", "tracks": [
        {"id": "00000000-0000-4000-8000-000000000001", "kind": "screen", "clips": [)" +
                                 clip("00000000-0000-4000-8000-0000000000A1", true) + "," +
                                 clip("00000000-0000-4000-8000-0000000000A2", false) + R"(]},
        {"id": "00000000-0000-4000-8000-000000000002", "kind": "camera", "clips": [)" +
                                 clip("00000000-0000-4000-8000-0000000000B1", true) + "]}]}";

    // The third place for a state is the project itself, passed as the second argument.
    auto project = ZelProjectService().decodeProject(minimalProjectJson(timeline, state));
    ASSERT_TRUE(project);
    auto yOf = [](const ZelEditorState& s) {
        return s.annotations.at(0).geometry.asText()->point.y;
    };
    EXPECT_EQ(yOf(project->editorState), 0.9725925925925926);
    const auto& tracks = project->timeline->tracks;
    EXPECT_EQ(yOf(*tracks[0].clips[0].editorState), 0.9725925925925926);
    // A clip that had no state must not be given one by the update.
    EXPECT_FALSE(tracks[0].clips[1].editorState);
    EXPECT_EQ(yOf(*tracks[1].clips[0].editorState), 0.9725925925925926);
}

TEST(ZelProjectService, BadInputIsAnInvalidFile)
{
    const std::string state = minimalEditorStateJson();
    // Apart from the first four, each entry is a valid document with one fault, so the reason for
    // refusal is known. Should a replace not find its text, the document stays valid, decodes and
    // trips the ASSERT below. Types are strict, as the quoted and fractional versions show, and
    // names such as "video" are case sensitive. Faults deep inside a track, a chat message or the
    // publish data reject the entire document.
    const QByteArray cases[] = {
        QByteArray("not json"),
        QByteArray(""),
        QByteArray("[1, 2]"),
        QByteArray(R"({"version": 3})"),
        minimalProjectJson().replace("\"version\": 3", "\"version\": \"3\""),
        minimalProjectJson().replace("\"version\": 3", "\"version\": 3.5"),
        minimalProjectJson().replace("\"video\"", "\"movie\""),
        minimalProjectJson().replace("\"video\"", "\"Video\""),
        minimalProjectJson().replace("file:///tmp/a.mov", "http://exa mple.com/%zz"),
        minimalProjectJson().replace("2025-03-01T09:30:00Z", "1 March 2025"),
        minimalProjectJson().replace("\"title\": \"a.zel\"", "\"title\": null"),
        minimalProjectJson().replace("6F1C2B3A-9D4E", "not-a-uuid"),
        minimalProjectJson(", \"extra\": 1", "null"),
        minimalProjectJson(R"(, "timeline": {"id": "12345678-90AB-CDEF-1234-567890ABCDEF",
            "name": "t", "tracks": [{"id": "00000000-0000-4000-8000-000000000001",
            "kind": "subtitle", "clips": []}]})"),
        minimalProjectJson(R"(, "projectChat": {"messages": [{"role": "system", "text": "x",
            "timestamp": "2025-03-01T09:30:00Z"}]})"),
        minimalProjectJson(R"(, "projectPublish": {"keywords": "one"})"),
    };
    const ZelProjectService service;
    for (const QByteArray& bytes : cases) {
        auto result = service.decodeProject(bytes);
        ASSERT_FALSE(result) << bytes.toStdString();
        // Broken syntax, a wrong type and an unknown name all end in the same error, so callers
        // cannot tell them apart from this result.
        EXPECT_EQ(result.error(), ZelProjectServiceError::invalidFile);
        EXPECT_EQ(description(result.error()), QStringLiteral("Invalid .zel file."));
    }
}

TEST(ZelProjectService, AbsentAndNullMembers)
{
    const ZelProjectService service;
    // For these three members null and absent mean the same, and after loading the difference is
    // gone.
    auto project = service.decodeProject(
        minimalProjectJson(R"(, "timeline": null, "projectChat": null, "projectPublish": null)"));
    ASSERT_TRUE(project);
    EXPECT_FALSE(project->timeline);
    EXPECT_FALSE(project->projectChat);
    EXPECT_FALSE(project->projectPublish);
    const Json written = Json::parse(service.encodedData(*project)->toStdString());
    EXPECT_FALSE(written.contains("timeline"));
    EXPECT_FALSE(written.contains("projectChat"));
    EXPECT_FALSE(written.contains("projectPublish"));
    // The eight members of the minimal document and nothing more: the three null members are left
    // out rather than written as null.
    EXPECT_EQ(written.size(), 8u);

    // Without a projectID every load gets a fresh identity.
    const QByteArray withoutID = minimalProjectJson().replace(
        "\"projectID\": \"6F1C2B3A-9D4E-4F5A-8B6C-7D8E9F0A1B2C\",", "");
    // Decodes the same bytes twice to show that the identity is made during the load and not
    // derived from the contents.
    auto a = service.decodeProject(withoutID);
    auto b = service.decodeProject(withoutID);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->projectID.isNull());
    EXPECT_NE(a->projectID, b->projectID);
}

// The decoder keeps the number as it finds it, including 0 and negative values.
// ZelProjectValidator is what turns those away.
TEST(ZelProjectService, AnyVersionDecodesByTheSameRules)
{
    for (const char* version : {"0", "-4", "1", "7"}) {
        auto project = ZelProjectService().decodeProject(
            minimalProjectJson().replace("\"version\": 3", QByteArray("\"version\": ") + version));
        ASSERT_TRUE(project) << version;
        EXPECT_EQ(project->version, std::stoll(version));
    }
}

TEST(ZelProjectService, DatesReadAsInstantsAndWriteWholeSecondsInUTC)
{
    const ZelProjectService service;
    auto utc = service.decodeProject(minimalProjectJson());
    // 10:30 at an offset of +01:00 is 09:30 UTC, the time the unmodified document holds.
    auto offset = service.decodeProject(
        minimalProjectJson().replace("2025-03-01T09:30:00Z", "2025-03-01T10:30:00+01:00"));
    ASSERT_TRUE(utc && offset);
    EXPECT_EQ(utc->savedAt, offset->savedAt);

    ZelProjectFile project = *utc;
    // Adds 750 milliseconds to tell cutting off from rounding: the result must still read
    // 09:30:00, where rounding would give 09:30:01.
    project.savedAt = project.savedAt.addMSecs(750);
    const QByteArray bytes = *service.encodedData(project);
    EXPECT_TRUE(bytes.contains("\"savedAt\": \"2025-03-01T09:30:00Z\""));
}

TEST(ZelProjectService, NonFiniteNumbersFailToEncode)
{
    const ZelProjectService service;
    ZelProjectFile project = *service.decodeProject(minimalProjectJson());
    // Shows that the starting project encodes, so the failures below come from the single number
    // changed in each copy.
    EXPECT_TRUE(service.encodedData(project));

    ZelProjectFile infinite = project;
    infinite.timelineDuration = std::numeric_limits<double>::infinity();
    ZelProjectFile nanInState = project;
    nanInState.editorState.backgroundBlur = std::nan("");
    ZelProjectFile nanInClip = project;
    // The minimal document has no timeline, so one is needed before a clip can be added.
    nanInClip.timeline = TimelineProject::empty(QStringLiteral("t"));
    TimelineClip clip{};
    clip.id = QUuid::createUuid();
    // Identifier and source are filled in so that the duration stays the one bad value in the
    // clip.
    clip.sourceURL = QUrl(QStringLiteral("file:///tmp/a.mov"));
    clip.duration = std::nan("");
    nanInClip.timeline->append(clip, TimelineTrackKind::audio);

    // The bad number sits at the top level, in the editor state and in a clip of a track. Encoding
    // must refuse at each depth, and no partial output is returned.
    for (const ZelProjectFile& bad : {infinite, nanInState, nanInClip}) {
        auto result = service.encodedData(bad);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), ZelProjectServiceError::failedToEncode);
        EXPECT_EQ(description(result.error()), QStringLiteral("Failed to encode project data."));
    }
}

} // namespace
} // namespace frambolt
