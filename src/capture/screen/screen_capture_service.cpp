/*
 * Runs screen recordings from the plan to the finished file, and answers questions about windows
 * and displays through one X session opened on first use. A start plans the target and the output,
 * opens a stream, stores it in the recording state and waits for the first written frame. Pause
 * and resume detach and attach files on the same stream, and a stop joins the pieces into one
 * take. The stream's threads report into that state under one mutex, which must be free while a
 * stream is stopped or its threads are joined. A journal on disk names the files while they are
 * being written.
 */
#include "capture/screen/screen_capture_service.h"

#include "capture/capture_log.h"
#include "core/video_export_format.h"
#include "media/records/container_profile.h"
#include "media/encoder.h"
#include "project/file_system.h"

#include "capture/capture_file_names.h"
#include "capture/screen/capture_targets.h"
#include "capture/recording/recording_journal.h"
#include "capture/recording/recording_segments.h"
#include "capture/screen/recording_start_plan.h"
#include "capture/screen/screen_capture_stream.h"
#include "capture/screen/screen_frame_source.h"
#include "capture/screen/screen_source_record.h"
#include "capture/geometry/screen_geometry.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <thread>

namespace frambolt {

namespace {

using Error = ScreenCaptureServiceError;
using Code = ScreenCaptureServiceError::Code;

// Returning std::unexpected rather than a full result lets the same helper serve functions with
// different value types.
std::unexpected<Error> failWith(Code code)
{
    return std::unexpected(Error::of(code));
}
std::unexpected<Error> failWith(const QString& text)
{
    return std::unexpected(Error::failed(text));
}

// Both conditions must hold. A Wayland session that also offers an X server, say with DISPLAY set
// to ":0", is not Wayland only and goes on to try the X session.
bool isWaylandOnly()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") &&
           qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace

// Everything known about the current recording, guarded by the service's m_mutex. It is reset by
// assigning a fresh RecordingState, so a new field needs a default that means "no recording". The
// stream must be moved out before such a reset.
struct ScreenCaptureService::RecordingState {
    std::unique_ptr<ScreenCaptureStream> stream;
    bool streamEnded = false; // the stream stopped on its own (window closed, X lost)
    // False during a pause while the stream lives on; this is how pause and resume tell which of
    // them is allowed.
    bool outputAttached = false;
    // The file being written now. It is empty during a pause, whereas finalRecordingURL keeps the
    // first file's path for the whole recording.
    std::optional<QString> recordingURL;
    std::optional<QString> finalRecordingURL;
    // Completed files in recording order, as standardized paths without duplicates, since each
    // entry is joined into the take.
    QStringList recordingSegmentURLs;
    // 1 for the first file and one more for each resume, so the file after the second resume is
    // number 3.
    int recordingSegmentIndex = 0;
    std::optional<RecordingOptions> activeRecordingOptions;
    std::optional<QString> activeRecordingOutputDirectory;
    std::optional<QString> recordingFailureMessage;
    // Set by the stream's thread and polled by the start and resume calls. It must be empty before
    // a new file is attached.
    std::optional<QDateTime> recordingOutputStartedAt;
    bool recordingDidFinish = false;
    // True while a pause or stop asked for by the owner is running, so that the events it causes
    // are not taken for an external stop.
    bool isStoppingRecordingInternally = false;
    bool pendingExternalStopNotification = false;
    bool didNotifyExternalStopInitiated = false;
    // Set once a file was completed without a request. The stop that follows then takes this file
    // instead of stopping the stream.
    std::optional<QString> externallyFinishedRecordingURL;
    std::optional<RecordingJournalEntry> journal; // the note of the files being written
    std::optional<QString> diskFullFolder;        // writing stopped: this folder's disk is full

