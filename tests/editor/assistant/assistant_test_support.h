/*
 * Builds the in-memory project that the assistant tests share, with new random IDs on each call
 * and a handle for each clip that tests address. The builders stack up: a caption is a text
 * annotation given a role and a source clip, and the project builder joins looks, clips and
 * captions into one timeline. A test copies or edits that project and then goes from an ID back to
 * the clip to read the result. Media paths are plain names under one folder, and nothing here
 * opens them.
 */
#pragma once

// A small project for the assistant's edit rules: a screen track of three segments, a camera
// clip, an audio clip whose captions the first segment shows, and the empty overlay and
// caption tracks, so the document validates.

#include "project/zel_project_file.h"
#include "project/zel_project_service.h"

#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

namespace frambolt::test {

// Decoded from JSON text instead of set field by field; value() unwraps the result here, ahead of
// the expectations that rely on the look. Tests count on the padding of 10, both as an expected
// value and as one that differs from their own 1 and 2.
inline ZelEditorState assistantTestLook()
{
    auto state = decodeJsonValue<ZelEditorState>(Json::parse(R"({
        "canvasRatioRawValue": "16:9", "backgroundModeRawValue": "Color",
        "backgroundColor": {"red": 0, "green": 0, "blue": 0, "alpha": 1}, "backgroundBlur": 0,
        "paddingAmount": 10, "cornerRadius": 4, "insetAmount": 0, "shadowStrength": 0,
        "selectedWallpaperPresetID": "", "selectedGradientPresetID": "",
        "activeToolRawValue": "select",
        "annotationColor": {"red": 1, "green": 1, "blue": 1, "alpha": 1},
        "annotationLineWidth": 2, "textAnnotationContent": "", "annotations": []})"));
    return state.value();
}

// Start and duration stay unset unless the caller passes them, which makes an annotation without
// timing.
inline ZelAnnotation assistantTestText(const QString& text, std::optional<double> start = {},
                                       std::optional<double> duration = {})
{
    ZelAnnotation annotation;
    annotation.id = QUuid::createUuid();
    annotation.toolRawValue = QStringLiteral("text");
    annotation.geometry = ZelAnnotationGeometry::text(ZelPoint{0.5, 0.3}, text);
    annotation.color = RGBAColorData{1, 1, 1, 1};
    annotation.lineWidth = 2;
    annotation.startTime = start;
    annotation.duration = duration;
    return annotation;
}

// Starts from the text builder and then overwrites the geometry, so the caption keeps its text but
// moves from y 0.3 to y 0.9. The start is timeline time, not time within the clip. Size 31 gives
// tests a style value to recognise when it is carried over to another caption.
inline ZelAnnotation assistantTestCaption(const QUuid& source, const QString& text, double start,
                                          double duration)
{
    ZelAnnotation caption = assistantTestText(text, start, duration);
    caption.roleRawValue = QStringLiteral("caption");
    caption.sourceClipID = source;
    caption.geometry = ZelAnnotationGeometry::text(ZelPoint{0.5, 0.9}, text);
    caption.fontSize = 31;
    return caption;
}

struct AssistantTestProject {
    ZelProjectFile project;
    // In timeline order. These are copies of the clip IDs, so they also find the clips in an
    // edited copy of the project.
    QUuid screen[3];
    QUuid camera;
    QUuid audio;
};

inline TimelineClip assistantTestClip(const QString& name, const QString& file, double start,
                                      double duration)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.name = name;
    clip.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/assistant/") + file);
    clip.startTime = start;
    clip.duration = duration;
    return clip;
}

inline AssistantTestProject assistantTestProject()
{
    AssistantTestProject t;
    ZelProjectFile& p = t.project;
    p.projectID = QUuid::createUuid();
    p.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/assistant/screen.mov"));
    p.title = QStringLiteral("Demo.zel");
    p.mediaType = EditorMediaType::video;
    p.timelineDuration = 30;
    p.savedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    p.editorState = assistantTestLook();
    TimelineProject timeline;
    timeline.id = QUuid::createUuid();
    timeline.name = QStringLiteral("Demo");
    // The order of this list fixes the indexes used below and in the tests: 0 is screen, 1 camera,
    // 2 audio.
    for (auto kind :
         {TimelineTrackKind::screen, TimelineTrackKind::camera, TimelineTrackKind::audio,
          TimelineTrackKind::overlay, TimelineTrackKind::caption}) {
        TimelineTrack track;
        track.id = QUuid::createUuid();
        track.kind = kind;
        timeline.tracks.push_back(track);
    }
    const char* names[] = {"Intro", "Main Part", "Outro"};
    for (int i = 0; i < 3; ++i) {
        TimelineClip clip = assistantTestClip(QString::fromLatin1(names[i]),
                                              QStringLiteral("screen.mov"), i * 10.0, 10);
        // Offset and start are equal, so the segments at 0, 10 and 20 s continue the same file
        // without a jump.
        clip.sourceStartOffset = i * 10.0;
        t.screen[i] = clip.id;
        timeline.tracks[0].clips.push_back(clip);
    }
    TimelineClip camera =
        assistantTestClip(QStringLiteral("Camera"), QStringLiteral("cam.mov"), 0, 30);
    t.camera = camera.id;
    timeline.tracks[1].clips.push_back(camera);
    TimelineClip audio =
        assistantTestClip(QStringLiteral("Voice"), QStringLiteral("voice.m4a"), 0, 10);
    t.audio = audio.id;
    timeline.tracks[2].clips.push_back(audio);

    // Only the first segment gets a look of its own; the other two have none, which tests use for
    // the case without one. The captions run from 1 to 3 s and from 3 to 5 s, touching but not
    // overlapping.
    ZelEditorState first = assistantTestLook();
    first.annotations = {assistantTestCaption(t.audio, QStringLiteral("Hello there"), 1, 2),
                         assistantTestCaption(t.audio, QStringLiteral("General Kenobi"), 3, 2)};
    timeline.tracks[0].clips[0].editorState = first;
    p.timeline = timeline;
    return t;
}

// Needs a project with a timeline. The pointer leads into that project, so it is valid only while
// the project lives and its clip lists are not changed; an unknown ID gives null.
inline const TimelineClip* assistantTestFind(const ZelProjectFile& project, const QUuid& id)
{
    for (const auto& track : project.timeline->tracks)
        for (const auto& clip : track.clips)
            if (clip.id == id)
                return &clip;
    return nullptr;
}

inline QString assistantTestId(const QUuid& id)
{
    return uuidString(id);
}

} // namespace frambolt::test
