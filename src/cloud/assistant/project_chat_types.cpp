/*
 * Names transports and prompt profiles as text, builds the error values of a failed chat request
 * and turns them into the sentence the user reads. The factories set the fields their kind of
 * failure uses and leave the others at their defaults, which the readers further down rely on. The
 * endpoint test at the end works on the message text of a requestFailed error, so it depends on
 * the wording that came back. Nothing here keeps state between calls.
 */
#include "cloud/assistant/project_chat_types.h"

namespace frambolt {

QString transportCaseName(OpenAIProjectChatTransport transport)
{
    return transport == OpenAIProjectChatTransport::framboltAI ? QStringLiteral("framboltAI")
                                                               : QStringLiteral("directOpenAI");
}

QString transportStoredText(OpenAIProjectChatTransport transport)
{
    // The stored text follows from the case name. Renaming a case in transportCaseName changes
    // what is stored, and the literals in transportFromStoredText must change with it, or the new
    // texts read back as none.
    return transportCaseName(transport).toLower();
}

std::optional<OpenAIProjectChatTransport> transportFromStoredText(const QString& text)
{
    const QString normalized = text.trimmed().toLower();
    if (normalized == QLatin1String("framboltai"))
        return OpenAIProjectChatTransport::framboltAI;
    if (normalized == QLatin1String("directopenai"))
        return OpenAIProjectChatTransport::directOpenAI;
    return std::nullopt;
}

OpenAIProjectChatServiceError OpenAIProjectChatServiceError::requestFailed(QString message)
{
    OpenAIProjectChatServiceError error;
    error.error = AIServiceError::requestFailed;
    error.message = std::move(message);
    return error;
}

OpenAIProjectChatServiceError OpenAIProjectChatServiceError::of(AIServiceError serviceError)
{
    OpenAIProjectChatServiceError error;
    error.error = serviceError;
    return error;
}

OpenAIProjectChatServiceError OpenAIProjectChatServiceError::status(int httpStatus)
{
    OpenAIProjectChatServiceError error;
    error.kind = Kind::statusError;
    error.code = httpStatus;
    return error;
}

OpenAIProjectChatServiceError OpenAIProjectChatServiceError::transferFailed(HttpError failure)
{
    OpenAIProjectChatServiceError error;
    error.kind = Kind::transfer;
    // The code and message are copied out before failure is moved into http, because the
    // moved-from message could no longer be relied on.
    error.code = failure.code;
    error.message = failure.message;
    error.http = std::move(failure);
    return error;
}

QString OpenAIProjectChatServiceError::description() const
{
    // For transfer and statusError the error field still holds its default, invalidResponse, so
    // kind has to be tested before error means anything.
    if (kind == Kind::transfer)
        return message;
    if (kind == Kind::service) {
        if (error == AIServiceError::requestFailed)
            return message.isEmpty() ? QStringLiteral("Nimbra failed to complete the chat request.")
                                     : message;
        if (error == AIServiceError::authenticationRequired)
            return QStringLiteral("Sign in to Frambolt to chat with Nimbra.");
        if (error == AIServiceError::missingAPIKey)
            return QStringLiteral(
                "Enter an OpenAI API key to use Nimbra while the shared backend is unavailable.");
        if (error == AIServiceError::backendUnavailable)
            return QStringLiteral(
                "Nimbra is unavailable right now. Enter an OpenAI API key to keep using chat.");
    }
    // invalidResponse, and an error body that could not be read.
    return QStringLiteral("Nimbra returned an invalid chat response.");
}

QString promptProfileCaseName(ProjectChatPromptProfile profile)
{
    switch (profile) {
    case ProjectChatPromptProfile::conversation: return QStringLiteral("conversation");
    case ProjectChatPromptProfile::fullProject: return QStringLiteral("fullProject");
    case ProjectChatPromptProfile::focusedOperations: return QStringLiteral("focusedOperations");
    case ProjectChatPromptProfile::focusedOperationsRecovery:
        return QStringLiteral("focusedOperationsRecovery");
    case ProjectChatPromptProfile::captionSegments: return QStringLiteral("captionSegments");
    case ProjectChatPromptProfile::captionSegmentsRecovery:
        return QStringLiteral("captionSegmentsRecovery");
    }
    // Without a default label a compiler can warn about an enumerator the switch leaves out. A
    // value outside the enumeration ends here with a null string.
    return {};
}

bool shouldTryNextProjectChatEndpoint(const OpenAIProjectChatServiceError& error)
{
    if (!error.is(AIServiceError::requestFailed))
        return false;
    const QString message = error.message.trimmed().toLower();
    if (!message.contains(QLatin1String("model")))
        return false;
    // The phrases are lower case because message was lowered. "does not exist" and "not found" do
    // not name a model themselves, which is why the word is demanded first: "The model x does not
    // exist" passes, "File not found" does not.
    static constexpr const char* phrases[] = {
        "requested model",   "does not exist",      "not found",     "unknown model",
        "unsupported model", "model not available", "invalid model",
    };
    for (const char* phrase : phrases) {
        if (message.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

} // namespace frambolt
