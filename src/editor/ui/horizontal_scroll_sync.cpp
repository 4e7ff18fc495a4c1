/*
 * Passes horizontal offsets between a view, its bound value and its peers without letting them
 * echo. A user scroll enters at `userScrolled`, moves the peers through the registry, then reaches
 * the binding at once or through the timer. A changed binding enters at `refresh`, and a peer's
 * scroll at `synchronizeHorizontalScroll`; both move the view without reporting it.
 * `m_pendingObservedOffset` holds an offset the binding has not caught up with, and
 * `m_lastKnownParentOffset` tells an old binding value from a newly changed one.
 */
#include "editor/ui/horizontal_scroll_sync.h"

#include "core/main_thread_check.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Offsets up to half a unit apart count as equal, so small rounding differences cause neither a
// move nor a write.
constexpr double kScrollOffsetTolerance = 0.5;
constexpr int kDeferredFeedbackMilliseconds = 120;

bool differs(double a, double b)
{
    return std::abs(a - b) > kScrollOffsetTolerance;
}

} // namespace

void HorizontalScrollSyncRegistry::add(HorizontalScrollSyncParticipant* participant)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (std::ranges::find(m_participants, participant) == m_participants.end())
        m_participants.push_back(participant);
}

void HorizontalScrollSyncRegistry::remove(HorizontalScrollSyncParticipant* participant)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::erase(m_participants, participant);
}

void HorizontalScrollSyncRegistry::synchronize(const QString& groupID, double offsetX,
                                               const HorizontalScrollSyncParticipant* source)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A participant that goes during the walk is skipped; one added during it waits.
    const std::vector<HorizontalScrollSyncParticipant*> snapshot = m_participants;
    for (HorizontalScrollSyncParticipant* participant : snapshot) {
        // Membership is tested before the participant is called, because a pointer in the snapshot
        // dangles once its participant has been destroyed.
        if (participant == source ||
            std::ranges::find(m_participants, participant) == m_participants.end())
            continue;
        if (participant->horizontalScrollSyncGroupID() == groupID)
            participant->synchronizeHorizontalScroll(offsetX);
    }
}

HorizontalScrollFollower::HorizontalScrollFollower(HorizontalScrollSyncRegistry* registry,
                                                   Options options, HorizontalScrollBinding binding,
                                                   QObject* parent)
    : QObject(parent), m_registry(registry), m_options(std::move(options)),
      m_binding(std::move(binding))
{
    m_deferredFeedback.setSingleShot(true);
    m_deferredFeedback.setInterval(kDeferredFeedbackMilliseconds);
    connect(&m_deferredFeedback, &QTimer::timeout, this,
            &HorizontalScrollFollower::flushDeferredOffsetFeedback);
    if (m_registry)
        m_registry->add(this);
}

HorizontalScrollFollower::~HorizontalScrollFollower()
{
    if (m_registry)
        m_registry->remove(this);
}

void HorizontalScrollFollower::setGeometry(double contentWidth, double visibleWidth)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_contentWidth = std::max(contentWidth, 1.0);
    m_visibleWidth = std::max(visibleWidth, 1.0);
}

// With content 1000 and visible 400 the maximum is 600, so 700 gives 600 and -20 gives 0. Content
// narrower than the view gives 0, and so does a value that is not finite.
double HorizontalScrollFollower::clampedOffset(double value) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double maximum = std::max(m_contentWidth - m_visibleWidth, 0.0);
    return std::min(maximum, std::max(std::isfinite(value) ? value : 0.0, 0.0));
}

// A visible width of 400 gives 280, raised to 360; 800 gives 560; 1200 gives 840, lowered to 720.
double HorizontalScrollFollower::jumpThreshold() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return std::clamp(0.7 * m_visibleWidth, 360.0, 720.0);
}

