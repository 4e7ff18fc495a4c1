#include "editor/preview/frame_snapshot_publisher.h"

#include "editor/editor_commit_port.h"
#include "core/main_thread_check.h"
#include "export/sources/frame_source_probe.h"
#include "core/thread_hand_off.h"
#include <QThreadPool>

namespace frambolt {

FrameSnapshotPublisher::FrameSnapshotPublisher(EditorCommitPort& editor, QObject* parent)
    : QObject(parent), m_editor(editor)
{
    connect(&m_fileRead, &QFutureWatcher<FrameSnapshotFiles>::finished, this, [this] {
        if (mergeFinishedRead())
            invalidate();
    });
}

FrameSnapshotPublisher::~FrameSnapshotPublisher()
{
    m_fileRead.waitForFinished();
}

void FrameSnapshotPublisher::setRenderSettings(const FrameRenderSettings& settings)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_settings == settings)
        return;
    m_settings = settings;
    m_stale = true; // the caller reads the snapshot next
}

void FrameSnapshotPublisher::invalidate()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_stale = true;
    emit snapshotChanged();
}

std::shared_ptr<const FrameProjectSnapshot> FrameSnapshotPublisher::snapshot()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_stale || !m_settings || m_fileRead.isRunning())
        return m_snapshot;
    // A read that has ended is taken now, whether or not its report has come: started again
    // instead, the read could end the same way before every later call and never be taken.
    mergeFinishedRead();
    const ZelProjectFile project = m_editor.currentProjectSnapshot(false);
    const FrameSnapshotSources sources = frameSnapshotSources(project);
    if (sources != m_sources) {
        // Another set of sources (an import, a relink, a recording): a file that could not be
        // read before may be there now.
        std::erase_if(m_files.facts, [](const auto& entry) { return !entry.second; });
        std::erase_if(m_files.mouseTraces, [](const auto& entry) { return !entry.second; });
        m_files.missing.clear(); // each of them had no facts
        m_sources = sources;
    }
    if (!m_files.covers(sources)) {
        readMissingFiles(sources, project.sourceURL);
        return m_snapshot;
    }
    m_snapshot = std::make_shared<const FrameProjectSnapshot>(
        assembledFrameProjectSnapshot(project, *m_settings, m_files));
    m_stale = false;
    ++m_built;
    return m_snapshot;
}

bool FrameSnapshotPublisher::mergeFinishedRead()
{
    if (!m_readUnmerged || !m_fileRead.future().isFinished())
        return false;
    m_readUnmerged = false;
    FrameSnapshotFiles read = m_fileRead.result();
    m_files.facts.merge(read.facts);
    m_files.mouseTraces.merge(read.mouseTraces);
    m_files.missing.merge(read.missing);
    return true;
}

void FrameSnapshotPublisher::readMissingFiles(const FrameSnapshotSources& sources,
                                              const QUrl& projectSourceURL)
{
    // Only what is not known yet is read; the known files stay here.
    FrameSnapshotSources missing;
    for (const QUrl& url : sources.sources)
        if (!m_files.facts.contains(url))
            missing.sources.insert(url);
    for (const QUrl& url : sources.screenSources)
        if (!m_files.mouseTraces.contains(url))
            missing.screenSources.insert(url);
    m_readUnmerged = true;
    m_fileRead.setFuture(runOnPool(
        *QThreadPool::globalInstance(),
        [missing, projectSourceURL, trace = m_editor.session().mouseTraceSidecarURL] {
            FrameSnapshotFiles files;
            readFrameSnapshotFiles(files, missing, projectSourceURL, probedSourceFacts, trace);
            return files;
        }));
}

} // namespace frambolt
