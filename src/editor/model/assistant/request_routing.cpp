/*
 * Decides from the wording of a chat message what kind of request it is, using fixed English
 * phrase lists and no model call. The projectChatLikely tests lower-case the text and look for
 * phrases in it. A short follow-up such as "yes" says nothing by itself, so
 * projectChatRoutingMessage joins it to the nearest earlier edit request, and
 * projectChatModelUserMessage wraps that pair for the model. The history functions walk the turns
 * from the end, so they expect them oldest first.
 */
#include "editor/model/assistant/request_routing.h"

#include "editor/model/assistant/assistant_json.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace frambolt {

namespace {

// Plain substring search. The caller must lower the text first, because the phrases are lower case
// and the comparison is case sensitive. A match may lie anywhere, so "caption" also hits
// "captions", but a phrase must appear unbroken: "change captions" is not found in "change the
// captions". The array length is deduced, so a list can grow without a count to update.
template <std::size_t N>
bool containsAnyPhrase(const QString& lowered, const std::array<const char*, N>& phrases)
{
    return std::any_of(phrases.begin(), phrases.end(), [&](const char* phrase) {
        return lowered.contains(QString::fromUtf8(phrase));
    });
}

// Phrases that mark an edit request, tested beside the single verbs of kEditVerbs. Some already
// hold one of those verbs, as "change captions" does; "zoom in" and "crossfade" do not, so for
// them this list decides.
constexpr std::array kUpdatePhrases = {"change captions",
                                       "translate captions",
                                       "rewrite captions",
                                       "split captions",
                                       "break captions",
                                       "remove captions",
                                       "add captions",
                                       "update captions",
                                       "fix captions",
                                       "change the text",
                                       "translate the text",
                                       "change texts",
                                       "translate texts",
                                       "change text layer",
                                       "change text layers",
                                       "translate text layer",
                                       "translate text layers",
                                       "change text annotation",
                                       "change text annotations",
                                       "translate text annotation",
                                       "translate text annotations",
                                       "change on-screen text",
                                       "translate on-screen text",
                                       "change subtitle",
                                       "change subtitles",
                                       "translate subtitles",
                                       "remove subtitles",
                                       "add subtitles",
                                       "turn this into",
                                       "make this",
                                       "move this",
                                       "replace this",
                                       "remove this",
                                       "resize this",
                                       "change this",
                                       "update this",
                                       "apply this",
                                       "zoom in",
                                       "zoom out",
                                       "apply preset",
                                       "change layout",
                                       "change position",
                                       "move camera",
                                       "move captions",
                                       "add transition",
                                       "add transitions",
                                       "add fade",
                                       "fade transition",
                                       "fade transitions",
                                       "fade between",
                                       "crossfade",
                                       "cross fade",
                                       "dissolve between",
                                       "scene transition",
                                       "scene transitions",
                                       "transition between"};

// One of these is enough for projectChatLikelyRequestsProjectUpdate: "please trim the intro"
// matches through "trim" although no phrase of kUpdatePhrases fits.
constexpr std::array kEditVerbs = {
    "add",   "adjust",     "animate",   "apply",   "blur",     "change",  "convert", "crop",
    "cut",   "delete",     "edit",      "fix",     "generate", "insert",  "make",    "move",
    "fit",   "reduce",     "remove",    "replace", "resize",   "rewrite", "set",     "shrink",
    "split", "transition", "translate", "trim",    "turn",     "update",  "use"};

// Mentions of captions, whatever is asked about them. "Make captions bigger" matches here but not
// in kCaptionSegmentPhrases, which is about the caption blocks and their wording.
constexpr std::array kCaptionWords = {"caption",    "captions", "subtitle", "subtitles",
                                      "transcript", "word",     "words",    "text per"};

// The bare word "text" is left out and counts only with a neighbour, as in "text layer" or "the
// text", so "text me later" does not match.
constexpr std::array kVisibleTextPhrases = {"caption",
                                            "captions",
                                            "subtitle",
                                            "subtitles",
                                            "transcript",
                                            "the text",
                                            "all text",
                                            "texts",
                                            "text to",
                                            "text into",
                                            "text in",
                                            "text layer",
                                            "text layers",
                                            "text annotation",
                                            "text annotations",
                                            "fit text",
                                            "fit texts",
                                            "reduce text",
                                            "reduce texts",
                                            "shrink text",
                                            "font size",
                                            "font sizes",
                                            "make text smaller",
                                            "make texts smaller",
                                            "on-screen text",
                                            "onscreen text",
                                            "visible text",
                                            "screen text",
                                            "html annotation",
                                            "html annotations",
                                            "html element",
                                            "html elements",
                                            "title",
                                            "titles",
                                            "label",
                                            "labels",
                                            "headline",
                                            "headlines"};

// Wording that cuts captions into other blocks or replaces what they say. A match makes
// projectChatRequestPayload try the caption record before the others, so a looser phrase here
// would draw requests away from the focused record. The endings "to" and "with" matter: "change
// captions to French" matches, "change captions color" does not.
constexpr std::array kCaptionSegmentPhrases = {"1 text per word",       "1 word per",
                                               "one word per",          "per word",
                                               "word by word",          "word-by-word",
                                               "split caption",         "split captions",
                                               "break captions",        "caption blocks",
                                               "caption segments",      "rewrite captions",
                                               "rewrite caption",       "translate captions",
                                               "translate caption",     "translate subtitles",
                                               "translate subtitle",    "change captions to",
                                               "change caption to",     "change subtitles to",
                                               "change subtitle to",    "replace captions with",
                                               "replace caption with",  "replace subtitles with",
                                               "replace subtitle with", "update captions to",
                                               "update caption to",     "update subtitles to",
                                               "update subtitle to",    "set captions to",
                                               "set caption to",        "set subtitles to",
                                               "set subtitle to"};

// Requests that reach across clips or change the structure of the timeline. A match rules out the
// focused record in projectChatRequestPayload, so the whole project is sent unless the caption
// record was used first.
constexpr std::array kFullRewritePhrases = {"entire project",
                                            "whole project",
                                            "all clips",
                                            "every clip",
                                            "all segments",
                                            "every segment",
                                            "each segment",
                                            "all scenes",
                                            "every scene",
                                            "each scene",
                                            "reorder",
                                            "split clip",
                                            "merge clip",
                                            "duplicate clip",
                                            "replace media",
                                            "swap media",
                                            "add clip",
                                            "remove clip",
                                            "timeline track",
                                            "timeline segment",
                                            "timeline segments",
                                            "screen segment",
                                            "screen segments",
                                            "image/video layer",
                                            "image/video layers",
                                            "image and video layer",
                                            "image and video layers",
                                            "media layer",
                                            "media layers",
                                            "rebuild timeline",
                                            "new scene"};

constexpr std::array kTransitionWords = {"transition", "transitions", "fade",
                                         "crossfade",  "cross fade",  "dissolve"};

// Scopes that make a transition request timeline-wide. Some, such as "all clips", also stand in
// kFullRewritePhrases and need no transition word there; "each clip" and "between clips" do not,
// so they count only beside a word of kTransitionWords.
constexpr std::array kTimelineScopePhrases = {
    "all segments",         "every segment",     "each segment",       "between segments",
    "between all segments", "all clips",         "every clip",         "each clip",
    "between clips",        "between all clips", "all scenes",         "every scene",
    "each scene",           "between scenes",    "between all scenes", "all layers",
    "every layer",          "each layer",        "between layers",     "between all layers",
    "image/video",          "image video",       "image and video",    "media layers",
    "timeline segments",    "screen segments"};

// Plurals only, used together with "between": "fade between this clip and the title" names single
// items and does not match.
constexpr std::array kPluralScopeWords = {"segments", "clips",  "scenes",
                                          "layers",   "images", "videos"};

// Compared with the whole message, because these are too short to search for inside one: "yes"
// would be found in "yesterday" and "again" in "against".
constexpr std::array kContinuationReplies = {"again",
                                             "continue",
                                             "do it",
                                             "find it yourself",
                                             "go ahead",
                                             "same",
                                             "same request",
                                             "try again",
                                             "use context",
                                             "use the context",
                                             "use the source",
                                             "use the source code",
                                             "yes",
                                             "yep"};

constexpr std::array kContinuationPhrases = {
    "don't ask",  "dont ask",  "figure it out",   "find it",        "find that",
    "same thing", "try again", "use the context", "use the source", "you can find"};

QString lowered(const QString& text)
{
    return text.toLower();
}

// Strips marks at the two ends and keeps those inside, so "don't ask!" becomes "don't ask" with
// its apostrophe. For a text of marks alone the first loop runs to the end, the second does
// nothing, and the result is empty.
QString trimmedPunctuation(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).isPunct())
        ++begin;
    while (end > begin && text.at(end - 1).isPunct())
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString requestModeCaseName(ProjectChatRequestMode mode)
{
    // There is no default case, so a compiler can warn about a mode that is not handled.
    // focusedOperations leaves the switch to reach the final return, which gives the function a
    // value on all paths.
    switch (mode) {
    case ProjectChatRequestMode::conversationContext: return QStringLiteral("conversationContext");
    case ProjectChatRequestMode::fullProjectJSON: return QStringLiteral("fullProjectJSON");
    case ProjectChatRequestMode::focusedOperations: break;
    }
    return QStringLiteral("focusedOperations");
}