    // A paused stream is still live. One that ended on its own is not, even though its object
    // stays here until the next stop or start releases it.
    bool hasLiveStream() const { return stream && !streamEnded; }
};

ScreenCaptureService::ScreenCaptureService(std::shared_ptr<CaptureSelectionPickers> pickers,
                                           AccessCheck hasScreenCaptureAccess)
    : m_pickers(std::move(pickers)), m_hasScreenCaptureAccess(std::move(hasScreenCaptureAccess)),
      m_state(std::make_unique<RecordingState>())
{
    // Without a check from the caller, being able to open the X session counts as having access.
    if (!m_hasScreenCaptureAccess) {
        m_hasScreenCaptureAccess = [this] { return session().has_value(); };
    }
}

ScreenCaptureService::~ScreenCaptureService()
{
    // Joins the stream's threads while the other members still exist, because the stream's
    // callbacks use this object.
    clearRecordingState();
}

std::expected<std::shared_ptr<X11Session>, ScreenCaptureServiceError>
ScreenCaptureService::session()
{
    // The lock is held during the open so that two threads cannot open two sessions. Callers must
    // therefore not hold it themselves. A failed open is not remembered, and the next call tries
    // again.
    std::lock_guard lock(m_mutex);
    if (!m_session) {
        auto opened = X11Session::open();
        if (!opened) {
            qCWarning(lcCapture) << "X11 screen capture unavailable:" << opened.error();
            return failWith(Code::recordingNotSupported);
        }
        m_session = std::move(*opened);
    }
    return m_session;
}

// Hands a callback to the application object's thread. It takes the function by value, so
// replacing the member later does not change a call already on its way. With no application object
// the callback runs at once on the calling thread.
void ScreenCaptureService::deliverToOwner(std::function<void()> callback)
{
    if (!callback)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        invokeOnThreadOf(app, std::move(callback));
    else
        callback();
}

// ---- Targets and geometry -------------------------------------------------------------

std::expected<std::vector<CaptureWindow>, ScreenCaptureServiceError>
ScreenCaptureService::availableWindows()
{
    auto x = session();
    if (!x)
        return std::unexpected(x.error());
    const auto windows = (*x)->windows();
    return capturableWindowList(windows);
}

std::optional<CapturableWindowInfo> ScreenCaptureService::windowInfo(std::uint32_t windowID)
{
    auto x = session();
    if (!x)
        return std::nullopt;
    return (*x)->windowInfo(windowID);
}

void ScreenCaptureService::focusWindow(std::uint32_t windowID)
{
    // With no session there is nothing to raise, and the request is dropped without an error.
    if (auto x = session())
        (*x)->focusWindow(windowID);
}

double ScreenCaptureService::referenceHeight()
{
    auto x = session();
    // 0 stands for "no session". The two functions below reach this call only after a session was
    // found.
    if (!x)
        return 0;
    std::vector<QRect> frames;
    for (const DisplayInfo& d : (*x)->displays())
        frames.push_back(d.frame);
    return frambolt::referenceHeight(frames);
}

std::optional<QRectF> ScreenCaptureService::screenRectForDisplay(std::uint32_t displayID)
{
    auto x = session();
    if (!x)
        return std::nullopt;
    const auto displays = (*x)->displays();
    const auto display = resolvedDisplay(displays, displayID);
    if (!display)
        return std::nullopt;
    return screenRectFromRoot(QRectF(display->frame), referenceHeight());
}

std::optional<QRectF> ScreenCaptureService::screenBoundsForWindowID(std::uint32_t windowID)
{
    auto info = windowInfo(windowID);
    if (!info)
        return std::nullopt;
    return screenRectFromRoot(QRectF(info->bounds), referenceHeight());
}

// ---- Recording lifecycle --------------------------------------------------------------

std::expected<RecordingStartResult, ScreenCaptureServiceError>
ScreenCaptureService::startRecording(const RecordingOptions& options,
                                     const QString& outputDirectory)
{
    {
        // The reason from the last take is cleared even if this start fails later. It lives
        // outside the recording state, so only a start clears it.
        std::lock_guard lock(m_mutex);
        m_externalStopReason.reset();
    }
    auto plan = planRecordingStart(options, outputDirectory);
    if (!plan)
        return std::unexpected(plan.error());
    auto stream = openRecordingStream(*plan, outputDirectory);
    if (!stream)
        return std::unexpected(stream.error());
    // Up to here a failure leaves the former state as it was and the local stream is simply
    // destroyed. From here on the state owns the stream, so later failures must clear it.
    ScreenCaptureStream& live =
        adoptRecordingStream(std::move(*stream), *plan, options, outputDirectory);
    auto startedAt = startAdoptedRecording(live, plan->output.path);
    if (!startedAt)
        return std::unexpected(startedAt.error());

    RecordingStartResult result;
    result.outputURL = QUrl::fromLocalFile(plan->output.path);
    result.captureAreaOnScreen = plan->target.captureArea;
    result.hudFrameOnScreen = plan->target.captureArea;
    result.selectedRegionRatioPreset = plan->pickedRatio;
    result.startedAt = *startedAt;
    return result;
}

std::expected<std::shared_ptr<X11Session>, ScreenCaptureServiceError>
ScreenCaptureService::sessionForNewRecording()
{
    if (!m_hasScreenCaptureAccess())
        return failWith(Code::permissionDenied);
    {
        std::lock_guard lock(m_mutex);
        // A paused recording also refuses a new one. A stream that ended on its own does not, and
        // is replaced when the new one is adopted.
        if (m_state->hasLiveStream())
            return failWith(Code::recordingAlreadyActive);
    }
    // Checked before the session is asked for, so a desktop without an X server is refused without
    // a connection attempt.
    if (isWaylandOnly())
        return failWith(Code::recordingNotSupported);
    return session();
}

void ScreenCaptureService::useDesktopScreenStream(std::shared_ptr<ScreenFrameSource> source,
                                                  QRect frame, QRect monitor)
{
    std::lock_guard lock(m_mutex);
    // Without a monitor the stream's own frame stands in for it.
    if (monitor.isEmpty())
        monitor = frame;
    // The last value is the bottom edge of the monitor: one at y 200 that is 1080 high gives 1280.
    // A null source forgets the desktop stream, and later starts go back to the X server.
    if (source)
        m_desktopScreen =
            OpenedScreenStream{std::move(source), frame, double(monitor.y() + monitor.height())};
    else
        m_desktopScreen.reset();
}

std::expected<RecordingRegionChoice, ScreenCaptureServiceError>
ScreenCaptureService::recordingRegion(const RecordingOptions& options)
{
    RecordingRegionChoice choice;
    // Other modes get an empty choice and open no picker.
    if (options.mode != CaptureMode::region)
        return choice;
    // An area chosen beforehand is used as it is, with no picked ratio to report.
    if (options.selectedRegionOnScreen) {
        choice.region = options.selectedRegionOnScreen;
        return choice;
    }
    if (!m_pickers)
        return failWith(Code::noDisplayAvailable);
    auto picked = m_pickers->selectRegion(options.ratioPreset, RegionSelectionPurpose::recording,
                                          onInteractiveCaptureOutputSwitchRequested);
    if (!picked) {
        // A cancel keeps its own code so that the owner can tell it from a failure, which carries
        // the picker's text.
        if (picked.error().kind == PickerError::Kind::cancelled)
            return failWith(Code::captureCancelled);
        return failWith(picked.error().message);
    }
    choice.region = picked->rect;
    choice.pickedRatio = picked->ratioPreset;
    return choice;
}

std::optional<QSize>
ScreenCaptureService::plannedRecordingOutputSize(const RecordingOptions& options)
{
    auto x = session();
    if (!x)
        return std::nullopt;
    std::optional<QRectF> region = options.selectedRegionOnScreen;
    if (options.mode == CaptureMode::region && !region) {
        // No picker may open for a mere estimate, so the display with the largest area stands in
        // for the missing region. Of 1920 by 1080 (2,073,600) and 2560 by 1440 (3,686,400) the
        // second is taken; at equal size the first listed stays.
        for (const DisplayInfo& display : (*x)->displays())
            if (!region ||
                display.frame.width() * display.frame.height() > region->width() * region->height())
                region = QRectF(display.frame);
    }
    ScreenSourceScene scene{options, x->get(), region, std::nullopt};
    const auto target = screenSourceRecord(x11ScreenSource(options.mode)).resolveTarget(scene);
    if (!target)
        return std::nullopt;
    return recordingOutputSize(*target, options.resolution);
}

std::expected<RecordingStartPlan, ScreenCaptureServiceError>
ScreenCaptureService::planRecordingStart(const RecordingOptions& options,
                                         const QString& outputDirectory)
{
    RecordingStartPlan plan;
    std::optional<OpenedScreenStream> opened;
    {
        std::lock_guard lock(m_mutex);
        // A copy, not a move: the desktop stream stays set for further recordings until the owner
        // replaces or clears it.
        opened = m_desktopScreen;
    }
    // The owner's stream is the display or window the user chose in the desktop's portal,
    // which granted the access; else the X server records the mode's target.
    const ScreenSourceRecord& source = screenSourceRecord(opened ? ScreenSourceKind::desktopStream
                                                                 : x11ScreenSource(options.mode));
    ScreenSourceScene scene{options, nullptr, std::nullopt, opened};
    std::shared_ptr<X11Session> x;
    // Sources on the X server go through the full checks for access, a running recording and the
    // kind of session. For the others only the running recording is checked, in the branch below.
    if (source.needsXServer) {
        auto session = sessionForNewRecording();
        if (!session)
            return std::unexpected(session.error());
        x = std::move(*session);
        // The scene holds a plain pointer, so the shared pointer x must stay alive until the
        // target is resolved.
        scene.x = x.get();
    } else {
        std::lock_guard lock(m_mutex);
        if (m_state->hasLiveStream())
            return failWith(Code::recordingAlreadyActive);
    }
    // The picker may wait for the user, so this runs with the mutex free. It must come before the
    // target is resolved, which reads the region from the scene.
    if (source.asksRegion) {
        auto region = recordingRegion(options);
        if (!region)
            return std::unexpected(region.error());
        scene.region = region->region;
        plan.pickedRatio = region->pickedRatio;
    }
    auto target = source.resolveTarget(scene);
    if (!target)
        return failWith(target.error());
    plan.source = &source;
    plan.opened = std::move(scene.opened);
    plan.target = *target;
    plan.outputSize = recordingOutputSize(plan.target, options.resolution);
    plan.fps = rawValue(options.frameRate);
    plan.extension = containerProfile(options.exportFormat).extension;

    // The file: the next free name in the folder, made when missing.
    const QDir folder(outputDirectory);
    if (!folder.exists() && !QDir().mkpath(outputDirectory))
        return failWith(QStringLiteral("Could not create the folder %1.").arg(outputDirectory));
    // Only a name is chosen here. The file is opened later, when the output is attached to the
    // stream.
    const QString outputPath =
        freeCaptureFilePath(folder, QStringLiteral("recording"), plan.extension);
    plan.output = recordingOutputConfig(outputPath, options);
    plan.audio = recordingAudioSources(options);
    return plan;
}

// Builds the callbacks through which the stream's threads report. They hold this service and take
// m_mutex, so a stream must be joined before the service goes and never while the mutex is held.
ScreenCaptureStreamEvents
ScreenCaptureService::recordingStreamEvents(const QString& outputDirectory)
{
    ScreenCaptureStreamEvents events;
    events.outputStarted = [this](const QDateTime& at) {
        qCInfo(lcCapture) << "Screen recording output started";
        std::lock_guard lock(m_mutex);
        m_state->recordingOutputStartedAt = at;
    };
    events.outputFailed = [this](const QString& message) {
        qCWarning(lcCapture).noquote() << "Screen recording output failed:" << message;
        std::lock_guard lock(m_mutex);
        // The first failure is the cause; what follows from it ("could not write its file")
        // says less.
        if (!m_state->recordingFailureMessage)
            m_state->recordingFailureMessage = message;
    };
    events.outputFinished = [this] {
        qCInfo(lcCapture) << "Screen recording output finished";
        std::lock_guard lock(m_mutex);
        // The flag is set before the call that follows, which decides whether this end was
        // requested or came from outside and expects the mutex to be held.
        m_state->recordingDidFinish = true;
        handleExternalRecordingStopIfNeeded();
    };
    events.outputDiskFull = [this, outputDirectory] {
        std::lock_guard lock(m_mutex);
        // The first report wins, so the owner hears of a full disk once per recording.
        if (m_state->diskFullFolder)
            return;
        m_state->diskFullFolder = outputDirectory;
        if (onRecordingDiskFull)
            deliverToOwner(
                [notify = onRecordingDiskFull, outputDirectory] { notify(outputDirectory); });
    };
    events.streamStoppedExternally = [this](const QString& message) {
        qCInfo(lcCapture).noquote() << "Screen stream stopped externally:" << message;
        std::lock_guard lock(m_mutex);
        // The first reason is kept, and none is stored while a requested pause or stop is running.
        if (!m_externalStopReason && !m_state->isStoppingRecordingInternally)
            m_externalStopReason = message;
        // If the file was completed before this event arrived, the stop is already recorded and
        // the earlier notice, that a stop is beginning, would come too late.
        if (!m_state->externallyFinishedRecordingURL) {
            m_state->pendingExternalStopNotification = true;
            notifyExternalStopInitiatedIfNeeded();
        }
        if (m_state->recordingDidFinish)
            handleExternalRecordingStopIfNeeded();
    };
    // This callback is copied when the stream is opened, so one installed later does not count for
    // a running recording. The copy also spares a lock here.
    events.audioSourceLost = [this, lost = onRecordingDeviceLost](const RecordingDeviceLoss& loss) {
        if (lost)
            deliverToOwner([lost, loss] { lost(loss); });
    };
    return events;
}

std::expected<std::unique_ptr<ScreenCaptureStream>, ScreenCaptureServiceError>
ScreenCaptureService::openRecordingStream(const RecordingStartPlan& plan,
                                          const QString& outputDirectory)
{
    auto stream = plan.source->openStream(plan, recordingStreamEvents(outputDirectory));
    if (!stream)
        return failWith(stream.error());
    // A stream whose file could not be attached is released on the way out.
    if (auto added = (*stream)->addRecordingOutput(plan.output); !added)
        return failWith(added.error());
    qCInfo(lcCapture).noquote() << "Recording the" << plan.source->name << "with"
                                << (*stream)->encoderDescription();
    // The move is needed because the result holds a unique_ptr, which cannot be copied.
    return std::move(*stream);
}

ScreenCaptureStream& ScreenCaptureService::adoptRecordingStream(
    std::unique_ptr<ScreenCaptureStream> stream, const RecordingStartPlan& plan,
    const RecordingOptions& options, const QString& outputDirectory)
{
    // The reference is taken before the pointer is moved. The stream object itself does not move,
    // so the reference stays valid until the state is cleared or replaced.
    ScreenCaptureStream& live = *stream;
    const QString& outputPath = plan.output.path;
    std::unique_ptr<ScreenCaptureStream> previous;
    RecordingJournalEntry journal;
    {
        std::lock_guard lock(m_mutex);
        // Moved out first, since resetting the state would otherwise destroy the old stream under
        // the lock. Its threads may be waiting for that same lock in a callback, and joining them
        // would never end.
        previous = std::move(m_state->stream); // one that ended on its own, if any
        *m_state = RecordingState{};
        m_state->stream = std::move(stream);
        m_state->outputAttached = true;
        // Both paths start out the same. After a resume recordingURL names the new piece, while
        // finalRecordingURL stays.
        m_state->recordingURL = outputPath;
        m_state->finalRecordingURL = outputPath;
        m_state->recordingSegmentIndex = 1;
        m_state->activeRecordingOptions = options;
        m_state->activeRecordingOutputDirectory = outputDirectory;
        m_state->journal = plan.source->journalEntry(plan);
        // Copied so that the slow disk write below can run without the lock.
        journal = *m_state->journal;
    }
    // Written and flushed to the disk outside the lock, before the capture starts.
    writeRecordingJournal(journal);
    previous.reset(); // joins its threads outside the lock
    return live;
}

std::expected<QDateTime, ScreenCaptureServiceError>
ScreenCaptureService::startAdoptedRecording(ScreenCaptureStream& live, const QString& outputPath)
{
    // Each failure in this function ends in abandonRecordingStart(), so a failed start leaves no
    // state, journal entry or file behind.
    if (auto started = live.startCapture(); !started) {
        abandonRecordingStart(outputPath);
        return failWith(started.error());
    }
    // A started capture is not enough: the start counts once a frame has been written to the file,
    // with five seconds allowed for it.
    auto startedAt = waitForRecordingOutputStartDate(5000);
    if (!startedAt) {
        (void)live.stopCapture();
        abandonRecordingStart(outputPath);
        return std::unexpected(startedAt.error());
    }
    std::optional<QString> failure;
    {
        // The wait looks at the start date first, so a failure reported right beside it would go
        // unseen without this second look.
        std::lock_guard lock(m_mutex);
        failure = m_state->recordingFailureMessage;
    }
    if (failure) {
        (void)live.stopCapture();
        abandonRecordingStart(outputPath);
        return failWith(*failure);
    }
    return startedAt;
}

void ScreenCaptureService::abandonRecordingStart(const QString& outputPath)
{
    // The stream goes first, so its threads have ended before the file they write is deleted.
    clearRecordingState(); // releases the stream
    RecordingJournal().remove(outputPath);
    QFile::remove(outputPath);
}

std::expected<QDateTime, ScreenCaptureServiceError>
ScreenCaptureService::waitForRecordingOutputStartDate(int timeoutMs)
{
    // A monotonic clock keeps the timeout right when the system time is changed meanwhile.
    QElapsedTimer clock; // monotonic
    clock.start();
    while (true) {
        {
            std::lock_guard lock(m_mutex);
            // The state is read before the clock, so a report that arrives during the last sleep
            // still counts. The caller must have cleared the old date and failure, or they would
            // be returned at once.
            if (m_state->recordingOutputStartedAt)
                return *m_state->recordingOutputStartedAt;
            if (m_state->recordingFailureMessage)
                return failWith(*m_state->recordingFailureMessage);
        }
        if (clock.elapsed() >= timeoutMs)
            return failWith(QStringLiteral("Screen recording did not report that it started."));
        // The lock is free during the sleep, which lets the stream's thread store its report. At
        // 25 ms a round, 5000 ms allow for about 200 looks.
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

std::expected<QString, ScreenCaptureServiceError> ScreenCaptureService::stopRecording()
{
    ScreenCaptureStream* stream = nullptr;
    bool hadOutput = false;
    std::optional<QString> segment;
    bool stoppedByFullDisk = false;
    {
        std::lock_guard lock(m_mutex);
        RecordingState& s = *m_state;
        // The file was already completed on its own. The stream pointer stays null here, so
        // stopCapture() is skipped and the stream is only released at the end.
        if (s.externallyFinishedRecordingURL) {
            const QString finished = *s.externallyFinishedRecordingURL;
            // Removing before appending leaves the file in the list exactly once and as the last
            // piece.
            s.recordingSegmentURLs.removeAll(FileSystem::standardizedFilePath(finished));
            s.recordingSegmentURLs.append(FileSystem::standardizedFilePath(finished));
        } else {
            if (!s.stream)
                return failWith(Code::noActiveRecording);
            stream = s.stream.get();
            // False when the stop comes during a pause. The last piece is then already in the list
            // and is not added again below.
            hadOutput = s.outputAttached;
            segment = s.recordingURL;
            // Set before the stream is stopped, so that the end of the file it causes is not
            // reported as an external stop.
            s.isStoppingRecordingInternally = true;
        }
    }
    if (stream) {
        // Runs with the mutex free because the stream's threads need it to deliver their last
        // events.
        auto stopped = stream->stopCapture();
        const ScreenCaptureStreamStats stats = stream->stats();
        qCInfo(lcCapture).nospace()
            << "Screen capture wrote " << stats.framesWritten << " frames of " << stats.ticks
            << " slots (" << stats.framesDropped << " dropped)";
        // A full disk outranks other errors, and a reported failure outranks the error of the stop
        // itself. A stop error counts only while a file was attached: after a pause the finished
        // pieces are unaffected by it.
        std::optional<QString> failure;
        {
            std::lock_guard lock(m_mutex);
            RecordingState& s = *m_state;
            s.outputAttached = false;
            stoppedByFullDisk = s.diskFullFolder.has_value();
            // A full disk stopped the file, which keeps what was written: a short take.
            if (s.diskFullFolder)
                failure.reset();
            else if (s.recordingFailureMessage)
                failure = s.recordingFailureMessage;
            else if (!stopped && hadOutput)
                failure = stopped.error();
        }
        if (failure) {
            qCWarning(lcCapture).noquote()
                << "Screen recording failed; segments kept:" << m_state->recordingSegmentURLs;
            // Only the state in memory is cleared. The files and the journal entry stay on the
            // disk.
            clearRecordingState();
            return failWith(*failure);
        }
        if (hadOutput && segment)
            appendRecordingSegmentURL(*segment);
    }
    // Must run before the state is cleared, since it reads the pieces, the final path and the
    // format from there.
    auto finalized = finalizedRecordingURL();
    if (!finalized) {
        // The recorder must stay usable: the state is cleared, the files stay on disk.
        qCWarning(lcCapture).noquote()
            << "Finalizing the screen recording failed:" << finalized.error().description()
            << "Segments kept:" << m_state->recordingSegmentURLs;
    } else if (stoppedByFullDisk) {
        keepForLayout(*finalized);
    } else {
        removeRecordingJournal(); // handed over: nothing is left to recover
    }
    clearRecordingState();
    return finalized;
}

// Turns the finished pieces into one take. The lists are copied under the lock and joined after it
// is released, as joining works on whole files.
std::expected<QString, ScreenCaptureServiceError> ScreenCaptureService::finalizedRecordingURL()
{
    QStringList segments;
    std::optional<QString> finalURL;
    VideoExportFormat format = VideoExportFormat::mp4;
    {
        std::lock_guard lock(m_mutex);
        for (const QString& s : m_state->recordingSegmentURLs)
            segments.append(FileSystem::standardizedFilePath(s));
        if (m_state->finalRecordingURL)
            finalURL = FileSystem::standardizedFilePath(*m_state->finalRecordingURL);
        else if (!segments.isEmpty())
            finalURL = segments.front();
        if (m_state->activeRecordingOptions)
            format = m_state->activeRecordingOptions->exportFormat;
    }
    if (!finalURL)
        return failWith(Code::noActiveRecording);
    // A recording with one resume has two pieces, which are joined under the first file's path. A
    // single piece is returned as it is, with no joining.
    if (segments.size() > 1)
        return concatenateRecordingSegments(segments, *finalURL, format);
    return segments.isEmpty() ? *finalURL : segments.front();
}

void ScreenCaptureService::appendRecordingSegmentURL(const QString& path)
{
    const QString clean = FileSystem::standardizedFilePath(path);
    std::lock_guard lock(m_mutex);
    // Comparing standardized paths catches one file spelled in two ways, which would otherwise
    // appear twice in the joined take. The function takes the mutex itself, so callers must have
    // released it.
    for (const QString& existing : m_state->recordingSegmentURLs) {
        if (FileSystem::standardizedFilePath(existing) == clean)
            return;
    }
    m_state->recordingSegmentURLs.append(clean);
}

void ScreenCaptureService::clearRecordingState()
{
    std::unique_ptr<ScreenCaptureStream> stream;
    {
        std::lock_guard lock(m_mutex);
        // Moved out before the reset for the same reason as in adoptRecordingStream(). The
        // external stop reason is not part of this state, so it can still be asked for after the
        // stop.
        stream = std::move(m_state->stream);
        *m_state = RecordingState{};
    }
    stream.reset(); // joins the stream's threads outside the lock
}

std::expected<QString, ScreenCaptureServiceError> ScreenCaptureService::pauseRecording()
{
    ScreenCaptureStream* stream = nullptr;
    QString segment;
    {
        std::lock_guard lock(m_mutex);
        RecordingState& s = *m_state;
        // Refused when the stream has ended, when a pause is already in effect, or when no file is
        // being written.
        if (!s.hasLiveStream() || !s.outputAttached || !s.recordingURL)
            return failWith(Code::noActiveRecording);
        segment = *s.recordingURL;
        // Old results are cleared before the file is detached, so that what is found afterwards
        // belongs to this pause.
        s.recordingDidFinish = false;
        s.recordingFailureMessage.reset();
        s.isStoppingRecordingInternally = true;
        stream = s.stream.get();
    }
    // Detaches the file while the stream itself keeps running. The mutex is free, since completing
    // the file can bring events that need it.
    auto removed = stream->removeRecordingOutput();
    {
        std::lock_guard lock(m_mutex);
        RecordingState& s = *m_state;
        // After a failed detach the state says that no file is attached, so a resume can still
        // start a new one on the same stream.
        if (!removed || s.recordingFailureMessage) {
            s.isStoppingRecordingInternally = false;
            s.outputAttached = false;
            s.recordingURL.reset();
            // value_or() evaluates its argument even when a message exists, so the inner test is
            // needed: error() may not be called on a result that succeeded.
            return failWith(
                s.recordingFailureMessage.value_or(removed ? QString() : removed.error()));
        }
    }
    // Placed between the two locked parts because it takes the mutex itself.
    appendRecordingSegmentURL(segment);
    std::lock_guard lock(m_mutex);
    RecordingState& s = *m_state;
    s.outputAttached = false;
    s.recordingURL.reset();
    s.recordingOutputStartedAt.reset();
    s.recordingDidFinish = false;
    // Cleared only now that the file is gone from the state, so no finish event of this pause
    // could pass for an external stop.
    s.isStoppingRecordingInternally = false;
    return FileSystem::standardizedFilePath(segment);
}

std::expected<QDateTime, ScreenCaptureServiceError> ScreenCaptureService::resumeRecording()
{
    ScreenCaptureStream* stream = nullptr;
    RecordingOutputConfig config;
    std::optional<RecordingJournalEntry> journal;
    {
        std::lock_guard lock(m_mutex);
        RecordingState& s = *m_state;
        // Only a paused, still running stream can take a new file.
        if (!s.hasLiveStream() || s.outputAttached)
            return failWith(Code::recordingAlreadyActive);
        if (!s.activeRecordingOptions || !s.activeRecordingOutputDirectory || !s.finalRecordingURL)
            return failWith(Code::noActiveRecording);
        // The number goes up before the file is attached, so a failed attempt uses it up and the
        // next resume gets a different name.
        s.recordingSegmentIndex += 1;
        config = recordingOutputConfig(recordingSegmentPath(*s.finalRecordingURL,
                                                            s.recordingSegmentIndex,
                                                            *s.activeRecordingOutputDirectory),
                                       *s.activeRecordingOptions);
        s.recordingURL = config.path;
        if (s.journal) {
            // The new piece is added after the earlier ones. The first file stays in front,
            // because the journal entry is removed by that name.
            s.journal->files.append(config.path);
            journal = s.journal;
        }
        // Cleared before the new file is attached. Later would be wrong: the stream could already
        // have reported the new start, and the wait would miss it.
        s.recordingOutputStartedAt.reset();
        s.recordingDidFinish = false;
        s.recordingFailureMessage.reset();
        stream = s.stream.get();
    }
    // The note names the new file before it is opened; written outside the lock.
    if (journal)
        writeRecordingJournal(*journal);
    if (auto added = stream->addRecordingOutput(config); !added) {
        std::lock_guard lock(m_mutex);
        // The recording stays paused: with no file attached, another resume or a stop is possible.
        m_state->recordingURL.reset();
        return failWith(added.error());
    }
    {
        std::lock_guard lock(m_mutex);
        // Set only after the attach succeeded, since a pause or stop takes it as proof that there
        // is a file to complete.
        m_state->outputAttached = true;
    }
    return waitForRecordingOutputStartDate(5000);
}

std::optional<QString> ScreenCaptureService::externalStopReason() const
{
    std::lock_guard lock(m_mutex);
    return m_externalStopReason;
}

void ScreenCaptureService::notifyExternalStopInitiatedIfNeeded()
{
    // The caller holds m_mutex. The flag limits the notice to one per recording, and it stays
    // unset while no callback is installed.
    RecordingState& s = *m_state;
    if (s.didNotifyExternalStopInitiated || !onRecordingStopInitiatedExternally)
        return;
    s.didNotifyExternalStopInitiated = true;
    deliverToOwner(onRecordingStopInitiatedExternally);
}

void ScreenCaptureService::handleExternalRecordingStopIfNeeded()
{
    RecordingState& s = *m_state;
    // The caller holds m_mutex. Nothing happens during a requested pause or stop, when the end was
    // already recorded, or when no file is being written, as in a pause.
    if (s.isStoppingRecordingInternally || s.externallyFinishedRecordingURL || !s.recordingURL)
        return;
    // From here on a stop takes this file, and pause and resume are refused because the stream
    // counts as ended.
    s.externallyFinishedRecordingURL = s.recordingURL;
    s.streamEnded = true; // the stream object is released by the stop that follows
    s.outputAttached = false;
    if (onRecordingStoppedExternally) {
        s.pendingExternalStopNotification = false;
        deliverToOwner(onRecordingStoppedExternally);
    }
}

void ScreenCaptureService::writeRecordingJournal(const RecordingJournalEntry& entry)
{
    // A failed write is only logged: the recording goes on without its note.
    if (auto written = RecordingJournal().write(entry); !written)
        qCWarning(lcCapture).noquote()
            << "The note of the recording in progress was not written:" << written.error();
}

void ScreenCaptureService::keepForLayout(const QString& take)
{
    std::optional<RecordingJournalEntry> entry;
    {
        std::lock_guard lock(m_mutex);
        entry = m_state->journal;
    }
    if (!entry)
        return;
    // The entry stores the container as a file extension; one that is not recognised is treated as
    // mp4.
    const auto format = videoExportFormatForExtension(entry->container);
    const ContainerFormat container =
        format ? containerProfile(*format).container : ContainerFormat::mp4;
    // Laid out now when the disk has room again; else at the next start.
    if (completeGrowingFile(take, container)) {
        removeRecordingJournal();
        return;
    }
    // Entries are removed by their first file, so the old one goes before the list is changed.
    // Doing it after the write could delete the new entry when the take is that same first file.
    RecordingJournal().remove(entry->files.front());
    entry->files = {take};
    // Marks the take as already given to the owner, with only its layout left to complete.
    entry->handedOver = true;
    writeRecordingJournal(*entry);
}

void ScreenCaptureService::removeRecordingJournal()
{
    std::optional<QString> firstFile;
    {
        std::lock_guard lock(m_mutex);
        // Read from the state, so this must be called before clearRecordingState(), which drops
        // the entry.
        if (m_state->journal)
            firstFile = m_state->journal->files.front();
    }
    if (firstFile)
        RecordingJournal().remove(*firstFile);
}

QString ScreenCaptureService::recordingEncoderDescription() const
{
    // Holding the mutex during the call keeps another thread from taking the stream out of the
    // state and releasing it meanwhile.
    std::lock_guard lock(m_mutex);
    return m_state->stream ? m_state->stream->encoderDescription() : QString();
}

std::optional<ScreenCaptureStreamStats> ScreenCaptureService::recordingStats() const
{
    std::lock_guard lock(m_mutex);
    // Counters are available during a pause too, and after the stream ended on its own, until a
    // stop or a new start releases it.
    if (!m_state->stream)
        return std::nullopt;
    return m_state->stream->stats();
}

} // namespace frambolt
