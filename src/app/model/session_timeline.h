#pragma once

#include "project/timeline_model.h"

#include <QObject>

namespace frambolt {

// The timeline of the running session: what the last capture, project or media file opened
// put on it. The logs panel lists it; opening a project or capturing replaces it.
//
// Thread contract: main thread only.
class SessionTimeline : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const TimelineProject& timeline() const;
    void setTimeline(TimelineProject timeline);

signals:
    void changed();

private:
    TimelineProject m_timeline = TimelineProject::empty(QStringLiteral("Frambolt Session"));
};

} // namespace frambolt