// A form for equality tests, not for display: "  Fix   the TITLE " becomes "fix the title".
// Punctuation stays, so "yes" and "yes!" remain different here;
// projectChatLikelyContinuesPriorRequest strips it separately.
QString projectChatNormalizedMessageForComparison(const QString& text)
{
    // Static, so the pattern is built once and not on each call. The Unicode option lets it cover
    // white space beyond ASCII, such as a no-break space.
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return text.toLower().trimmed().replace(whiteSpace, QStringLiteral(" "));
}

// One hit in either list is enough. projectChatRoutingMessage relies on this to tell an earlier
// edit request from other talk.
bool projectChatLikelyRequestsProjectUpdate(const QString& text)
{
    const QString l = lowered(text);
    return containsAnyPhrase(l, kUpdatePhrases) || containsAnyPhrase(l, kEditVerbs);
}

bool projectChatLikelyTargetsCaptions(const QString& text)
{
    return containsAnyPhrase(lowered(text), kCaptionWords);
}

// Wider than the caption test: "make the headline red" matches here through "headline" and not
// there.
bool projectChatLikelyTargetsUserVisibleText(const QString& text)
{
    return containsAnyPhrase(lowered(text), kVisibleTextPhrases);
}

bool projectChatLikelyTargetsCaptionSegments(const QString& text)
{
    return containsAnyPhrase(lowered(text), kCaptionSegmentPhrases);
}

