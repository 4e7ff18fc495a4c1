// The assistant conversation on a real editor against a loopback backend speaking the chat
// function's event stream: questions, edits, the queue, failures, recovery requests, usage,
// Confirm and closing the window mid-run. Saves are read back from the project file.

#include "editor/support/one_segment_editor_fixture.h"

#include "assistant_loopback_backend.h"
#include "editor/assistant/assistant_conversation.h"
#include "editor/model/canvas/editor_annotation.h"
#include "editor/code/code_mode_controller.h"
#include "editor/model/editor_look_edit.h"
#include "project/zel_project_service.h"
#include "support/event_loop_waits.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::answerText;
using test::ScriptedAnswer;

// The hooks capture the fixture and read its members when called, so a test can change signedIn,
// configured or key between two prompts and the next run sees the new value. Saves are checked on
// disk, through the path taken in the constructor.
class AssistantConversationTest : public test::OneSegmentEditorTest {
protected:
    AssistantConversationTest()
    {
        editor->openProjectFileOnAppear();
        editor->setPlaybackTime(0, true);
        QCoreApplication::processEvents();
        // Read only after the project has been opened and the event loop has run; value() throws
        // when the document has no file URL.
        path = editor->document().projectFileURL().value().toLocalFile();

        // The key route points at the same loopback server under /v1, but backend has a handler
        // for /functions/projectChat only. A test of the key route therefore brings a backend of
        // its own.
        ProjectChatServiceConfiguration configuration;
        configuration.providerBaseURL = backend.loopback.url(QStringLiteral("/v1"));
        client = std::make_unique<AssistantChatClient>(
            configuration, [](auto answer) { answer(QStringLiteral("id-token-1")); });
        // The respond hook looks up client at each call, so a test may swap the client later
        // without setting the hooks again.
        chat().setHooks(hooks());
    }
    // The editor is a member of the base class, which is destroyed after this class's members.
    // Without the explicit reset, client and backend would be gone while a run could still hold
    // them. A test that has already reset the editor loses nothing by the second reset.
    ~AssistantConversationTest() override
    {
        editor.reset(); // the run goes before the client it uses
    }

    AssistantConversationHooks hooks()
    {
        AssistantConversationHooks h;
        h.appendLog = [this](const QString& line) { logs << line; };
        h.resolvedOpenAIAPIKey = [this] { return key; };
        h.setOpenAIAPIKey = [this](const QString& typed) { key = typed; };
        // One flag drives this hook, the session hook and the user ID, so the three cannot
        // contradict each other within a test.
        h.ai.canUseFramboltAIBackend = [this] { return signedIn; };
        h.ai.isAITokenLimitReached = [] { return false; };
        h.hasAuthenticatedSession = [this] { return signedIn; };
        h.accountAIUsageDisplay = [] { return QStringLiteral("1k / 100k"); };
        h.ai.authenticatedUserID = [this]() -> std::optional<QString> {
            return signedIn ? std::optional(QStringLiteral("user-1")) : std::nullopt;
        };
        // No URL while signedIn stays true is the state of a signed-in user on a build without a
        // cloud project.
        h.ai.functionsBaseURL = [this]() -> std::optional<QUrl> {
            return configured ? std::optional(backend.loopback.url(QStringLiteral("/functions/")))
                              : std::nullopt;
        };
        h.recordProjectChatUsage = [this](std::int64_t tokens) { usage.push_back(tokens); };
        // The completion callback is dropped: the request for a new summary is counted, but no
        // summary ever comes back.
        h.ai.refreshAIUsageSummary = [this](AIAccess::UsageSummaryDone) { ++refreshes; };
        h.respond = [this](ProjectChatRequest request, ProjectChatCallbacks callbacks,
                           ProjectChatCompletion done) {
            return client->respond(std::move(request), std::move(callbacks), std::move(done));
        };
        return h;
    }

