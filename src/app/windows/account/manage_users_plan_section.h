#pragma once

// The "Plan" card's content in the user administration window: the selected account's current
// plan and status, a picker of the three plans and "Save Plan", which is enabled only for a
// plan other than the current one and while no save runs. Main thread only.

#include <QWidget>

class QLabel;
class QPushButton;

namespace frambolt {

class ManageUsersSession;
class SegmentedPicker;
struct FramboltManagedUser;

class ManageUsersPlanSection : public QWidget {
    Q_OBJECT
public:
    explicit ManageUsersPlanSection(ManageUsersSession& session, QWidget* parent = nullptr);

    void render(const FramboltManagedUser& user);

private:
    ManageUsersSession& m_session;
    QLabel* m_current = nullptr;
    QLabel* m_status = nullptr;
    SegmentedPicker* m_picker = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace frambolt
