// The assistant's progress and summary rules and the small texts of its pane, as tables.

#include "editor/model/assistant/project_chat_display_texts.h"
#include "editor/model/assistant/project_chat_progress.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using Phase = OpenAIProjectChatProgressPhase;
// Times in these tables are offsets from this one fixed UTC instant, so results depend neither on
// the machine's clock nor on its time zone.
const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

// Takes fractional seconds, so a row can sit just below a limit. The cast comes after the
// multiplication, which keeps the fraction: 13.9 becomes 13900 ms, where casting first would give
// 13000 ms.
QDateTime at(double seconds)
{
    return kStart.addMSecs(qint64(seconds * 1000));
}

// Builds a stream update in which the draft count and the draft preview come together or not at
// all, so leaving out json means the reply holds no project draft yet.
OpenAIProjectChatStreamUpdate update(Phase phase, qint64 raw,
                                     std::optional<qint64> json = std::nullopt)
{
    OpenAIProjectChatStreamUpdate u;
    u.phase = phase;
    u.rawOutputCharacterCount = raw;
    u.proposedProjectJSONCharacterCount = json;
    // Tests whether a count was given, not its value, so a count of 0 would still bring a preview.
    if (json)
        u.proposedProjectJSONPreview = QStringLiteral("{");
    return u;
}

TEST(ProjectChatProgress, RenderThrottleByGrowthAndTime)
{
    // The state last drawn: 1000 raw characters and no draft. The text rows below are growth
    // measured against it.
    ProjectChatProgressSnapshot drawn = projectChatSnapshotApplying(
        std::nullopt, update(Phase::draftingResponse, 1000), false, kStart);
    struct Case {
        qint64 raw;
        std::optional<qint64> json;
        double since;
        bool render;
    };
    // The same 1000 raw characters plus a draft of 2000, so in the json rows only the draft grows.
    ProjectChatProgressSnapshot withJSON = projectChatSnapshotApplying(
        drawn, update(Phase::draftingResponse, 1000, 2000), false, kStart);
    // The more text has arrived, the shorter the wait. From 1000, growth of 100 is held at 0.10 s
    // and drawn at 0.15 s, growth of 50 is held at 0.30 s and drawn at 0.45 s, and growth of 320
    // is drawn with no wait. A count that fell to 900 is not drawn at 0.2 s.
    const Case text[] = {{1100, {}, 0.10, false}, {1100, {}, 0.15, true}, {1320, {}, 0.0, true},
                         {1050, {}, 0.30, false}, {1050, {}, 0.45, true}, {900, {}, 0.2, false}};
    for (const Case& c : text)
        EXPECT_EQ(projectChatShouldRenderStreamUpdate(drawn, update(Phase::draftingResponse, c.raw),
                                                      c.since),
                  c.render)
            << c.raw << " after " << c.since;
    // Draft growth has limits of its own: 300 more characters are still held at 0.15 s, where 100
    // raw characters are already drawn, but pass at 0.16 s. Growth of 1024, from 2000 to 3024,
    // needs no wait.
    const Case json[] = {{1000, 2300, 0.15, false},
                         {1000, 2300, 0.45, true},
                         {1000, 2300, 0.16, true},
                         {1000, 3024, 0.0, true}};
    // Each json row carries a count, which the failure text relies on when it dereferences c.json.
    for (const Case& c : json)
        EXPECT_EQ(projectChatShouldRenderStreamUpdate(
                      withJSON, update(Phase::draftingResponse, c.raw, c.json), c.since),
                  c.render)
            << *c.json << " after " << c.since;
    // A new phase, route or draft presence always draws.
    EXPECT_TRUE(
        projectChatShouldRenderStreamUpdate(drawn, update(Phase::finalizingResponse, 1000), 0));
    // The raw count is unchanged and no time has passed, so the single draft character is the only
    // reason to draw.
    EXPECT_TRUE(
        projectChatShouldRenderStreamUpdate(drawn, update(Phase::draftingResponse, 1000, 1), 0));
    // With nothing drawn before, even an update of zero characters is drawn at once.
    EXPECT_TRUE(
        projectChatShouldRenderStreamUpdate(std::nullopt, update(Phase::draftingResponse, 0), 0));
}

