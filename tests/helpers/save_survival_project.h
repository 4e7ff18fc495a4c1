#pragma once

// The documents the save-survival tests save again and again: generation n of a project
// with 2,000 annotations, the same in the saving child and the checking test.

#include "project/timeline_model.h"
#include "project/zel_project_file.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

namespace frambolt::test {

inline constexpr int survivalAnnotationCount = 2000;
inline constexpr int survivalSettingsKeyCount = 500;
// Room for two copies of a project (the file and the one being written) and little more.
inline constexpr int survivalDiskKilobytes = 24 * 1024;

inline QString survivalProjectTitle()
{
    return QStringLiteral("Survival.zel");
}

inline ZelProjectFile survivalProject(qint64 generation)
{
    ZelProjectFile project;
    project.projectID = QUuid(QStringLiteral("{5a1e0000-0000-4000-8000-000000000001}"));
    project.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/frambolt-survival/take.mov"));
    project.title = survivalProjectTitle();
    project.timelineDuration = 600;
    project.savedAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(generation);
    project.timeline = TimelineProject::empty(QStringLiteral("Survival"));
    project.editorState.annotations.reserve(survivalAnnotationCount);
    for (int i = 0; i < survivalAnnotationCount; ++i) {
        ZelAnnotation annotation;
        annotation.id = QUuid(uint(i + 1), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, uchar(generation));
        annotation.toolRawValue = QStringLiteral("text");
        annotation.geometry.shape = ZelAnnotationGeometry::Text{
            ZelPoint{0.1 + (i % 80) * 0.01, 0.2},
            QStringLiteral("Generation %1, note %2").arg(generation).arg(i)};
        annotation.color = RGBAColorData{1, 0.5, 0.25, 1};
        annotation.lineWidth = 2;
        annotation.fontSize = 24;
        annotation.startTime = double(generation) + i * 0.25;
        annotation.duration = 3;
        project.editorState.annotations.push_back(std::move(annotation));
    }
    return project;
}

} // namespace frambolt::test
