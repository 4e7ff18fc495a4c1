#pragma once

// An editor window's timeline editing on a small timeline, for the timeline editing tests.
//
// The editor shell's apply and capture of a segment's look are built elsewhere; here a
// stand-in keeps the working look as one state whose annotations are the live list. Text
// boxes are measured by a stand-in as well (no text layout in this module): 1.2 × the font
// size (40 when unset) per line of text, at media height 1080.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/editor_state_tracker.h"
#include "editor/model/editor_undo_history.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/model/timeline/timeline_queries.h"
#include "editor/support/editor_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt::test {

inline QSizeF measureTextBoxByLines(const EditorAnnotation& annotation, const QString& text,
                                    const QSizeF& mediaSize, double scale)
{
    const double lines = std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
    const double height =
        lines * 1.2 * annotation.fontSize.value_or(40) * scale * mediaSize.height() / 1080.0;
    return {mediaSize.width() * 0.5, height};
}

inline EditorAnnotation textAnnotation(double start, double duration,
                                       const QString& text = QStringLiteral("Hello"))
{
    EditorAnnotation annotation;
    annotation.id = QUuid::createUuid();
    annotation.tool = EditorTool::text;
    annotation.geometry = AnnotationGeometry::text({0.5, 0.5}, text);
    annotation.color = {1, 1, 1, 1};
    annotation.lineWidth = 2;
    annotation.startTime = start;
    annotation.duration = duration;
    return annotation;
}

// A caption transcribed from `source` with its word timings (seconds from its start).
inline EditorAnnotation captionAnnotation(double start, double duration, const QString& text,
                                          std::vector<CaptionWordTiming> words,
                                          std::optional<QUuid> source = {})
{
    EditorAnnotation annotation = textAnnotation(start, duration, text);
    annotation.roleRawValue = QStringLiteral("caption");
    annotation.sourceClipID = source;
    annotation.wordAnimationTimings = std::move(words);
    return annotation;
}

inline TimelineClip clipOf(const QUrl& source, double start, double duration)
{
    TimelineClip clip = screenClip(start, duration);
    clip.sourceURL = source;
    clip.name = QFileInfo(source.toLocalFile()).fileName();
    return clip;
}

// A folder of real (empty) media files that tests can delete to take clips offline.
class MediaFolder {
public:
    QUrl file(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.exists()) {
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        return QUrl::fromLocalFile(path);
    }
    QUrl missing(const QString& name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }
    void remove(const QUrl& url) { QFile::remove(url.toLocalFile()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

class TimelineEditingFixture : public ::testing::Test {
protected:
    TimelineEditingFixture()
    {
        state.editorTimeline = TimelineProject::empty(QStringLiteral("Demo"));
        look = minimalEditorState();
        services.currentEditorState = [this] {
            ZelEditorState captured = look;
            captured.annotations = keepingUnreadableAnnotations(
                serializeAnnotations(state.annotations), look.annotations);
            return captured;
        };
        services.applyEditorState = [this](const ZelEditorState& applied, bool resetHistory,
                                           bool applyCanvasRatio, std::optional<QUuid> target) {
            EditorStateTracker::ProgrammaticApply scope(tracker);
            ++applyCount;
            look = applied;
            if (applyCanvasRatio) {
                if (const auto ratio = enumFromRawValue<EditorCanvasRatio>(
                        QStringView(applied.canvasRatioRawValue)))
                    state.canvasRatio = *ratio;
            }
            state.annotations = editorAnnotations(applied, context.annotationLayout());
            tracker.setEditorStateUIOwnerClipID(target);
            if (resetHistory)
                history.clear();
        };
        services.markAnnotationsChanged = [this] { ++annotationRevision; };
        services.saveProject = [this] { ++saves; };
        tracker.setAutosave([this] { ++saves; }); // an edit the observer did not absorb
        services.measureTextBox = measureTextBoxByLines;
    }

    TimelineClip& screenAt(std::size_t index)
    {
        return state.editorTimeline.tracks[0].clips[index];
    }
    std::vector<TimelineClip>& screenTrack() { return state.editorTimeline.tracks[0].clips; }
    std::vector<TimelineClip>& cameraTrack() { return state.editorTimeline.tracks[1].clips; }
    std::vector<TimelineClip>& audioTrack() { return state.editorTimeline.tracks[2].clips; }

    // Makes the clip the owner with `liveAnnotations` as its working list.
    void own(const TimelineClip& clip, std::vector<EditorAnnotation> liveAnnotations = {})
    {
        tracker.setEditorStateUIOwnerClipID(clip.id);
        state.annotations = std::move(liveAnnotations);
        tracker.resetHistoryBaseline(services.currentEditorState());
    }

    ZelEditorState lookWith(const std::vector<EditorAnnotation>& annotations) const
    {
        ZelEditorState stored = minimalEditorState();
        stored.annotations = serializeAnnotations(annotations);
        return stored;
    }

    EditorTimelineState state;
    EditorUndoHistory history;
    double now = 100;
    EditorStateTracker tracker{state.editorTimeline, [this] { return state.canvasRatioRawValue(); },
                               history, [this] { return now; }};
    TimelineEditingServices services;
    TimelineEditingContext context{state, tracker, history, services};
    ZelEditorState look;
    int saves = 0;
    int applyCount = 0;
    int annotationRevision = 0;
};

} // namespace frambolt::test