TEST(ProjectChatProgress, StreamUpdatesKeepTheHigherCountAndLearnAnEdit)
{
    // Without an earlier snapshot the time passed in becomes startedAt. The later calls pass later
    // times, and startedAt must not follow them.
    auto first = projectChatSnapshotApplying(std::nullopt, update(Phase::draftingResponse, 500),
                                             false, at(1));
    EXPECT_FALSE(first.expectedProjectUpdate);
    EXPECT_EQ(first.startedAt, at(1));
    auto lower =
        projectChatSnapshotApplying(first, update(Phase::draftingResponse, 200), false, at(2));
    // The count never steps back: 200 after 500 leaves 500, so the figure shown to the user does
    // not shrink.
    EXPECT_EQ(lower.rawOutputCharacterCount, 500);
    EXPECT_EQ(lower.startedAt, at(1));
    auto json =
        projectChatSnapshotApplying(lower, update(Phase::draftingResponse, 600, 10), false, at(3));
    // The flag passed is false in all three calls, so it is the arrival of a draft that turns the
    // expectation on.
    EXPECT_TRUE(json.expectedProjectUpdate);
}

TEST(ProjectChatProgress, HeartbeatMovesASilentRequestOn)
{
    // Only startedAt and, per row, the phase are set; the age in a row is the time since
    // startedAt.
    ProjectChatProgressSnapshot s;
    s.startedAt = kStart;
    struct Case {
        Phase phase;
        bool edit;
        double age;
        // An empty value means the heartbeat leaves the phase as it is.
        std::optional<Phase> next;
    };
    // Rows on both sides of a limit fix it as inclusive: an edit request leaves preparingContext
    // at 2 s but not at 1.9 s, and analyzingProject at 14 s but not at 13.9 s. Without an edit
    // both phases go straight to draftingResponse, and project JSON is never announced.
    const Case cases[] = {
        {Phase::preparingContext, true, 1.9, std::nullopt},
        {Phase::preparingContext, true, 2, Phase::analyzingProject},
        {Phase::analyzingProject, true, 13.9, std::nullopt},
        {Phase::analyzingProject, true, 14, Phase::generatingProjectJSON},
        {Phase::draftingResponse, true, 20, Phase::generatingProjectJSON},
        {Phase::generatingProjectJSON, true, 30, std::nullopt},
        {Phase::finalizingResponse, false, 30, std::nullopt},
        {Phase::preparingContext, false, 2, Phase::draftingResponse},
        {Phase::analyzingProject, false, 2, Phase::draftingResponse},
        {Phase::draftingResponse, false, 20, std::nullopt},
    };
    for (const Case& c : cases) {
        s.phase = c.phase;
        EXPECT_EQ(projectChatHeartbeatPhase(s, c.edit, at(c.age)), c.next)
            << int(c.phase) << " edit " << c.edit << " at " << c.age;
    }
}

TEST(ProjectChatProgress, TotalsAndSummaries)
{
    OpenAIProjectChatReply reply;
    // A reported total of 0 counts as no report, so the total is estimated from the text. One
    // character yields 1 token rather than 0, and no text yields no total at all.
    reply.totalTokensUsed = 0;
    reply.assistantMessage = QStringLiteral("a");
    EXPECT_EQ(projectChatResolvedTotalTokenCount(std::nullopt, reply), 1);
    reply.assistantMessage.clear();
    EXPECT_EQ(projectChatResolvedTotalTokenCount(std::nullopt, reply), std::nullopt);
    // A reported total above zero is taken as it is, even though the message is still empty.
    reply.totalTokensUsed = 77;
    EXPECT_EQ(projectChatResolvedTotalTokenCount(std::nullopt, reply), 77);

    // A blank operations section: full-project steps, proposed count of the blank text.
    ProjectChatProgressSnapshot s;
    s.startedAt = kStart;
    OpenAIProjectChatReply blank;
    // Three spaces count as a present section. The text is not trimmed before counting, which
    // gives the 3 below.
    blank.proposedOperationsJSON = QStringLiteral("   ");
    const auto summary = projectChatCompletionSummary(s, blank, at(5.7));
    EXPECT_EQ(summary.headline, QStringLiteral("Completed Nimbra response"));
    // Must stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(summary.steps.size(), 8u);
    EXPECT_EQ(summary.steps.back().title, QStringLiteral("Build full project update payload"));
    EXPECT_EQ(summary.proposedProjectJSONCharacterCount, 3);
    // Elapsed time is cut to whole seconds, not rounded: 5.7 s gives 5.
    EXPECT_EQ(summary.elapsedSeconds, 5);
    // A reply that proposes no change lists no steps.
    EXPECT_TRUE(projectChatCompletionSummary(s, OpenAIProjectChatReply{}, at(1)).steps.empty());

    ProjectChatMessageSummary previous;
    previous.proposedProjectJSONCharacterCount = 1200;
    // The applied text's own length, 5000, replaces the 1200 recorded earlier.
    EXPECT_EQ(projectChatAppliedSummary(previous, QString(5000, QLatin1Char('x')))
                  .proposedProjectJSONCharacterCount,
              5000);

    // Stored with step titles only: main steps; the route's name read without regard to case.
    ZelProjectChatMessageSummary stored;
    stored.stepTitles = {QStringLiteral("One"), QStringLiteral("Two")};
    // The padding and capitals test the reading of the name: it is trimmed as well as compared
    // without case. Writing it back gives the plain lower-case form, not the stored spelling.
    stored.transportRawValue = QStringLiteral("  FramboltAI ");
    const auto read = ProjectChatMessageSummary::fromStored(stored);
    ASSERT_EQ(read.steps.size(), 2u);
    EXPECT_FALSE(read.steps[1].isSecondary);
    EXPECT_EQ(read.steps[1].title, QStringLiteral("Two"));
    EXPECT_EQ(read.transport, ZelProjectChatTransport::framboltAI);
    EXPECT_EQ(storedSummary(read).transportRawValue, QStringLiteral("framboltai"));
    EXPECT_EQ(storedSummary(read).stepTitles, stored.stepTitles);
}

