/*
 * Saves, lists, moves and describes project versions on disk, under a temporary home. Each test
 * builds a project from minimal JSON with a fixed save time, so the expected file names can be
 * written out literally. A version lives in a folder named after the project title plus the
 * project ID, and the ID is what ties a folder to its project when the title changes. Later tests
 * cover content hashes, encoding failure, and the metadata derived from a document's timeline.
 */
#include "project/project_version_store.h"

#include "project/file_system.h"
#include "project/zel_project_service.h"

#include "support/temp_home.h"
#include "zel_project_test_support.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace frambolt {
namespace {

// Must equal the ID in the minimal project JSON, because listings ask for this ID after saving
// that project.
const QUuid kProjectID(QStringLiteral("6F1C2B3A-9D4E-4F5A-8B6C-7D8E9F0A1B2C"));
// The same ID in lower case, without braces, as it appears at the end of the folder name.
const QString kFolderSuffix = QStringLiteral("--6f1c2b3a-9d4e-4f5a-8b6c-7d8e9f0a1b2c");

// The smallest annotation the tests need. The ID is the one part that varies, so distinct
// annotations can be told apart from repeated ones.
std::string annotationJson(const char* id)
{
    return std::string(R"({"id": ")") + id + R"(", "toolRawValue": "rectangle",
        "geometry": {"kind": "rect", "rect": {"x": 0, "y": 0, "width": 1, "height": 1}},
        "color": {"red": 1, "green": 0, "blue": 0, "alpha": 1}, "lineWidth": 2})";
}

ZelProjectFile baseProject(const std::string& annotations = "[]")
{
    // Decoding real JSON gives a complete document, so the tests need to set just the fields they
    // care about.
    auto project = ZelProjectService().decodeProject(
        test::minimalProjectJson("", test::minimalEditorStateJson(annotations)));
    // A fatal assertion is not possible here because the function returns a value.
    EXPECT_TRUE(project.has_value());
    project->title = QStringLiteral("Demo.zel");
    // This time produces the file name 2026-03-14-09-05-07.zel in the tests below.
    project->savedAt = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7), Qt::UTC);
    return *project;
}

TimelineClip clip(const char* file, double start, double duration, bool hidden = false)
{
    TimelineClip c;
    // The ID is random, so tests that depend on how ties are ordered assign their own.
    c.id = QUuid::createUuid();
    c.name = QString::fromUtf8(file);
    c.sourceURL = QUrl::fromLocalFile(QStringLiteral("/media/") + QString::fromUtf8(file));
    c.startTime = start;
    c.duration = duration;
    c.isHidden = hidden;
    return c;
}

class ProjectVersionStoreTest : public test::TempHomeTest {
protected:
    QString versionsRoot() const
    {
        return FileSystem::framboltProjectVersionsRootDirectory()->toLocalFile();
    }
    // A fixed UTC zone keeps the time-based file names the same on every machine.
    ProjectVersionService service{QTimeZone::utc()};
};

TEST_F(ProjectVersionStoreTest, SavesInTheSameSecondGetFreeNamesAndListNewestFirst)
{
    const ZelProjectFile project = baseProject();
    const auto first = service.saveVersion(project, QStringLiteral("Demo.zel"));
    const auto second = service.saveVersion(project, QStringLiteral("Demo.zel"));
    ASSERT_TRUE(first.has_value()) << first.error().description().toStdString();
    ASSERT_TRUE(second.has_value());
    const QString folder = versionsRoot() + QStringLiteral("/Demo") + kFolderSuffix;
    EXPECT_EQ(first->url.toLocalFile(), folder + QStringLiteral("/2026-03-14-09-05-07.zel"));
    // Both saves fall in the same second, so the second takes the suffix -2 instead of overwriting
    // the first.
    EXPECT_EQ(second->url.toLocalFile(), folder + QStringLiteral("/2026-03-14-09-05-07-2.zel"));
    EXPECT_EQ(first->fileSizeBytes, QFileInfo(first->url.toLocalFile()).size());
    // A SHA-256 digest has 32 bytes, which makes 64 hex digits.
    EXPECT_EQ(first->contentHash.size(), 64);
    EXPECT_EQ(first->contentHash, first->contentHash.toLower());
    EXPECT_EQ(first->contentHash, second->contentHash);

    ZelProjectFile later = project;
    later.savedAt = project.savedAt.addSecs(60);
    // The title inside the document differs from the one passed to the save call. The version
    // still lands in the Demo folder, so the argument decides the folder.
    later.title = QStringLiteral("Later.zel");
    const auto third = service.saveVersion(later, QStringLiteral("Demo.zel"));
    ASSERT_TRUE(third.has_value());

    const auto listed = service.listVersions(kProjectID, QStringLiteral("Demo.zel"));
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 3u);
    EXPECT_EQ((*listed)[0], *third);
    // Equal save times fall back to descending file names. The two names first differ at '.'
    // (0x2E) against '-' (0x2D), so the unsuffixed file comes first.
    EXPECT_EQ((*listed)[1], *first); // "07.zel" sorts after "07-2.zel" as text
    EXPECT_EQ((*listed)[2], *second);
    EXPECT_NE(third->contentHash, first->contentHash);
}

