#pragma once

// Projects of generated media for the video export tests, with what a run reports.

#include "export/sources/frame_source_probe.h"
#include "render/compositor/frame_snapshot_builder.h"
#include "render/backgrounds/background_pictures.h"
#include "export/video/video_export.h"

#include "media/frame_reader.h"
#include "project/file_system.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <mutex>
#include <vector>

namespace frambolt::test {

// A recorded pointer sweeping left to right at mid height of a 640 × 360 capture, 30 samples
// a second.
inline MouseTraceFile pointerTrace(double seconds)
{
    MouseTraceFile trace;
    trace.captureAreaOnScreen = {0, 0, 640, 360};
    trace.sampleIntervalSeconds = 1.0 / 30;
    trace.cursorSampleIntervalSeconds = 1.0 / 30;
    trace.recordedDurationSeconds = seconds;
    for (int i = 0; i <= int(seconds * 30); ++i) {
        MouseTraceSample sample;
        sample.timeOffsetSeconds = i / 30.0;
        sample.normalizedX = std::fmod(i / 90.0, 1.0);
        sample.normalizedY = 0.5;
        sample.screenX = 640 * *sample.normalizedX;
        sample.screenY = 180;
        sample.isInsideCaptureBounds = true;
        sample.cursorKindRawValue = QStringLiteral("arrow");
        trace.samples.push_back(sample);
    }
    trace.cursorSamples = trace.samples;
    return trace;
}

inline std::shared_ptr<BackgroundPictures> shippedBackgroundPictures()
{
    return std::make_shared<BackgroundPictures>(
        QStringList{QDir(qEnvironmentVariable("FRAMBOLT_SOURCE_DIR")).filePath("resources")});
}

// A look whose media window fills the whole stage (no padding, corners or shadow), so frame
// stamps and flashes of the source can be read back from the exported picture.
// A white caption near the bottom of the media window, shown for the first two seconds.
inline ZelAnnotation whiteCaption()
{
    ZelAnnotation caption;
    caption.id = QUuid::createUuid();
    caption.toolRawValue = QStringLiteral("text");
    caption.roleRawValue = QStringLiteral("caption");
    caption.geometry = ZelAnnotationGeometry::text({0.5, 0.85}, QStringLiteral("Said just now"));
    caption.color = RGBAColorData{1, 1, 1, 1};
    caption.fontSize = 30;
    caption.duration = 2;
    return caption;
}

inline ZelEditorState fullStageLook()
{
    ZelEditorState look;
    look.canvasRatioRawValue = "16:9";
    look.backgroundModeRawValue = "Color";
    look.backgroundColor = RGBAColorData::fromQColor(QColor(40, 90, 160));
    look.paddingAmount = 0;
    look.cornerRadius = 0;
    look.shadowStrength = 0;
    return look;
}

inline TimelineClip videoClip(const QString& path, double start, double duration, double offset = 0,
                              double rate = 1)
{
    TimelineClip c;
    c.id = QUuid::createUuid();
    c.name = QFileInfo(path).completeBaseName();
    c.sourceURL = QUrl::fromLocalFile(path);
    c.startTime = start;
    c.duration = duration;
    c.sourceStartOffset = offset;
    c.zoomPlaybackRate = rate;
    return c;
}

// The planning snapshot of a timeline with the facts of its sources read from the files.
// The job of an export of `snapshot` (its stage size) in `format` at `fps` frames a second.
inline VideoExportJob videoJob(const ExportPlanningSnapshot& snapshot,
                               VideoExportFormat format = VideoExportFormat::mp4, int fps = 30,
                               EditorExportQuality quality = EditorExportQuality::high,
                               EditorExportSoundQuality sound = EditorExportSoundQuality::high)
{
    return VideoExportJob(format, ExportFrameRate::perSecond(fps),
                          snapshot.frames.settings.stageSize, quality, sound);
}

inline ExportPlanningSnapshot exportSnapshot(const TimelineProject& timeline, QSize stage,
                                             const ZelEditorState& look, int fps = 30)
{
    ExportPlanningSnapshot snapshot;
    snapshot.frames.timeline = timeline;
    snapshot.frames.projectLook = look;
    snapshot.frames.settings.stageSize = stage;
    snapshot.rate = ExportFrameRate::perSecond(fps);
    for (const TimelineTrack& track : timeline.tracks) {
        for (const TimelineClip& clip : track.clips) {
            const QUrl url = clip.sourceURL;
            if (auto facts = probedSourceFacts(url))
                snapshot.frames.sourceFacts[FileSystem::standardizedFileURL(url)] = *facts;
        }
    }
    return snapshot;
}

// Points the temporary folder (TMPDIR) at `folder/tmp` while it lives, so that what an export
// leaves there is seen; restores the old value after.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const QString& folder)
        : m_path(QDir(folder).filePath(QStringLiteral("tmp"))), m_old(qgetenv("TMPDIR"))
    {
        QDir().mkpath(m_path);
        qputenv("TMPDIR", m_path.toUtf8());
    }
    ~TemporaryFolderOverride()
    {
        if (m_old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_old);
    }
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

    // The "frambolt-export-*" files in the folder.
    QStringList exportTemporaries() const
    {
        return QDir(m_path).entryList({QStringLiteral("frambolt-export-*")}, QDir::Files);
    }

private:
    QString m_path;
    QByteArray m_old;
};

// Everything a run hands out, collected from any thread.
class RecordedRun {
public:
    VideoExportRun makeRun()
    {
        return VideoExportRun(
            [this](const EditorExportProgressUpdate& update) {
                std::lock_guard lock(m_mutex);
                m_updates.push_back(update);
            },
            [this](const QString& line) {
                std::lock_guard lock(m_mutex);
                m_lines << line;
            });
    }
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    std::vector<EditorExportProgressUpdate> updates() const
    {
        std::lock_guard lock(m_mutex);
        return m_updates;
    }
    bool logged(const QString& line) const { return lines().contains(line); }
    QStringList linesStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : lines())
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
    std::vector<EditorExportProgressUpdate> m_updates;
};

// Every frame of a movie, decoded in order.
inline std::vector<VideoFrame> decodedFrames(const QString& path)
{
    std::vector<VideoFrame> frames;
    auto reader = FrameReader::open(path);
    if (!reader)
        return frames;
    while (true) {
        auto next = (*reader)->nextFrame();
        if (!next || !*next)
            break;
        frames.push_back(std::move(**next));
    }
    return frames;
}

} // namespace frambolt::test
