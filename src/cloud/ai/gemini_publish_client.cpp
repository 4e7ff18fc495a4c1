/*
 * Asks Gemini for a video's publishing copy and turns the answer into a checked package. The reply
 * is JSON within JSON: the outer document is Gemini's response, and the text of its first
 * candidate is a second document holding the copy. decodeReply opens both layers in turn, strips a
 * Markdown fence between them and finishes with normalizedPublishPackage. The expected shape is
 * spelled out once as prose in instructionText and once as a schema in publishResponseJSONSchema,
 * and the decoded package has to agree with both.
 */
#include "cloud/ai/gemini_publish_client.h"

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/gemini_api.h"
#include "cloud/ai/publish_package.h"
#include "cloud/cloud_log.h"
#include "core/json.h"
#include "core/main_thread_check.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

namespace frambolt {

const AIErrorTable& geminiServiceErrors()
{
    using Error = AIServiceError;
    static const AIErrorTable table{
        QStringLiteral("GeminiServiceError"),
        {{Error::missingAPIKey,
          QStringLiteral("Enter a Gemini API key in Captions or set FRAMBOLT_GEMINI_API_KEY "
                         "to enable Gemini integration.")},
         {Error::invalidResponse, QStringLiteral("Gemini returned an invalid response.")},
         {Error::malformedAPIKey,
          QStringLiteral("The Gemini API key may hold only letters, digits, '-' and '_'. "
                         "Check the key in Captions.")}}};
    return table;
}

namespace GeminiPublishCopy {

namespace {

// Carries a shape error from the helpers up to decodeReply, which turns it into a decoding failure
// with this text.
struct ReplyShapeError {
    QString what;
};

// The parts of the first candidate; throws when the reply is not of the response shape.
const nlohmann::json& requiredMember(const nlohmann::json& object, const char* key,
                                     nlohmann::json::value_t type)
{
    if (!object.is_object())
        throw ReplyShapeError{QStringLiteral("expected an object")};
    // Null is treated as missing. The type must match exactly, and the result refers into the
    // object passed in, so that object must outlive it.
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw ReplyShapeError{QStringLiteral("missing key \"%1\"").arg(QLatin1String(key))};
    if (it->type() != type)
        throw ReplyShapeError{QStringLiteral("\"%1\" has the wrong type").arg(QLatin1String(key))};
    return *it;
}

} // namespace

// The text ends with the heading "Additional instructions:" and a line break, because requestBody
// appends the user's own instructions directly; that heading must stay last. Neighbouring literals
// without a comma between them form one line, so a dropped comma would silently merge two rules.
QString instructionText()
{
    const QStringList lines{
        "Write launch-ready publishing copy for a Frambolt video project.",
        "",
        "Return strict JSON with this shape and no markdown:",
        "{",
        "  \"youtubeTitle\": \"string\",",
        "  \"youtubeDescription\": \"string\",",
        "  \"keywords\": [\"keyword\"],",
        "  \"coverText\": \"string\",",
        "  \"chapters\": [",
        "    {",
        "      \"startSeconds\": 0.0,",
        "      \"title\": \"Chapter title\"",
        "    }",
        "  ],",
        "  \"xPostText\": \"string\"",
        "}",
        "",
        "Rules:",
        "- Use the attached first-frame image when present plus the provided caption excerpts "
        "and project summary.",
        "- Make the YouTube title specific, compelling, and natural. Start with a clear hook, "
        "avoid clickbait, and keep it under 95 characters.",
        "- The YouTube description must use these exact sections in this order: Short "
        "Description, Detailed Walkthrough, Resources / Tools + URLs, YouTube Tags, Timestamps.",
        "- Keep Short Description concise and natural, use Detailed Walkthrough for the richer "
        "breakdown, list any resources, tools, and their URLs under Resources / Tools + URLs, put "
        "the generated YouTube tags under YouTube Tags, and put timestamp lines that match the "
        "chapters under Timestamps.",
        "- Chapters must be ordered by startSeconds, use concise human titles, and start at 0 "
        "when the video has an intro/opening beat.",
        "- Return 6 to 15 relevant keywords. Do not include leading # characters.",
        "- Return coverText as a separate 1 to 5 word thumbnail hook, distinct from the YouTube "
        "title and optimized for cover readability.",
        "- Keep the X post under 280 characters and use exactly this structure: 1 hook line, a "
        "blank line, 1 to 3 depth lines, a blank line, and 1 call-to-action line.",
        "- Do not use emojis, hashtags, or @mentions in the X post.",
        "- Do not use markdown list formatting in the X post.",
        "- If the project is educational or tutorial-like, lean into clarity and what the "
        "viewer will learn.",
        "- If timestamps are uncertain, infer the most likely structure from the visible first "
        "frame and captions.",
        "",
        "Additional instructions:",
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

nlohmann::json publishResponseJSONSchema()
{
    const nlohmann::json text{{"type", "string"}};
    // A braced list becomes an object only when each of its elements is a pair that starts with a
    // string. The lists under "required" hold plain strings and so stay arrays. A field added or
    // renamed here must also change in instructionText, or the model is given two different
    // shapes.
    return {
        {"type", "object"},
        {"properties",
         {{"youtubeTitle", text},
          {"youtubeDescription", text},
          {"keywords", {{"type", "array"}, {"items", text}}},
          {"coverText", text},
          {"chapters",
           {{"type", "array"},
            {"items",
             {{"type", "object"},
              {"properties", {{"startSeconds", {{"type", "number"}}}, {"title", text}}},
              {"required", {"startSeconds", "title"}}}}}},
          {"xPostText", text}}},
        {"required",
         {"youtubeTitle", "youtubeDescription", "keywords", "coverText", "chapters", "xPostText"}},
    };
}

// The preview image is optional, so an unusable data URL yields nothing instead of an error, and
// the request goes out without a picture. From "data:image/png;base64,AAAA" come the type
// image/png and the data AAAA. The payload is passed on as it stands, without being decoded or
// checked as base64.
std::optional<nlohmann::json> inlineDataPart(const std::optional<QString>& dataURL)
{
    if (!dataURL || dataURL->trimmed().isEmpty())
        return std::nullopt;
    const qsizetype comma = dataURL->indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QString header = dataURL->left(comma);
    const QString payload = dataURL->mid(comma + 1);
    if (!header.startsWith(QLatin1String("data:")))
        return std::nullopt;
    const QStringList pieces = header.mid(5).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || payload.isEmpty())
        return std::nullopt;
    return nlohmann::json{
        {"inline_data",
         {{"mime_type", pieces.first().toStdString()}, {"data", payload.toStdString()}}}};
}

nlohmann::json requestBody(const std::optional<QString>& previewImageDataURL,
                           const QString& contextSummary, const QString& captionsSummary,
                           const QString& extraInstructions)
{
    nlohmann::json parts = nlohmann::json::array();
    // The extra instructions land under the closing heading of the fixed text, in the same part.
    // When there are none, the heading simply ends the part.
    parts.push_back({{"text", (instructionText() + extraInstructions).toStdString()}});
    parts.push_back(
        {{"text",
          (QStringLiteral("Frambolt project context summary:\n") + contextSummary).toStdString()}});
    parts.push_back(
        {{"text", (QStringLiteral("Caption excerpts:\n") + captionsSummary).toStdString()}});
    // The image, when there is one, comes after the three text parts.
    if (auto image = inlineDataPart(previewImageDataURL))
        parts.push_back(std::move(*image));
    return {{"contents", nlohmann::json::array({{{"parts", parts}}})},
            {"generationConfig",
             {{"responseMimeType", "application/json"},
              {"temperature", 0.55},
              {"responseJsonSchema", publishResponseJSONSchema()}}}};
}

std::optional<QByteArray> normalizedJSONPayload(const nlohmann::json& reply)
{
    const nlohmann::json& candidates =
        requiredMember(reply, "candidates", nlohmann::json::value_t::array);
    // Every candidate must be of the shape, as a decoder of the whole reply would insist.
    std::optional<QString> text;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const nlohmann::json& content =
            requiredMember(candidates[c], "content", nlohmann::json::value_t::object);
        const nlohmann::json& parts =
            requiredMember(content, "parts", nlohmann::json::value_t::array);
        for (const nlohmann::json& part : parts) {
            if (!part.is_object())
                throw ReplyShapeError{QStringLiteral("a part is not an object")};
            auto it = part.find("text");
            if (it == part.end() || it->is_null())
                continue;
            if (!it->is_string())
                throw ReplyShapeError{QStringLiteral("\"text\" is not a string")};
            // Just the first text of the first candidate is kept. Later texts are checked for type
            // and dropped, not joined to it.
            if (c == 0 && !text)
                text = QString::fromStdString(it->get<std::string>());
        }
    }
    // The shape was right but the first candidate had no text, which the caller reports as
    // invalidResponse and not as a decoding failure.
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    // A fenced answer such as "```json", "{…}", "```" on three lines loses its first and last line
    // and leaves "{…}". The trim above matters here: with a trailing blank line, that line would
    // be removed and the closing fence would stay.
    if (trimmed.startsWith(QLatin1String("```"))) {
        // The pair "\r\n" is tried first so that it counts as one break and not as two with an
        // empty line between.
        static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}"
                                                                 "\\x{85}\\v\\f]"));
        QStringList lines = trimmed.split(lineBreak);
        lines.removeFirst();
        // A fenced answer on a single line is empty after the first removal, and removeLast needs
        // a non-empty list. The empty payload then fails to parse in decodeReply.
        if (!lines.isEmpty())
            lines.removeLast();
        trimmed = lines.join(QLatin1Char('\n')).trimmed();
    }
    return trimmed.toUtf8();
}