TEST_F(ProjectVersionStoreTest, ListingSkipsForeignAndUnreadableFiles)
{
    const ZelProjectFile project = baseProject();
    const auto saved = service.saveVersion(project, QStringLiteral("Demo.zel"));
    ASSERT_TRUE(saved.has_value());
    const QString folder = QFileInfo(saved->url.toLocalFile()).absolutePath();

    // A valid project document, but with another ID, so being readable is not enough to be listed.
    ZelProjectFile other = project;
    other.projectID = QUuid::createUuid();
    QFile foreign(folder + QStringLiteral("/foreign.zel"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write(*ZelProjectService().encodedData(other));
    foreign.close();
    // The extension is matched in any letter case, so this copy is listed, while the backup suffix
    // and the hidden name on the next two copies exclude them.
    QFile::copy(saved->url.toLocalFile(), folder + QStringLiteral("/CAPITAL.ZEL"));
    QFile::copy(saved->url.toLocalFile(), folder + QStringLiteral("/copy.zel.bak"));
    QFile::copy(saved->url.toLocalFile(), folder + QStringLiteral("/.hidden.zel"));
    QFile junk(folder + QStringLiteral("/junk.zel"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("{ not a project");
    junk.close();
    // A directory whose name ends in the project extension must not be taken for a version.
    QDir(folder).mkpath(QStringLiteral("folder.zel"));

    const auto listed = service.listVersions(kProjectID, QStringLiteral("Demo.zel"));
    ASSERT_TRUE(listed.has_value());
    QStringList names;
    // Both listed files hold the same save time, so their names decide the order, and 'C' sorts
    // above '2'.
    for (const auto& entry : *listed)
        names << entry.url.fileName();
    // Equal save times: file names descending as text.
    EXPECT_EQ(names, (QStringList{QStringLiteral("CAPITAL.ZEL"),
                                  QStringLiteral("2026-03-14-09-05-07.zel")}));
}

// Three restore points written by the store, the middle one then cut to 3,000 bytes: the
// listing keeps the other two, renames the cut file out of the list with its bytes, and says
// so once. Files that are whole JSON (another project's, another writer's) are not touched.
TEST_F(ProjectVersionStoreTest, ACutVersionIsSetAsideWithItsBytesAndReportedOnce)
{
    // Six annotations make each saved file larger than the 3,000 bytes it is cut to, which the
    // size assertion below confirms.
    std::string annotations = "[";
    // The digit becomes the first character of the ID, giving six different IDs.
    for (const char digit : std::string("012345")) {
        annotations +=
            (digit == '0' ? "" : ",") +
            annotationJson((std::string(1, digit) + "F6C2B3A-0000-4F5A-8B6C-7D8E9F0A1B2C").c_str());
    }
    ZelProjectFile project = baseProject(annotations + "]");
    std::vector<ProjectVersionEntry> saved;
    for (int minute = 0; minute < 3; ++minute) {
        // The offset is taken from a fresh base time on each pass, so the saves are 0, 60 and 120
        // s after it and do not accumulate.
        project.savedAt = baseProject().savedAt.addSecs(60 * minute);
        saved.push_back(*service.saveVersion(project, QStringLiteral("Demo.zel")));
    }
    const QString cut = saved[1].url.toLocalFile();
    const QString folder = QFileInfo(cut).absolutePath();
    ASSERT_GT(QFileInfo(cut).size(), 3000);
    // Cutting the file leaves JSON that stops partway, which is how damage is told from a foreign
    // document.
    ASSERT_TRUE(QFile::resize(cut, 3000));
    // The bytes are read before listing, because the listing renames the file.
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::ReadOnly));
    const QByteArray cutBytes = cutFile.readAll();
    cutFile.close();
    // A file already holds the first kept name: the next free one is taken.
    QFile blocker(cut + QStringLiteral(".damaged"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A file with no bytes is not complete JSON either, so it is reported as damaged as well.
    QFile empty(folder + QStringLiteral("/empty.zel"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // Complete JSON of the wrong shape is left out of the list but keeps its name and is not
    // reported.
    QFile wrongShape(folder + QStringLiteral("/other-writer.zel"));
    ASSERT_TRUE(wrongShape.open(QIODevice::WriteOnly));
    wrongShape.write(R"({"version": 3, "title": 7})");
    wrongShape.close();

    std::vector<DamagedProjectVersion> damaged;
    const auto listed =
        service.listVersions(kProjectID, QStringLiteral("Demo.zel"), nullptr, &damaged);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, (std::vector<ProjectVersionEntry>{saved[2], saved[0]}));
    // Sorting by name makes the checks independent of the order in which damage was reported: the
    // dated file comes before empty.zel.
    std::sort(damaged.begin(), damaged.end(),
              [](const auto& a, const auto& b) { return a.url.fileName() < b.url.fileName(); });
    ASSERT_EQ(damaged.size(), 2u);
    // The report gives the original location here and the new one separately, so a caller can show
    // both.
    EXPECT_EQ(damaged[0].url, saved[1].url);
    EXPECT_EQ(damaged[0].fileSizeBytes, 3000);
    ASSERT_TRUE(damaged[0].keptURL);
    // The number goes between the original name and the new extension, because the plain name is
    // held by the blocker.
    EXPECT_EQ(damaged[0].keptURL->toLocalFile(), cut + QStringLiteral("-2.damaged"));
    QFile kept(damaged[0].keptURL->toLocalFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), cutBytes);
    EXPECT_FALSE(QFileInfo::exists(cut));
    EXPECT_EQ(QFileInfo(cut + QStringLiteral(".damaged")).size(), 0); // the blocker, untouched
    EXPECT_EQ(damaged[1].url.fileName(), QStringLiteral("empty.zel"));
    ASSERT_TRUE(damaged[1].keptURL);
    EXPECT_EQ(damaged[1].keptURL->fileName(), QStringLiteral("empty.zel.damaged"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/other-writer.zel")));

    // Said once: the next listing finds nothing damaged and lists the same two.
    damaged.clear();
    // The renamed files no longer end in the project extension, so this pass does not pick them
    // up.
    EXPECT_EQ(*service.listVersions(kProjectID, QStringLiteral("Demo.zel"), nullptr, &damaged),
              *listed);
    EXPECT_TRUE(damaged.empty());
}

TEST_F(ProjectVersionStoreTest, RenamingAProjectMovesItsHistory)
{
    ASSERT_TRUE(service.saveVersion(baseProject(), QStringLiteral("Demo.zel")).has_value());
    // Asking for the directory is not a pure lookup: it finds the folder by the project ID and
    // renames it to match the new title.
    const auto moved = service.versionsDirectory(kProjectID, QStringLiteral("Talk.zel"));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->toLocalFile(), versionsRoot() + QStringLiteral("/Talk") + kFolderSuffix);
    EXPECT_FALSE(QFileInfo::exists(versionsRoot() + QStringLiteral("/Demo") + kFolderSuffix));
    // The version saved under the old title is still found, so the move took the contents along.
    EXPECT_EQ(service.listVersions(kProjectID, QStringLiteral("Talk.zel"))->size(), 1u);
}

TEST_F(ProjectVersionStoreTest, ExistingFolderUnderTheNewNameKeepsTheOldHistoryWhereItIs)
{
    ASSERT_TRUE(service.saveVersion(baseProject(), QStringLiteral("Demo.zel")).has_value());
    // Another folder already carries the new name (a file stands there).
    QFile blocker(versionsRoot() + QStringLiteral("/Talk") + kFolderSuffix);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto found = service.versionsDirectory(kProjectID, QStringLiteral("Talk.zel"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->toLocalFile(), versionsRoot() + QStringLiteral("/Demo") + kFolderSuffix);

    // Two folders of the project: whichever is found first is used, neither is moved.
    QFile::remove(blocker.fileName());
    QDir(versionsRoot()).mkpath(QStringLiteral("Talk") + kFolderSuffix);
    // Just success is checked, since which of the two folders is returned is not fixed.
    const auto either = service.versionsDirectory(kProjectID, QStringLiteral("Talk.zel"));
    ASSERT_TRUE(either.has_value());
    EXPECT_TRUE(QFileInfo(versionsRoot() + QStringLiteral("/Demo") + kFolderSuffix).isDir());
    EXPECT_TRUE(QFileInfo(versionsRoot() + QStringLiteral("/Talk") + kFolderSuffix).isDir());
}

TEST(ProjectVersionNames, TitleStems)
{
    // The extension is removed once, in any case, and whitespace in front of it is trimmed too.
    // Unlike the project file naming helper, an empty result becomes Untitled. The seven forbidden
    // characters between x and y give seven underscores.
    const struct {
        const char* title;
        const char* stem;
    } cases[] = {
        {"Demo.ZEL", "Demo"},     {"   ", "Untitled"},
        {"a/b:c", "a_b_c"},       {"/:\\", "___"},
        {" Talk \n.zel", "Talk"}, {"x?%*|\"<>y.zel", "x_______y"},
        {".zel", "Untitled"},     {"Notes.zel.zel", "Notes.zel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectVersionService::sanitizedProjectNameStem(QString::fromUtf8(c.title)),
                  QString::fromUtf8(c.stem))
            << c.title;
}

TEST_F(ProjectVersionStoreTest, ContentHashIgnoresOnlyTheSaveTime)
{
    const ZelProjectFile project = baseProject();
    ZelProjectFile resaved = project;
    resaved.savedAt = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    ZelProjectFile retitled = project;
    retitled.title = QStringLiteral("Other.zel");
    // Saving unchanged content again keeps the hash, so equal hashes mean equal content apart from
    // the time.
    EXPECT_EQ(service.contentHash(project), service.contentHash(resaved));
    EXPECT_NE(service.contentHash(project), service.contentHash(retitled));

    // It is the digest of the document as written with a 1970 save time, whatever its text
    // holds (here a title that looks like the save-time member) and whatever year it was saved.
    ZelProjectFile tricky = project;
    // The title imitates the save-time member, so a hash that replaced the first matching text
    // would change the wrong place.
    tricky.title = QStringLiteral("\n  \"savedAt\": \"2001-01-01T00:00:00Z\"");
    // The second date has a five-digit year, so its text is longer than usual and a replacement of
    // fixed length would miscount.
    for (const QDateTime& savedAt : {QDateTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC),
                                     QDateTime(QDate(12026, 1, 1), QTime(0, 0), Qt::UTC)}) {
        tricky.savedAt = savedAt;
        ZelProjectFile at1970 = tricky;
        at1970.savedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        // The expected digest is computed the slow way, by encoding a copy with the save time set
        // to the epoch.
        const QByteArray hashed = *ZelProjectService().encodedData(at1970);
        const QString expected = QString::fromLatin1(
            QCryptographicHash::hash(hashed, QCryptographicHash::Sha256).toHex());
        const auto encoded = service.encodedWithContentHash(tricky);
        ASSERT_TRUE(encoded);
        EXPECT_EQ(encoded->contentHash, expected) << savedAt.toString().toStdString();
        // The returned bytes keep the real save time; the epoch value is used for the hash alone.
        EXPECT_EQ(encoded->bytes, *ZelProjectService().encodedData(tricky));
    }
}

TEST_F(ProjectVersionStoreTest, AnUnencodableDocumentWritesNothing)
{
    ZelProjectFile broken = baseProject();
    // JSON has no way to write NaN, so encoding this document must fail.
    broken.timelineDuration = std::nan("");
    const auto saved = service.saveVersion(broken, QStringLiteral("Demo.zel"));
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().code, ProjectVersionError::Code::encodeFailed);
    EXPECT_EQ(saved.error().description(), QStringLiteral("Failed to encode project data."));
    // Hidden files are included so that a leftover temporary file would show up. A folder that was
    // never created also gives an empty list.
    EXPECT_TRUE(QDir(versionsRoot() + QStringLiteral("/Demo") + kFolderSuffix)
                    .entryList(QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST_F(ProjectVersionStoreTest, MetadataOfADocumentWithoutTimeline)
{
    ZelProjectFile project =
        baseProject("[" + annotationJson("AAAAAAAA-0000-0000-0000-000000000001") + "]");
    project.mediaType = EditorMediaType::image;
    // The "./" in the path must be gone from the preview URL, which shows that the path is
    // normalized.
    project.sourceURL = QUrl::fromLocalFile(QStringLiteral("/shots/./a.png"));
    const ProjectVersionMetadata metadata = service.metadata(project);
    EXPECT_EQ(metadata.aspectRatioRawValue, QStringLiteral("16:9"));
    // Without a timeline, the source itself counts as the single layer, under its media type.
    EXPECT_EQ(metadata.imageLayerCount, 1);
    EXPECT_EQ(metadata.videoLayerCount, 0);
    EXPECT_EQ(metadata.cameraLayerCount, 0);
    EXPECT_EQ(metadata.annotationCount, 1);
    EXPECT_EQ(metadata.previewSource,
              (ProjectVersionPreviewSource{QUrl::fromLocalFile(QStringLiteral("/shots/a.png")),
                                           EditorMediaType::image, 0}));
}

TEST_F(ProjectVersionStoreTest, MetadataCountsLayersAndDistinctAnnotations)
{
    ZelProjectFile project =
        baseProject("[" + annotationJson("AAAAAAAA-0000-0000-0000-000000000001") + "]");
    const ZelEditorState shared = project.editorState;
    // Repeats the first annotation and adds a second. Counting by ID across the project and its
    // clips therefore gives 2, not the sum of all the lists.
    const ZelEditorState twoMore =
        baseProject("[" + annotationJson("AAAAAAAA-0000-0000-0000-000000000001") + "," +
                    annotationJson("AAAAAAAA-0000-0000-0000-000000000002") + "]")
            .editorState;

    TimelineProject timeline = TimelineProject::empty(QStringLiteral("Demo"));
    TimelineClip hiddenFirst = clip("first.MOV", 0, 5, true);
    // Negative on purpose: it matters in the last check, where this clip becomes the preview.
    hiddenFirst.sourceStartOffset = -2;
    TimelineClip still = clip("still.png", 5, 3);
    still.editorState = twoMore;
    TimelineClip visible = clip("visible.mp4", 0, 4);
    // The highest ID used here. Among clips starting at 0 it would lose every tie, so it can be
    // chosen just because the better-placed screen clip is hidden.
    visible.id = QUuid(QStringLiteral("FFFFFFFF-0000-0000-0000-000000000000"));
    visible.sourceStartOffset = 1.5;
    hiddenFirst.id = QUuid(QStringLiteral("00000000-0000-0000-0000-000000000000"));
    timeline.append(hiddenFirst, TimelineTrackKind::screen);
    timeline.append(still, TimelineTrackKind::screen);
    timeline.append(visible, TimelineTrackKind::screen);
    // A clip of 0.01 s is too short to count as a layer, and the same holds for the 0.005 s camera
    // clip below.
    timeline.append(clip("blip.mov", 9, 0.01), TimelineTrackKind::screen);
    timeline.append(clip("face.mov", 0, 8), TimelineTrackKind::camera);
    timeline.append(clip("blink.mov", 8, 0.005), TimelineTrackKind::camera);
    TimelineClip overlay = clip("overlay.mov", 0, 8);
    overlay.editorState = shared;
    timeline.append(overlay, TimelineTrackKind::overlay);
    project.timeline = timeline;

    const ProjectVersionMetadata metadata = service.metadata(project);
    // Counts first.MOV and visible.mp4: hidden clips are included, but the overlay track and the
    // very short clip are not.
    EXPECT_EQ(metadata.videoLayerCount, 2);
    EXPECT_EQ(metadata.imageLayerCount, 1);
    EXPECT_EQ(metadata.cameraLayerCount, 1);
    EXPECT_EQ(metadata.annotationCount, 2);
    // Earliest visible clip; among equal start times the lower id string comes first.
    EXPECT_EQ(metadata.previewSource, (ProjectVersionPreviewSource{
                                          QUrl::fromLocalFile(QStringLiteral("/media/visible.mp4")),
                                          EditorMediaType::video, 1.5}));

    // All hidden: the earliest one, its negative offset read as 0.
    for (TimelineTrack& track : project.timeline->tracks)
        for (TimelineClip& c : track.clips)
            c.isHidden = true;
    // With nothing visible, hidden clips become candidates. first.MOV starts at 0 and has the
    // lowest possible ID, so it wins the tie, and its offset of -2 is raised to 0.
    EXPECT_EQ(service.metadata(project).previewSource,
              (ProjectVersionPreviewSource{QUrl::fromLocalFile(QStringLiteral("/media/first.MOV")),
                                           EditorMediaType::video, 0}));
}

} // namespace
} // namespace frambolt
