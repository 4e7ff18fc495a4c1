/*
 * Gives timing tests a live editor to drive, with small helpers to act on it and read back the
 * result. SetUp generates the media, builds clips and annotations as members and calls open, which
 * a test can call again with other camera clips to get a fresh view. The live helpers read the
 * editor's state in memory, while saved decodes the project file from disk, so a test can check
 * that both agree. The clock stands still until later moves it, and the write count and toasts
 * start empty after each open.
 */
#pragma once

// A real editor over generated media, saved into a temporary home with every write of the
// project file counted: one 20 s screen segment (a movie without sound) whose look holds a
// note (12–15 s), a title (10–14 s), a banner as long as the timeline and a caption of four
// timed words (2–6 s); a 10 s camera clip at 2 s playing its 20 s movie from 3 s, with the
// audio clip linked to it; and, for replacements, a 60 s and a 5 s movie with sound, a PNG
// and a WAV.

#include "editor/shell/frambolt_editor_view.h"

#include "editor/support/editor_test_support.h"
#include "editor/support/timeline_editing_test_support.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/timing/layer_timing_controller.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace frambolt::test {

class LayerTimingTest : public TempHomeTest {
protected:
    // The order matters: the audio clip needs the camera's id, the caption needs the segment's id,
    // and the look must be in the segment before open copies it onto the timeline.
    void SetUp() override
    {
        const auto movie = [this](const QString& name, double seconds, bool sound) {
            GeneratedVideo video;
            video.width = 64;
            video.height = 48;
            video.fps = 10;
            video.seconds = seconds;
            video.withAudio = sound;
            const QString path = m_media.filePath(name);
            // EXPECT rather than ASSERT, because an ASSERT returns without a value and this lambda
            // must return a URL; a failed generation marks the test as failed and goes on.
            EXPECT_TRUE(generateVideo(path, video));
            return QUrl::fromLocalFile(path);
        };
        screenMovie = movie(QStringLiteral("screen.mp4"), 20, false);
        cameraMovie = movie(QStringLiteral("camera.mp4"), 20, true);
        longMovie = movie(QStringLiteral("long.mp4"), 60, true);
        shortMovie = movie(QStringLiteral("short.mp4"), 5, true);
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(m_media.filePath(QStringLiteral("still.png")));
        still = QUrl::fromLocalFile(m_media.filePath(QStringLiteral("still.png")));
        ASSERT_TRUE(generateTone(m_media.filePath(QStringLiteral("tone.wav")), 1));
        sound = QUrl::fromLocalFile(m_media.filePath(QStringLiteral("tone.wav")));

        segment = clipOf(screenMovie, 0, 20);
        camera = clipOf(cameraMovie, 2, 10);
        // The camera covers 2–12 s of the timeline and plays 3–13 s of its 20 s movie, which
        // leaves 3 s of unused source before it and 7 s after it. The audio clip gets the same
        // offset, so both start in step.
        camera.sourceStartOffset = 3;
        cameraAudio = clipOf(cameraMovie, 2, 10);
        cameraAudio.sourceStartOffset = 3;
        cameraAudio.linkedClipID = camera.id;

        note = textAnnotation(12, 3, QStringLiteral("Note"));
        title = textAnnotation(10, 4, QStringLiteral("Title"));
        banner = textAnnotation(0, 20, QStringLiteral("Banner"));
        // The word times run from 0 to 3.8, within the caption's own length of 4 s and not its
        // place at 2–6 s on the timeline. A pause of 0.2 s follows each word.
        caption = captionAnnotation(2, 4, QStringLiteral("one two three four"),
                                    {CaptionWordTiming{QStringLiteral("one"), 0, 0.8},
                                     CaptionWordTiming{QStringLiteral("two"), 1, 1.8},
                                     CaptionWordTiming{QStringLiteral("three"), 2, 2.8},
                                     CaptionWordTiming{QStringLiteral("four"), 3, 3.8}},
                                    segment.id);
        look = minimalEditorState();
        look.annotations = serializeAnnotations({note, title, banner, caption});
        segment.editorState = look;
        open({camera});
    }

