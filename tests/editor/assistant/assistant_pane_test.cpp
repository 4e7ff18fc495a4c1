// The Nimbra pane under Xvfb: reachable through the editor's chat slot, the access card and
// its key field, the composer's send rule and queue line, bubble widths, and screenshots of
// live and finished bubbles and of the proposal cards.

#include "editor/support/one_segment_editor_fixture.h"

#include "editor/assistant/assistant_conversation.h"
#include "editor/model/canvas/editor_annotation.h"
#include "editor/model/editor_look_edit.h"
#include "editor/ui/assistant/assistant_action_cards.h"
#include "editor/ui/assistant/assistant_bubble_width.h"
#include "editor/ui/assistant/assistant_composer.h"
#include "editor/ui/assistant/assistant_message_row.h"
#include "editor/ui/assistant/assistant_pane.h"
#include "editor/ui/editor_pane_registry.h"
#include "support/event_loop_waits.h"
#include "support/widget_screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Setting the palette colour alone is not enough for a child widget such as the scroll content
// used further down: Qt leaves a child's background unpainted unless autoFillBackground is on.
void darkBackground(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(24, 24, 27));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// Builds a real pane over the fixture's editor and swaps the conversation's outside world for
// hooks. The hooks capture `this` and read `key`, `backend` and `signedIn` when they are called,
// so a test changes access by assigning a field. An assignment notifies nobody, so the pane shows
// it only after a refresh() or some other event that makes it look again.
class AssistantPaneTest : public test::OneSegmentEditorTest {
protected:
    AssistantPaneTest()
    {
        AssistantConversationHooks h;
        h.resolvedOpenAIAPIKey = [this] { return key; };
        h.setOpenAIAPIKey = [this](const QString& typed) { key = typed; };
        h.ai.canUseFramboltAIBackend = [this] { return backend; };
        h.ai.isAITokenLimitReached = [] { return false; };
        h.hasAuthenticatedSession = [this] { return signedIn; };
        h.ai.authenticatedUserID = [] { return std::optional(QStringLiteral("user-1")); };
        h.ai.functionsBaseURL = [] {
            return std::optional(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        };
        // A request that stays under way: nothing answers it.
        h.respond = [](ProjectChatRequest, ProjectChatCallbacks, ProjectChatCompletion) {
            // Neither the callbacks nor the completion is invoked, so the first submitted prompt
            // leaves isSending() true for the rest of the test. SendRuleAndQueueLine depends on
            // this: later prompts have to queue behind it.
            return AssistantChatCall();
        };
        // The hooks go in before the pane is built, because AccessCardAndTypedKey checks the card
        // straight away, without a refresh() of its own.
        editor->controllers().assistant().setHooks(h);
        pane = std::make_unique<AssistantPane>(*editor, editor->controllers().assistant(),
                                               editor->controllers().workspace());
        pane->resize(308, 640);
        pane->show();
    }

    // Gives null when no label has that object name. Most callers dereference the result at once,
    // so a renamed label crashes the test instead of failing an expectation.
    QLabel* label(const char* name) { return pane->findChild<QLabel*>(QLatin1String(name)); }
    bool cardShown()
    {
        // isVisibleTo() asks whether the card would show if the pane did, so the answer does not
        // depend on the pane's window being mapped. A card that does not exist counts as not
        // shown.
        QWidget* card = pane->findChild<QWidget*>(QStringLiteral("assistantAccessCard"));
        return card && card->isVisibleTo(pane.get());
    }
    bool sendEnabled() { return pane->composer()->sendButton()->isEnabled(); }
    // Sets the draft on the conversation instead of sending keystrokes to the field, so the pane
    // has to pick up the change from the conversation. The checks of the send button and of the
    // field's text rest on that link.
    void type(const QString& text) { editor->controllers().assistant().setDraft(text); }

    // No key, no backend and no session: each test starts without access, which is the state that
    // brings up the access card.
    std::optional<QString> key;
    bool backend = false;
    bool signedIn = false;
    // Declared last so that it is destroyed first, while the fields the hooks read and the base
    // fixture's editor, which the pane refers to, still exist.
    std::unique_ptr<AssistantPane> pane;
};

TEST_F(AssistantPaneTest, TheChatSlotBuildsThePane)
{
    const EditorPaneRegistry panes = standardEditorPanes();
    // Null when nothing is registered for the slot, hence the ASSERT before the factory is called.
    const EditorPaneFactory* factory = panes.factory(WorkspaceSlot::chatPanel);
    ASSERT_NE(factory, nullptr);
    EditorPaneContext context{*editor, nullptr, nullptr, {}};
    // The factory returns a widget without a parent here, so the test owns it. It is a second pane
    // on the same conversation, next to the fixture's own.
    std::unique_ptr<QWidget> built((*factory)(context));
    EXPECT_NE(dynamic_cast<AssistantPane*>(built.get()), nullptr);
}

TEST_F(AssistantPaneTest, AccessCardAndTypedKey)
{
    ASSERT_TRUE(cardShown());
    EXPECT_EQ(label("assistantAccessTitle")->text(), QStringLiteral("Nimbra"));
    EXPECT_TRUE(
        label("assistantAccessMessage")->text().startsWith(QStringLiteral("Sign in to Frambolt")));
    signedIn = true; // signed in on a build without a cloud project
    // `signedIn` is a plain field, so the message changes only once the pane is told to read the
    // hooks again. The session alone does not lift the card: the backend is still off and there is
    // no key.
    pane->refresh();
    EXPECT_TRUE(label("assistantAccessMessage")
                    ->text()
                    .startsWith(QStringLiteral(
                        "Nimbra is not configured for this build yet. Enter an OpenAI API key")));
    test::saveWidgetScreenshot(*pane, QStringLiteral("assist-access-card"));

    auto* field = pane->findChild<QLineEdit*>(QStringLiteral("assistantKeyField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // The key is entered through real key events because the point is when it gets stored: after
    // the eight characters the hook must not have run, and Return hands over the whole text in one
    // call.
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("sk-typed"));
    EXPECT_FALSE(key); // nothing stored one keystroke at a time
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(key, QStringLiteral("sk-typed"));
    // No refresh() comes before this check, so committing the key must update the pane by itself.
    // The field is emptied as well, so the key does not linger in the widget.
    EXPECT_FALSE(cardShown());
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(AssistantPaneTest, SendRuleAndQueueLine)
{
    AssistantConversation& chat = editor->controllers().assistant();
    struct Case {
        const char* draft;
        bool usable;
        bool enabled;
    };
    // Sending needs both access and a draft with something other than spaces. "   " with access
    // stays disabled, "Hi" with access is enabled, and "Hi" without access is disabled again.
    const Case idle[] = {
        {"", true, false}, {"   ", true, false}, {"Hi", true, true}, {"Hi", false, false}};
    for (const Case& c : idle) {
        // Backend and session move together, so these cases tell access from no access but not
        // which of the two is missing.
        backend = c.usable;
        signedIn = c.usable;
        type(QString::fromLatin1(c.draft));
        pane->refresh();
        EXPECT_EQ(sendEnabled(), c.enabled) << c.draft << " usable " << c.usable;
    }
    // A draft of spaces hides the placeholder.
    EXPECT_FALSE(
        pane->findChild<QLabel*>(QStringLiteral("assistantPlaceholder"))->isVisibleTo(pane.get()) &&
        !chat.draft().isEmpty());

    backend = signedIn = true;
    type(QStringLiteral("What is this?"));
    // The first prompt goes out at once and does not count towards the queue. The next submit is
    // the first one queued, which is why the status line then reads 1 of 3.
    chat.submit();
    ASSERT_TRUE(chat.isSending());
    type(QStringLiteral("first follow-up"));
    chat.submit();
    EXPECT_EQ(label("assistantStatus")->text(), QStringLiteral("Queued 1 of 3 follow-up prompt"));
    // The button is checked before each submit, with one and then two prompts waiting, so there is
    // still room both times. After the loop three are waiting and the queue is full.
    for (int queued = 2; queued <= 3; ++queued) {
        type(QStringLiteral("next"));
        EXPECT_TRUE(sendEnabled());
        chat.submit();
    }
    type(QStringLiteral("one more"));
    // The draft is not blank and access is in place, so only the full queue can disable the button
    // here. The status line also switches from "prompt" for one to "prompts" for three.
    EXPECT_FALSE(sendEnabled());
    EXPECT_EQ(label("assistantStatus")->text(), QStringLiteral("Queued 3 of 3 follow-up prompts"));
    // Return in the field still asks, and the refusal shows in red above it.
    pane->composer()->field()->setFocus();
    // Return reaches the conversation even while the button is disabled, so the user gets a reason
    // instead of silence. A refused prompt must stay in both the draft and the field, or the typed
    // text would be lost.
    QTest::keyClick(pane->composer()->field(), Qt::Key_Return);
    EXPECT_TRUE(
        label("assistantStatus")->text().startsWith(QStringLiteral("Nimbra queue is full.")));
    EXPECT_EQ(chat.draft(), QStringLiteral("one more"));
    EXPECT_EQ(pane->composer()->field()->toPlainText(), QStringLiteral("one more"));
    test::saveWidgetScreenshot(*pane, QStringLiteral("assist-queue-full"));
}

TEST_F(AssistantPaneTest, BubbleWidthsAndBubbles)
{
    // One letter gives 44 pixels and a 400-letter word stops at 260. With the last flag set, even
    // a short text gets the full 260.
    EXPECT_EQ(assistantBubbleWidth(QStringLiteral("a"), false, false), 44);
    EXPECT_EQ(
        assistantBubbleWidth(QString(400, QLatin1Char('w')) + QStringLiteral(" end"), false, false),
        260);
    EXPECT_EQ(assistantBubbleWidth(QStringLiteral("anything"), false, true), 260);
    // The counter is a running total, so the test compares it before and after instead of
    // expecting a fixed number. The repeated call must use the same text and flags as the first
    // one above, or it would be measured afresh.
    const int measured = assistantBubbleMeasurementCount();
    assistantBubbleWidth(QStringLiteral("a"), false, false);
    EXPECT_EQ(assistantBubbleMeasurementCount(), measured); // from the cache

    const QDateTime start = QDateTime::currentDateTimeUtc();
    AssistantMessageRowModel model;
    model.message = {QUuid::createUuid(), ProjectChatAuthor::assistant,
                     QStringLiteral("I will zoom the clip in and keep the captions."), start,
                     std::nullopt};
    model.isStreamingPlaceholder = true;
    ProjectChatProgressSnapshot progress;
    progress.startedAt = start;
    progress.expectedProjectUpdate = true;
    progress.phase = OpenAIProjectChatProgressPhase::analyzingProject;
    progress.approximateInputTextTokenCount = 12345;
    // The length of the message text above, as if that text were all the output so far.
    progress.rawOutputCharacterCount = 46;
    progress.transport = OpenAIProjectChatTransport::framboltAI;
    progress.includesPreviewFrame = true;
    model.progress = progress;
    AssistantMessageRow row({});
    darkBackground(row); // as in the pane, so the shots read
    row.resize(300, 400);
    row.show();
    // Time is fed in through `model.now`, so no test has to sleep. Elapsed seconds are cut off,
    // not rounded: 4.5 shows as 0:04. The width must be 260 at each step, so the bubble does not
    // jump while text streams in.
    for (const double t : {0.0, 2.0, 4.5}) {
        model.now = start.addMSecs(qint64(t * 1000));
        row.setModel(model);
        EXPECT_EQ(row.bubbleWidth(), 260);
        EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("assistantElapsed"))->text(),
                  t < 1   ? QStringLiteral("0:00")
                  : t < 3 ? QStringLiteral("0:02")
                          : QStringLiteral("0:04"));
        test::saveWidgetScreenshot(row, QStringLiteral("assist-streaming-%1s").arg(t));
    }
    EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("assistantInlineStatus"))->text(),
              QStringLiteral("Checking action..."));

    // A finished reply: collapsed shows the text, expanded the summary too.
    ProjectChatMessageSummary summary;
    summary.headline = QStringLiteral("Prepared proposed action");
    summary.steps = {{QStringLiteral("Routed this request to an action plan"), false},
                     {QStringLiteral("Write response"), true}};
    summary.elapsedSeconds = 12;
    summary.approximateInputTextTokenCount = 12345;
    summary.approximateOutputTokenCount = 3;
    // The footnote and the metadata line both show this total, 2500 as "2.5k", and not a sum of
    // the two estimates above, 12345 and 3.
    summary.totalTokensUsed = 2500;
    summary.transport = ZelProjectChatTransport::directOpenAI;
    summary.includesPreviewFrame = true;
    model.message.summary = summary;
    model.isStreamingPlaceholder = false;
    // Progress is cleared together with the placeholder flag, so the model describes a finished
    // reply and carries nothing of the live run.
    model.progress.reset();
    bool toggled = false;
    AssistantMessageRow done([&] { toggled = true; });
    darkBackground(done);
    done.resize(300, 400);
    done.show();
    done.setModel(model);
    // This pointer is used again after the second setModel(), so the row has to update its button
    // in place. Building a new one would leave the pointer dangling.
    auto* details = done.findChild<QPushButton*>(QStringLiteral("assistantDetailsButton"));
    EXPECT_EQ(details->text(), QStringLiteral("Show detail"));
    // While collapsed the footnote is not created at all, which is stricter than being hidden.
    EXPECT_EQ(done.findChild<QLabel*>(QStringLiteral("assistantFootnote")), nullptr);
    details->click();
    EXPECT_TRUE(toggled);
    // A click only runs the callback. Whether the row is expanded lives in the model, so the owner
    // must set the flag and pass the model in again before the row changes.
    model.isExpanded = true;
    done.setModel(model);
    EXPECT_EQ(details->text(), QStringLiteral("Hide detail"));
    EXPECT_EQ(done.findChild<QLabel*>(QStringLiteral("assistantFootnote"))->text(),
              QStringLiteral(
                  "OpenAI key fallback \u2022 preview frame attached \u2022 2.5k total tokens"));
    EXPECT_EQ(done.findChild<QLabel*>(QStringLiteral("assistantMetadata"))->text(),
              QStringLiteral("2.5k tokens - now"));
    test::saveWidgetScreenshot(done, QStringLiteral("assist-completed-expanded"));
}

