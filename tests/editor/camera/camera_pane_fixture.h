#pragma once

// An editor over a generated 10 s recording in two segments (0–8 s and 8–10 s) and a 6 s
// camera movie with a tone, placed twice: clip A at 1–4 s borrowing the look on show, clip B
// at 8–10 s with a circle look of its own; clip C at 5–7 s plays the silent recording. A
// caption transcribed from clip A sits at 2–3 s. Saved into a temporary home; the undo clock
// is the test's and every write of the project file is counted.

#include "editor/shell/frambolt_editor_view.h"

#include "editor/support/editor_test_support.h"
#include "editor/support/timeline_editing_test_support.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace frambolt::test {

class CameraPaneTest : public TempHomeTest {
protected:
    static void SetUpTestSuite()
    {
        s_media = new QTemporaryDir;
        GeneratedVideo recording;
        recording.width = 64;
        recording.height = 48;
        recording.fps = 10;
        recording.seconds = 10;
        recording.withAudio = false;
        GeneratedVideo camera = recording;
        camera.seconds = 6;
        camera.withAudio = true;
        s_ready = generateVideo(recordingPath(), recording) && generateVideo(cameraPath(), camera);
    }
    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
    }
    static QString recordingPath() { return s_media->filePath(QStringLiteral("recording.mp4")); }
    static QString cameraPath() { return s_media->filePath(QStringLiteral("camera.mp4")); }

    void SetUp() override
    {
        ASSERT_TRUE(s_ready);
        const QUrl recording = QUrl::fromLocalFile(recordingPath());
        const QUrl movie = QUrl::fromLocalFile(cameraPath());
        first = clipOf(recording, 0, 8);
        second = clipOf(recording, 8, 2);
        second.sourceStartOffset = 8;
        borrowing = clipOf(movie, 1, 3);
        owning = clipOf(movie, 8, 2);
        ZelEditorState own = minimalEditorState();
        own.cameraPiPShapeRawValue = QStringLiteral("circle");
        owning.editorState = own;
        silent = clipOf(recording, 5, 2);
        silent.sourceStartOffset = 5;
        caption = captionAnnotation(2, 1, QStringLiteral("Camera words"), {}, borrowing.id);
        look = minimalEditorState();
        look.annotations = serializeAnnotations({caption});
        first.editorState = look;
        second.editorState = minimalEditorState();

        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = recording;
        session.timeline = TimelineProject::empty(QStringLiteral("camera pane"));
        session.timeline.append(first, TimelineTrackKind::screen);
        session.timeline.append(second, TimelineTrackKind::screen);
        for (const TimelineClip& clip : {borrowing, silent, owning})
            session.timeline.append(clip, TimelineTrackKind::camera);
        session.timelineDuration = 10;
        session.restoredState = minimalEditorState();
        FramboltEditorView::Options options;
        options.clock = [this] { return m_now; };
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        view = std::make_unique<FramboltEditorView>(std::move(session), m_settings, options);
        view->openProjectFileOnAppear();
        view->segmentState().applyEditorState(look, true, true, first.id);
        QCoreApplication::processEvents();
        view->setPlaybackTime(1.5, false);
        view->waitForPendingWrites();
        view->document().setPersistHandler([this](const ZelProjectFile&) { ++writes; });
    }

    void select(const TimelineClip& clip)
    {
        view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Camera{clip.id}), false);
    }
    // The next edit is a step of its own.
    void later() { m_now += 1; }

    TimelineClip live(const TimelineClip& clip) const
    {
        const auto clips = editorCameraClips(view->state().editorTimeline);
        const auto it = std::ranges::find(clips, clip.id, &TimelineClip::id);
        EXPECT_NE(it, clips.end());
        return it == clips.end() ? TimelineClip{} : *it;
    }
    // The clip's own look as the editor has it.
    std::optional<ZelEditorState> own(const TimelineClip& clip) const
    {
        return live(clip).editorState.toOptional();
    }
    size_t steps() const { return view->undoHistory().undoEntries().size(); }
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
        return decoded.value_or(ZelProjectFile{});
    }
    // The clip as the saved file has it.
    std::optional<TimelineClip> savedClip(const TimelineClip& clip)
    {
        const ZelProjectFile file = saved();
        if (!file.timeline)
            return std::nullopt;
        const auto clips = editorCameraClips(*file.timeline);
        const auto it = std::ranges::find(clips, clip.id, &TimelineClip::id);
        return it == clips.end() ? std::nullopt : std::optional(*it);
    }
    // The live caption transcribed from clip A.
    std::optional<EditorAnnotation> liveCaption() const
    {
        const auto& list = view->state().annotations;
        const auto it = std::ranges::find(list, caption.id, &EditorAnnotation::id);
        return it == list.end() ? std::nullopt : std::optional(*it);
    }

    TimelineClip first, second, borrowing, owning, silent;
    EditorAnnotation caption;
    ZelEditorState look;
    std::unique_ptr<FramboltEditorView> view;
    int writes = 0;

private:
    static inline QTemporaryDir* s_media = nullptr;
    static inline bool s_ready = false;
    double m_now = 100;
    QSettings m_settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
};

} // namespace frambolt::test
