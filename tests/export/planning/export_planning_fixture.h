/*
 * Builds timeline clips, rectangle annotations and planning snapshots from a few numbers, and
 * records what a planning run reports. The clips and annotations are plain values with invented
 * ids, and planningSnapshot wraps a finished timeline together with a frame rate and stage size.
 * RecordedReports is the receiving end: its reporter() hands out two callbacks that append to its
 * own lists, which a test reads afterwards.
 */
#pragma once

// Timelines of generated media for the export planning tests.

#include "export/planning/export_planning.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

namespace frambolt::test {

// The path doubles as the clip's name, and nothing here opens the file. Each call makes a new id,
// so two clips built from equal arguments still differ.
inline TimelineClip exportClip(const QString& path, double start, double duration,
                               double offset = 0, double rate = 1)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.name = path;
    clip.sourceURL = QUrl::fromLocalFile(path);
    clip.startTime = start;
    clip.duration = duration;
    clip.sourceStartOffset = offset;
    clip.zoomPlaybackRate = rate;
    return clip;
}

// A rectangle annotation shown from `start` for `duration` seconds.
inline ZelAnnotation rectangleAnnotation(double start, double duration)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.toolRawValue = QStringLiteral("rectangle");
    a.geometry = ZelAnnotationGeometry::rect(ZelRect{0.1, 0.1, 0.2, 0.2});
    a.startTime = start;
    a.duration = duration;
    return a;
}

inline ExportPlanningSnapshot planningSnapshot(const TimelineProject& timeline, int fps = 30,
                                               QSize stage = QSize(320, 180))
{
    ExportPlanningSnapshot snapshot;
    snapshot.frames.timeline = timeline;
    snapshot.frames.projectLook.backgroundModeRawValue = "Color";
    snapshot.frames.settings.stageSize = stage;
    snapshot.rate = ExportFrameRate::perSecond(fps);
    return snapshot;
}

// Collects what planning reports.
struct RecordedReports {
    QStringList lines;
    std::vector<EditorExportProgressUpdate> updates;

    // Both callbacks capture this, so the RecordedReports object must stay alive and in place for
    // as long as the reporter is in use.
    ExportPlanningReporter reporter()
    {
        return {[this](const EditorExportProgressUpdate& u) { updates.push_back(u); },
                [this](const QString& line) { lines << line; }};
    }
    bool logged(const QString& line) const { return lines.contains(line); }
};

} // namespace frambolt::test