bool projectChatLikelyTargetsTimelineWideTransitions(const QString& text)
{
    const QString l = lowered(text);
    // A transition word is required before the scope is looked at. "Add a fade to this clip"
    // passes this test, finds no scope below and ends as false.
    if (!containsAnyPhrase(l, kTransitionWords))
        return false;
    if (containsAnyPhrase(l, kTimelineScopePhrases))
        return true;
    // Catches wording the fixed phrases miss because something stands in the middle: "fade between
    // my clips" does not contain "between clips", yet it has both "between" and "clips", so the
    // result is true.
    return l.contains(QLatin1String("between")) && containsAnyPhrase(l, kPluralScopeWords);
}

bool projectChatLikelyNeedsFullProjectRewrite(const QString& text)
{
    // Timeline-wide transitions count by themselves, without a phrase from kFullRewritePhrases:
    // "crossfade between my clips" has none and still returns true.
    return projectChatLikelyTargetsTimelineWideTransitions(text) ||
           containsAnyPhrase(lowered(text), kFullRewritePhrases);
}

bool projectChatLikelyContinuesPriorRequest(const QString& text)
{
    // Normalizing comes first because it removes outer spaces that would hide the marks: " Go
    // ahead!! " becomes "go ahead!!" and then "go ahead", which equals a listed reply.
    const QString core = trimmedPunctuation(projectChatNormalizedMessageForComparison(text));
    // A message of marks alone, such as "?!", is no follow-up. Above 140 graphemes a message is
    // taken as a request of its own even if it holds "find it"; exactly 140 still goes on to the
    // lists.
    if (core.isEmpty() || graphemeCount(core) > 140)
        return false;
    for (const char* reply : kContinuationReplies) {
        if (core == QLatin1String(reply))
            return true;
    }
    return containsAnyPhrase(core, kContinuationPhrases);
}

