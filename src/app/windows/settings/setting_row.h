#pragma once

#include <QWidget>

class QLabel;

namespace frambolt {

// One row of a settings tab: the title and its description on the leading side, the control
// on the trailing side, and a divider line along the bottom edge.
//
// Thread contract: main thread only.
class SettingRow : public QWidget {
    Q_OBJECT
public:
    SettingRow(const QString& title, const QString& description, QWidget* control,
               QWidget* parent = nullptr);

    QString title() const;
    QLabel& descriptionLabel() const { return *m_description; }
    void setDescription(const QString& description);
    QWidget* control() const { return m_control; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QWidget* m_control = nullptr;
};

} // namespace frambolt