    AssistantConversation& chat() { return editor->controllers().assistant(); }
    // Goes through the draft as the input field would, so a refused submit can be seen by the text
    // still being in the draft.
    void ask(const QString& text)
    {
        chat().setDraft(text);
        chat().submit();
    }
    // Returns false when a run is still going after 20 seconds, so callers assert on it. It looks
    // at the current run only and says nothing about queued prompts.
    bool waitIdle()
    {
        return test::waitFor([&] { return !chat().isSending(); }, 20000);
    }
    // Waits for writes under way before reading; otherwise the file could still hold the state
    // before the latest change.
    ZelProjectFile saved()
    {
        editor->waitForPendingWrites();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return ZelProjectService().decodeProject(file.readAll()).value_or(ZelProjectFile{});
    }
    // The index counts requests in order of arrival since the test began, recovery requests
    // included. at() throws when there was no such request.
    nlohmann::json requestBody(size_t index) const
    {
        return nlohmann::json::parse(backend.loopback.requests().at(index).body);
    }
    QString segmentID() const
    {
        return uuidString(editor->state().editorTimeline.tracks[0].clips[0].id);
    }
    // An operations payload that is valid for this project because it names the clip that is
    // really there. With 180 it ends in "mediaZoomPercent": 180, a number without quotes.
    QString zoomOperations(int percent) const
    {
        return QStringLiteral(
                   R"({"operations": [{"type": "replace_clip_editor_state", "clipID": "%1", "editorState": {"mediaZoomPercent": %2}}]})")
            .arg(segmentID())
            .arg(percent);
    }

    // Declared before client so that it is destroyed after it: the server outlives the client that
    // talks to it.
    test::AssistantLoopbackBackend backend;
    std::unique_ptr<AssistantChatClient> client;
    QString path;
    QStringList logs;
    // One entry per recorded run, in order, so the index tells which run reported it.
    std::vector<std::int64_t> usage;
    int refreshes = 0;
    bool signedIn = true;
    bool configured = true;
    std::optional<QString> key;
};

