/*
 * Builds the assistant's prompts from compiled-in texts and estimates token counts. instructions()
 * joins a profile's text with the answer format from outputContract(), whose placeholders tell the
 * model which sections it may fill. compatibilityBackendPrompt() wraps those instructions, the
 * context and the request into one text. Resource texts are read on first use and kept in
 * function-local statics, so later calls only copy or join strings.
 */
#include "cloud/assistant/project_chat_prompts.h"

#include "cloud/assistant/chat_text.h"

#include <QFile>
#include <QStringDecoder>

#include <cmath>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initAssistantPromptResources()
{
    Q_INIT_RESOURCE(assistant_prompts);
}

namespace frambolt::ProjectChatPrompts {

namespace {

// A compiled-in text without the line breaks at its end.
QString resourceText(const char* name)
{
    // The comma expression registers the resources exactly once, before the first file is opened,
    // and a local static makes that hold across threads. Resources linked in from a static library
    // cannot be found without this call.
    static const bool initialized = (initAssistantPromptResources(), true);
    Q_UNUSED(initialized);
    QFile file(QStringLiteral(":/frambolt/assistant/") + QLatin1String(name));
    // A missing resource gives an empty text rather than an error, and since the callers keep the
    // result in statics, it stays empty until the program ends.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Removes the line breaks at the end of the file, so that the separators added by the callers
    // alone decide the spacing.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// The first call loads all five texts, whatever the profile. The reference points to a static and
// stays valid. The full-project profile has no text here; instructions() assembles that one from
// its own two resources.
const QString& cachedText(ProjectChatPromptProfile profile)
{
    static const QString conversation = resourceText("conversation.txt");
    static const QString focused = resourceText("focused_operations.txt");
    static const QString focusedRecovery = resourceText("focused_operations_recovery.txt");
    static const QString captions = resourceText("caption_segments.txt");
    static const QString captionsRecovery = resourceText("caption_segments_recovery.txt");
    switch (profile) {
    case ProjectChatPromptProfile::focusedOperations: return focused;
    case ProjectChatPromptProfile::focusedOperationsRecovery: return focusedRecovery;
    case ProjectChatPromptProfile::captionSegments: return captions;
    case ProjectChatPromptProfile::captionSegmentsRecovery: return captionsRecovery;
    case ProjectChatPromptProfile::conversation:
    case ProjectChatPromptProfile::fullProject: break;
    }
    return conversation;
}

const QString noneLine = QStringLiteral("<NONE>");
const QString projectLine = QStringLiteral(
    "<NONE or a ```json fenced code block containing the full updated `.zel` JSON file>");
const QString operationsLine = QStringLiteral("<NONE or a ```json fenced code block containing "
                                              "{\"mode\":\"operations\",\"operations\":[...]} >");
const QString captionOperationsLine =
    QStringLiteral("<NONE or a ```json fenced code block containing "
                   "{\"mode\":\"operations\",\"operations\":[{\"type\":\"replace_source_caption_"
                   "segments\",...}]} >");

// The answer format every prompt ends with.
QString outputContract(const QString& operationsPlaceholder, const QString& projectPlaceholder)
{
    // The markers are what the reply parser looks for, so changing one here needs the same change
    // there. The order is fixed too: operations come before the project.
    return QStringLiteral("Always reply in exactly this format:\n\n"
                          "RESPONSE:\n<plain text response for the user, no markdown heading>\n\n"
                          "EDIT_SUMMARY:\n<NONE or a concise proposed action for the user to "
                          "confirm>\n\n"
                          "OPERATIONS_JSON:\n") +
           operationsPlaceholder + QStringLiteral("\n\nPROJECT_JSON:\n") + projectPlaceholder;
}

bool isWordSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return c.isSpace() || u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 ||
           u == 0x2028 || u == 0x2029;
}

} // namespace

QString builtInKnowledgeBaseMarkdown()
{
    static const QString text = resourceText("FramboltKnowledgeBase.md").trimmed();
    return text;
}

QString loadKnowledgeBaseMarkdown(const std::optional<QString>& overrideFilePath)
{
    if (overrideFilePath && !overrideFilePath->isEmpty()) {
        QFile file(*overrideFilePath);
        if (file.open(QIODevice::ReadOnly)) {
            // Stateless makes a character cut off at the end of the file count as an error;
            // otherwise the decoder would keep it back, waiting for more input.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = decoder.decode(file.readAll());
            // hasError() means something only after the decoding above. file.error() catches a
            // read that failed midway, which readAll() does not report and which would otherwise
            // pass as a shorter text.
            if (!decoder.hasError() && file.error() == QFileDevice::NoError) {
                const QString trimmed = text.trimmed();
                // A file with nothing but whitespace falls through to the built-in text, as do the
                // failures above.
                if (!trimmed.isEmpty())
                    return trimmed;
            }
        }
    }
    return builtInKnowledgeBaseMarkdown();
}

QString instructions(ProjectChatPromptProfile profile, const QString& knowledgeBaseMarkdown)
{
    // The two placeholders set what a profile may return: conversation neither operations nor a
    // project, the full project only a project, the focused and caption profiles both. Their
    // recovery variants drop the project and leave only operations.
    switch (profile) {
    case ProjectChatPromptProfile::conversation:
        return cachedText(profile) + QStringLiteral("\n\n") + outputContract(noneLine, noneLine);
    case ProjectChatPromptProfile::fullProject: {
        static const QString introduction = resourceText("full_project_introduction.txt");
        static const QString behaviors = resourceText("full_project_behaviors.txt");
        // Of all the profiles only this one uses the knowledge base. A single line break follows
        // the introduction, so the knowledge base starts directly under its last line.
        return introduction + QLatin1Char('\n') + knowledgeBaseMarkdown + QStringLiteral("\n\n") +
               behaviors + QStringLiteral("\n\n") + outputContract(noneLine, projectLine);
    }
    case ProjectChatPromptProfile::focusedOperations:
        return cachedText(profile) + QStringLiteral("\n\n") +
               outputContract(operationsLine, projectLine);
    case ProjectChatPromptProfile::focusedOperationsRecovery:
        return cachedText(profile) + QStringLiteral("\n\n") +
               outputContract(operationsLine, noneLine);
    case ProjectChatPromptProfile::captionSegments:
        return cachedText(profile) + QStringLiteral("\n\n") +
               outputContract(captionOperationsLine, projectLine);
    case ProjectChatPromptProfile::captionSegmentsRecovery:
        return cachedText(profile) + QStringLiteral("\n\n") +
               outputContract(captionOperationsLine, noneLine);
    }
    // Reached only by a value that none of the cases names.
    return {};
}

QString compatibilityBackendPrompt(ProjectChatPromptProfile profile,
                                   const QString& knowledgeBaseMarkdown, const QString& userMessage,
                                   const QString& contextSummary, const QString& projectJSON,
                                   const std::optional<QString>& previewImageDataURL)
{
    QStringList parts;
    parts << instructions(profile, knowledgeBaseMarkdown);
    parts << QStringLiteral("Current Frambolt context:\n") + contextSummary;
    if (previewImageDataURL && !previewImageDataURL->isEmpty()) {
        // Only a short beginning of the data URL goes in, as a reference. The full URL would put
        // the whole encoded image into a prompt whose reader takes only text.
        parts << QStringLiteral(
                     "A current preview frame exists in the native editor, but this Frambolt "
                     "compatibility backend only receives text.\nDo not invent extra visual "
                     "details beyond the supplied `.zel` JSON and editor context.\nPreview frame "
                     "reference:\n") +
                     previewImageDataURL->left(chat_text::prefixLength(*previewImageDataURL, 160));
    }
    parts << QStringLiteral("Current Frambolt JSON context:\n```json\n") + projectJSON +
                 QStringLiteral("\n```");
    parts << QStringLiteral("User request:\n") + userMessage;
    return parts.join(QStringLiteral("\n\n"));
}

// Two estimates are made because either can be far too low alone. "a b c d" has 7 characters and 4
// words: 1.75 rounds up to 2 and 4.6 to 5, so the result is 5. One word of 40 characters gives 10
// by characters and 2 by words, so the result is 10.
qint64 approximateTextTokenCount(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return 0;
    const double characters = double(chat_text::characterCount(t));
    qint64 words = 0;
    bool inWord = false;
    for (QChar c : t) {
        const bool separator = isWordSeparator(c);
        // A word is counted where a separator, or the start, is followed by another character, so
        // a run of spaces or line breaks separates only once.
        if (!separator && !inWord)
            ++words;
        inWord = !separator;
    }
    const auto byCharacters = qint64(std::ceil(characters * 0.25));
    const auto byWords = qint64(std::ceil(double(words) * 1.15));
    return std::max(byCharacters, byWords);
}

} // namespace frambolt::ProjectChatPrompts