TEST_F(AssistantPaneTest, OneLiveBubbleFollowsTheRunThroughItsStages)
{
    // The same row from the first report to the finished reply: each stage shows its parts
    // and none of the stage before.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    AssistantMessageRow row({});
    row.resize(300, 500);
    row.show();
    // A part that was never built and one that is merely hidden both count as not shown, so the
    // row may do either when a stage has no use for it.
    const auto shown = [&](const char* name) {
        const QWidget* part = row.findChild<QWidget*>(QLatin1String(name));
        return part && part->isVisibleTo(&row);
    };
    const auto text = [&](const char* name) {
        const QLabel* label = row.findChild<QLabel*>(QLatin1String(name));
        return label && label->isVisibleTo(&row) ? label->text() : QString();
    };
    using Phase = OpenAIProjectChatProgressPhase;
    struct Stage {
        Phase phase;
        QString messageText;
        bool expectsUpdate;
        QString draft; // the proposed project so far
        // `tokens` also stands for the footnote, which is expected in exactly the same stages as
        // the token line.
        bool tokens, steps, liveDraft;
        QString shownText;
    };
    // Cut off in mid-object on purpose: a draft that is still arriving is not valid JSON, and the
    // row must show it exactly as received.
    const QString project = QStringLiteral("{\"clips\":[{\"id\":\"clip-1\"");
    // The second stage adds the tokens and steps, the third adds text with its outer spaces
    // trimmed, and the fourth puts the live draft in place of the steps. The last goes back to an
    // earlier phase with no update expected, so both the steps and the draft must disappear from a
    // row that has already shown them.
    const Stage stages[] = {
        {Phase::preparingContext, QString(), true, QString(), false, false, false, QString()},
        {Phase::analyzingProject, QString(), true, QString(), true, true, false, QString()},
        {Phase::draftingResponse, QStringLiteral(" Zooming in. "), true, QString(), true, true,
         false, QStringLiteral("Zooming in.")},
        {Phase::generatingProjectJSON, QStringLiteral("Zooming in."), true, project, true, false,
         true, QStringLiteral("Zooming in.")},
        // A chat reply: no checklist, and no draft left over from before.
        {Phase::draftingResponse, QStringLiteral("Hello"), false, QString(), true, false, false,
         QStringLiteral("Hello")},
    };
    AssistantMessageRowModel model;
    model.message = {QUuid::createUuid(), ProjectChatAuthor::assistant, QString(), start,
                     std::nullopt};
    model.isStreamingPlaceholder = true;
    for (const Stage& stage : stages) {
        // A fresh snapshot for each stage, so the optional draft fields stay unset unless the
        // stage has a draft. Reusing one would carry the fourth stage's JSON into the chat reply.
        ProjectChatProgressSnapshot progress;
        progress.startedAt = start;
        progress.phase = stage.phase;
        progress.expectedProjectUpdate = stage.expectsUpdate;
        progress.transport = OpenAIProjectChatTransport::framboltAI;
        // Message and draft both count as output: in the fourth stage 11 characters of text and 24
        // of JSON give 35.
        progress.rawOutputCharacterCount = stage.messageText.size() + stage.draft.size();
        if (!stage.draft.isEmpty()) {
            progress.proposedProjectJSONPreview = stage.draft;
            progress.proposedProjectJSONCharacterCount = stage.draft.size();
        }
        model.progress = progress;
        model.message.text = stage.messageText;
        model.now = start.addSecs(3);
        row.setModel(model);
        QCoreApplication::processEvents(); // parts new to the layout show on the next turn
        // The index comes from the element's address, so `stage` must remain a reference into the
        // array. It labels a failure with the stage it belongs to.
        const int at = int(&stage - stages);
        // The expected title comes from the shared title function, so this checks that the row
        // shows the right title, not how it is worded.
        EXPECT_EQ(text("assistantPhaseTitle"), projectChatProgressPhaseTitle(progress)) << at;
        EXPECT_EQ(text("assistantElapsed"), QStringLiteral("0:03")) << at;
        EXPECT_EQ(shown("assistantTokenLine"), stage.tokens) << at;
        EXPECT_EQ(shown("assistantSteps"), stage.steps) << at;
        EXPECT_EQ(shown("assistantLiveDraft"), stage.liveDraft) << at;
        EXPECT_EQ(text("assistantMessageText"), stage.shownText) << at;
        EXPECT_EQ(shown("assistantFootnote"), stage.tokens) << at; // from the route on
        if (stage.liveDraft) {
            EXPECT_EQ(
                row.findChild<QPlainTextEdit*>(QStringLiteral("assistantLiveDraft"))->toPlainText(),
                stage.draft);
        }
    }

    // The reply is in: the bubble holds the final text alone.
    model.isStreamingPlaceholder = false;
    model.progress.reset();
    model.message.text = QStringLiteral("Hello there");
    row.setModel(model);
    QCoreApplication::processEvents();
    EXPECT_EQ(text("assistantMessageText"), QStringLiteral("Hello there"));
    for (const char* gone : {"assistantPhaseTitle", "assistantTokenLine", "assistantSteps",
                             "assistantLiveDraft", "assistantFootnote"})
        EXPECT_FALSE(shown(gone)) << gone;
}