// One conversation runs through all three stages, so request indexes, message counts and usage
// entries add up from the first question on.
TEST_F(AssistantConversationTest, AQuestionThenAnEditThenConfirm)
{
    // A question: the prompt is saved at once, the answer streams in, then the final message.
    backend.answer({answerText(QStringLiteral("The intro fades in over half a second.")),
                    QStringLiteral("resp_q"), 0, -1, true});
    // The answer is gated: its text streams, but the completed response is held back. The checks
    // up to openGate() therefore look at a run that is certainly unfinished.
    ask(QStringLiteral("What does the intro do?"));
    EXPECT_TRUE(chat().draft().isEmpty());
    ASSERT_EQ(saved().projectChat->messages.size(), 1u);
    EXPECT_EQ(saved().projectChat->messages[0].text, QStringLiteral("What does the intro do?"));
    ASSERT_TRUE(test::waitFor(
        [&] { return chat().messages().size() == 2 && !chat().messages()[1].text.isEmpty(); }));
    EXPECT_TRUE(chat().isSending());
    EXPECT_FALSE(chat().messages()[1].summary);
    // Streamed text is not saved while it streams.
    EXPECT_EQ(saved().projectChat->messages.size(), 1u);
    // The gate stays open from here on, and only now can the completed response arrive and the run
    // end.
    backend.openGate();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(chat().statusMessage(), QStringLiteral("Reply ready"));
    EXPECT_FALSE(chat().statusIsError());
    EXPECT_EQ(chat().messages()[1].text, QStringLiteral("The intro fades in over half a second."));
    ASSERT_TRUE(chat().messages()[1].summary);
    EXPECT_EQ(chat().messages()[1].summary->headline, QStringLiteral("Completed Nimbra response"));
    EXPECT_FALSE(chat().pendingProposal());

    // An edit: the answer's operations become a proposal ready to confirm.
    backend.answer({answerText(QStringLiteral("Zooming the clip in."),
                               QStringLiteral("Zoom the clip to 180%"), zoomOperations(180)),
                    QStringLiteral("resp_e"), 2500});
    ask(QStringLiteral("zoom in to 180%"));
    ASSERT_TRUE(waitIdle());
    // The question's response ID goes along with the next prompt, which ties the edit to the same
    // conversation at the backend.
    EXPECT_EQ(requestBody(1)["previousResponseID"], "resp_q");
    ASSERT_TRUE(chat().pendingProposal()) << chat().statusMessage().value_or("").toStdString();
    ASSERT_TRUE(chat().pendingProposal()->isApplicable())
        << chat().pendingProposal()->validationMessage.value_or("").toStdString();
    EXPECT_EQ(chat().statusMessage(), QStringLiteral("Nimbra proposed an action"));
    // The question's answer reported no usage: its total is the estimate; the edit's is reported.
    ASSERT_EQ(usage.size(), 2u);
    EXPECT_GT(usage[0], 0);
    EXPECT_EQ(usage[1], 2500);
    // One refresh for each of the two runs, whether its usage was estimated or reported.
    EXPECT_EQ(refreshes, 2);

    ZelProjectFile file = saved();
    ASSERT_TRUE(file.projectChat);
    EXPECT_EQ(file.projectChat->lastResponseID, QStringLiteral("resp_e"));
    ASSERT_EQ(file.projectChat->messages.size(), 4u);
    // Refers into file, which is assigned anew after Confirm, so it may be used only before that.
    const auto& summary = file.projectChat->messages[3].summary;
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->transportRawValue, QStringLiteral("framboltai"));
    EXPECT_EQ(summary->stepTitles.size(), 8u);
    EXPECT_EQ(summary->stepTitles.back(), QStringLiteral("Build surgical action payload"));
    ASSERT_TRUE(file.projectChat->pendingProposal);
    EXPECT_EQ(file.projectChat->pendingProposal->summary, QStringLiteral("Zoom the clip to 180%"));

    // Two edits of the user's, then Confirm: one more undo step, the earlier ones kept, and
    // the commit's save carries the conversation too.
    editor->commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 5; });
    // Both edits come after the proposal was made. Confirm has to apply the zoom to the project as
    // it is now; putting back a project stored with the proposal would lose the radius of 17.
    editor->commitLook([](EditorLookEdit& edit) { edit.look().cornerRadius = 17; });
    // Counted after the two edits, so the one extra entry expected below is Confirm's own.
    const std::size_t steps = editor->undoHistory().undoEntries().size();
    int conversationSaves = 0;
    // The real hook is kept and still called, so saving works as before while the counter shows
    // whether Confirm asks for a separate save of the conversation. Zero is expected, as the
    // commit's save already holds it.
    auto persist = editor->observerHooks().persistProjectPublishState;
    editor->observerHooks().persistProjectPublishState = [&] {
        ++conversationSaves;
        persist();
    };
    chat().confirmProposal();
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), steps + 1);
    EXPECT_EQ(conversationSaves, 0);
    EXPECT_EQ(chat().statusMessage(), QStringLiteral("Confirmed Nimbra's proposed action"));
    EXPECT_FALSE(chat().pendingProposal());
    file = saved();
    EXPECT_EQ(file.projectChat->messages.back().text,
              QStringLiteral("Confirmed Nimbra's proposed action and applied it to the project."));
    EXPECT_EQ(file.projectChat->messages.back().summary->headline,
              QStringLiteral("Applied Nimbra proposal"));
    EXPECT_FALSE(file.projectChat->pendingProposal);
    // A clip's own editor state wins over the project's, so the look is read from the clip when it
    // has one.
    const ZelEditorState look =
        file.timeline->tracks[0].clips[0].editorState.value_or(file.editorState);
    EXPECT_EQ(look.mediaZoomPercent, 180);
    EXPECT_EQ(look.cornerRadius, 17);
    // The first undo takes back Confirm, the second the corner radius. Had Confirm replaced the
    // history, the second undo could not reach the user's edit.
    editor->undo();
    editor->undo();
    EXPECT_NE(editor->currentProjectSnapshot(false).editorState.cornerRadius, 17);

    // Log lines carry the run's prefix and no key.
    EXPECT_TRUE(logs.filter(QStringLiteral("Editor: Nimbra[")).size() >= 4);
}

