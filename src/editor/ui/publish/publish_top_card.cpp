/*
 * Shows either the progress of a cover generation or the current status message, and hides itself
 * when there is neither. refresh() reads the panel and cover states and picks one of the two, with
 * progress going first. While progress shows, a timer calls tick(), which works out clock, bar and
 * caption anew from the stored start time, so no count is kept here and a late tick causes no
 * drift.
 */
#include "editor/ui/publish/publish_top_card.h"

#include "core/clock_text.h"
#include "editor/model/publish/publish_panel_rules.h"
#include "editor/ui/publish/publish_panel_look.h"
#include "editor/publish/cover/publish_cover_controller.h"
#include "editor/publish/project_publish_controller.h"
#include "core/main_thread_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace frambolt {

PublishTopCard::PublishTopCard(ProjectPublishController& publish,
                               PublishCoverController& publishCover, QWidget* parent)
    : QFrame(parent), m_publish(publish), m_publishCover(publishCover)
{
    setObjectName(QStringLiteral("publishTopCard"));
    setStyleSheet(QStringLiteral(
        "QFrame#publishTopCard { background: rgba(255,255,255,10); border: 1px solid "
        "rgba(255,255,255,15); border-radius: 12px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    m_status = publish_look::textLabel({}, 11, QFont::Medium, 0.72, this);
    m_status->setObjectName(QStringLiteral("publishStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("publishCoverProgress"));
    auto* progress = new QVBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(
        publish_look::textLabel(QStringLiteral("Cover Progress"), 10.5, QFont::DemiBold, 0.66));
    header->addStretch();
    m_clock = publish_look::textLabel({}, 10.5, QFont::DemiBold, 0.84);
    m_clock->setObjectName(QStringLiteral("publishProgressClock"));
    m_clock->setFont(QFont(QStringLiteral("monospace"), m_clock->font().pointSize()));
    header->addWidget(m_clock);
    progress->addLayout(header);
    m_bar = new QProgressBar(m_progress);
    // A thousand steps let the bar move finely; tick() scales its fraction to this range.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    progress->addWidget(m_bar);
    // One line each, as the header's: wrapped, both would crowd into a narrow sidebar.
    auto* footer = new QHBoxLayout;
    QLabel* expected = publish_look::textLabel(QStringLiteral("Expected about ") +
                                                   elapsedClockText(kCoverExpectedSeconds),
                                               10, QFont::Medium, 0.58);
    expected->setWordWrap(false);
    footer->addWidget(expected);
    footer->addStretch();
    m_waiting = publish_look::textLabel({}, 10, QFont::Medium, 0.42);
    m_waiting->setWordWrap(false);
    m_waiting->setObjectName(QStringLiteral("publishProgressWaiting"));
    footer->addWidget(m_waiting);
    progress->addLayout(footer);
    layout->addWidget(m_progress);

    // Must exist before refresh(), which starts or stops it. Elapsed time is counted in whole
    // seconds, so a shorter interval would show nothing new.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &PublishTopCard::tick);
    refresh();
}

void PublishTopCard::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ProjectPublishPanelState& panel = m_publish.panel();
    const PublishCoverState& cover = m_publishCover.state();
    // The start time is needed as well, because tick() can work out nothing without it. A
    // generation without one leaves the status message, if any, in view.
    const bool progress = cover.isGenerating && cover.generationStartedAt;
    const std::optional<QString> status = projectPublishVisibleStatusMessage(
        panel.statusMessage, panel.statusIsError, panel.isGeneratingMetadata);
    m_progress->setVisible(progress);
    m_status->setVisible(!progress && status);
    if (status && !progress) {
        m_status->setText(*status);
        // Replaces the label's whole style sheet each time, so the red of an earlier error does
        // not linger on the next message.
        m_status->setStyleSheet(panel.statusIsError
                                    ? QStringLiteral("color: rgba(255,59,48,235);")
                                    : QStringLiteral("color: rgba(255,255,255,184);"));
    }
    setVisible(progress || status);
    // Calling start() on a running timer begins its interval anew, so frequent refreshes would
    // keep putting off the next tick.
    if (progress && !m_timer->isActive())
        m_timer->start();
    else if (!progress)
        m_timer->stop();
    // Fills the clock and bar at once instead of leaving them empty or stale until the first
    // timeout.
    if (progress)
        tick();
}

void PublishTopCard::tick()
{
    const auto& started = m_publishCover.state().generationStartedAt;
    if (!started)
        return;
    // The lower limit covers a system clock set back during the run: a start time 5 seconds ahead
    // gives -5 and counts as 0.
    const double elapsed =
        std::max<double>(0, double(started->secsTo(QDateTime::currentDateTimeUtc())));
    m_clock->setText(elapsedClockText(elapsed));
    const double value = projectPublishProgressValue(elapsed, kCoverExpectedSeconds);
    // The fraction is cut to a whole step: 0.4567 sets the bar to 456 of 1000.
    m_bar->setValue(int(value * 1000));
    m_waiting->setText(value >= 1 ? QStringLiteral("Almost there")
                                  : QStringLiteral("Generating thumbnail"));
}

} // namespace frambolt
