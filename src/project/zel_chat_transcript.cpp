/*
 * Converts a project's chat transcript to and from JSON and answers a few questions about stored
 * values that need interpreting. Reading and writing keep texts as they are; the helpers apply
 * trimming, case folding and fallbacks on demand and return new values, leaving the record
 * unchanged. Nested records are handled from the transcript down through messages, summaries and
 * steps, each with its own reader and writer. The role is the one field turned into an enumeration
 * while reading, so an unknown role fails the read, whereas an unknown transport does not.
 */
#include "project/zel_chat_transcript.h"

#include "core/enum_cases.h"

namespace frambolt {

namespace {

// Serves both directions of the role conversion, so the strings written are the strings accepted.
// The count in the type must grow with the rows when a role is added.
constexpr EnumTextTable<ZelProjectChatRole, 2> kRoleNames{{
    {ZelProjectChatRole::user, "user"},
    {ZelProjectChatRole::assistant, "assistant"},
}};

} // namespace

QString rawValue(ZelProjectChatRole role)
{
    return enumText(kRoleNames, role);
}

std::optional<ZelProjectChatRole> zelProjectChatRoleFromRawValue(const QString& raw)
{
    return enumFromText(kRoleNames, raw);
}

std::optional<ZelProjectChatTransport> recognisedTransport(const ZelProjectChatMessageSummary& s)
{
    if (!s.transportRawValue)
        return std::nullopt;
    // Only the ends are trimmed: " FramboltAI " is recognised, but "frambolt ai" with an inner
    // space is not.
    const QString text = s.transportRawValue->trimmed();
    if (text.compare(QLatin1String(kTransportFramboltAI), Qt::CaseInsensitive) == 0)
        return ZelProjectChatTransport::framboltAI;
    if (text.compare(QLatin1String(kTransportDirectOpenAI), Qt::CaseInsensitive) == 0)
        return ZelProjectChatTransport::directOpenAI;
    // An unknown name gives the same result as a missing one; a caller that must tell them apart
    // has to look at `transportRawValue`.
    return std::nullopt;
}

std::vector<ZelProjectChatMessageSummaryStep> resolvedSteps(const ZelProjectChatMessageSummary& s)
{
    // A list that is present but empty counts as missing, so the titles below still get their
    // chance.
    if (s.steps && !s.steps->empty())
        return *s.steps;
    std::vector<ZelProjectChatMessageSummaryStep> steps;
    steps.reserve(s.stepTitles.size());
    // Titles carry no secondary flag, so {"Read", "Edit"} becomes {"Read", false} and {"Edit",
    // false}. With no titles either, the result is empty.
    for (const QString& title : s.stepTitles)
        steps.push_back({title, false});
    return steps;
}

std::optional<QString> effectiveLastResponseID(const ZelProjectChatTranscript& transcript)
{
    if (!transcript.lastResponseID)
        return std::nullopt;
    // Works on a copy: a stored " abc " comes back as "abc" while the transcript keeps its spaces.
    // A value of white space alone counts as no ID.
    QString trimmed = transcript.lastResponseID->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool hasStorableContent(const ZelProjectChatTranscript& transcript)
{
    // Asks for the effective ID rather than the stored one, so a transcript whose only content is
    // an ID of blanks is not worth storing.
    return !transcript.messages.empty() || transcript.pendingProposal.has_value() ||
           effectiveLastResponseID(transcript).has_value();
}

void readJson(const JsonObjectReader& in, ZelProjectChatMessageSummaryStep& out)
{
    out.title = in.required<QString>("title");
    out.isSecondary = in.required<bool>("isSecondary");
}

void writeJson(JsonObjectWriter& out, const ZelProjectChatMessageSummaryStep& in)
{
    out.put("title", in.title);
    out.put("isSecondary", in.isSecondary);
}

void readJson(const JsonObjectReader& in, ZelProjectChatMessageSummary& out)
{
    out.headline = in.required<QString>("headline");
    out.stepTitles = in.required<std::vector<QString>>("stepTitles");
    // Kept apart from `stepTitles` instead of being merged here, so that writing the record back
    // does not invent a "steps" key; resolvedSteps() makes the choice between the two.
    out.steps = in.optional<std::vector<ZelProjectChatMessageSummaryStep>>("steps");
    out.elapsedSeconds = in.required<std::int64_t>("elapsedSeconds");
    out.approximateInputTextTokenCount =
        in.required<std::int64_t>("approximateInputTextTokenCount");
    out.approximateOutputTokenCount = in.required<std::int64_t>("approximateOutputTokenCount");
    out.totalTokensUsed = in.optional<std::int64_t>("totalTokensUsed");
    out.includesPreviewFrame = in.required<bool>("includesPreviewFrame");
    // Any text is accepted here, so a transport this code does not know survives being loaded and
    // saved again.
    out.transportRawValue = in.optional<QString>("transportRawValue");
    out.rawOutputCharacterCount = in.required<std::int64_t>("rawOutputCharacterCount");
    out.proposedProjectJSONCharacterCount =
        in.optional<std::int64_t>("proposedProjectJSONCharacterCount");
}

void writeJson(JsonObjectWriter& out, const ZelProjectChatMessageSummary& in)
{
    out.put("headline", in.headline);
    out.put("stepTitles", in.stepTitles);
    out.putIfPresent("steps", in.steps);
    out.put("elapsedSeconds", in.elapsedSeconds);
    out.put("approximateInputTextTokenCount", in.approximateInputTextTokenCount);
    out.put("approximateOutputTokenCount", in.approximateOutputTokenCount);
    out.putIfPresent("totalTokensUsed", in.totalTokensUsed);
    out.put("includesPreviewFrame", in.includesPreviewFrame);
    out.putIfPresent("transportRawValue", in.transportRawValue);
    out.put("rawOutputCharacterCount", in.rawOutputCharacterCount);
    out.putIfPresent("proposedProjectJSONCharacterCount", in.proposedProjectJSONCharacterCount);
}

void readJson(const JsonObjectReader& in, ZelProjectChatMessage& out)
{
    const QString role = in.required<QString>("role");
    const auto parsed = zelProjectChatRoleFromRawValue(role);
    // The check runs before the first assignment to `out`, so an unknown role leaves the message
    // untouched. Defaulting to a role instead would attribute the text to the wrong speaker.
    if (!parsed)
        throw JsonDecodeError("role: unknown value");
    out.role = *parsed;
    out.text = in.required<QString>("text");
    out.timestamp = in.required<QDateTime>("timestamp");
    out.summary = in.optional<ZelProjectChatMessageSummary>("summary");
}

void writeJson(JsonObjectWriter& out, const ZelProjectChatMessage& in)
{
    out.put("role", rawValue(in.role));
    out.put("text", in.text);
    out.put("timestamp", in.timestamp);
    out.putIfPresent("summary", in.summary);
}

void readJson(const JsonObjectReader& in, ZelProjectChatPendingProposal& out)
{
    out.summary = in.required<QString>("summary");
    // Taken as a plain string: a proposal whose text is not valid JSON still loads, and the error
    // shows only when something decodes it.
    out.projectJSON = in.required<QString>("projectJSON");
    out.validationMessage = in.optional<QString>("validationMessage");
}

void writeJson(JsonObjectWriter& out, const ZelProjectChatPendingProposal& in)
{
    out.put("summary", in.summary);
    out.put("projectJSON", in.projectJSON);
    out.putIfPresent("validationMessage", in.validationMessage);
}

void readJson(const JsonObjectReader& in, ZelProjectChatTranscript& out)
{
    out.messages = in.required<std::vector<ZelProjectChatMessage>>("messages");
    out.lastResponseID = in.optional<QString>("lastResponseID");
    out.pendingProposal = in.optional<ZelProjectChatPendingProposal>("pendingProposal");
}

void writeJson(JsonObjectWriter& out, const ZelProjectChatTranscript& in)
{
    out.put("messages", in.messages);
    // Writes the ID untrimmed, even a blank one. Whether the transcript is stored at all is a
    // separate question, answered by hasStorableContent().
    out.putIfPresent("lastResponseID", in.lastResponseID);
    out.putIfPresent("pendingProposal", in.pendingProposal);
}

} // namespace frambolt