// The first answer is gated so that its run lasts while the queue fills. The second is the last
// one scripted, so it answers the four requests that follow.
TEST_F(AssistantConversationTest, FollowUpsQueueUpToThreeAndDrainOnePerRun)
{
    backend.answer(
        {answerText(QStringLiteral("First answer.")), QStringLiteral("r1"), 0, -1, true});
    backend.answer({answerText(QStringLiteral("Next answer.")), QStringLiteral("r2")});
    ask(QStringLiteral("What is on screen?"));
    ASSERT_TRUE(chat().isSending());
    ask(QStringLiteral("And the camera?"));
    ask(QStringLiteral("change the caption to 'Hi'"));
    ask(QStringLiteral("And the music?"));
    EXPECT_EQ(chat().queuedRequests().size(), 3u);
    // Queueing a follow-up is no event worth a message: the status stays empty until a prompt is
    // refused.
    EXPECT_FALSE(chat().statusMessage());
    EXPECT_EQ(saved().projectChat->messages.size(), 4u); // the prompt and three follow-ups

    // The fourth follow-up is refused, not dropped: its text stays in the draft and the three
    // queued prompts are untouched.
    ask(QStringLiteral("One more"));
    EXPECT_EQ(chat().statusMessage(),
              QStringLiteral("Nimbra queue is full. Wait for one queued prompt to finish before "
                             "sending another."));
    EXPECT_TRUE(chat().statusIsError());
    EXPECT_EQ(chat().draft(), QStringLiteral("One more"));
    EXPECT_EQ(chat().queuedRequests().size(), 3u);

    backend.openGate();
    // Waits for the queue as well as the run, because the first run ends with three prompts still
    // to go.
    ASSERT_TRUE(test::waitFor(
        [&] { return chat().queuedRequests().empty() && !chat().isSending(); }, 30000));
    // Each queued prompt went to the model once, in turn, the caption change included; that
    // edit, answered without a payload, adds its one recovery request.
    QStringList sent;
    for (size_t i = 0; i < backend.loopback.requestCount(); ++i)
        sent << QString::fromStdString(requestBody(i)["userMessage"].get<std::string>());
    // Four prompts plus one recovery request. The recovery comes directly after the caption
    // change, before the next queued prompt gets its turn.
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent.at(1), QStringLiteral("And the camera?"));
    EXPECT_TRUE(sent.at(2).contains(QStringLiteral("change the caption to 'Hi'")));
    EXPECT_TRUE(sent.at(3).startsWith(QStringLiteral("Original user request:\n")));
    EXPECT_EQ(sent.at(4), QStringLiteral("And the music?"));
    // Every prompt appended once, every answer once.
    EXPECT_EQ(chat().messages().size(), 8u);
    // Four prompts and four answers. The recovery request adds no message of its own to the
    // conversation.
    EXPECT_EQ(saved().projectChat->messages.size(), 8u);
}

