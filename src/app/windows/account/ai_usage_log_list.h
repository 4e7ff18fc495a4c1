#pragma once

// The usage rows of both account windows as a list view: a model over the events and a
// delegate that paints title and subtitle on the left, the coloured token delta and the time
// on the right. The view creates only what scrolls into sight. Main thread only.

#include "cloud/ai_usage_log_entry.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <vector>

namespace frambolt {

class AIUsageLogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, DeltaRole, DeltaColorRole, TimeRole };

    using QAbstractListModel::QAbstractListModel;
    void setEntries(std::vector<FramboltAIUsageLogEntry> entries);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<FramboltAIUsageLogEntry> m_entries;
};

// Rows filled with `fill` and outlined with `stroke`, 8 points apart.
class AIUsageLogRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    AIUsageLogRowDelegate(QColor fill, QColor stroke, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor m_fill;
    QColor m_stroke;
};

// A transparent list view with the model and delegate above.
QListView* makeAIUsageLogList(AIUsageLogListModel* model, QColor fill, QColor stroke,
                              QWidget* parent);

} // namespace frambolt