// Every visible label under `root` that does not show its whole text: a wrapped one shorter
// than its text needs at the width it was given, a single line narrower than its text, as
// "text: got/needed" in pixels.
QStringList clippedLabels(const QWidget& root)
{
    QStringList clipped;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        // isVisible() also needs the ancestors to be on screen, so `root` must be shown before the
        // call. For a hidden one the list is simply empty.
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // A wrapped label trades width for height, so it is clipped when too low. A single line is
        // clipped when too narrow. For example, a wrapped label 30 pixels high that needs 45 is
        // listed as "text: 30/45".
        const int got = label->wordWrap() ? label->height() : label->width();
        const int needed =
            label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().width();
        if (got < needed)
            clipped << QStringLiteral("%1: %2/%3").arg(label->text()).arg(got).arg(needed);
    }
    return clipped;
}

TEST_F(AssistantPaneTest, StreamingStepsGetTheHeightTheirTextNeedsAtTheNarrowestPane)
{
    // Hosted as the transcript hosts it: a resizable scroll area at the pane's narrowest width.
    QScrollArea scroll;
    // The content follows the viewport's width, so the row is laid out at 300 pixels less the two
    // 16-pixel margins, 268 at most. Without this it would keep a width of its own and the test
    // would not exercise the narrow case.
    scroll.setWidgetResizable(true);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll.setFixedWidth(300);
    scroll.resize(300, 700);
    // No delete is needed for these: the layout makes `row` a child of `content`, and setWidget()
    // hands `content` to the scroll area, which destroys them all.
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 14, 16, 14);
    auto* row = new AssistantMessageRow({});
    list->addWidget(row);
    // The stretch takes the spare height, so the row gets what it asks for. Without it the row
    // would fill the viewport and the height check could pass for the wrong reason.
    list->addStretch(1);
    scroll.setWidget(content);
    darkBackground(*content);

    const QDateTime start = QDateTime::currentDateTimeUtc();
    AssistantMessageRowModel model;
    model.message = {QUuid::createUuid(), ProjectChatAuthor::assistant,
                     QStringLiteral("I will zoom the clip in and keep the captions as they are."),
                     start, std::nullopt};
    model.isStreamingPlaceholder = true;
    ProjectChatProgressSnapshot progress;
    progress.startedAt = start;
    progress.expectedProjectUpdate = true;
    progress.approximateInputTextTokenCount = 12345;
    progress.rawOutputCharacterCount = 58;
    progress.transport = OpenAIProjectChatTransport::framboltAI;
    progress.includesPreviewFrame = true;
    scroll.show();
    // Each phase and second shows a different set of steps, titles and details.
    const struct {
        OpenAIProjectChatProgressPhase phase;
        double seconds;
    } cases[] = {{OpenAIProjectChatProgressPhase::analyzingProject, 0},
                 {OpenAIProjectChatProgressPhase::analyzingProject, 2},
                 {OpenAIProjectChatProgressPhase::analyzingProject, 4.5},
                 {OpenAIProjectChatProgressPhase::draftingResponse, 9},
                 {OpenAIProjectChatProgressPhase::generatingProjectJSON, 14}};
    for (const auto& c : cases) {
        progress.phase = c.phase;
        model.progress = progress;
        model.now = start.addMSecs(qint64(c.seconds * 1000));
        row->setModel(model);
        // Layouts settle on posted events; a row that stays short or a squeezed label fails.
        test::waitFor(
            [&] {
                // The wait ends as soon as both conditions hold and gives up after two seconds.
                // Its result is not used: the same conditions are checked again below, where a
                // failure can name the time and the clipped labels.
                return row->height() >= row->heightForWidth(row->width()) &&
                       clippedLabels(*row).isEmpty();
            },
            2000);
        EXPECT_GE(row->height(), row->heightForWidth(row->width())) << c.seconds << " s";
        const QStringList clipped = clippedLabels(*row);
        EXPECT_TRUE(clipped.isEmpty())
            << c.seconds << " s: " << clipped.join(QStringLiteral(" | ")).toStdString();
        if (c.seconds == 2 || c.seconds == 4.5)
            test::saveWidgetScreenshot(scroll,
                                       QStringLiteral("bubble6-streaming-%1s").arg(c.seconds));
    }
}

