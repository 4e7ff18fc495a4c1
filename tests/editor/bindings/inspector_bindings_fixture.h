/*
 * Starts a complete editor for each test and gives the binding tests short ways to select, edit
 * and compare. The annotations kept as members are the values from setup: they supply the ids and
 * the expected originals, while live() looks up what the editor holds now and savedAnnotation()
 * what reached the project file. steps() and settledWrites() measure the undo history and the file
 * writes, and expectNothingRecorded() joins the two. Edits are kept apart by moving the clock with
 * later().
 */
#pragma once

// An editor over one generated recording: a 10 s segment on show whose live list holds two
// captions of its own speech, a plain text, a rectangle and an HTML box, and a camera clip
// (1–4 s) without a look of its own. Saved into a temporary home; the undo clock is the
// test's, and every write of the project file is counted.

#include "editor/shell/frambolt_editor_view.h"

#include "editor/support/editor_test_support.h"
#include "editor/support/timeline_editing_test_support.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "support/media_generator.h"
#include "render/text/text_defaults.h"
#include "support/temp_home.h"
#include "editor/bindings/inspector_bindings_controller.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace frambolt::test {

class InspectorBindingsTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        const QString movie = m_media.filePath(QStringLiteral("take.mp4"));
        GeneratedVideo video;
        video.width = 64;
        video.height = 48;
        video.seconds = 1;
        video.withAudio = false;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the recording.
        ASSERT_TRUE(generateVideo(movie, video));
        segment = clipOf(QUrl::fromLocalFile(movie), 0, 10);
        camera = clipOf(QUrl::fromLocalFile(movie), 1, 3);

        // Captions carry the id of the segment whose speech they show, so the segment has to be
        // built first. Edits that spread over the captions of one source depend on this shared id.
        firstCaption = captionAnnotation(1, 2, QStringLiteral("First words"), {}, segment.id);
        secondCaption = captionAnnotation(4, 2, QStringLiteral("Later words"), {}, segment.id);
        text = textAnnotation(0, 5, QStringLiteral("Title"));
        text.lineWidth = 4;
        // Size 0 counts as never stored, so the size row has to work from the line width of 4
        // instead.
        text.fontSize = 0;
        rectangle = textAnnotation(0, 5);
        rectangle.tool = EditorTool::rectangle;
        rectangle.color = {1, 0, 0, 1};
        // 0.8 + 0.2 = 1, so the rectangle touches the right edge and any widening has to move it
        // to the left.
        rectangle.geometry = AnnotationGeometry::rect({0.8, 0.1, 0.2, 0.3});
        html = textAnnotation(0, 5);
        html.tool = EditorTool::html;
        html.geometry = AnnotationGeometry::rect({0.1, 0.1, 0.3, 0.2});
        html.htmlContent = QStringLiteral("<b>Hi</b>");
        look = minimalEditorState();
        // The list is serialised only once every annotation is finished; a field set after this
        // line would be missing from both the stored segment and the look applied below.
        look.annotations =
            serializeAnnotations({firstCaption, secondCaption, text, rectangle, html});
        segment.editorState = look;

        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = segment.sourceURL;
        session.timeline = TimelineProject::empty(QStringLiteral("bindings"));
        // The screen clip goes in before the camera clip; savedAnnotation() relies on finding it
        // as the first clip of the first track.
        session.timeline.append(segment, TimelineTrackKind::screen);
        session.timeline.append(camera, TimelineTrackKind::camera);
        session.timelineDuration = 10;
        session.restoredState = minimalEditorState();
        FramboltEditorView::Options options;
        options.clock = [this] { return m_now; };
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        view = std::make_unique<FramboltEditorView>(std::move(session), m_settings, options);
        view->openProjectFileOnAppear();
        view->segmentState().applyEditorState(look, true, true, segment.id);
        QCoreApplication::processEvents();
        view->setPlaybackTime(1.5, false);
        view->waitForPendingWrites();
        // The counter is installed last, after the pending writes are done, so that writes caused
        // by the setup itself are not counted.
        view->document().setPersistHandler([this](const ZelProjectFile&) { ++writes; });
    }

    InspectorBindingsController& bindings() { return view->controllers().inspectorBindings(); }
    void select(const EditorAnnotation& annotation)
    {
        view->selectTimelineClip(
            EditorTimelineSelectionTarget(selection::Annotation{segment.id, annotation.id}), false);
    }
    void selectCamera()
    {
        view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Camera{camera.id}),
                                 false);
    }
    void deselect() { view->deselectAllEditorElements(); }
    // The next edit is a step of its own.
    void later() { m_now += 1; }

    // Finds the annotation's present state by id. Fetch it again after an edit instead of holding
    // on to the reference, since it points into the editor's own list.
    const EditorAnnotation& live(const EditorAnnotation& annotation) const
    {
        const auto& list = view->state().annotations;
        const auto it = std::ranges::find(list, annotation.id, &EditorAnnotation::id);
        EXPECT_NE(it, list.end());
        return *it;
    }
    const TimelineClip& liveCamera() const
    {
        return firstTrack(view->state().editorTimeline, TimelineTrackKind::camera)->clips.at(0);
    }
    size_t steps() const { return view->undoHistory().undoEntries().size(); }
    // Waits for pending writes and then runs the queued events before reading the counter, so a
    // write that is still on its way is included.
    int settledWrites()
    {
        view->waitForPendingWrites();
        QCoreApplication::processEvents();
        return writes;
    }
    ZelProjectFile saved()
    {
        view->waitForPendingWrites();
        QFile file(view->document().projectFileURL()->toLocalFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        auto decoded = ZelProjectService().decodeProject(file.readAll());
        EXPECT_TRUE(decoded);
        // A file that cannot be decoded fails the test and yields an empty project, so
        // savedAnnotation() finds no timeline and returns nothing.
        return decoded.value_or(ZelProjectFile{});
    }
    // The stored form of an annotation in the saved segment.
    std::optional<ZelAnnotation> savedAnnotation(const EditorAnnotation& annotation)
    {
        const ZelProjectFile file = saved();
        if (!file.timeline)
            return std::nullopt;
        const TimelineClip& clip = file.timeline->tracks.at(0).clips.at(0);
        if (!clip.editorState)
            return std::nullopt;
        for (const ZelAnnotation& a : clip.editorState->annotations)
            if (a.id == annotation.id)
                return a;
        return std::nullopt;
    }
    // `edit` records no step and writes nothing.
    void expectNothingRecorded(const std::function<void()>& edit)
    {
        const size_t before = steps();
        // Settling before the edit counts writes left over from earlier edits now, so they are not
        // blamed on this one.
        const int written = settledWrites();
        edit();
        EXPECT_EQ(steps(), before);
        EXPECT_EQ(settledWrites(), written);
    }

    TimelineClip segment, camera;
    EditorAnnotation firstCaption, secondCaption, text, rectangle, html;
    ZelEditorState look;
    std::unique_ptr<FramboltEditorView> view;
    int writes = 0;

private:
    // Moves only through later(): two edits without it in between happen at the same instant.
    double m_now = 100;
    QTemporaryDir m_media;
    // The base class is constructed first, so its temporary home already exists here, and the
    // settings go to a file inside it.
    QSettings m_settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
};

} // namespace frambolt::test
