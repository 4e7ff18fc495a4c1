/*
 * Checks which rule a project breaks first and the exact sentence reported for it. Each case
 * starts from a project that passes, edits it and runs the validator. The rules apply in a fixed
 * order: version, duration, expected source, expected media type, missing tracks, duplicate
 * tracks, then the clips. Several cases break two rules at once to pin that order, so moving a
 * check in the validator changes their sentences.
 */
#include "project/zel_project_validator.h"

#include "project/zel_project_service.h"
#include "zel_project_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace frambolt {
namespace {

using Kind = TimelineTrackKind;

// The minimal document decodes without a timeline, so an empty one is added here. The cases index
// its five tracks in this order: screen, camera, audio, overlay, caption.
ZelProjectFile validProject()
{
    auto project = ZelProjectService().decodeProject(test::minimalProjectJson());
    EXPECT_TRUE(project);
    project->sourceURL = QUrl::fromLocalFile(QStringLiteral("/Users/x/a.mov"));
    project->timeline = TimelineProject::empty(QStringLiteral("t"));
    return *project;
}

// With the default numbers the clip passes the clip rules, so a case spells out just the value it
// wants to break. The name matters because it appears in the reported sentence.
TimelineClip namedClip(const char* name, double start = 0, double duration = 1, double offset = 0)
{
    TimelineClip c;
    c.id = QUuid::createUuid();
    c.name = QString::fromUtf8(name);
    c.sourceURL = QUrl::fromLocalFile(QStringLiteral("/Users/x/a.mov"));
    c.startTime = start;
    c.duration = duration;
    c.sourceStartOffset = offset;
    return c;
}

// Removes all tracks of the given kinds and keeps the others in order, though positions after a
// removed track shift down.
void removeTracks(ZelProjectFile& p, std::initializer_list<Kind> kinds)
{
    std::erase_if(p.timeline->tracks, [&](const TimelineTrack& t) {
        return std::ranges::find(kinds, t.kind) != kinds.end();
    });
}

// Appends at the end, so the existing indexes stay valid. The new track is empty and has its own
// identifier, which leaves the repeated kind as the only conflict.
void duplicateTrack(ZelProjectFile& p, Kind kind)
{
    p.timeline->tracks.push_back({QUuid::createUuid(), kind, {}});
}

constexpr double inf = std::numeric_limits<double>::infinity();

// Each case edits a valid project; an empty sentence means the project stays valid.
struct Case {
    const char* label;
    // Receives a fresh valid project on each run and may break more than one rule to show which is
    // reported.
    std::function<void(ZelProjectFile&)> edit;
    QString sentence;
};

TEST(ZelProjectValidator, SentenceTableInRuleOrder)
{
    // The order of rows is free, since no project is shared between them. The duration has no
    // lower margin: 0.0001 passes, while 0, negative zero, infinity and NaN do not. Versions from
    // 1 upwards pass, even ones above the 3 that the minimal document carries.
    const Case cases[] = {
        {"valid", [](ZelProjectFile&) {}, {}},
        {"version 0", [](ZelProjectFile& p) { p.version = 0; }, "Unsupported project version: 0."},
        {"version -2", [](ZelProjectFile& p) { p.version = -2; },
         "Unsupported project version: -2."},
        {"version 1", [](ZelProjectFile& p) { p.version = 1; }, {}},
        {"version 9", [](ZelProjectFile& p) { p.version = 9; }, {}},
        {"version before duration",
         [](ZelProjectFile& p) {
             p.version = 0;
             p.timelineDuration = 0;
         },
         "Unsupported project version: 0."},
        {"tiny duration", [](ZelProjectFile& p) { p.timelineDuration = 0.0001; }, {}},
        {"zero duration", [](ZelProjectFile& p) { p.timelineDuration = 0; },
         "timelineDuration must be a finite value greater than 0."},
        {"-0 duration", [](ZelProjectFile& p) { p.timelineDuration = -0.0; },
         "timelineDuration must be a finite value greater than 0."},
        {"infinite duration", [](ZelProjectFile& p) { p.timelineDuration = inf; },
         "timelineDuration must be a finite value greater than 0."},
        {"NaN duration", [](ZelProjectFile& p) { p.timelineDuration = std::nan(""); },
         "timelineDuration must be a finite value greater than 0."},
        {"no timeline skips track rules", [](ZelProjectFile& p) { p.timeline.reset(); }, {}},
        {"empty tracks are valid", [](ZelProjectFile&) {}, {}},
        {"camera and audio missing",
         [](ZelProjectFile& p) {
             // Audio is named first in the call, yet camera is reported: missing tracks are looked
             // for in a fixed order of kinds, and the first one found ends the check.
             removeTracks(p, {Kind::audio, Kind::camera});
         },
         "Missing required track: camera."},
        {"caption missing", [](ZelProjectFile& p) { removeTracks(p, {Kind::caption}); },
         "Missing required track: caption."},
        {"missing before duplicate",
         [](ZelProjectFile& p) {
             // One kind appears twice and another is absent. The search for missing kinds finishes
             // before duplicates are considered.
             duplicateTrack(p, Kind::screen);
             removeTracks(p, {Kind::overlay});
         },
         "Missing required track: overlay."},
        {"duplicate before clip rules",
         [](ZelProjectFile& p) {
             // The negative start would be reported on its own, but the duplicate track takes
             // precedence because clips are examined last.
             p.timeline->tracks[1].clips.push_back(namedClip("Bad", -1));
             duplicateTrack(p, Kind::screen);
         },
         "Duplicate track found: screen."},
        {"start -0 passes",
         [](ZelProjectFile& p) { p.timeline->tracks[0].clips.push_back(namedClip("A", -0.0)); },
         {}},
        {"negative start",
         [](ZelProjectFile& p) {
             // Even a thousandth of a second below zero is refused, whereas negative zero in the
             // case above passes because it compares equal to zero.
             p.timeline->tracks[1].clips.push_back(namedClip("Intro", -0.001));
         },
         "Invalid startTime in camera clip 'Intro'."},
        {"start before duration",
         [](ZelProjectFile& p) { p.timeline->tracks[2].clips.push_back(namedClip("Both", -1, 0)); },
         "Invalid startTime in audio clip 'Both'."},
        {"zero duration clip",
         [](ZelProjectFile& p) { p.timeline->tracks[3].clips.push_back(namedClip("Logo", 0, 0)); },
         "Invalid duration in overlay clip 'Logo'."},
        {"infinite duration clip",
         [](ZelProjectFile& p) { p.timeline->tracks[0].clips.push_back(namedClip("S", 0, inf)); },
         "Invalid duration in screen clip 'S'."},
        {"NaN offset",
         [](ZelProjectFile& p) {
             // The name contains quotes and %1 to show that it is inserted as it stands. Filling
             // the sentence with chained QString::arg calls could replace the %1 inside the name
             // with a later argument.
             p.timeline->tracks[4].clips.push_back(namedClip("Cap 'x' %1", 0, 1, std::nan("")));
         },
         "Invalid sourceStartOffset in caption clip 'Cap 'x' %1'."},
        {"overlap and beyond duration are fine",
         [](ZelProjectFile& p) {
             // The clips cover 0 to 50 and 1 to 51, so they overlap and run past the
             // timelineDuration of 10. Neither counts as an error.
             p.timeline->tracks[0].clips = {namedClip("A", 0, 50), namedClip("B", 1, 50)};
         },
         {}},
        {"stored track order decides which clip is reported",
         [](ZelProjectFile& p) {
             // Both clips have a bad start. After the reversal caption stands first, so its clip
             // is reported, which shows that clips are checked in stored order and not by kind.
             std::ranges::reverse(p.timeline->tracks); // caption … screen
             p.timeline->tracks[0].clips.push_back(namedClip("First", -1));
             p.timeline->tracks[4].clips.push_back(namedClip("Last", -1));
         },
         "Invalid startTime in caption clip 'First'."},
    };
    for (const Case& c : cases) {
        ZelProjectFile project = validProject();
        c.edit(project);
        // Taken after the edit, so the comparison at the end of the loop sees only what validation
        // did.
        const ZelProjectFile before = project;
        auto result = ZelProjectValidator::validate(project);
        if (c.sentence.isEmpty()) {
            // The streamed text is evaluated only when the check fails, so error() is not called
            // on a result that holds no error.
            EXPECT_TRUE(result) << c.label << ": " << result.error().description().toStdString();
        } else {
            ASSERT_FALSE(result) << c.label;
            EXPECT_EQ(result.error().description(), c.sentence) << c.label;
        }
        if (before == before) {                    // NaN makes a record unequal to itself
            EXPECT_EQ(project, before) << c.label; // validation never alters its input
        }
    }
}

TEST(ZelProjectValidator, ExpectedSourceAndMediaType)
{
    const ZelProjectFile project = validProject();
    // Differs from the stored path only in its dot segments and becomes /Users/x/a.mov once they
    // are resolved, so it must be accepted.
    const QUrl same = QUrl::fromLocalFile(QStringLiteral("/Users/x/../x/./a.mov"));
    EXPECT_TRUE(ZelProjectValidator::validate(project, same, EditorMediaType::video));

    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/Users/x/b c.mov"));
    // Leaving out the media type skips that check, just as std::nullopt for the source does
    // further down.
    auto mismatch = ZelProjectValidator::validate(project, other);
    ASSERT_FALSE(mismatch);
    // The expected URL comes first and the project's own second. The sentence follows the same
    // order and shows plain local paths, with a real space in place of %20.
    EXPECT_EQ(mismatch.error(),
              ZelProjectValidationError::sourceURLMismatch(other, project.sourceURL));
    EXPECT_EQ(mismatch.error().description(),
              QStringLiteral("sourceURL mismatch. Expected /Users/x/b c.mov, got /Users/x/a.mov."));

    auto media = ZelProjectValidator::validate(project, std::nullopt, EditorMediaType::image);
    ASSERT_FALSE(media);
    EXPECT_EQ(media.error().description(),
              QStringLiteral("mediaType mismatch. Expected image, got video."));

    // Source is tested before media type, and both after the duration.
    auto both = ZelProjectValidator::validate(project, other, EditorMediaType::image);
    // Both expectations are wrong here, so the reported case reveals which is tested first.
    EXPECT_EQ(both.error().errorCase, ZelProjectValidationError::Case::sourceURLMismatch);
    ZelProjectFile zero = project;
    zero.timelineDuration = 0;
    EXPECT_EQ(ZelProjectValidator::validate(zero, other).error().errorCase,
              ZelProjectValidationError::Case::invalidTimelineDuration);
}

TEST(ZelProjectValidator, ExpectedDirectoryWithDotDotMatchesPlainPath)
{
    ZelProjectFile project = validProject();
    // Here the expected side carries the dot segments and the project the plain path, this time
    // with a whole directory left and entered again.
    project.sourceURL = QUrl(QStringLiteral("file:///movies/a.mov"));
    EXPECT_TRUE(ZelProjectValidator::validate(
        project, QUrl(QStringLiteral("file:///movies/../movies/a.mov"))));
}

} // namespace
} // namespace frambolt