TEST_F(AssistantPaneTest, ProposalCardStates)
{
    ProjectChatProposal ready;
    ready.id = QUuid::createUuid();
    ready.summary = QStringLiteral("Zoom the clip to 180%");
    // A validated project is what makes the card ready. The second half of the test removes it to
    // get the other state.
    ready.validatedProject = editor->currentProjectSnapshot(false);
    // The card has no parent, so the test owns it and sizes it by hand, taking the height from its
    // own size hint.
    std::unique_ptr<QWidget> readyCard(
        assistantProposalCard(ready, editor->controllers().assistant()));
    readyCard->resize(276, readyCard->sizeHint().height());
    readyCard->show();
    EXPECT_EQ(readyCard->findChild<QLabel*>(QStringLiteral("assistantProposalBadge"))->text(),
              QStringLiteral("Ready To Confirm"));
    EXPECT_TRUE(
        readyCard->findChild<QPushButton*>(QStringLiteral("assistantConfirm"))->isEnabled());
    EXPECT_EQ(readyCard->findChild<QLabel*>(QStringLiteral("assistantProposalValidation")),
              nullptr);
    test::saveWidgetScreenshot(*readyCard, QStringLiteral("assist-card-ready"));

    // A copy with the same id and summary, so the differences between the two cards come only from
    // the missing project and the validation message.
    ProjectChatProposal broken = ready;
    broken.validatedProject.reset();
    broken.validationMessage = QStringLiteral("Nimbra did not return an editable update payload.");
    std::unique_ptr<QWidget> fixCard(
        assistantProposalCard(broken, editor->controllers().assistant()));
    fixCard->resize(276, fixCard->sizeHint().height());
    fixCard->show();
    EXPECT_EQ(fixCard->findChild<QLabel*>(QStringLiteral("assistantProposalBadge"))->text(),
              QStringLiteral("Needs Fix"));
    // Without a validated project there is nothing to apply, so Confirm is off while Review stays
    // available.
    EXPECT_FALSE(fixCard->findChild<QPushButton*>(QStringLiteral("assistantConfirm"))->isEnabled());
    EXPECT_TRUE(fixCard->findChild<QPushButton*>(QStringLiteral("assistantReview"))->isEnabled());
    test::saveWidgetScreenshot(*fixCard, QStringLiteral("assist-card-needs-fix"));
}

