#pragma once

// What the progress reports read from an answer that grows at its end, kept from one report
// to the next: the payload draft, as ProjectChatReplyParser::extractedProjectJSONDraft finds
// it in the trimmed answer, and the user-facing text, as previewAssistantText reads it.
// While the draft starts where it started before and has only grown, the new part is
// appended to the copy held here and only that part is counted; the marker and fence
// searches go on from where they stopped. A report therefore costs what the answer grew by
// rather than the whole answer (a whole-project answer reports hundreds of times on its way
// to several hundred kilobytes). One per stream; not thread-safe.

#include "cloud/assistant/chat_text.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace frambolt {

class ProjectDraftTracker {
public:
    struct Draft {
        std::optional<QString> text;
        qsizetype characterCount = 0; // user-perceived characters of `text`
    };

    // `output` is the whole answer so far; the answer given to the previous call (of either
    // function) must be its beginning, unless reset() was called since (the answer was
    // replaced).
    Draft update(QStringView output);
    // The user-facing part of the answer (previewAssistantText).
    QString preview(QStringView output);
    // Whether the trimmed answer holds `needle` (a marker).
    bool contains(QStringView output, QStringView needle);
    void reset();

private:
    // The trimmed answer, whose searches the memo keeps; a start that moved (the answer was
    // blank until now) starts them over.
    QStringView trimmedOutput(QStringView output);

    QString m_text;
    qsizetype m_offset = -1; // where the held draft starts in the answer; -1 when none is held
    chat_text::GrowingCharacterCount m_count;
    chat_text::GrowingTextSearch m_search;
    qsizetype m_trimmedStart = -1; // where the trimmed answer of the searches starts
    QString m_preview;
    qsizetype m_previewLength = -1; // the answer's length when m_preview was read
};

} // namespace frambolt
