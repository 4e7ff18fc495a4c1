#pragma once

// The eased hover highlight of a row of cells: each cell has a level from 0 (plain) to 1
// (fully hovered). Moving the hover starts an ease-out of 0.12 s from the levels on show to
// the new ones; an unanimated move (a sidebar resize runs) jumps there at once. The owner
// repaints on `changed`.
//
// Thread contract: main thread only.

#include <QObject>

#include <optional>
#include <vector>

class QVariantAnimation;

namespace frambolt {

class HoverFade : public QObject {
    Q_OBJECT
public:
    static constexpr int kDurationMilliseconds = 120;

    explicit HoverFade(int cells, QObject* parent = nullptr);

    // Lights `cell` (none: every cell goes dark).
    void hover(std::optional<int> cell, bool animated = true);
    std::optional<int> hovered() const { return m_hovered; }
    double level(int cell) const;
    bool isRunning() const;

signals:
    void changed();

private:
    void step(double progress);

    std::optional<int> m_hovered;
    std::vector<double> m_from;
    std::vector<double> m_levels;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace frambolt