    // The editor over the segment and these camera clips (the first with its linked audio).
    void open(const std::vector<TimelineClip>& cameras)
    {
        // The old view goes first; without this, make_unique would build the new one while the old
        // one still existed, both using the same home folder and settings.
        view.reset();
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = segment.sourceURL;
        session.timeline = TimelineProject::empty(QStringLiteral("timing"));
        session.timeline.append(segment, TimelineTrackKind::screen);
        for (const TimelineClip& clip : cameras)
            session.timeline.append(clip, TimelineTrackKind::camera);
        // The audio joins the timeline just when its camera clip leads the list, so its link never
        // names a clip that is absent.
        if (!cameras.empty() && cameras.front().id == camera.id)
            session.timeline.append(cameraAudio, TimelineTrackKind::audio);
        session.timelineDuration = 20;
        session.restoredState = minimalEditorState();
        FramboltEditorView::Options options;
        // Reads m_now at each call, so later takes effect on the open view without rebuilding it.
        options.clock = [this] { return m_now; };
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        view = std::make_unique<FramboltEditorView>(std::move(session), m_settings, options);
        view->openProjectFileOnAppear();
        // The session restores the minimal state; the look with the four annotations reaches the
        // view here, under the segment's id.
        view->segmentState().applyEditorState(look, true, true, segment.id);
        QCoreApplication::processEvents();
        view->setPlaybackTime(1, false);
        // Writes caused by opening must finish before the counter is reset and the counting
        // handler installed, or they could be counted as the test's own.
        view->waitForPendingWrites();
        writes = 0;
        view->document().setPersistHandler([this](const ZelProjectFile&) { ++writes; });
        toasts.clear();
        LayerDeletionHooks hooks;
        hooks.showToast = [this](const QString& message, double) { toasts << message; };
        view->controllers().timeline().deletion().setLayerDeletionHooks(hooks);
    }

    LayerTimingController& timing() { return view->controllers().layerTiming(); }
    // Asked from the timeline view each time, so liveTiming also follows an edit that changes the
    // timeline's length.
    double total() const { return view->controllers().timeline().view().timelineDuration(); }
    void select(const EditorAnnotation& annotation)
    {
        view->selectTimelineClip(
            EditorTimelineSelectionTarget(selection::Annotation{segment.id, annotation.id}), false);
    }
    void selectSegment()
    {
        view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{segment.id}),
                                 false);
    }
    void selectCamera(const QUuid& id)
    {
        view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Camera{id}), false);
    }
    void later() { m_now += 1; }

    // The reference points into the editor's own list, so call this again after an edit instead of
    // keeping the result.
    const EditorAnnotation& live(const EditorAnnotation& annotation) const
    {
        const auto& list = view->state().annotations;
        const auto it = std::ranges::find(list, annotation.id, &EditorAnnotation::id);
        EXPECT_NE(it, list.end());
        return *it;
    }
    AnnotationResolvedTiming liveTiming(const EditorAnnotation& annotation) const
    {
        return resolvedAnnotationTiming(live(annotation), total());
    }
    const TimelineClip& liveScreen() const
    {
        return firstTrack(view->state().editorTimeline, TimelineTrackKind::screen)->clips.at(0);
    }
    const TimelineClip& liveCamera(std::size_t index = 0) const
    {
        return firstTrack(view->state().editorTimeline, TimelineTrackKind::camera)->clips.at(index);
    }
    // Compare the value before and after an action to see how many undo steps it added.
    std::size_t steps() const { return view->undoHistory().undoEntries().size(); }
    // Counts since the last open, not since the last call. Events are processed after the wait so
    // that work queued by the writes has run too.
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
        // A file that can't be decoded fails the test above, and the empty project returned here
        // lets the caller finish without a crash.
        return decoded.value_or(ZelProjectFile{});
    }
    // Returns a copy, as the decoded file is local. An empty result can mean no timeline, a clip
    // without a look, or no annotation with this id.
    std::optional<ZelAnnotation> savedAnnotation(const EditorAnnotation& annotation)
    {
        const ZelProjectFile file = saved();
        if (!file.timeline)
            return std::nullopt;
        const TimelineClip& clip =
            *firstTrack(*file.timeline, TimelineTrackKind::screen)->clips.begin();
        if (!clip.editorState)
            return std::nullopt;
        for (const ZelAnnotation& a : clip.editorState->annotations)
            if (a.id == annotation.id)
                return a;
        return std::nullopt;
    }
    // The next write of the project file fails: its path becomes a folder.
    void breakProjectFile()
    {
        // A write still under way could put the file back after its removal, or fail in place of
        // the write the test means to break.
        view->waitForPendingWrites();
        const QString path = view->document().projectFileURL()->toLocalFile();
        // The file has to go first, since a folder can't be created at a path that a file holds.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkpath(path));
    }
    // Removes the folder but doesn't bring the file back: the next write has to create it, so
    // saved fails until then.
    void repairProjectFile()
    {
        view->waitForPendingWrites();
        ASSERT_TRUE(QDir(view->document().projectFileURL()->toLocalFile()).removeRecursively());
    }

    QUrl screenMovie, cameraMovie, longMovie, shortMovie, still, sound;
    TimelineClip segment, camera, cameraAudio;
    EditorAnnotation note, title, banner, caption;
    ZelEditorState look;
    std::unique_ptr<FramboltEditorView> view;
    int writes = 0;
    QStringList toasts;

private:
    double m_now = 100;
    QTemporaryDir m_media;
    // An ini file in the temporary home keeps the user's own settings out of the tests. The home
    // belongs to the base class, so it exists before this initializer runs.
    QSettings m_settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
};

} // namespace frambolt::test