void HorizontalScrollFollower::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double bound = m_binding.read();
    const double clamped = clampedOffset(bound);
    if (differs(bound, clamped)) {
        // The binding is read again when the timer runs, since it may have changed by then.
        // Passing `this` as context drops the call if the follower is destroyed first.
        QTimer::singleShot(0, this, [this] {
            const double now = m_binding.read();
            const double target = clampedOffset(now);
            if (differs(now, target))
                m_binding.write(target);
        });
    }
    bool pendingMatches = true;
    if (m_pendingObservedOffset) {
        if (differs(*m_pendingObservedOffset, clamped))
            pendingMatches = false;
        else
            m_pendingObservedOffset.reset();
    }
    const std::optional<double> previous = m_lastKnownParentOffset;
    m_lastKnownParentOffset = clamped;
    // If the user went from 100 to 160 and the binding still reads 100, the view stays at 160. If
    // the binding now reads 300, it was changed elsewhere, so the pending offset is dropped and
    // the view follows.
    if (!pendingMatches && previous && !differs(*previous, clamped))
        return; // a user scroll the binding does not hold yet stays where the user put it
    const bool verticalOff = m_options.locksVerticalAxis && std::abs(m_origin.y()) > 0.5;
    if (differs(m_origin.x(), clamped) || verticalOff) {
        cancelDeferredOffsetFeedback();
        moveProgrammatically(QPointF(clamped, m_options.locksVerticalAxis ? 0.0 : m_origin.y()));
    }
}

void HorizontalScrollFollower::userScrolled(QPointF origin)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double x = clampedOffset(origin.x());
    const double y = m_options.locksVerticalAxis ? 0.0 : std::max(origin.y(), 0.0);
    const bool moved = x != m_origin.x() || y != m_origin.y();
    m_origin = QPointF(x, y);
    if (moved)
        emit originChanged();
    if (m_registry && m_options.syncGroupID)
        m_registry->synchronize(*m_options.syncGroupID, x, this);
    const double bound = m_binding.read();
    if (!differs(bound, x))
        return;
    m_pendingObservedOffset = x;
    if (std::abs(bound - x) >= jumpThreshold()) {
        cancelDeferredOffsetFeedback();
        // Recorded before the write, so that a refresh run from inside the write already compares
        // with the new offset.
        m_lastKnownParentOffset = x;
        m_binding.write(x);
    } else {
        scheduleDeferredOffsetFeedback();
    }
}

void HorizontalScrollFollower::synchronizeHorizontalScroll(double offsetX)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double x = clampedOffset(offsetX);
    const double y = m_options.locksVerticalAxis ? 0.0 : m_origin.y();
    if (!differs(m_origin.x(), x) && !differs(m_origin.y(), y))
        return;
    cancelDeferredOffsetFeedback();
    // Set after the cancel, which clears it. No timer is started, so this follower does not write
    // the offset itself; the value only keeps `refresh` from pulling the view back while the
    // binding still holds the old offset.
    m_pendingObservedOffset = x;
    moveProgrammatically(QPointF(x, y));
}

void HorizontalScrollFollower::moveProgrammatically(QPointF origin)
{
    // The view is moved here; nothing is reported back to the binding or the peers.
    m_origin = origin;
    emit originChanged();
}

void HorizontalScrollFollower::scheduleDeferredOffsetFeedback()
{
    m_deferredFeedback.start(); // restarts the delay while small steps keep arriving
}

void HorizontalScrollFollower::flushDeferredOffsetFeedback()
{
    if (!m_pendingObservedOffset)
        return;
    const double pending = *m_pendingObservedOffset;
    // Cleared before the write, so that a refresh run from inside it finds nothing pending.
    m_pendingObservedOffset.reset();
    if (differs(m_binding.read(), pending)) {
        m_lastKnownParentOffset = pending;
        m_binding.write(pending);
    }
}

void HorizontalScrollFollower::cancelDeferredOffsetFeedback()
{
    m_deferredFeedback.stop();
    m_pendingObservedOffset.reset();
}

} // namespace frambolt
