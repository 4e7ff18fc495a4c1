/*
 * Reads the chat service settings and builds the URLs and JSON bodies of its requests. load()
 * takes each setting from the environment first and the info dictionary second, leaving the
 * configuration's default where neither gives a usable value. Three body builders serve the
 * backend, its text-only compatibility function and the provider called directly. They only build
 * values; sending is left to the caller.
 */
#include "cloud/assistant/project_chat_request.h"

#include <QHostAddress>

namespace frambolt {

namespace {

// The JSON library expects its strings as UTF-8, which toStdString() produces.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The environment wins over the info dictionary. Values are trimmed, and a blank one counts as not
// set, so an environment variable holding only spaces still lets the dictionary's value through.
std::optional<QString> configured(const CloudInfoDictionary& info, const CloudEnvironment& env,
                                  const QString& environmentKey, const QString& infoKey)
{
    if (auto it = env.find(environmentKey); it != env.end() && !it->second.trimmed().isEmpty())
        return it->second.trimmed();
    if (auto value = infoDictionaryText(info, infoKey); value && !value->trimmed().isEmpty())
        return value->trimmed();
    return std::nullopt;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

ProjectChatServiceConfiguration
ProjectChatServiceConfiguration::load(const CloudInfoDictionary& info, const CloudEnvironment& env)
{
    ProjectChatServiceConfiguration configuration;
    if (auto root = configured(info, env, QStringLiteral("OPENAI_BASE_URL"),
                               QStringLiteral("OPENAI_BASE_URL"))) {
        // Strict mode makes a malformed URL invalid instead of repairing it.
        const QUrl url(*root, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // Requests to this URL carry the user's project, so plain http is accepted only for the
        // local machine, where nothing crosses a network. https may name any host. A refused value
        // leaves providerBaseURL as it was.
        if (url.isValid() && !url.host().isEmpty() &&
            (scheme == QLatin1String("https") ||
             (scheme == QLatin1String("http") && isLoopbackHost(url.host()))))
            configuration.providerBaseURL = url;
    }
    if (auto model = configured(info, env, QStringLiteral("FRAMBOLT_ASSISTANT_BACKEND_MODEL"),
                                QStringLiteral("FramboltAssistantBackendModel")))
        configuration.backendModel = *model;
    if (auto model = configured(info, env, QStringLiteral("FRAMBOLT_ASSISTANT_OPENAI_MODEL"),
                                QStringLiteral("FramboltAssistantOpenAIModel")))
        configuration.directModel = *model;
    return configuration;
}

QUrl projectChatFunctionURL(const QUrl& functionsBaseURL, const QString& name)
{
    QUrl url = functionsBaseURL;
    QString path = url.path();
    // Adds the slash only where it is missing, so the base paths "/v1" and "/v1/" both lead to
    // "/v1/responses". The other parts of the base URL stay unchanged.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + name);
    return url;
}

QUrl projectChatResponsesURL(const QUrl& providerBaseURL)
{
    return projectChatFunctionURL(providerBaseURL, QStringLiteral("responses"));
}

nlohmann::json projectChatBackendBody(const ProjectChatRequest& request, const QString& userID,
                                      const QString& model, const QString& instructions)
{
    nlohmann::json body = {
        {"auth", utf8(userID)},
        {"model", utf8(model)},
        {"store", true},
        {"instructions", utf8(instructions)},
        {"reasoning", {{"effort", "low"}}},
        {"userMessage", utf8(request.userMessage)},
        {"contextSummary", utf8(request.contextSummary)},
        {"projectJSON", utf8(request.projectJSON)},
    };
    // The ID goes out under both spellings, and both keys must carry the same value. Without an ID
    // the keys are left out rather than sent empty; the preview image below follows the same rule.
    if (request.previousResponseID && !request.previousResponseID->isEmpty()) {
        body["previous_response_id"] = utf8(*request.previousResponseID);
        body["previousResponseID"] = utf8(*request.previousResponseID);
    }
    if (request.previewImageDataURL && !request.previewImageDataURL->isEmpty())
        body["previewImageDataURL"] = utf8(*request.previewImageDataURL);
    return body;
}

// This function takes a single text, so context, project and request must already be joined in the
// prompt, as compatibilityBackendPrompt() does.
nlohmann::json projectChatGeneratePostBody(const QString& userID, const QString& prompt)
{
    return {
        {"auth", utf8(userID)}, {"captions", ""},     {"prompt", utf8(prompt)},
        {"type", "block"},      {"maxTokens", 16384},
    };
}

nlohmann::json projectChatDirectBody(const ProjectChatRequest& request, const QString& model,
                                     const QString& instructions)
{
    // Context, project JSON and request share one text part, under the same headings as in the
    // compatibility prompt. The instructions travel in their own field.
    const QString inputText =
        QStringLiteral("Current Frambolt context:\n") + request.contextSummary +
        QStringLiteral("\n\nCurrent Frambolt JSON context:\n```json\n") + request.projectJSON +
        QStringLiteral("\n```\n\nUser request:\n") + request.userMessage;
    // Starts as an explicit array, so that it stays a list even when the text is its only part.
    nlohmann::json content = nlohmann::json::array();
    content.push_back({{"type", "input_text"}, {"text", utf8(inputText)}});
    if (request.previewImageDataURL && !request.previewImageDataURL->isEmpty())
        content.push_back(
            {{"type", "input_image"}, {"image_url", utf8(*request.previewImageDataURL)}});
    // Unlike the backend body, this one asks for a stream itself. array() around the single
    // message makes "input" a list of one object, independent of how the library would read nested
    // braces.
    nlohmann::json body = {
        {"model", utf8(model)},
        {"store", true},
        {"stream", true},
        {"instructions", utf8(instructions)},
        {"reasoning", {{"effort", "low"}}},
        {"input", nlohmann::json::array({{{"role", "user"}, {"content", content}}})},
    };
    if (request.previousResponseID && !request.previousResponseID->isEmpty())
        body["previous_response_id"] = utf8(*request.previousResponseID);
    return body;
}

} // namespace frambolt
