/*
 * Builds a project whose size is set by two counts, with no media file read. sampleProject fills
 * the project's own fields and appends the clips; for each clip makeState supplies a look, and
 * makeAnnotation fills it from a running index. That index alone decides an annotation's content
 * apart from its id. Two calls with equal counts therefore differ only in their UUIDs and save
 * time.
 */
#pragma once

// A large project of the kind the codec and history benchmarks measure: screen clips over
// one long recording, each with a segment look carrying captions, rectangles and drawings.

#include "project/zel_project_file.h"

namespace frambolt::bench {

// The index picks one of three kinds by i % 3. For i = 7 that is a rectangle with green 0, line
// width 4 and start time 3.5 s.
inline ZelAnnotation makeAnnotation(int i)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.color = {1.0, (i % 7) / 7.0, 0.25, 1.0};
    a.lineWidth = 2 + i % 5;
    // Starts are 0.5 s apart and each lasts 2.5 s, so up to five neighbours overlap.
    a.startTime = i * 0.5;
    a.duration = 2.5;
    a.animationDuration = 0.3;
    a.animationTimingRawValue = QStringLiteral("easeInOut");
    switch (i % 3) {
    case 0: {
        a.toolRawValue = QStringLiteral("text");
        a.roleRawValue = QStringLiteral("caption");
        a.geometry = ZelAnnotationGeometry::text(
            {0.5, 0.9725925925925926}, QStringLiteral("Caption %1 says a few words").arg(i));
        a.fontName = QStringLiteral("DejaVu Sans");
        a.fontSize = 42;
        a.textBackgroundColor = RGBAColorData{0, 0, 0, 0.5};
        std::vector<CaptionWordTiming> words;
        // Each word lasts 0.25 s with a 0.05 s gap; the last ends at 1.75 s, within the
        // annotation's 2.5 s.
        for (int w = 0; w < 6; ++w)
            words.push_back({QStringLiteral("word%1").arg(w), w * 0.3, w * 0.3 + 0.25});
        a.wordAnimationTimings = std::move(words);
        break;
    }
    case 1:
        a.toolRawValue = QStringLiteral("rectangle");
        a.geometry = ZelAnnotationGeometry::rect({0.1, 0.2, 0.3, 0.25});
        a.rectFillColor = RGBAColorData{0, 0.5, 1, 0.5};
        a.shapeCornerRadius = 8;
        break;
    default: {
        a.toolRawValue = QStringLiteral("draw");
        std::vector<ZelPoint> points;
        // x runs from 0 to 0.9 while y repeats 0, 0.25, 0.5, 0.75, giving a zigzag.
        for (int p = 0; p < 10; ++p)
            points.push_back({p / 10.0, (p % 4) / 4.0});
        a.geometry = ZelAnnotationGeometry::path(std::move(points));
        break;
    }
    }
    return a;
}

inline ZelEditorState makeState(int clip, int annotationsPerClip)
{
    ZelEditorState s;
    s.canvasRatioRawValue = QStringLiteral("16:9");
    s.backgroundModeRawValue = QStringLiteral("Gradient");
    s.backgroundColor = {0.1, 0.2, 0.3, 1};
    s.paddingAmount = 40;
    s.cornerRadius = 12;
    s.shadowStrength = 0.5;
    s.selectedWallpaperPresetID = QStringLiteral("wallpaper-3");
    s.selectedGradientPresetID = QStringLiteral("sunset");
    s.activeToolRawValue = QStringLiteral("select");
    s.annotationColor = {1, 0, 0, 1};
    s.annotationLineWidth = 4;
    // Index ranges of different clips never meet: with 5 per clip, clip 2 takes 10 to 14.
    for (int i = 0; i < annotationsPerClip; ++i)
        s.annotations.push_back(makeAnnotation(clip * annotationsPerClip + i));
    return s;
}

// `clipCount` screen clips of `annotationsPerClip` annotations each.
inline ZelProjectFile sampleProject(int clipCount, int annotationsPerClip)
{
    ZelProjectFile project;
    project.projectID = QUuid::createUuid();
    project.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Movies/Long take.mov"));
    project.title = QStringLiteral("Long take.zel");
    project.timelineDuration = clipCount * 3.0;
    project.savedAt = QDateTime::currentDateTimeUtc();
    // This look comes on top of the clips' own, so the project holds (clipCount + 1) *
    // annotationsPerClip annotations.
    project.editorState = makeState(0, annotationsPerClip);
    project.timeline = TimelineProject::empty(QStringLiteral("Long take"));
    for (int c = 0; c < clipCount; ++c) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("Long take.mov");
        clip.sourceURL = project.sourceURL;
        // Clips lie end to end, and the equal source offset makes clip 4 show seconds 12 to 15 of
        // the recording.
        clip.startTime = c * 3.0;
        clip.duration = 3.0;
        clip.sourceStartOffset = c * 3.0;
        clip.editorState = makeState(c, annotationsPerClip);
        project.timeline->append(clip, TimelineTrackKind::screen);
    }
    return project;
}

} // namespace frambolt::bench
