#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QPushButton;

namespace frambolt {

// A segmented row of choices for a setting whose values form a small enumeration: the options
// share the row's width, a thin separator between neighbours, the selected one marked. A
// value that is none of the options marks none. A press calls `onSelect` with the option's
// value, also for the option already marked; the row shows what the caller sets afterwards.
//
// Thread contract: main thread only.
class SettingsOptionTabs : public QWidget {
    Q_OBJECT
public:
    using Option = std::pair<int, QString>; // value and title

    SettingsOptionTabs(const QString& accessibleName, std::vector<Option> options, int width,
                       std::function<void(int)> onSelect, QWidget* parent = nullptr);

    // Builds the options from an enumeration's values and its title function.
    template <typename T, typename Title>
    static SettingsOptionTabs* of(const QString& accessibleName, std::span<const T> values,
                                  Title title, std::function<void(T)> onSelect)
    {
        std::vector<Option> options;
        for (const T value : values)
            options.emplace_back(static_cast<int>(value), title(value));
        return new SettingsOptionTabs(
            accessibleName, std::move(options), 340,
            [onSelect = std::move(onSelect)](int value) { onSelect(static_cast<T>(value)); });
    }

    void setSelectedValue(std::optional<int> value);
    std::optional<int> selectedValue() const;
    // The button of the option titled `title`, or null.
    QPushButton* button(const QString& title) const;
    int separatorCount() const { return m_separators; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Option> m_options;
    std::vector<QPushButton*> m_buttons;
    std::function<void(int)> m_onSelect;
    int m_separators = 0;
};

} // namespace frambolt
