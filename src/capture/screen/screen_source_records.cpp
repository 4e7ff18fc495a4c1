// The screen sources, one record each (screen_source_record.h).
#include "capture/screen/screen_source_record.h"

#include "capture/geometry/screen_geometry.h"
#include "capture/screen/capture_targets.h"

#include <QCoreApplication>
#include <QDateTime>

#include <vector>

namespace frambolt {

namespace {

// Reduces the displays to their frames, in the order given, because the shared geometry helper
// works on rectangles alone.
double referenceHeightOf(const std::vector<DisplayInfo>& displays)
{
    std::vector<QRect> frames;
    for (const DisplayInfo& d : displays)
        frames.push_back(d.frame);
    return referenceHeight(frames);
}

// Dereferences scene.x unchecked, so it may only run for a record whose needsXServer is true. The
// display list is fetched once, so the chosen monitor and the reference height come from the same
// layout.
RecordingTargetResult x11DisplayTarget(const ScreenSourceScene& scene)
{
    const auto displays = scene.x->displays();
    return displayRecordingTarget(displays, scene.options.selectedDisplayID,
                                  referenceHeightOf(displays));
}

RecordingTargetResult x11WindowTarget(const ScreenSourceScene& scene)
{
    const auto displays = scene.x->displays();
    const auto windows = scene.x->windows();
    const auto& windowID = scene.options.selectedWindowID;
    auto window = resolveWindow(windows, windowID);
    // The second lookup runs only when an ID was chosen; without one, an empty window goes on to
    // windowRecordingTarget, which turns it into the result.
    if (!window && windowID) {
        // Not among the listed windows (for example one inside a window-manager frame that
        // is not in the client list): accept it when it still exists.
        window = scene.x->windowInfo(*windowID);
    }
    return windowRecordingTarget(window, referenceHeightOf(displays));
}

// The region is passed on as the optional it is, so a missing one is left to regionRecordingTarget
// to answer.
RecordingTargetResult x11AreaTarget(const ScreenSourceScene& scene)
{
    const auto displays = scene.x->displays();
    return regionRecordingTarget(displays, scene.region, referenceHeightOf(displays));
}

RecordingTargetResult openedStreamTarget(const ScreenSourceScene& scene)
{
    // Without an opened stream there is no frame to read, so the start ends here with an error
    // instead of dereferencing an empty optional.
    if (!scene.opened)
        return std::unexpected(ScreenCaptureServiceError::Code::noDisplayAvailable);
    return openedStreamRecordingTarget(scene.opened->frame, scene.opened->referenceHeight);
}

ScreenStreamResult x11Stream(const RecordingStartPlan& plan, ScreenCaptureStreamEvents events)
{
    return ScreenCaptureStream::create(plan.target.source, plan.outputSize, plan.fps,
                                       std::move(events), plan.audio);
}

ScreenStreamResult openedStream(const RecordingStartPlan& plan, ScreenCaptureStreamEvents events)
{
    // Checked again here because this step reads the plan's own copy of the stream, not the scene
    // that the target was resolved from.
    if (!plan.opened)
        return std::unexpected(QStringLiteral("The desktop stopped sharing the screen."));
    return ScreenCaptureStream::create(plan.opened->pictures, plan.outputSize, plan.fps,
                                       std::move(events), plan.audio);
}

// One growing file per segment, in the plan's container, laid out again after a kill.
RecordingJournalEntry takeJournalEntry(const RecordingStartPlan& plan)
{
    return RecordingJournalEntry{QCoreApplication::applicationPid(),
                                 plan.extension,
                                 {plan.output.path},
                                 QDateTime::currentDateTimeUtc()};
}

// Fields left out keep the defaults of ScreenSourceRecord: the three X11 records need the X
// server, and only the area asks for a region. The first entry doubles as the fallback of
// screenSourceRecord, so keep the X11 display there.
constexpr ScreenSourceRecord records[] = {
    {.kind = ScreenSourceKind::x11Display,
     .name = QLatin1StringView("X11 display"),
     .resolveTarget = x11DisplayTarget,
     .openStream = x11Stream,
     .journalEntry = takeJournalEntry},
    {.kind = ScreenSourceKind::x11Window,
     .name = QLatin1StringView("X11 window"),
     .resolveTarget = x11WindowTarget,
     .openStream = x11Stream,
     .journalEntry = takeJournalEntry},
    {.kind = ScreenSourceKind::x11Area,
     .name = QLatin1StringView("X11 area"),
     .asksRegion = true,
     .resolveTarget = x11AreaTarget,
     .openStream = x11Stream,
     .journalEntry = takeJournalEntry},
    {.kind = ScreenSourceKind::desktopStream,
     .name = QLatin1StringView("desktop stream"),
     .needsXServer = false,
     .resolveTarget = openedStreamTarget,
     .openStream = openedStream,
     .journalEntry = takeJournalEntry},
};

} // namespace

// Searches by kind, so the table need not follow the enum's order. The reference points into a
// static table and stays valid for the whole run.
const ScreenSourceRecord& screenSourceRecord(ScreenSourceKind kind)
{
    for (const ScreenSourceRecord& record : records)
        if (record.kind == kind)
            return record;
    return records[0];
}

// Never yields desktopStream, since no capture mode maps to it; a caller must choose that kind
// itself.
ScreenSourceKind x11ScreenSource(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::display: return ScreenSourceKind::x11Display;
    case CaptureMode::window: return ScreenSourceKind::x11Window;
    case CaptureMode::region: return ScreenSourceKind::x11Area;
    }
    // Reached only by a value outside the three modes; it gets the whole display.
    return ScreenSourceKind::x11Display;
}

} // namespace frambolt
