#include "cloud/assistant/project_draft_tracker.h"

#include "cloud/assistant/reply_parser.h"

namespace frambolt {

void ProjectDraftTracker::reset()
{
    m_text.clear();
    m_offset = -1;
    m_count.reset({});
}

ProjectDraftTracker::Draft ProjectDraftTracker::update(QStringView output)
{
    const std::optional<QStringView> draft =
        ProjectChatReplyParser::extractedProjectJSONDraftView(output.trimmed());
    if (!draft) {
        reset();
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
