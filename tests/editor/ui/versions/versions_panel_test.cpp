/*
 * Tests the version history's texts, its grouping by canvas ratio and the panel that shows both.
 * The first two tests call plain functions with fixed input; the others open a real editor on a
 * generated movie in a temporary home. These drive the versions controller and then read the
 * outcome from the view's state, from the files on disk or from the panel's child widgets, found
 * by object name. The editor takes its version time from the fixture's clock, which tests move
 * forward by hand. Writes, previews and rebuilt widgets can settle after the call that causes
 * them, so the tests wait or run the event loop before checking.
 */
#include "editor/ui/versions/versions_panel.h"

#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/editor_palette.h"
#include "editor/model/versions/version_history_texts.h"
#include "editor/support/editor_test_support.h"
#include "media/thumbnail.h"
#include "project/project_version_groups.h"
#include "support/event_loop_waits.h"
#include "support/image_compare.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/versions/versions_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(VersionHistoryTexts, AgesSizesAndSummaries)
{
    // A fixed instant is passed as the current time, so the expected ages do not depend on when
    // the test runs.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // Pairs of an age in seconds and its text. Only the largest unit is kept: 400 days reads as 1
    // yr, without the remaining days. A negative age is a time still ahead: addSecs(300) gives "in
    // 5 min".
    const std::pair<qint64, const char*> ages[] = {{0, "now"},
                                                   {40, "40 sec ago"},
                                                   {300, "5 min ago"},
                                                   {7200, "2 hr ago"},
                                                   {86400, "1 day ago"},
                                                   {3 * 86400, "3 days ago"},
                                                   {400 * 86400, "1 yr ago"},
                                                   {-300, "in 5 min"}};
    for (const auto& [seconds, text] : ages)
        EXPECT_EQ(relativeTimeText(now.addSecs(-seconds), now), text) << seconds;
    // Units are powers of 1,000: 3,250,000,000 bytes give 3.25 GB, where powers of 1,024 would
    // give about 3.03. The precision grows with the unit, from 12 KB to 1.2 MB to 3.25 GB.
    const std::pair<qint64, const char*> sizes[] = {{1, "1 byte"},
                                                    {532, "532 bytes"},
                                                    {12'345, "12 KB"},
                                                    {1'234'567, "1.2 MB"},
                                                    {3'250'000'000, "3.25 GB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(byteCountText(bytes), text) << bytes;
    // The layer count is the sum of images and videos, 1 + 2 = 3. A single camera is named without
    // a number.
    EXPECT_EQ(versionMetadataText(QStringLiteral("16:9"), 1, 2, 1, 4),
              QString::fromUtf8("16:9 • 3 layers (1 image, 2 video) • Camera • 4 annotations"));
    // A ratio of blanks counts as missing and reads "Unknown". One layer and one annotation take
    // the singular, while the zero videos are still spelled out.
    EXPECT_EQ(versionMetadataText(QStringLiteral(" "), 1, 0, 3, 1),
              QString::fromUtf8("Unknown • 1 layer (1 image, 0 video) • 3 cameras • 1 annotation"));
    EXPECT_EQ(versionCameraSummary(0), "No camera");
}

// The one number gives both the file name and the save time, so entries have distinct URLs and a
// check can tell them apart by their second.
ProjectVersionEntry entryOfRatio(const QString& ratio, int second)
{
    ProjectVersionEntry entry;
    entry.url = QUrl::fromLocalFile(QStringLiteral("/v/%1.zel").arg(second));
    entry.savedAt = QDateTime::fromSecsSinceEpoch(second, Qt::UTC);
    entry.metadata.aspectRatioRawValue = ratio;
    return entry;
}

// Groups follow an order of ratios, not of dates: the newest entry is 9:16, yet 16:9 leads. The
// entry with an empty ratio lands in "Unknown", at the end.
TEST(VersionHistoryGroups, TabsFollowTheRatioOrderAndTheShownGroupFallsBack)
{
    const std::vector<ProjectVersionEntry> entries = {
        entryOfRatio("9:16", 5), entryOfRatio("16:9", 4), entryOfRatio("", 3),
        entryOfRatio("21:9", 2), entryOfRatio("16:9", 1), entryOfRatio("3:2", 0)};
    const auto groups = groupedProjectVersionEntries(entries);
    std::vector<QString> ids;
    for (const auto& group : groups)
        ids.push_back(group.id);
    EXPECT_EQ(ids, (std::vector<QString>{"16:9", "9:16", "3:2", "21:9", "Unknown"}));
    ASSERT_EQ(groups[0].entries.size(), 2u);
    EXPECT_EQ(groups[0].entries[0].savedAt.toSecsSinceEpoch(), 4); // newest first

    // The editor at 4:3 has no group: the first one is shown; a chosen tab wins while listed.
    EXPECT_EQ(selectedProjectVersionAspectRatioGroup(groups, std::nullopt, "4:3")->id, "16:9");
    // Without a chosen tab, the editor's own ratio picks the group.
    EXPECT_EQ(selectedProjectVersionAspectRatioGroup(groups, std::nullopt, "9:16")->id, "9:16");
    EXPECT_EQ(selectedProjectVersionAspectRatioGroup(groups, QString("3:2"), "9:16")->id, "3:2");
    // The chosen 1:1 is not listed, so the choice is passed over and the editor's ratio decides,
    // not the first group.
    EXPECT_EQ(selectedProjectVersionAspectRatioGroup(groups, QString("1:1"), "9:16")->id, "9:16");
    // With no groups there is nothing to fall back on and the result is empty, so it has to be
    // tested before it is dereferenced.
    EXPECT_FALSE(selectedProjectVersionAspectRatioGroup({}, std::nullopt, "16:9"));
}

// Gives a test a movie, settings and a movable clock, plus helpers that open editors on them. The
// editors' callbacks capture the fixture, so a view must not outlive it.
class VersionsPanelTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        // Widgets need a QApplication; under a plain QCoreApplication creating one aborts the
        // process. Skipping in SetUp also keeps the test body from running.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs the widgets application";
        movie = home.filePath(QStringLiteral("take.mp4"));
        ASSERT_TRUE(test::generateVideo(
            movie, {.width = 320, .height = 180, .seconds = 2, .withAudio = false}));
    }

    // Every call makes fresh session and project ids, so the editor starts with a history of its
    // own.
    std::unique_ptr<FramboltEditorView> openEditor(double sourceStart)
    {
        return openSession(sessionOf(sourceStart));
    }

    // sourceStart is the second of the movie at which the clip starts. It is not checked against
    // the movie's length, which the picture test uses to ask for a time past the end.
    EditorSession sessionOf(double sourceStart) const
    {
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(movie);
        session.timelineDuration = 2;
        session.timeline = TimelineProject::empty(QStringLiteral("Panel"));
        TimelineClip clip = test::screenClip(0, 1);
        clip.sourceURL = QUrl::fromLocalFile(movie);
        clip.sourceStartOffset = sourceStart;
        session.timeline.tracks[0].clips.push_back(clip);
        return session;
    }

    // The editor as a window opens it: its log wired first, then the project file opened.
    std::unique_ptr<FramboltEditorView> openSession(const EditorSession& session,
                                                    QStringList* log = nullptr)
    {
        FramboltEditorView::Options o;
        o.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            QDir().mkpath(home.filePath("Projects"));
            return QUrl::fromLocalFile(home.filePath("Projects"));
        };
        // Reads the member at each call, so moving `now` also affects a view that is already open.
        o.versionClock = [this] { return now; };
        auto view = std::make_unique<FramboltEditorView>(session, settings, o);
        if (log)
            view->controllers().versions().setVersionHistoryLog(
                [log](const QString& line) { log->push_back(line); });
        // Opening the project stores its first version, so a new project has one entry before a
        // test saves anything. The log is set before this call so that it also receives what the
        // opening reports.
        view->openProjectFileOnAppear();
        return view;
    }

    void saveVersionAt(FramboltEditorView& view, EditorCanvasRatio ratio)
    {
        // Moves time on so that successive versions get different save times and a definite order.
        now = now.addSecs(90);
        view.applyCanvasRatioChange(ratio);
        // The ratio change is written out first, so that the version is saved from a project with
        // no write outstanding.
        view.waitForPendingWrites();
        view.controllers().versions().saveProjectVersionFromPanel();
    }

    static void screenshot(QWidget& widget, const QString& name)
    {
        // Pictures are written only when the environment variable names a folder; otherwise this
        // does nothing and the tests behave the same.
        if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
            widget.grab().save(QDir(dir).filePath(name));
    }

    template <class T>
    static T* child(QWidget& panel, const QString& name)
    {
        return panel.findChild<T*>(name);
    }

    // The rows of the shown tab that are on screen (rebuilt rows leave with the next turn).
    static int rowsShown(QWidget& panel)
    {
        // Lets the panel finish rebuilding; newly added rows are not shown until the event loop
        // has run.
        QCoreApplication::processEvents();
        int shown = 0;
        // Visibility is asked relative to the panel, so replaced rows that are hidden but not yet
        // deleted are not counted.
        for (auto* row : panel.findChildren<QAbstractButton*>(QRegularExpression("^version_row_")))
            shown += row->isVisibleTo(&panel) ? 1 : 0;
        return shown;
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    QString movie;
    // Starts a day back, so the steps of 90 seconds stay behind the real time.
    QDateTime now = QDateTime::currentDateTimeUtc().addDays(-1);
};

TEST_F(VersionsPanelTest, TabsShowTheEditorsRatioOrTheFirstAndKeepAChosenTab)
{
    auto view = openEditor(0.5);
    view->applyCanvasRatioChange(EditorCanvasRatio::ratio16x9);
    view->waitForPendingWrites();
    view->controllers().versions().saveProjectVersionFromPanel();
    // The content equals the version just saved, so no further one is stored. The 16:9 tab
    // therefore counts 2, this state and the one with padding 20, not 3.
    saveVersionAt(*view, EditorCanvasRatio::ratio16x9);
    view->commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 20; });
    view->waitForPendingWrites();
    view->controllers().versions().saveProjectVersionFromPanel();
    saveVersionAt(*view, EditorCanvasRatio::ratio9x16);
    // The change to 4:3 is saved to the project but not to the history. No 4:3 tab exists, so the
    // first one is shown, and the card reports the state as unsaved.
    now = now.addSecs(90);
    view->applyCanvasRatioChange(EditorCanvasRatio::ratio4x3);
    view->waitForPendingWrites();

    VersionsPanel panel(*view, view->controllers().versions());
    panel.resize(308, 720);
    panel.setPalette(editor_palette::darkPalette());
    panel.setAutoFillBackground(true);
    panel.show();
    QCoreApplication::processEvents();
    auto* tab169 = child<QAbstractButton>(panel, "versions_ratio_tab_16:9");
    auto* tab916 = child<QAbstractButton>(panel, "versions_ratio_tab_9:16");
    ASSERT_TRUE(tab169 && tab916);
    // Positions mean something only after the layout has run, which the processEvents() above sees
    // to.
    EXPECT_LT(tab169->x(), tab916->x());
    EXPECT_EQ(tab169->text(), "16:9 (2)");
    EXPECT_EQ(tab916->text(), "9:16 (1)");
    // Rebuilt widgets leave with the next event loop turn: only the shown ones count.
    const auto rows = [&] {
        QCoreApplication::processEvents(); // new rows are shown with the next turn
        QList<QAbstractButton*> shown;
        for (auto* row : panel.findChildren<QAbstractButton*>(QRegularExpression("^version_row_")))
            if (row->isVisibleTo(&panel))
                shown.push_back(row);
        return shown;
    };
    const auto rowsShown = [&] { return rows().size(); };
    const int landscapeRows = int(rowsShown());
    EXPECT_EQ(landscapeRows, 2);
    EXPECT_EQ(child<QLabel>(panel, "versions_card_title")->text(), "Current");
    EXPECT_EQ(child<QLabel>(panel, "versions_card_status")->text(), "Unsaved to version history");
    // Only the start is compared, because the summary may go on after the camera part.
    EXPECT_TRUE(child<QLabel>(panel, "versions_card_summary")
                    ->text()
                    .startsWith(QString::fromUtf8("4:3 • 1 layer (0 image, 1 video) • No camera")));
    // Pictures arrive after the rows do. Two are awaited, one for each row of the shown tab, so
    // that the screenshot has them.
    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::processEvents();
        return view->state().versions.projectVersionPreviewCache.size() >= 2;
    }));
    screenshot(panel, QStringLiteral("versions_panel_normal.png"));

    // Carries out pending deleteLater() calls at once. A replaced widget keeps its object name
    // until it is deleted, so a lookup by name could otherwise return the old tab and click that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    child<QAbstractButton>(panel, "versions_ratio_tab_9:16")->click();
    EXPECT_EQ(rowsShown(), 1);
    saveVersionAt(*view, EditorCanvasRatio::ratio16x9); // a new landscape version
    // The editor is now at 16:9, which has a tab, yet the clicked 9:16 tab stays selected.
    EXPECT_EQ(view->state().versions.selectedProjectVersionAspectRatioGroupID, "9:16");
    EXPECT_EQ(rowsShown(), 1);

    // Review: the loaded row, the card and the footer change.
    rows().front()->click();
    ASSERT_TRUE(view->state().versions.isPreviewingProjectVersion);
    EXPECT_EQ(child<QLabel>(panel, "versions_card_title")->text(), "Loaded");
    EXPECT_TRUE(child<QAbstractButton>(panel, "versions_restore_loaded")->isVisible());
    EXPECT_EQ(rowsShown(), 1);
    screenshot(panel, QStringLiteral("versions_panel_review.png"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Leaves the review again; the restore button goes with it.
    child<QAbstractButton>(panel, "versions_current")->click();
    EXPECT_FALSE(view->state().versions.isPreviewingProjectVersion);
    EXPECT_FALSE(child<QAbstractButton>(panel, "versions_restore_loaded")->isVisible());
}

TEST_F(VersionsPanelTest, PicturesShowTheMoviesFrameAtTheStoredTimeAndLeaveWithTheirVersion)
{
    for (const double start : {1.0, 50.0}) { // 50 s lies past the 2 s movie: its last frame
        auto view = openEditor(start);
        // The version that opening the project stored.
        const ProjectVersionEntry entry = view->state().versions.projectVersionEntries.front();
        ASSERT_TRUE(entry.metadata.previewSource);
        view->controllers().versions().ensureProjectVersionPreviewLoaded(entry);
        view->controllers().versions().ensureProjectVersionPreviewLoaded(
            entry); // one production at a time
        // Checked before waiting, while the picture is still in production: two requests for one
        // entry leave one loading id.
        EXPECT_EQ(view->state().versions.projectVersionPreviewLoadingEntryIDs.size(), 1u);
        view->controllers().versions().waitForVersionPreviews();
        // A reference into the state, not a copy, so the check after the refresh below sees the
        // cache as it is then.
        const auto& cache = view->state().versions.projectVersionPreviewCache;
        ASSERT_EQ(cache.count(entry.url), 1u) << start;
        const QImage expected =
            videoThumbnail(movie, MediaTime::fromSeconds(start), QSize(320, 320)).value();
        EXPECT_TRUE(test::imagesMatch(cache.at(entry.url), expected, 2, 40)) << start;
        // The first frame must not match. Without this, a preview that ignored the stored time
        // could pass if the movie's frames looked much alike.
        const QImage first = videoThumbnail(movie, MediaTime(), QSize(320, 320)).value();
        EXPECT_FALSE(test::imagesMatch(cache.at(entry.url), first, 2, 40)) << start;
        EXPECT_LE(std::max(cache.at(entry.url).width(), cache.at(entry.url).height()), 320);

        // The version file is deleted elsewhere: the next listing drops its picture.
        ASSERT_TRUE(QFile::remove(entry.url.toLocalFile()));
        view->controllers().versions().refreshProjectVersionEntries();
        EXPECT_EQ(cache.count(entry.url), 0u);
    }
}

// Three restore points of a project, one of them cut to 3,000 bytes, then the project opened
// again: the panel lists the other two and names the damaged one and the file its bytes are
// kept in, the log has one line, and the next opening says nothing more.
TEST_F(VersionsPanelTest, ACutRestorePointIsNamedOnceAndKeptWhileTheOthersAreListed)
{
    // Declared outside the block so that the second opening can reuse the project id and the file
    // the first one wrote.
    EditorSession session = sessionOf(0.5);
    QString cut;
    {
        auto view = openSession(session);
        // Together with the version stored on opening, the two paddings make three entries.
        for (const double padding : {20.0, 40.0}) {
            now = now.addSecs(90);
            view->commitLook([&](EditorLookEdit& edit) { edit.look().paddingAmount = padding; });
            view->waitForPendingWrites();
            view->controllers().versions().saveProjectVersionFromPanel();
        }
        const auto& entries = view->state().versions.projectVersionEntries;
        ASSERT_EQ(entries.size(), 3u);
        // The middle entry, so there is an intact version on either side of the damaged one.
        cut = entries[1].url.toLocalFile();
        session.projectFileURL = view->document().projectFileURL();
        ASSERT_TRUE(session.projectFileURL);
    }
    // QFile::resize() lengthens a shorter file instead of cutting it, so the file must be larger
    // than 3,000 bytes for the next step to damage it.
    ASSERT_GT(QFileInfo(cut).size(), 3000);
    ASSERT_TRUE(QFile::resize(cut, 3000));

    QStringList log;
    session.id = QUuid::createUuid();
    auto view = openSession(session, &log);
    VersionsPanel panel(*view, view->controllers().versions());
    panel.resize(308, 720);
    panel.setPalette(editor_palette::darkPalette());
    panel.setAutoFillBackground(true);
    panel.show();
    view->controllers().versions().refreshProjectVersionEntries(); // as the panel opening does
    EXPECT_EQ(view->state().versions.projectVersionEntries.size(), 2u);
    EXPECT_EQ(rowsShown(panel), 2);
    auto* notice = child<QLabel>(panel, "versions_damaged_notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    const QString name = QFileInfo(cut).fileName();
    EXPECT_EQ(notice->text(),
              QStringLiteral("A damaged restore point could not be read and is not listed: ") +
                  name + QStringLiteral(", kept as ") + name +
                  QStringLiteral(".damaged in the versions folder. The other restore points are "
                                 "listed."));
    // The damaged file is renamed with its 3,000 bytes intact, and the old name is gone. Later
    // listings find no .zel file there to report again.
    EXPECT_EQ(QFileInfo(cut + QStringLiteral(".damaged")).size(), 3000);
    EXPECT_FALSE(QFileInfo::exists(cut));
    ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].contains(cut)) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(cut + QStringLiteral(".damaged"))) << log[0].toStdString();
    screenshot(panel, QStringLiteral("versions_panel_damaged.png"));

    // Said once: more listings, and the next opening of the project, add nothing.
    view->controllers().versions().refreshProjectVersionEntries();
    EXPECT_EQ(log.size(), 1);
    panel.hide();
    view.reset();
    // A separate log, so that lines from the first opening cannot be mistaken for new ones.
    QStringList laterLog;
    session.id = QUuid::createUuid();
    auto later = openSession(session, &laterLog);
    later->controllers().versions().refreshProjectVersionEntries();
    EXPECT_EQ(later->state().versions.projectVersionEntries.size(), 2u);
    EXPECT_TRUE(later->state().versions.damagedProjectVersions.empty());
    EXPECT_TRUE(laterLog.isEmpty()) << laterLog.join('\n').toStdString();
}

} // namespace
} // namespace frambolt
