#pragma once

// Which control of one group (the top bar, the tool rail, the timeline, the publish panel)
// is under the pointer. Entering a control takes the group's ID; leaving clears it only while
// the group still holds that control's ID, so a leave that arrives after the next control's
// enter never clears the newer ID.

#include <QString>

#include <optional>

namespace frambolt {

class HoverGroup {
public:
    // True when the hovered ID changed.
    bool enter(const QString& id)
    {
        if (m_hovered == id)
            return false;
        m_hovered = id;
        return true;
    }
    bool leave(const QString& id)
    {
        if (m_hovered != id)
            return false;
        m_hovered.reset();
        return true;
    }
    const std::optional<QString>& hovered() const { return m_hovered; }
    bool isHovered(const QString& id) const { return m_hovered == id; }

    bool operator==(const HoverGroup&) const = default;

private:
    std::optional<QString> m_hovered;
};

} // namespace frambolt
