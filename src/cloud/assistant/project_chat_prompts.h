#pragma once

// The assistant's system prompts ("instructions"), one per prompt profile, the knowledge
// base the full-project prompt embeds, the one text prompt of the compatibility function,
// and the token estimate shown with answers. The texts are compiled in from
// resources/assistant/; every prompt ends with the answer format the reply parser reads
// (the markers RESPONSE:, EDIT_SUMMARY:, OPERATIONS_JSON: and PROJECT_JSON:, each with a
// placeholder line, without a final line break).
//
// Pure functions; any thread. Reading an override file is the only disk access.

#include "cloud/assistant/project_chat_types.h"

#include <QString>

#include <optional>

namespace frambolt::ProjectChatPrompts {

// The knowledge base compiled into the application.
QString builtInKnowledgeBaseMarkdown();

// The knowledge base: the override file's text, trimmed, when the file is given, readable
// as UTF-8 and not blank; else the built-in one. Never fails.
QString loadKnowledgeBaseMarkdown(const std::optional<QString>& overrideFilePath);

// The system prompt of a profile; the full-project prompt embeds `knowledgeBaseMarkdown`
// after its line "Frambolt knowledge base:".
QString instructions(ProjectChatPromptProfile profile, const QString& knowledgeBaseMarkdown);

// The single prompt of the text-only compatibility function: the instructions, the context
// summary, a note on the preview frame when there is one, the JSON context and the request,
// joined by blank lines.
QString compatibilityBackendPrompt(ProjectChatPromptProfile profile,
                                   const QString& knowledgeBaseMarkdown, const QString& userMessage,
                                   const QString& contextSummary, const QString& projectJSON,
                                   const std::optional<QString>& previewImageDataURL);

// Tokens of a text without a tokenizer: the larger of a quarter of its characters and 1.15
// per word, each rounded up; 0 for a blank text.
qint64 approximateTextTokenCount(QStringView text);

} // namespace frambolt::ProjectChatPrompts
