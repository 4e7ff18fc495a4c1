#pragma once

// The payload draft of an answer that grows at its end, as
// ProjectChatReplyParser::extractedProjectJSONDraft finds it in the trimmed answer, kept from one
// progress report to the next. While the draft starts where it started before and has only
// grown, the new part is appended to the copy held here and only that part is counted, so a
// report costs what the answer grew by rather than the whole draft (a whole-project answer
// reports hundreds of times on its way to several hundred kilobytes). One per stream; not
// thread-safe.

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

    // `output` is the whole answer so far; the answer given to the previous call must be its
    // beginning, unless reset() was called since (the answer was replaced).
    Draft update(QStringView output);
    void reset();

private:
    QString m_text;
    qsizetype m_offset = -1; // where the held draft starts in the answer; -1 when none is held
    chat_text::GrowingCharacterCount m_count;
};

} // namespace frambolt