TEST_F(AssistantConversationTest, FailuresKeepPartialTextOrRemoveTheEmptyMessage)
{
    const QString longAnswer = QString(400, QLatin1Char('a'));
    // The cut counts from the start of the scripted text, its RESPONSE: heading included. At 7
    // characters a delta, 300 means that 42 deltas (294 characters) arrive whole and the 43rd
    // lacks its last byte when the connection breaks.
    backend.answer({answerText(longAnswer), QStringLiteral("r1"), 0, 300});
    ask(QStringLiteral("Explain the timeline"));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(chat().messages().size(), 2u);
    EXPECT_FALSE(chat().messages()[1].text.isEmpty());
    EXPECT_TRUE(
        chat().statusMessage()->endsWith(QStringLiteral(" Partial streamed reply was kept below.")))
        << chat().statusMessage()->toStdString();
    EXPECT_TRUE(chat().statusIsError());
    EXPECT_EQ(saved().projectChat->messages.size(), 2u);
    // The opening event had already named r1, but a run that breaks off leaves no ID for the next
    // request to continue from.
    EXPECT_FALSE(chat().previousResponseID());

    // Cut before any text: the empty assistant message goes.
    backend.answer({answerText(longAnswer), QStringLiteral("r2"), 0, 0});
    // With a cut at 0 the server still answers with status 200 and the opening event, then breaks
    // off before the first delta.
    ask(QStringLiteral("Explain it again"));
    ASSERT_TRUE(waitIdle());
    // The two messages of the first exchange plus the new prompt, which stays although its answer
    // failed.
    EXPECT_EQ(chat().messages().size(), 3u);
    EXPECT_EQ(chat().messages().back().author, ProjectChatAuthor::user);
    EXPECT_FALSE(chat().statusMessage()->contains(QStringLiteral("Partial")));

    // Signed in on a build without a cloud project and no key: the key fallback is offered,
    // as what the build lacks, not as an outage of the backend.
    configured = false;
    ask(QStringLiteral("Explain it a third time"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(chat().statusMessage(),
              QStringLiteral("Enter an OpenAI API key to use Nimbra while the shared backend is "
                             "unavailable."));
    EXPECT_TRUE(chat().needsLocalKeyFallback());
    EXPECT_TRUE(projectChatShowsAccessCard(chat().accessFacts()));
    EXPECT_EQ(projectChatAccessCardMessage(chat().accessFacts()),
              QStringLiteral("Nimbra is not configured for this build yet. Enter an OpenAI API "
                             "key to use Nimbra locally for now."));
    // Still the two requests from before: the third question was turned down without reaching the
    // backend.
    EXPECT_EQ(backend.loopback.requestCount(), 2u);
}

TEST_F(AssistantConversationTest, RecoveryIsOneRequestWithoutPreviousIDAndOnlyForFocusedText)
{
    // A text edit answered without a payload: one recovery request with the payload.
    backend.answer({answerText(QStringLiteral("I would change the title.")), QStringLiteral("r1")});
    backend.answer(
        {answerText(QStringLiteral("Converted."), QStringLiteral("Zoom"), zoomOperations(150)),
         QStringLiteral("r2")});
    // The two scripted answers are used in turn: the first request gets prose only, the recovery
    // gets the payload.
    ask(QStringLiteral("change the title text to Hello and zoom in"));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(backend.loopback.requestCount(), 2u);
    EXPECT_FALSE(requestBody(1).contains("previousResponseID"));
    EXPECT_TRUE(QString::fromStdString(requestBody(1)["userMessage"].get<std::string>())
                    .startsWith(QStringLiteral("Original user request:\n")));
    ASSERT_TRUE(chat().pendingProposal());
    EXPECT_TRUE(chat().pendingProposal()->isApplicable());
    // Only the payload is taken from the recovery. The reader keeps the first answer's text and
    // never sees "Converted.", while the response ID below moves on to the recovery's r2.
    EXPECT_EQ(chat().messages().back().text, QStringLiteral("I would change the title."));
    EXPECT_EQ(chat().previousResponseID(), QStringLiteral("r2"));
    EXPECT_FALSE(logs.filter(QStringLiteral("]: focused repair: route profile=")).isEmpty());

    // A whole-project edit without a payload: no recovery, an error status.
    backend.answer({answerText(QStringLiteral("Done, I think.")), QStringLiteral("r3")});
    ask(QStringLiteral("zoom in on every clip of the whole project"));
    ASSERT_TRUE(waitIdle());
    // Up from two by this question's own request alone.
    EXPECT_EQ(backend.loopback.requestCount(), 3u);
    EXPECT_EQ(chat().statusMessage(),
              QStringLiteral("Nimbra finished the reply but did not return a usable action "
                             "payload yet."));
    EXPECT_TRUE(chat().statusIsError());
    // The proposal from the first half was neither confirmed nor dismissed, so this also shows
    // that a new edit does not leave the old card standing.
    EXPECT_FALSE(chat().pendingProposal());
}

TEST_F(AssistantConversationTest, ProposalChoiceFollowsWhatValidates)
{
    const QString invalidProject = QStringLiteral(R"({"not": "a project"})");
    // The last two fields are the expected outcome: whether the proposal can be confirmed, and
    // whether it was built from operations.
    struct Case {
        const char* name;
        QString operations;
        QString project;
        bool applicable;
        bool fromOperations;
    };
    const Case cases[] = {
        // An invalid project with valid operations: the operations.
        {"B", zoomOperations(140), invalidProject, true, true},
        // Operations written in the project section: read as operations.
        {"C", QStringLiteral("NONE"), zoomOperations(130), true, true},
        // Nothing validates: the project attempt with its validation issues.
        {"A", QStringLiteral("NONE"), invalidProject, false, false},
    };
    // All cases share one conversation. The case that fails comes last, so its proposal has to
    // take the place of the applicable one still pending from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.answer(
            {answerText(QStringLiteral("Here."), QStringLiteral("Edit"), c.operations, c.project),
             QStringLiteral("r")});
        ask(QStringLiteral("zoom in a little"));
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(chat().pendingProposal());
        EXPECT_EQ(chat().pendingProposal()->isApplicable(), c.applicable);
        // Operations found in the project section count as operations here too; only a proposal
        // built from the project attempt has no operationsText.
        EXPECT_EQ(chat().pendingProposal()->operationsText.has_value(), c.fromOperations);
        EXPECT_EQ(chat().statusIsError(), !c.applicable);
        if (!c.applicable) {
            EXPECT_EQ(chat().statusMessage(),
                      QStringLiteral("Nimbra proposed an action, but the `.zel` update has "
                                     "validation issues"));
            chat().dismissProposal();
            EXPECT_FALSE(saved().projectChat->pendingProposal);
            EXPECT_EQ(chat().statusMessage(), QStringLiteral("Dismissed Nimbra's proposed action"));
        }
    }
}

