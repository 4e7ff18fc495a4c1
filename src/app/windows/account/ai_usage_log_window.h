#pragma once

// The signed-in user's AI usage window (680 x 620): its own header with "Refresh", a summary
// card (usage of the cycle, the reset rule, plan, reset and next-reset pills) and the newest
// 200 usage events. Showing it starts a refresh. Without a configured cloud project it says
// so and reads nothing.
//
// Thread contract: main thread only; the model outlives the view.

#include "app/windows/account/account_window_chrome.h"

class QLabel;
class QListView;
class QProgressBar;
class QPushButton;

namespace frambolt {

class AIUsageLogFeed;
class AIUsageLogListModel;
class AIUsageObservation;
class AIUsageRecording;
class AccountSession;

class FramboltAIUsageLogWindowView : public AccountWindowBackground {
    Q_OBJECT
public:
    static constexpr QSize windowSize{680, 620};
    static constexpr int headerHeight = 32;
    static constexpr int trafficLightsLeadingInset = 66;

    // The recording, the usage service and the session outlive the view.
    FramboltAIUsageLogWindowView(AIUsageRecording& recording, AIUsageObservation& usage,
                                 AccountSession& session, QWidget* parent = nullptr);

    AIUsageLogFeed& feed() const { return *m_feed; }
    static QString unconfiguredText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSummary();
    void render();

    AccountSession& m_account;
    AIUsageLogFeed* m_feed;
    AIUsageLogListModel* m_rows;
    QPushButton* m_refresh = nullptr;
    QLabel* m_usage = nullptr;
    QLabel* m_resetRule = nullptr;
    QProgressBar* m_spinner = nullptr;
    QLabel* m_plan = nullptr;
    QLabel* m_resetPlan = nullptr;
    QLabel* m_nextReset = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_unconfigured = nullptr;
    QListView* m_list = nullptr;
};

} // namespace frambolt
