/*
 * Checks the progress, status text and accessible names worked out for AI tasks, and the widget
 * stack that shows one badge for each task. task() places start times relative to the fixed kNow,
 * and the stack receives kNow as its clock, so no result depends on the wall clock. The first two
 * tests run tables through plain functions. The last one takes a single stack from empty to two
 * queued tasks, then to one of them running, and back to empty.
 */
#include "editor/model/preview/preview_ai_task_badges.h"
#include "editor/ui/preview/preview_ai_task_badge_stack.h"

#include <QDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

// Without startedSecondsAgo the state stays at its default, which the tests expect to read as
// queued. A negative value puts the start after kNow.
PreviewAITaskItem task(PreviewAITaskKind kind, double estimate,
                       std::optional<double> startedSecondsAgo, QString id = QStringLiteral("t"))
{
    PreviewAITaskItem item;
    item.id = std::move(id);
    item.kind = kind;
    item.clipID = QUuid::createUuid();
    item.clipName = QStringLiteral("Intro.mov");
    item.estimatedDuration = estimate;
    // Working in milliseconds keeps the fraction: 3.2 becomes a start 3200 ms before kNow, which
    // whole seconds could not express.
    if (startedSecondsAgo)
        item.state = ai_task::Running{kNow.addMSecs(qint64(-*startedSecondsAgo * 1000))};
    return item;
}

TEST(PreviewAITaskBadges, ProgressAndStatusFromTheElapsedTime)
{
    using Kind = PreviewAITaskKind;
    // Progress is elapsed time over the estimate: 3.2 / 20 = 0.16, and the 16.8 s remaining round
    // up to 17. Without the cap, 19.5 / 20 would be 0.975 instead of 0.96.
    struct Case {
        PreviewAITaskItem item;
        double progress;
        const char* status;
    } cases[] = {
        {task(Kind::cleanAudio, 8, std::nullopt), 0, "Queued \u2022 est 8s"},
        {task(Kind::captions, 20, 3.2), 0.16, "Generating \u2022 17s left"},
        {task(Kind::cleanAudio, 20, 3.2), 0.16, "Cleaning \u2022 17s left"},
        {task(Kind::captions, 20, 19.5), 0.96, "Finishing"},             // capped; 0.5 s left
        {task(Kind::captions, 20, 19), 0.95, "Finishing"},               // exactly 1 s left
        {task(Kind::captions, 20, -5), 0, "Generating \u2022 20s left"}, // starts later
        {task(Kind::captions, 0.5, 0.25), 0.25, "Finishing"}, // estimates under 1 s count as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_NEAR(previewAITaskProgress(c.item, kNow), c.progress, 1e-9);
        EXPECT_EQ(previewAITaskStatusText(c.item, kNow), QString::fromUtf8(c.status));
    }
    // Tied to the table's order: index 1 is the captions row started 3.2 s ago.
    EXPECT_EQ(previewAITaskAccessibleName(cases[1].item, kNow),
              QStringLiteral("Generate captions, Intro.mov, Generating \u2022 17s left"));
}

TEST(PreviewAITaskBadges, DurationsRoundUpToWholeSeconds)
{
    // Rounding up comes before the split into minutes, so 59.2 becomes 60 and reads "1m 0s", not
    // "60s". Zero and negative values are raised to one second.
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{59.2, "1m 0s"}, {0.2, "1s"}, {125, "2m 5s"}, {45, "45s"},
                 {60, "1m 0s"},   {0, "1s"},   {-3, "1s"}};
    for (const Case& c : cases)
        EXPECT_EQ(formattedPreviewAITaskDuration(c.seconds), QString::fromUtf8(c.text))
            << c.seconds;
}

TEST(PreviewAITaskBadges, TheStackShowsOneBadgePerTaskAndTicksOnlyWhileTasksExist)
{
    // Declared before the stack, which takes its address, so that it is destroyed after the stack.
    QWidget stage;
    stage.resize(900, 500);
    PreviewAITaskBadgeStack stack(&stage, [] { return kNow; });
    stack.placeIn(QRectF(18, 18, 864, 464));
    stack.setItems({});
    // The stage is never shown, so isVisible() would be false throughout; isVisibleTo() tells
    // whether the stack itself is hidden.
    EXPECT_FALSE(stack.isVisibleTo(&stage));
    EXPECT_FALSE(stack.isRefreshing());

    PreviewAITaskItem captions = task(PreviewAITaskKind::captions, 20, std::nullopt, "a");
    const PreviewAITaskItem cleanup = task(PreviewAITaskKind::cleanAudio, 8, std::nullopt, "b");
    stack.setItems({captions, cleanup});
    ASSERT_EQ(stack.badges().size(), 2u);
    EXPECT_TRUE(stack.isVisibleTo(&stage));
    EXPECT_TRUE(stack.isRefreshing());
    EXPECT_EQ(stack.badges()[1]->accessibleName(),
              QStringLiteral("Clean audio, Intro.mov, Queued \u2022 est 8s"));
    // The cards' right edge lies 12 points inside the stage's.
    const QRect first = stack.badges()[0]->geometry().translated(stack.pos());
    EXPECT_LT(first.top(), stack.badges()[1]->geometry().translated(stack.pos()).top());
    // The rectangle given to placeIn() ends at x = 18 + 864 = 882.
    EXPECT_GT(first.right(), 882 - 12);

    // A task that starts keeps its badge and its place.
    PreviewAITaskBadge* top = stack.badges()[0];
    captions.state = ai_task::Running{kNow.addSecs(-2)};
    stack.setItems({captions, cleanup});
    // Compares addresses, so a rebuilt badge with the same text would fail.
    EXPECT_EQ(stack.badges()[0], top);
    EXPECT_EQ(top->accessibleName(),
              QStringLiteral("Generate captions, Intro.mov, Generating \u2022 18s left"));
    // Saves a picture only when the variable names a directory; no expectation depends on it.
    if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty()) {
        stage.setStyleSheet(QStringLiteral("background: #3a4a5a"));
        stage.grab().save(QDir(dir).filePath(QStringLiteral("preview_ai_task_badges.png")));
    }

    stack.setItems({});
    EXPECT_FALSE(stack.isVisibleTo(&stage));
    EXPECT_FALSE(stack.isRefreshing());
    EXPECT_TRUE(stack.badges().empty());
}

} // namespace
} // namespace frambolt