TEST(ProjectChatTexts, CountsTokenLinesFootnotesAndTimes)
{
    // One decimal at most, and a zero decimal is dropped: 1000 is 1k, not 1.0k, and 12345 is cut
    // to 12.3k.
    const std::pair<qint64, const char*> counts[] = {
        {999, "999"}, {1000, "1k"}, {1500, "1.5k"}, {10000, "10k"}, {12345, "12.3k"}};
    for (const auto& [n, text] : counts)
        EXPECT_EQ(projectChatCompactCount(n), QString::fromLatin1(text));

    ProjectChatProgressSnapshot s;
    s.approximateInputTextTokenCount = 12345;
    // Estimates use four characters per token, so 10 characters are 2.5 tokens and show as 3.
    s.rawOutputCharacterCount = 10;
    s.includesPreviewFrame = true;
    EXPECT_EQ(projectChatApproximateTokenSummary(s),
              QStringLiteral("Approx tokens: 12.3k input + image \u2022 3 output"));

    ProjectChatMessageSummary summary;
    summary.transport = ZelProjectChatTransport::directOpenAI;
    summary.includesPreviewFrame = true;
    summary.totalTokensUsed = 2500;
    EXPECT_EQ(projectChatCompletionFootnote(summary),
              QStringLiteral(
                  "OpenAI key fallback \u2022 preview frame attached \u2022 2.5k total tokens"));
    // A summary with nothing to report gives no footnote instead of an empty one.
    EXPECT_EQ(projectChatCompletionFootnote(ProjectChatMessageSummary{}), std::nullopt);
    // A total of 0 is passed over for the estimate from 8 streamed characters. In the next check
    // the 4000 draft characters give 1k, and the raw count of 0 adds no part of its own.
    EXPECT_EQ(projectChatReliableTokenCostSummary(0, 8, std::nullopt),
              QStringLiteral("~2 streamed tokens"));
    EXPECT_EQ(projectChatReliableTokenCostSummary(std::nullopt, 0, 4000),
              QStringLiteral("update draft ~1k tokens"));

    // Units are rounded down, so 3599 s is still 59 minutes. A message stamped 30 s in the future
    // reads as now, not as a negative age.
    const std::pair<qint64, const char*> times[] = {
        {59, "now"},        {60, "1m ago"},    {3599, "59m ago"}, {3600, "1h ago"},
        {86399, "23h ago"}, {86400, "1d ago"}, {-30, "now"}};
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(projectChatRelativeTimestampText(kStart, kStart.addSecs(seconds)),
                  QString::fromLatin1(text));

    ProjectChatMessageSummary zero;
    zero.totalTokensUsed = 0;
    // A message that has a summary shows at least 1 token, even with no text and a total of 0.
    EXPECT_EQ(projectChatMessageTokenText(QString(), zero), QStringLiteral("1 tokens"));
    zero.totalTokensUsed = 2049;
    // 2049 is 2.0 thousand to one decimal, and the zero is dropped.
    EXPECT_EQ(projectChatMessageTokenText(QString(), zero), QStringLiteral("2k tokens"));
    EXPECT_EQ(projectChatMessageTokenText(QStringLiteral("  "), std::nullopt), std::nullopt);
    // The noun follows the number queued, not the limit of 3.
    EXPECT_EQ(projectChatQueueStatusText(1), QStringLiteral("Queued 1 of 3 follow-up prompt"));
    EXPECT_EQ(projectChatQueueStatusText(2), QStringLiteral("Queued 2 of 3 follow-up prompts"));
}

