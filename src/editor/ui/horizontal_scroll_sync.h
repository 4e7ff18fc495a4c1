#pragma once

// Keeps a horizontally scrolled view and a bound offset in step in both directions, and the
// views of one group at the same offset while the user scrolls one of them.
//
// A `HorizontalScrollFollower` stands for one view: it holds the origin the view shows and
// moves it when the bound offset changes; a user scroll moves its peers at once and reaches
// the binding 0.12 s after the last small step, or at once for a jump of at least
// 0.7 × the visible width (360 … 720 pt). A `HorizontalScrollSyncRegistry` lists the
// followers that scroll together; each window keeps its own, so one window's scrolling never
// moves another's.
//
// Thread contract: main thread only.

#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class HorizontalScrollSyncParticipant {
public:
    virtual ~HorizontalScrollSyncParticipant() = default;
    virtual std::optional<QString> horizontalScrollSyncGroupID() const = 0;
    // Moves the participant to the offset without reporting it back.
    virtual void synchronizeHorizontalScroll(double offsetX) = 0;
};

// Refers to its participants without owning them; a participant removes itself when it goes.
class HorizontalScrollSyncRegistry {
public:
    // Adding a participant twice keeps one entry.
    void add(HorizontalScrollSyncParticipant* participant);
    void remove(HorizontalScrollSyncParticipant* participant);
    // Moves every other participant of the group, in the order they were added.
    void synchronize(const QString& groupID, double offsetX,
                     const HorizontalScrollSyncParticipant* source);
    std::size_t size() const { return m_participants.size(); }

private:
    std::vector<HorizontalScrollSyncParticipant*> m_participants;
};

// The bound offset: where it is read and how it is written.
struct HorizontalScrollBinding {
    std::function<double()> read;
    std::function<void(double)> write;
};

class HorizontalScrollFollower : public QObject, public HorizontalScrollSyncParticipant {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> syncGroupID; // none: never synchronised
        bool locksVerticalAxis = false;
    };

    // The registry, when given, must outlive the follower.
    HorizontalScrollFollower(HorizontalScrollSyncRegistry* registry, Options options,
                             HorizontalScrollBinding binding, QObject* parent = nullptr);
    ~HorizontalScrollFollower() override;

    // The width of the content and of its visible part.
    void setGeometry(double contentWidth, double visibleWidth);
    double contentWidth() const { return m_contentWidth; }
    double visibleWidth() const { return m_visibleWidth; }
    // The offset pulled into the content: 0 … content − visible width.
    double clampedOffset(double value) const;
    // 0.7 × the visible width within 360 … 720: a user scroll at least this far from the
    // bound offset is written at once.
    double jumpThreshold() const;

    // Applies the bound offset; the owner calls it on every update. A bound offset outside
    // the content is rewritten to its clamped value after this turn of the event loop.
    void refresh();
    // The user scrolled the view to `origin`.
    void userScrolled(QPointF origin);
    // The origin the view shows.
    QPointF origin() const { return m_origin; }
    bool hasPendingOffset() const { return m_pendingObservedOffset.has_value(); }

    std::optional<QString> horizontalScrollSyncGroupID() const override
    {
        return m_options.syncGroupID;
    }
    void synchronizeHorizontalScroll(double offsetX) override;

signals:
    // The origin the view shows changed.
    void originChanged();

private:
    void moveProgrammatically(QPointF origin);
    void scheduleDeferredOffsetFeedback();
    void flushDeferredOffsetFeedback();
    void cancelDeferredOffsetFeedback();

    HorizontalScrollSyncRegistry* m_registry;
    Options m_options;
    HorizontalScrollBinding m_binding;
    double m_contentWidth = 1;
    double m_visibleWidth = 1;
    QPointF m_origin;
    std::optional<double> m_lastKnownParentOffset;
    std::optional<double> m_pendingObservedOffset;
    QTimer m_deferredFeedback;
};

} // namespace frambolt
