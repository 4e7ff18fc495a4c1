#pragma once

// The editor's frame snapshot: what every frame of the editor is drawn from (timeline with the
// live look on its segment, the project's look and source, the render settings, the facts and
// pointer traces of the sources), published as one immutable shared snapshot per change and
// read by whoever draws the editor's frames (the stage, its rings and overlays).
//
// A change of the timeline or the look (invalidate(), called on the editor's change notices
// that name them) or of the render settings makes the next snapshot() build a new snapshot, once,
// on the main thread, without touching the disk: the facts and traces of the sources are read on a
// worker thread once per source and kept for every later snapshot. While a new source is being read
// the previous snapshot stays published; snapshotChanged() tells when the new one can be built.
//
// Thread contract: main thread only. A published snapshot is never changed; it may be read on
// any thread.

#include "render/compositor/frame_snapshot_builder.h"

#include <QFutureWatcher>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

namespace frambolt {

class EditorCommitPort;

class FrameSnapshotPublisher : public QObject {
    Q_OBJECT
public:
    explicit FrameSnapshotPublisher(EditorCommitPort& editor, QObject* parent = nullptr);
    ~FrameSnapshotPublisher() override; // waits for a read under way

    // The settings frames are drawn with (the stage's size and the preview preferences); a
    // different value publishes a new snapshot.
    void setRenderSettings(const FrameRenderSettings& settings);
    const std::optional<FrameRenderSettings>& renderSettings() const { return m_settings; }

    // The snapshot of the editor as it stands now, built here when something changed since
    // the last one and the files it reads are known; else the last one published (none before
    // the first, or without render settings).
    std::shared_ptr<const FrameProjectSnapshot> snapshot();

    // The timeline or the look changed: the next snapshot() builds a new one.
    void invalidate();

    // Snapshots built so far, for measurements.
    std::uint64_t builtCount() const { return m_built; }

signals:
    // A change waits to be published: the next snapshot() builds it.
    void snapshotChanged();

private:
    void readMissingFiles(const FrameSnapshotSources& sources, const QUrl& projectSourceURL);
    // Takes the files of a read that has ended into the known ones, once; false when there
    // is none.
    bool mergeFinishedRead();

    EditorCommitPort& m_editor;
    std::optional<FrameRenderSettings> m_settings;
    std::shared_ptr<const FrameProjectSnapshot> m_snapshot;
    bool m_stale = true;
    std::uint64_t m_built = 0;
    FrameSnapshotSources m_sources;                // of the last snapshot asked for
    FrameSnapshotFiles m_files;                    // every file read so far
    QFutureWatcher<FrameSnapshotFiles> m_fileRead; // of the files missing when it started
    bool m_readUnmerged = false;                   // its files are not in m_files yet
};

} // namespace frambolt
