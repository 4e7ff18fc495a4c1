#pragma once

// The editor's workspace with its standard panes over one generated recording (or a session of
// the caller's), started as the window starts it and paused half a second in, for the
// benchmarks that play it.

#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_audio_mix.h"
#include "editor/ui/editor_pane_registry.h"
#include "editor/ui/shell/editor_workspace.h"
#include "render/backgrounds/background_pictures.h"
#include "support/temp_home.h"

#include <QDir>
#include <QSettings>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <utility>

namespace frambolt::bench {

inline EditorSession singleRecordingSession(const QString& media, double seconds)
{
    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = QUrl::fromLocalFile(media);
    session.timelineDuration = seconds;
    session.timeline = TimelineProject::empty(QStringLiteral("Playback"));
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.sourceURL = session.sourceURL;
    clip.duration = seconds;
    session.timeline.append(clip, TimelineTrackKind::screen);
    return session;
}

struct PlaybackWorkspace {
    PlaybackWorkspace(const test::TempHome& home, const QString& media, double seconds)
        : PlaybackWorkspace(home, singleRecordingSession(media, seconds), optionsIn(home))
    {
    }

    // Over a session of the caller's, with the editor's options (start from optionsIn()).
    PlaybackWorkspace(const test::TempHome& home, EditorSession session,
                      FramboltEditorView::Options options)
        : settings(home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat),
          editor(std::move(session), settings, std::move(options)),
          workspace(EditorPaneContext{editor, std::make_shared<BackgroundPictures>(QStringList{})},
                    standardEditorPanes())
    {
        workspace.resize(1600, 1000);
        workspace.show();
        editor.openProjectFileOnAppear();
        editor.startEditorOnAppear({});
        editor.setPlaybackTime(0.5, true);
    }

    static FramboltEditorView::Options optionsIn(const test::TempHome& home)
    {
        FramboltEditorView::Options options;
        options.projectsDirectory =
            [dir = home.filePath(QStringLiteral("Projects"))]() -> std::expected<QUrl, QString> {
            QDir().mkpath(dir);
            return QUrl::fromLocalFile(dir);
        };
        options.playback.mixBuilder = writePreviewAudioMix;
        return options;
    }

    QSettings settings;
    FramboltEditorView editor;
    EditorWorkspace workspace;
};

} // namespace frambolt::bench
