#pragma once

// The accounts of the user administration list as a list view: a model over the visible
// accounts with their row texts (name, e-mail, plan badge, created, AI use, next reset) and a
// delegate that paints each row as a card, the selected one lit. Main thread only (the texts
// follow the default locale).

#include "cloud/admin/managed_user.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

namespace frambolt {

class ManageUsersListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        UserIDRole = Qt::UserRole + 1,
        NameRole,
        EmailRole,
        PlanLabelRole,
        PlanColorRole,
        CreatedRole,
        AIRole,
        ResetRole,
        SelectedRole,
    };

    using QAbstractListModel::QAbstractListModel;
    // Resets the rows only when the accounts changed; a new selection repaints in place.
    void setUsers(std::vector<FramboltManagedUser> users, const std::optional<QString>& selected);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The name a row and the detail pane lead with: display name, else e-mail, else ID.
    static QString nameLine(const FramboltManagedUser& user);
    // The badge colour of a plan: light blue for Pro+, green for Pro, dim white for Free.
    static QColor planColor(FramboltSubscriptionPlanOption plan);

private:
    std::vector<FramboltManagedUser> m_users;
    std::optional<QString> m_selected;
};

class ManageUsersRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A transparent list view over `model`; a click reports the row's user ID through the model's
// UserIDRole (the caller connects `clicked`).
QListView* makeManageUsersList(ManageUsersListModel* model, QWidget* parent);

} // namespace frambolt
