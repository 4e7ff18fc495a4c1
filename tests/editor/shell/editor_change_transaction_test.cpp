// When the editor's change notice goes out, on the change transaction alone: nested scopes,
// announcements, the rules' own writes, the playback clock's steps and the writes of a reader
// that is being told of a change, each case saying what is sent at once, what on the next turn
// of the event loop, and how often the rules ran.

#include "editor/shell/editor_change_transaction.h"

#include "support/event_loop_waits.h"

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace frambolt {

// The kinds by name in failure messages (editor_change_notice_test.cpp).
void PrintTo(EditorChange change, std::ostream* out);

namespace {

// Records what one transaction does through its hooks. The hooks capture `this`, so a harness must
// stay where it was built. `changes` is declared last: the members its hooks write to exist before
// it and outlive it.
struct Harness {
    QObject context;
    // What the rules and a reader do when they run (unset: nothing).
    std::function<void(EditorChange pending)> rule;
    std::function<void(EditorChange change)> reader;
    std::vector<EditorChange> sent;
    std::vector<EditorChange> announcedDuringRules;
    int rulesRuns = 0;
    EditorChangeTransaction changes{context, hooks()};

    EditorChangeTransaction::Hooks hooks()
    {
        EditorChangeTransaction::Hooks hooks;
        hooks.runRules = [this](EditorChange pending) {
            // Counted before the rule is looked at, so a run is counted in the cases that set no
            // rule too.
            ++rulesRuns;
            if (rule)
                rule(pending);
        };
        hooks.announcedDuringRules = [this](EditorChange kinds) {
            announcedDuringRules.push_back(kinds);
        };
        hooks.deliver = [this](EditorChange change) {
            // Recorded before the reader runs, so a reader sees the notice it is being told of as
            // the last entry of `sent`. writesOnTheFirstNotice relies on this when it tests for a
            // size of 1.
            sent.push_back(change);
            if (reader)
                reader(change);
        };
        return hooks;
    }

    // Runs the event loop until a turn posted now has run: what was posted before it has too.
    void nextTurn()
    {
        // The zero timer is queued behind turns already posted, so once its flag is set a notice
        // posted earlier has been delivered.
        bool reached = false;
        QTimer::singleShot(0, &context, [&reached] { reached = true; });
        ASSERT_TRUE(test::waitFor([&reached] { return reached; }));
    }
};

using C = EditorChange;

// `run` drives a fresh harness and may check things midway. The remaining fields are compared
// afterwards: what had been sent when `run` returned, what followed on the event loop, and the
// rule runs over both together.
struct TransactionCase {
    const char* name;
    std::function<void(Harness&)> run;
    std::vector<EditorChange> sentAtOnce;
    std::vector<EditorChange> sentOnTheNextTurn;
    int rulesRuns;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name.
std::ostream& operator<<(std::ostream& out, const TransactionCase& c)
{
    return out << c.name;
}

// A reader that writes `kinds` when it is told of the first notice, the way `write` does.
void writesOnTheFirstNotice(Harness& h, std::function<void(Harness&)> write)
{
    // The size test keeps the reader from writing again when the notice of its own writes arrives.
    // Without it each notice would cause another.
    h.reader = [&h, write = std::move(write)](EditorChange) {
        if (h.sent.size() == 1)
            write(h);
    };
}

const std::vector<TransactionCase>& transactionCases()
{
    static const std::vector<TransactionCase> cases = {
        {"AnAnnouncementOutsideAScopeIsSentAtOnce",
         [](Harness& h) { h.changes.announce(C::panels); },
         {C::panels},
         {},
         1},
        {"NestedScopesSendOneNoticeWhenTheOutermostEnds",
         [](Harness& h) {
             // The depth goes 1, 2, 1, 0. The inner end leaves it at 1 and sends nothing; the
             // outer end sends both kinds as one notice.
             h.changes.begin();
             h.changes.begin();
             h.changes.announce(C::look);
             h.changes.end();
             EXPECT_TRUE(h.sent.empty()) << "sent when the inner scope ended";
             h.changes.announce(C::selection);
             h.changes.end();
         },
         {C::look | C::selection},
         {},
         1},
        {"AScopeThatAnnouncedNothingSendsNothing",
         [](Harness& h) {
             h.changes.begin();
             h.changes.end();
         },
         {},
         {},
         1},
        {"ACommandThatMovedTheTimePlacedThePlayhead",
         [](Harness& h) {
             h.changes.begin();
             // Only the time is announced here, and the playhead is added to the notice because
             // the time moved outside a playback step.
             h.changes.announce(C::time);
             h.changes.end();
         },
         {C::time | C::playhead},
         {},
         1},
        {"AClockStepThatMovedOnlyTheTimeNamesTheTimeAlone",
         [](Harness& h) { h.changes.announcePlaybackTime(true); },
         {C::time},
         {},
         1},
        {"AClockStepThatStartedMoreNamesItWithTheTime",
         [](Harness& h) {
             // The comparison is exact on purpose: hover joins only if the rules were handed the
             // time alone, so the case also proves that a clock step reaches them without the
             // playhead.
             h.rule = [&h](EditorChange pending) {
                 if (pending == C::time)
                     h.changes.announce(C::hover);
             };
             h.changes.announcePlaybackTime(true);
         },
         {C::time | C::hover},
         {},
         1},
        {"AClockTickBeforeTheRulesAreAttachedIsAPlainAnnouncement",
         [](Harness& h) { h.changes.announcePlaybackTime(false); },
         {C::time | C::playhead},
         {},
         1},
        {"AClockStepInsideACommandIsPartOfTheCommand",
         [](Harness& h) {
             // Neither form of clock step sends a notice of its own while the command's scope is
             // open. The time is then treated as moved by the command, so the playhead comes with
             // it.
             h.changes.begin();
             h.changes.beginClockStep();
             h.changes.announce(C::time);
             h.changes.endClockStep();
             h.changes.announcePlaybackTime(true);
             h.changes.announce(C::look);
             h.changes.end();
         },
         {C::time | C::playhead | C::look},
         {},
         1},
        {"TheRulesOwnWritesJoinTheNotice",
         [](Harness& h) {
             // The kind written by the rule joins the notice without starting a second run, and
             // the hook receives just that kind, not the panels that started the run.
             h.rule = [&h](EditorChange pending) {
                 if (pending.has(C::panels))
                     h.changes.announce(C::other);
             };
             h.changes.announce(C::panels);
             EXPECT_EQ(h.announcedDuringRules, std::vector<EditorChange>{C::other});
         },
         {C::panels | C::other},
         {},
         1},
        {"AScopeTheRulesOpenIsPartOfTheirRun",
         [](Harness& h) {
             h.rule = [&h](EditorChange) {
                 // This scope returns to depth 0 while the rules are still running, and its end
                 // must not send a notice by itself.
                 h.changes.begin();
                 h.changes.announce(C::other);
                 h.changes.end();
             };
             h.changes.announce(C::panels);
         },
         {C::panels | C::other},
         {},
         1},
        {"AReadersWritesGoOutOnceOnTheNextTurn",
         [](Harness& h) {
             // The reader writes once outside a scope and once inside one. Both wait for the turn
             // after the delivery and leave as a single notice, with a rules run of its own, hence
             // two runs in all.
             writesOnTheFirstNotice(h, [](Harness& h) {
                 h.changes.announce(C::hover);
                 h.changes.begin();
                 h.changes.announce(C::other);
                 h.changes.end();
             });
             h.changes.announce(C::panels);
         },
         {C::panels},
         {C::hover | C::other},
         2},
        {"AClockStepWhileANoticeIsDeliveredIsPostedWithTheTime",
         [](Harness& h) {
             // During a delivery the step cannot go out at once. It is posted like an ordinary
             // write, so it carries the playhead, unlike a step sent directly.
             writesOnTheFirstNotice(h, [](Harness& h) { h.changes.announcePlaybackTime(true); });
             h.changes.announce(C::selection);
         },
         {C::selection},
         {C::time | C::playhead},
         2},
        {"AKindNotedGoesWithTheNextNotice",
         [](Harness& h) {
             h.changes.note(C::look);
             EXPECT_TRUE(h.sent.empty());
             h.changes.announce(C::panels);
         },
         {C::look | C::panels},
         {},
         1},
        {"NothingIsSentOnceClosing",
         [](Harness& h) {
             // The hover announced just before closing was already waiting for the next turn, and
             // closing drops it. The later announcements, scope and clock step send nothing and
             // run no rules.
             writesOnTheFirstNotice(h, [](Harness& h) {
                 h.changes.announce(C::hover);
                 h.changes.close();
             });
             h.changes.announce(C::panels);
             h.changes.begin();
             h.changes.announce(C::timeline);
             h.changes.end();
             h.changes.announcePlaybackTime(true);
         },
         {C::panels},
         {},
         1},
    };
    return cases;
}

class EditorChangeTransactionTest : public ::testing::TestWithParam<TransactionCase> {};

TEST_P(EditorChangeTransactionTest, SendsWhatWasAnnouncedOnceAndWhenItShould)
{
    const TransactionCase& c = GetParam();
    Harness h;
    c.run(h);
    EXPECT_EQ(h.sent, c.sentAtOnce) << "sent at once";
    // Holds for closed transactions too: begin and end still have to balance.
    EXPECT_EQ(h.changes.depth(), 0);
    // Marks where the immediate notices stop, so that the ones from the event loop can be compared
    // separately.
    const std::size_t atOnce = h.sent.size();
    h.nextTurn();
    h.nextTurn(); // a second turn sends nothing more
    const std::vector<EditorChange> later(h.sent.begin() + std::ptrdiff_t(atOnce), h.sent.end());
    EXPECT_EQ(later, c.sentOnTheNextTurn) << "sent on the next turn";
    EXPECT_EQ(h.rulesRuns, c.rulesRuns);
    // Kinds may stay pending after closing, since no notice will take them, so this is checked
    // only for an open transaction.
    if (!h.changes.isClosing()) {
        EXPECT_FALSE(h.changes.pending().any()) << "left for no notice";
    }
}

std::string caseName(const ::testing::TestParamInfo<TransactionCase>& info)
{
    // Becomes part of the test's name, so a case name must be unique and hold only letters and
    // digits.
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorChangeTransactionTest,
                         ::testing::ValuesIn(transactionCases()), caseName);

// Every write bumps the revision, and only a write: a scope begun, an announcement, a kind
// noted, a write beside the port; sending the notice and ending a scope write nothing, and once
// closing an announcement is no write.
TEST(EditorChangeTransactionRevisionTest, EveryWriteBumpsTheRevision)
{
    Harness h;
    // The order matters: the first entry opens a scope that stays open for the others, so nothing
    // is sent until the end below.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"begin", [&h] { h.changes.begin(); }},
        {"announce inside a scope", [&h] { h.changes.announce(C::look); }},
        {"note", [&h] { h.changes.note(C::timeline); }},
        {"write beside the port", [&h] { h.changes.noteWrite(); }},
    };
    for (const auto& [name, write] : writes) {
        const std::uint64_t before = h.changes.revision();
        write();
        EXPECT_GT(h.changes.revision(), before) << name;
    }
    const std::uint64_t beforeNotice = h.changes.revision();
    h.changes.end();
    // Makes sure a notice really went out, so the unchanged revision covers the delivery and not
    // just the scope's end.
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.changes.revision(), beforeNotice) << "the scope's end and its notice wrote";

    h.changes.close();
    h.changes.announce(C::panels);
    EXPECT_EQ(h.changes.revision(), beforeNotice);
}

} // namespace
} // namespace frambolt