TEST_F(AssistantPaneTest, ACaptionRewriteShowsItsReplyAndCardInThePane)
{
    // A caption under the playhead, a key to send with: the whole pane with a conversation,
    // the proposal card and the composer.
    ZelAnnotation caption;
    caption.id = QUuid::createUuid();
    caption.toolRawValue = QStringLiteral("text");
    caption.roleRawValue = QStringLiteral("caption");
    // Ties the caption to the fixture's only segment, and the two seconds from 0 set below give it
    // its place in time.
    caption.sourceClipID = editor->state().editorTimeline.tracks[0].clips[0].id;
    caption.geometry = ZelAnnotationGeometry::text(ZelPoint{0.5, 0.9}, QStringLiteral("Helo"));
    caption.color = RGBAColorData{1, 1, 1, 1};
    caption.lineWidth = 2;
    caption.startTime = 0;
    caption.duration = 2;
    editor->commitLook([&](EditorLookEdit& edit) {
        // value() throws if the record cannot be turned into an annotation, so a bad setup ends
        // the test here instead of running on without a caption.
        edit.annotations().push_back(deserializeAnnotation(caption).value());
    });
    // The key is set before the draft because assigning it notifies nobody, while the draft change
    // makes the pane work out the send rule again. click() does nothing on a disabled button, so
    // the order matters.
    key = QStringLiteral("sk-test");
    type(QStringLiteral("Change the caption to \"Hello everyone\""));
    pane->composer()->sendButton()->click();
    test::settle();

    // One row for the prompt and one for the reply. The `respond` hook answers nothing, so a
    // finished reply with a card shows that this caption rewrite is handled without a model
    // request.
    ASSERT_EQ(pane->rows().size(), 2u);
    EXPECT_FALSE(cardShown());
    auto* badge = pane->findChild<QLabel*>(QStringLiteral("assistantProposalBadge"));
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isVisibleTo(pane.get()));
    EXPECT_EQ(badge->text(), QStringLiteral("Ready To Confirm"));
    test::saveWidgetScreenshot(*pane, QStringLiteral("assist-pane-caption-proposal"));
}

} // namespace
} // namespace frambolt
