#pragma once

// Reads the answer of the backend's compatibility function "generatePost": "data:" lines
// each holding a small JSON object with a piece of text ("content"), the whole text so far
// ("fullContent"), token usage, or an error. Reports like the Responses stream parser: log
// lines as lines are read, the answer text and one progress record at most once per piece
// handed in and once at the end.
//
// Thread contract: one owner at a time; the callbacks run inside consume() and finish().

#include "cloud/assistant/chat_text.h"
#include "cloud/assistant/line_splitter.h"
#include "cloud/assistant/project_draft_tracker.h"
#include "cloud/assistant/project_chat_types.h"

#include <QByteArrayView>

#include <expected>
#include <optional>

namespace frambolt {

class GeneratePostStreamParser {
public:
    using Error = OpenAIProjectChatServiceError;

    // `endpoint` names the function in the log lines.
    GeneratePostStreamParser(
        QString endpoint, ProjectChatCallbacks callbacks,
        qsizetype maximumLineBytes = ChatLineSplitter::defaultMaximumLineBytes);

    std::expected<void, Error> consume(QByteArrayView piece);
    // The reply, transport framboltAI, never with a response ID.
    std::expected<OpenAIProjectChatReply, Error> finish();

private:
    bool handleLine(QByteArrayView line);
    void deliverReports();
    void log(const QString& line) const;

    QString m_endpoint;
    ProjectChatCallbacks m_callbacks;
    ChatLineSplitter m_lines;

    QString m_output;
    chat_text::GrowingCharacterCount m_outputCharacters;
    ProjectDraftTracker m_draft;
    int m_dataLineCount = 0;
    qsizetype m_outputCharactersAtLastLog = 0;
    std::optional<std::int64_t> m_totalTokens;
    bool m_reportsDue = false;
    std::optional<Error> m_error;
    bool m_finished = false;
};

} // namespace frambolt