TEST(ProjectChatTexts, AccessCard)
{
    // The default facts describe someone signed out without a key, who is offered both ways in.
    ProjectChatAccessFacts signedOut;
    EXPECT_TRUE(projectChatShowsAccessCard(signedOut));
    EXPECT_EQ(projectChatAccessCardMessage(signedOut),
              QStringLiteral("Sign in to Frambolt to use Nimbra on the shared Frambolt AI backend, "
                             "or enter an OpenAI API key to use Nimbra locally."));
    // These facts are filled by position, so a field added or moved in the struct silently changes
    // what the rows mean.
    ProjectChatAccessFacts notConfigured{false, false, false, true, false, {}};
    EXPECT_TRUE(projectChatAccessCardMessage(notConfigured)
                    .startsWith(QStringLiteral("Nimbra is not configured for this build yet.")));
    ProjectChatAccessFacts limit{false, true, true, true, false, QStringLiteral("100k / 100k")};
    EXPECT_TRUE(projectChatShowsAccessCard(limit));
    EXPECT_EQ(projectChatAccessCardMessage(limit),
              QStringLiteral("Monthly Frambolt AI token limit reached (100k / 100k). Enter an "
                             "OpenAI API key to keep using Nimbra locally."));
    // The key is the only change, and it alone takes the card away although the monthly limit is
    // still reached.
    limit.hasKey = true;
    EXPECT_FALSE(projectChatShowsAccessCard(limit));
    ProjectChatAccessFacts fallback{true, true, false, true, true, {}};
    EXPECT_TRUE(projectChatShowsAccessCard(fallback));
    // Differs from the limit row only in the third flag and the usage text, and needs no card.
    ProjectChatAccessFacts usable{false, true, false, true, false, {}};
    EXPECT_FALSE(projectChatShowsAccessCard(usable));
    // Without a cloud project a refused prompt tells what the build lacks, not of an outage,
    // signed in (to the local accounts) or not.
    for (const bool signedIn : {true, false}) {
        // The seventh value is given only here; the other rows leave it at its default.
        ProjectChatAccessFacts local{true, false, false, signedIn, false, {}, false};
        EXPECT_EQ(projectChatAccessCardMessage(local),
                  QStringLiteral("Nimbra is not configured for this build yet. Enter an OpenAI "
                                 "API key to use Nimbra locally for now."));
    }
}

TEST(ProjectChatTexts, StepsWhileStreaming)
{
    ProjectChatProgressSnapshot s;
    s.startedAt = kStart;
    s.expectedProjectUpdate = true;
    s.phase = Phase::analyzingProject;
    // The phase stays the same through these rows, so the last title moves with elapsed time
    // alone.
    const std::pair<double, const char*> clock[] = {
        {1, "Prepare project, playhead, and editor context"},
        {2, "Serialize focused context and presets"},
        {4.5, "Inspect captions, zooms, and timing"},
        {7, "Review preview frame and linked media"},
        {9.5, "Plan valid Frambolt project changes"}};
    for (const auto& [seconds, title] : clock) {
        const auto items = projectChatStreamingVisibleStepItems(s, at(seconds));
        // The titles are read by index, so a wrong count has to end the test here.
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].title, QStringLiteral("Routed this request to an action plan"));
        EXPECT_EQ(items[2].title, QString::fromLatin1(title));
    }
    s.phase = Phase::generatingProjectJSON;
    // The phase outranks the clock: at 1 s the last item is already the payload step, not the
    // first title of the table.
    EXPECT_EQ(projectChatStreamingVisibleStepItems(s, at(1))[2].title,
              QStringLiteral("Build action payload"));
    s.expectedProjectUpdate = false;
    s.phase = Phase::draftingResponse;
    EXPECT_TRUE(projectChatStreamingVisibleStepItems(s, at(1)).empty());
    EXPECT_EQ(projectChatProgressPhaseTitle(s), QStringLiteral("Writing response"));
    // An empty preview shows no draft. The later check has preview text in the JSON phase and
    // shows one, although expectedProjectUpdate is still false.
    s.proposedProjectJSONPreview = QString();
    EXPECT_FALSE(projectChatShowsLiveDraft(s));
    s.phase = Phase::generatingProjectJSON;
    s.proposedProjectJSONPreview = QStringLiteral("{\"a\"");
    EXPECT_TRUE(projectChatShowsLiveDraft(s));
}

} // namespace
} // namespace frambolt