AIResult<GeminiPublishPackage> decodeReply(const HttpResult& result)
{
    if (!result)
        return std::unexpected(AIServiceFailure::transport(result.error()));
    // The HTTP status plays no part. An error body is JSON without candidates as a rule, and then
    // fails in normalizedJSONPayload with the name of the missing key.
    const std::optional<nlohmann::json> body = result->json();
    if (!body)
        return std::unexpected(AIServiceFailure::decoding(QStringLiteral("not JSON")));
    std::optional<QByteArray> payload;
    try {
        payload = normalizedJSONPayload(*body);
    } catch (const ReplyShapeError& error) {
        return std::unexpected(AIServiceFailure::decoding(error.what));
    }
    if (!payload)
        return std::unexpected(geminiServiceErrors().failure(AIServiceError::invalidResponse));
    // A response object is filled by hand so that the inner document goes through the same json()
    // parser as the outer one.
    HttpResponse inner;
    inner.body = *payload;
    const std::optional<nlohmann::json> packageJSON = inner.json();
    if (!packageJSON)
        return std::unexpected(AIServiceFailure::decoding(QStringLiteral("the copy is not JSON")));
    auto package = decodeJsonValue<GeminiPublishPackage>(*packageJSON);
    if (!package) {
        return std::unexpected(
            AIServiceFailure::decoding(QStringLiteral("the copy is not a publish package")));
    }
    // A package of the right shape can still be refused here. That counts as an invalid response,
    // and what the caller receives is the normalized package, not the raw one.
    auto normalized = normalizedPublishPackage(*package);
    if (!normalized)
        return std::unexpected(geminiServiceErrors().failure(AIServiceError::invalidResponse));
    return *normalized;
}

} // namespace GeminiPublishCopy

