#include "cloud/assistant/project_draft_tracker.h"

#include "cloud/assistant/reply_parser.h"

namespace frambolt {

void ProjectDraftTracker::reset()
{
    m_text.clear();
    m_offset = -1;
    m_count.reset({});
    m_search.reset();
    m_trimmedStart = -1;
    m_preview.clear();
    m_previewLength = -1;
}

QStringView ProjectDraftTracker::trimmedOutput(QStringView output)
{
    const QStringView trimmed = output.trimmed();
    const qsizetype start = trimmed.isEmpty() ? -1 : trimmed.data() - output.data();
    if (start != m_trimmedStart) {
        m_search.reset();
        m_trimmedStart = start;
    }
    return trimmed;
}

QString ProjectDraftTracker::preview(QStringView output)
{
    // Both reports of one piece ask for the same answer.
    if (output.size() != m_previewLength) {
        m_preview = ProjectChatReplyParser::previewAssistantText(trimmedOutput(output), &m_search);
        m_previewLength = output.size();
    }
    return m_preview;
}

bool ProjectDraftTracker::contains(QStringView output, QStringView needle)
{
    return m_search.indexOf(trimmedOutput(output), 0, needle) >= 0;
}

ProjectDraftTracker::Draft ProjectDraftTracker::update(QStringView output)
{
    const std::optional<QStringView> draft =
        ProjectChatReplyParser::extractedProjectJSONDraftView(trimmedOutput(output), &m_search);
    if (!draft) {
        m_text.clear();
        m_offset = -1;
        m_count.reset({});
        return {};
    }
    const qsizetype offset = draft->data() - output.data();
    if (offset == m_offset && draft->size() >= m_text.size()) {
        // The answer only grew since the last call, so the held draft is this one's
        // beginning: only the rest is new.
        const QStringView grown = draft->sliced(m_text.size());
        if (!grown.isEmpty()) {
            m_count.append(m_text, grown);
            m_text.append(grown);
        }
    } else {
        // A draft that starts elsewhere or got shorter (a closing fence completed).
        m_text = draft->toString();
        m_offset = offset;
        m_count.reset(m_text);
    }
    return {m_text, m_count.count()};
}

} // namespace frambolt
