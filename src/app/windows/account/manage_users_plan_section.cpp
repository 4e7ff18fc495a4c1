/*
 * Builds the plan controls once and refreshes them from the session on each render(). A choice in
 * the picker goes to the session as the plan draft, and the button calls savePlan there; the
 * handlers do not touch the labels or the button themselves, so new state shows only when render()
 * runs again. Picker positions are indices into allPlanOptions(), both when a choice is read and
 * when the draft is shown.
 */
#include "app/windows/account/manage_users_plan_section.h"

#include "app/windows/account/account_window_chrome.h"
#include "app/windows/account/manage_users_session.h"
#include "app/windows/account/segmented_picker.h"
#include "core/main_thread_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace frambolt {

ManageUsersPlanSection::ManageUsersPlanSection(ManageUsersSession& session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    tiles->addWidget(accountui::metricTile(QStringLiteral("Current"), m_current, this), 1);
    tiles->addWidget(accountui::metricTile(QStringLiteral("Status"), m_status, this), 1);
    column->addLayout(tiles);

    QStringList labels;
    for (FramboltSubscriptionPlanOption plan : allPlanOptions())
        labels << ManageUsersRules::planLabel(plan);
    m_picker = new SegmentedPicker(labels, this);
    m_picker->setObjectName(QStringLiteral("planPicker"));
    column->addWidget(m_picker);

    auto* row = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Save Plan"), this);
    m_save->setObjectName(QStringLiteral("savePlan"));
    m_save->setStyleSheet(
        QStringLiteral("QPushButton { background: rgba(255,255,255,36); color: white; border: none;"
                       " border-radius: 6px; padding: 5px 14px; font-size: 13px; }"
                       " QPushButton:hover { background: rgba(255,255,255,56); }"
                       " QPushButton:disabled { background: rgba(255,255,255,14); color: "
                       "rgba(255,255,255,90); }"));
    row->addWidget(m_save);
    row->addStretch(1);
    column->addLayout(row);

    connect(m_picker, &SegmentedPicker::chosen, this,
            [this](int index) { m_session.setPlanDraft(allPlanOptions().at(std::size_t(index))); });
    connect(m_save, &QPushButton::clicked, &m_session, &ManageUsersSession::savePlan);
}

void ManageUsersPlanSection::render(const FramboltManagedUser& user)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto current = ManageUsersRules::planOf(user);
    const bool saving = m_session.isSavingPlan();
    m_current->setText(ManageUsersRules::planLabel(current));
    m_status->setText(user.profile.subscriptionStatus.value_or(QStringLiteral("Unknown")));
    const auto& plans = allPlanOptions();
    // The index is the draft's distance from the start of the options, so the second option gives
    // 1. The picker follows the draft and not the stored plan, which lets an unsaved choice
    // survive a re-render.
    m_picker->setCurrentIndex(
        int(std::find(plans.begin(), plans.end(), m_session.planDraft()) - plans.begin()));
    // Locked during a save because a successful save sets the draft from the returned account,
    // which would overwrite a choice made in the meantime.
    m_picker->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Saving Plan") : QStringLiteral("Save Plan"));
    // After a successful save or a change of selection the draft equals the account's plan, so the
    // button stays disabled until another plan is picked.
    m_save->setEnabled(!saving && m_session.planDraft() != current);
}

} // namespace frambolt