TEST_F(AssistantConversationTest, KeyOnlyRunsRecordNoUsage)
{
    // Being signed out and having a key are what send the run down the key route; both are set
    // before the prompt, when the hooks are read.
    signedIn = false;
    key = QStringLiteral("sk-test-secret");
    test::AssistantLoopbackBackend provider("/v1/responses");
    ProjectChatServiceConfiguration configuration;
    configuration.providerBaseURL = provider.loopback.url(QStringLiteral("/v1"));
    client = std::make_unique<AssistantChatClient>(configuration,
                                                   [](auto answer) { answer(QString()); });
    provider.answer({answerText(QStringLiteral("Via your key.")), QStringLiteral("k1"), 900});
    ask(QStringLiteral("What is this project?"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(chat().statusMessage(), QStringLiteral("Reply ready via OpenAI key fallback"));
    // The provider did report 900 tokens, so the empty list comes from the route and not from
    // missing figures.
    EXPECT_TRUE(usage.empty());
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(provider.loopback.requests().at(0).authorization, "Bearer sk-test-secret");
    for (const QString& line : logs)
        EXPECT_FALSE(line.contains(QStringLiteral("sk-test-secret")));
    // The provider is local to the test body and is destroyed before the fixture's destructor gets
    // to its own reset.
    editor.reset(); // before the provider goes
}

TEST_F(AssistantConversationTest, APlainCaptionRewriteIsProposedOnTheSpotAndConfirmedAsOneStep)
{
    // The segment shows a caption of its own speech under the playhead.
    const QUuid segment = editor->state().editorTimeline.tracks[0].clips[0].id;
    ZelAnnotation caption;
    caption.id = QUuid::createUuid();
    caption.toolRawValue = QStringLiteral("text");
    caption.roleRawValue = QStringLiteral("caption");
    caption.sourceClipID = segment;
    caption.geometry = ZelAnnotationGeometry::text(ZelPoint{0.5, 0.9}, QStringLiteral("Helo"));
    caption.color = RGBAColorData{1, 1, 1, 1};
    caption.lineWidth = 2;
    caption.fontSize = 31;
    // From 0 to 2 seconds, which covers the playhead the fixture put at 0.
    caption.startTime = 0;
    caption.duration = 2;
    editor->commitLook([&](EditorLookEdit& edit) {
        edit.annotations().push_back(deserializeAnnotation(caption).value());
    });
    // Counted after the caption was added, so that its own undo step is not taken for Confirm's.
    const std::size_t steps = editor->undoHistory().undoEntries().size();

    ask(QStringLiteral("Change the caption to \"Hello\" while keeping the timing"));
    // Answered here: no request, no run, the reply and the card saved at once.
    EXPECT_FALSE(chat().isSending());
    EXPECT_EQ(backend.loopback.requestCount(), 0u);
    ASSERT_EQ(chat().messages().size(), 2u);
    EXPECT_EQ(chat().messages()[1].text,
              QStringLiteral("The selected caption text will be updated to \"Hello\" while "
                             "preserving timing and style."));
    EXPECT_EQ(chat().statusMessage(), QStringLiteral("Nimbra proposed a caption action instantly"));
    ASSERT_TRUE(chat().pendingProposal());
    ASSERT_TRUE(chat().pendingProposal()->isApplicable())
        << chat().pendingProposal()->validationMessage.value_or(QString()).toStdString();
    EXPECT_EQ(chat().pendingProposal()->summary,
              QStringLiteral("Update the selected caption to \"Hello\" while preserving timing "
                             "and style."));
    const ZelProjectFile stored = saved();
    EXPECT_EQ(stored.projectChat->messages.size(), 2u);
    EXPECT_TRUE(stored.projectChat->pendingProposal);
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), steps);

    chat().confirmProposal();
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), steps + 1);
    ASSERT_EQ(editor->state().annotations.size(), 1u);
    const ZelAnnotation confirmed = serializeAnnotation(editor->state().annotations[0]);
    // The same ID and unchanged timing and size show that the caption was rewritten in place, not
    // deleted and made anew.
    EXPECT_EQ(confirmed.id, caption.id);
    EXPECT_EQ(confirmed.geometry.asText()->value, QStringLiteral("Hello"));
    EXPECT_EQ(confirmed.startTime, caption.startTime);
    EXPECT_EQ(confirmed.duration, caption.duration);
    EXPECT_EQ(confirmed.fontSize, caption.fontSize);

    // Without a caption to rewrite the same prompt goes to the model.
    editor->commitLook([](EditorLookEdit& edit) { edit.annotations().clear(); });
    // The only scripted answer, so it serves the recovery request as well, again without a
    // payload.
    backend.answer({answerText(QStringLiteral("There is no caption yet.")), QStringLiteral("r1")});
    ask(QStringLiteral("change the caption to 'Hi'"));
    EXPECT_TRUE(chat().isSending());
    ASSERT_TRUE(waitIdle());
    // The edit answered without a payload, plus its one recovery request.
    EXPECT_EQ(backend.loopback.requestCount(), 2u);
}

