#pragma once

// An editor started the way its window starts it: the real workspace with every standard pane,
// shown, then the start-up that attaches the change observers (the watchers). The project: a
// generated 10 s recording in two segments (A at 0–5 s, B at 5–10 s), a camera clip at 1–4 s,
// and a standalone sound at 0–10 s whose captions sit in both segments (one each). Segment A
// also holds a rectangle and a plain text, segment B a rectangle and a caption of the camera
// clip. Saved into a temporary home;
// the undo clock is the test's, every save the save chain queues is counted, and the saved
// file is read back as bytes.

#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/editor_pane_registry.h"
#include "editor/ui/shell/editor_workspace.h"

#include "core/atomic_file.h"
#include "editor/support/editor_test_support.h"
#include "editor/support/timeline_editing_test_support.h"
#include "project/timeline_queries.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace frambolt::test {

class WindowStartedEditorTest : public TempHomeTest {
public:
    static void SetUpTestSuite()
    {
        s_media = new QTemporaryDir;
        GeneratedVideo recording;
        recording.width = 64;
        recording.height = 48;
        recording.fps = 10;
        recording.seconds = 10;
        recording.withAudio = true;
        s_ready = generateVideo(s_media->filePath(QStringLiteral("recording.mp4")), recording) &&
                  generateTone(s_media->filePath(QStringLiteral("voice.m4a")), 10);
    }
    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
    }

    // Builds the project, the editor and its workspace, and starts the editor.
    void open()
    {
        ASSERT_TRUE(s_ready);
        const QUrl recording =
            QUrl::fromLocalFile(s_media->filePath(QStringLiteral("recording.mp4")));
        const QUrl voice = QUrl::fromLocalFile(s_media->filePath(QStringLiteral("voice.m4a")));
        segmentA = clipOf(recording, 0, 5);
        segmentB = clipOf(recording, 5, 5);
        segmentB.sourceStartOffset = 5;
        camera = clipOf(recording, 1, 3);
        sound = clipOf(voice, 0, 10);
        captionA = captionAnnotation(1, 2, QStringLiteral("First words"), {}, sound.id);
        captionB = captionAnnotation(6, 2, QStringLiteral("Later words"), {}, sound.id);
        cameraCaption = captionAnnotation(8.5, 1, QStringLiteral("Camera words"), {}, camera.id);
        rectangleA = rectangle(0.5, 3);
        rectangleA.color = {0.2, 0.8, 0.3, 1};
        rectangleA.lineWidth = 9;
        rectangleB = rectangle(5.5, 3);
        textA = textAnnotation(2, 2, QStringLiteral("Plain"));
        ZelEditorState lookA = minimalEditorState();
        lookA.annotations = serializeAnnotations({rectangleA, textA, captionA});
        ZelEditorState lookB = minimalEditorState();
        lookB.annotations = serializeAnnotations({rectangleB, captionB, cameraCaption});
        segmentA.editorState = lookA;
        segmentB.editorState = lookB;

        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = recording;
        session.timeline = TimelineProject::empty(QStringLiteral("joins"));
        session.timeline.append(segmentA, TimelineTrackKind::screen);
        session.timeline.append(segmentB, TimelineTrackKind::screen);
        session.timeline.append(camera, TimelineTrackKind::camera);
        session.timeline.append(sound, TimelineTrackKind::audio);
        session.timelineDuration = 10;
        session.restoredState = lookA;
        FramboltEditorView::Options options;
        options.clock = [this] { return now; };
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        workspace.reset();
        view = std::make_unique<FramboltEditorView>(std::move(session), settings, options);
        workspace = std::make_unique<EditorWorkspace>(EditorPaneContext{*view, nullptr},
                                                      standardEditorPanes());
        workspace->resize(1360, 900);
        workspace->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        view->startEditorOnAppear({});
        QObject::connect(&view->document(), &ProjectDocumentController::saveQueued, view.get(),
                         [this] { ++saves; });
        settleEditor();
    }

    // Lets a programmatic apply settle and the last save land.
    void settleEditor()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        view->waitForPendingWrites();
    }
    // The next edit is a step of its own (the undo clock moves past the coalescing window).
    void later() { now += 1; }

    void selectAnnotation(const TimelineClip& segment, const EditorAnnotation& annotation)
    {
        view->selectTimelineClip(
            EditorTimelineSelectionTarget(selection::Annotation{segment.id, annotation.id}), false);
    }

    std::size_t steps() const { return view->undoHistory().undoEntries().size(); }
    // The project file as saved, its save time left out (it changes with every save).
    QByteArray savedBytes()
    {
        view->waitForPendingWrites();
        QByteArray bytes =
            readWholeFile(view->document().projectFileURL()->toLocalFile()).value_or("");
        static const QRegularExpression savedAt(QStringLiteral("\"savedAt\"\\s*:\\s*[^,\\n]*"));
        return QString::fromUtf8(bytes).remove(savedAt).toUtf8();
    }

    static EditorAnnotation rectangle(double start, double duration)
    {
        EditorAnnotation a;
        a.id = QUuid::createUuid();
        a.tool = EditorTool::rectangle;
        a.geometry = AnnotationGeometry::rect({0.1, 0.1, 0.3, 0.2});
        a.color = {1, 0.23, 0.19, 1};
        a.lineWidth = 4;
        a.startTime = start;
        a.duration = duration;
        return a;
    }

    TimelineClip segmentA, segmentB, camera, sound;
    EditorAnnotation captionA, captionB, cameraCaption, rectangleA, rectangleB, textA;
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    double now = 100;
    int saves = 0;
    std::unique_ptr<FramboltEditorView> view;
    std::unique_ptr<EditorWorkspace> workspace; // goes before the editor it shows

protected:
    static inline QTemporaryDir* s_media = nullptr;
    static inline bool s_ready = false;
};

} // namespace frambolt::test