// The backend is held by reference and must outlive the service. The environment is a stored copy,
// so later changes to the process's variables have no effect on the key lookup.
GeminiService::GeminiService(AIBackendClient& backend, QUrl baseURL,
                             CloudEnvironment environment, QObject* parent)
    : QObject(parent), m_backend(backend), m_baseURL(std::move(baseURL)),
      m_environment(std::move(environment))
{
}

void GeminiService::generatePublishPackage(const std::optional<QString>& previewImageDataURL,
                                           const QString& contextSummary,
                                           const QString& captionsSummary,
                                           const QString& extraInstructions,
                                           const std::optional<QString>& apiKey,
                                           AICallback<GeminiPublishPackage> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    GeminiAPI::KeyProblem problem{};
    // A key typed by the user wins over the environment. When none is usable, problem tells which
    // message to show, and the call ends without sending.
    const std::optional<QString> key = GeminiAPI::resolvedKey(apiKey, m_environment, &problem);
    if (!key) {
        m_backend.failSoon(geminiServiceErrors().failure(problem == GeminiAPI::KeyProblem::missing
                                                             ? AIServiceError::missingAPIKey
                                                             : AIServiceError::malformedAPIKey),
                           std::move(done));
        return;
    }
    // No file is read or written, so there is no prepare step, and the reply is decoded on the
    // main thread. The request body is built right here, before send returns. Both this call and
    // the failure branch move done away; the return above keeps them from doing so in the same
    // run.
    m_backend.send<GeminiPublishPackage>(
        GeminiAPI::generateContentRequest(
            m_baseURL, QString::fromLatin1(GeminiPublishCopy::publishModelName), *key,
            GeminiPublishCopy::requestBody(previewImageDataURL, contextSummary, captionsSummary,
                                           extraInstructions)),
        QStringLiteral("Gemini publish copy"), AIReplyThread::main, GeminiPublishCopy::decodeReply,
        std::move(done));
}

} // namespace frambolt