TEST_F(AssistantConversationTest, ReviewOpensTheCodeWindowOnTheProposalNotTheProject)
{
    // Built by hand and passed straight to review: no run has taken place and the conversation
    // holds no pending proposal.
    ProjectChatProposal proposal;
    proposal.id = QUuid::createUuid();
    proposal.projectJSON = QStringLiteral("{ \"proposed\": true }");
    proposal.validationMessage =
        QStringLiteral("Nimbra did not return an editable update payload.");
    ASSERT_FALSE(editor->state().panels.isCodeModeWindowPresented);
    chat().reviewProposal(proposal);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->state().panels.isCodeModeWindowPresented);
    // The store holds the proposal's text unchanged, although that text is not a valid project. A
    // validation message does not block the review; it turns the status into an error.
    EXPECT_EQ(editor->controllers().codeMode().codeModeEditorStore().text, proposal.projectJSON);
    EXPECT_EQ(editor->state().codeMode.codeModeStatusMessage,
              QStringLiteral("Loaded Nimbra proposal with validation issues"));
    EXPECT_TRUE(editor->state().codeMode.codeModeStatusIsError);
}

TEST_F(AssistantConversationTest, ClosingTheWindowMidRunCancelsAndSavesNothingMore)
{
    // The gate is never opened, so the run cannot finish by itself before the window closes.
    backend.answer(
        {answerText(QString(2000, QLatin1Char('b'))), QStringLiteral("r1"), 0, -1, true});
    ask(QStringLiteral("Describe the project"));
    ASSERT_TRUE(test::waitFor(
        [&] { return chat().messages().size() == 2 && !chat().messages()[1].text.isEmpty(); }));
    // The prompt's own save must be on disk before the time is taken, or that late write would
    // look like one made after closing.
    editor->waitForPendingWrites();
    const QDateTime before = QFileInfo(path).lastModified();
    editor.reset();
    // While it holds the answer, the server checks the connection every 10 ms and counts the
    // stream as closed early once the client has gone. This is the proof that the request was
    // cancelled and not just forgotten.
    ASSERT_TRUE(test::waitFor([&] { return backend.closedEarly() >= 1; }, 10000));
    // Gives a stray late write the chance to happen before the file time is compared.
    test::settle();
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
}

} // namespace
} // namespace frambolt