QStringList
projectChatRecentUserMessagesBeforeCurrent(const std::vector<ProjectChatRoutingTurn>& turns,
                                           const QString& current, int maxMessages)
{
    QStringList out;
    const QString currentForm = projectChatNormalizedMessageForComparison(current);
    bool skipped = false;
    // Walks from the newest turn back, so the result is newest first and the first match in
    // projectChatRoutingMessage is the nearest one. The limit counts collected messages, not
    // visited turns: assistant turns, blank ones and the skipped one don't use it up.
    for (auto it = turns.rbegin(); it != turns.rend() && out.size() < maxMessages; ++it) {
        if (!it->isUser)
            continue;
        const QString text = it->text.trimmed();
        if (text.isEmpty())
            continue;
        // The current prompt may already stand in the turns, so its newest match is dropped, and
        // only that one. With user turns "trim it", "yes", "yes" and the current text "yes", the
        // result is "yes", "trim it".
        if (!skipped && projectChatNormalizedMessageForComparison(text) == currentForm) {
            skipped = true;
            continue;
        }
        out.append(text);
    }
    return out;
}

QString projectChatRecentHistorySummary(const std::vector<ProjectChatRoutingTurn>& turns,
                                        const std::optional<QString>& excludingCurrent,
                                        int maxMessages)
{
    QStringList lines;
    // Normalized once, before the loop. Without a message to exclude, this stays empty and no turn
    // is skipped as the current one.
    const std::optional<QString> currentForm =
        excludingCurrent
            ? std::optional(projectChatNormalizedMessageForComparison(*excludingCurrent))
            : std::nullopt;
    bool skipped = false;
    for (auto it = turns.rbegin(); it != turns.rend() && lines.size() < maxMessages; ++it) {
        QString text = it->text.trimmed();
        if (text.isEmpty())
            continue;
        // Only a user turn can be left out as the current message; an assistant reply with the
        // same words stays in the history.
        if (it->isUser && currentForm && !skipped &&
            projectChatNormalizedMessageForComparison(text) == *currentForm) {
            skipped = true;
            continue;
        }
        // Counted in graphemes, so the cut does not split a character made of several code units.
        // A text of 280 stays whole; one of 300 becomes its first 280 followed by three dots,
        // which come on top of the limit.
        if (graphemeCount(text) > 280)
            text = graphemePrefix(text, 280) + QStringLiteral("...");
        lines.append((it->isUser ? QStringLiteral("User: ") : QStringLiteral("Nimbra: ")) + text);
    }
    // Also reached when the only turn with text was the current message, so the summary still says
    // something definite.
    if (lines.isEmpty())
        return QStringLiteral("Recent chat history: none");
    // The walk went newest first so that the limit keeps the latest turns. The lines are turned
    // round before the heading is added; the other way round, the heading would end up last.
    std::reverse(lines.begin(), lines.end());
    lines.prepend(QStringLiteral("Recent chat history (oldest to newest):"));
    return lines.join(QLatin1Char('\n'));
}

QString projectChatRoutingMessage(const std::vector<ProjectChatRoutingTurn>& turns,
                                  const QString& prompt)
{
    // A message that stands by itself is returned unchanged, which is how
    // projectChatModelUserMessage later sees that there is nothing to wrap.
    if (!projectChatLikelyContinuesPriorRequest(prompt))
        return prompt;
    // Looks through up to eight earlier user messages and takes the nearest that reads as an edit.
    // After "Translate captions to German", the prompt "yes" gives that request, a follow-up
    // heading and "yes", so the routing tests find "translate captions" again. Earlier messages
    // that don't read as an edit are passed over.
    for (const QString& earlier : projectChatRecentUserMessagesBeforeCurrent(turns, prompt, 8)) {
        if (projectChatLikelyRequestsProjectUpdate(earlier))
            return earlier + QStringLiteral("\n\nFollow-up:\n") + prompt;
    }
    // A follow-up with no edit request before it is routed by its own words.
    return prompt;
}

QString projectChatModelUserMessage(const QString& currentUserMessage,
                                    const QString& routingMessage)
{
    // Equal forms mean routing added no earlier request, so the user's text goes out as typed;
    // case and spacing are ignored here. Otherwise a routing message from
    // projectChatRoutingMessage already ends with the current one, which therefore appears twice
    // below: at the top as the message to answer, and again after the request it continues.
    if (projectChatNormalizedMessageForComparison(currentUserMessage) ==
        projectChatNormalizedMessageForComparison(routingMessage))
        return currentUserMessage;
    return QStringLiteral("Current user message:\n") + currentUserMessage +
           QStringLiteral("\n\nThis is a follow-up to the recent edit request below. Continue "
                          "that request using the supplied Frambolt context/source JSON. Do not "
                          "ask the user for details that are already present in the "
                          "context.\n\nRecent edit request and follow-up:\n") +
           routingMessage;
}

} // namespace frambolt
