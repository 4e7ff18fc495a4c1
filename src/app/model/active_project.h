#pragma once

#include "project/editor_session.h"
#include "project/timeline_model.h"

#include <QObject>

#include <optional>

namespace frambolt {

// The project the application works on: the timeline that follows what was recorded or
// opened last, and the session of the editor opened last, which stays until another one
// opens.
//
// Thread contract: main thread only.
class ActiveProject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const TimelineProject& timeline() const;
    void setTimeline(TimelineProject timeline);
    const std::optional<EditorSession>& editorSession() const;
    void setEditorSession(EditorSession session);

signals:
    void timelineChanged();
    void editorSessionChanged();

private:
    TimelineProject m_timeline = TimelineProject::empty(QStringLiteral("Frambolt Session"));
    std::optional<EditorSession> m_editorSession;
};

} // namespace frambolt
