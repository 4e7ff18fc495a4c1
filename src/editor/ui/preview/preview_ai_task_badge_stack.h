#pragma once

// The badges of caption and audio clean-up tasks in the stage's top-trailing corner: one per
// task, top to bottom in the list's order, each with its kind's symbol, title, clip name,
// status and an estimated progress bar. While tasks exist a 1 s timer advances progress and
// remaining time; with none the stack is hidden and no timer runs.
//
// Thread contract: main thread only.

#include "editor/model/timeline/timeline_support_types.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace frambolt {

inline constexpr double kPreviewAITaskBadgeWidth = 244;
inline constexpr double kPreviewAITaskStackInset = 12;

// One badge; its accessible name is "<title>, <clip>, <status>".
class PreviewAITaskBadge : public QWidget {
    Q_OBJECT
public:
    explicit PreviewAITaskBadge(QWidget* parent = nullptr);
    void display(const PreviewAITaskItem& item, const QDateTime& now);
    const PreviewAITaskItem& item() const { return m_item; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewAITaskItem m_item;
    QDateTime m_now;
};

class PreviewAITaskBadgeStack : public QWidget {
    Q_OBJECT
public:
    // `now` gives the current time (the system clock when unset).
    explicit PreviewAITaskBadgeStack(QWidget* parent = nullptr,
                                     std::function<QDateTime()> now = {});

    // Replaces the tasks shown; a task keeps its badge (and place) by id.
    void setItems(const std::vector<PreviewAITaskItem>& items);
    // Places the stack in the top-trailing corner of `stage` (parent coordinates).
    void placeIn(const QRectF& stage);

    const std::vector<PreviewAITaskBadge*>& badges() const { return m_badges; }
    bool isRefreshing() const { return m_refresh.isActive(); }
    // Rebuilds the rows with the current time (the timer's tick).
    void refresh();

private:
    void layoutBadges();

    std::function<QDateTime()> m_now;
    std::vector<PreviewAITaskItem> m_items;
    std::vector<PreviewAITaskBadge*> m_badges;
    QTimer m_refresh;
    QRectF m_stage;
};

} // namespace frambolt
