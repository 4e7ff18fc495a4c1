/*
 * Lays out one settings row as a horizontal box: a text column that takes the spare width, then
 * the control, if there is one, in a column of its own at the trailing edge. The labels are made
 * once in the constructor; later reads and description changes go to those same labels.
 */
#include "app/windows/settings/setting_row.h"

#include "core/main_thread_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace frambolt {

SettingRow::SettingRow(const QString& title, const QString& description, QWidget* control,
                       QWidget* parent)
    : QWidget(parent), m_control(control)
{
    setObjectName(QStringLiteral("frambolt_setting_row"));
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 16, 0, 16);
    row->setSpacing(18);
    row->setAlignment(Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    m_title = new QLabel(title);
    m_title->setProperty("role", "rowTitle");
    m_description = new QLabel(description);
    m_description->setProperty("role", "rowDescription");
    m_description->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    // No stretch inside a row: a row that could grow would share the tab's spare height.
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignTop);
    row->addSpacing(16);
    // A null control is allowed: the row then holds only its texts, and `control()` returns null.
    if (control) {
        auto* controlColumn = new QVBoxLayout;
        // The 2 px top margin sets the control slightly below the top edge that both columns are
        // aligned to.
        controlColumn->setContentsMargins(0, 2, 0, 0);
        controlColumn->addWidget(control, 0, Qt::AlignRight | Qt::AlignTop);
        row->addLayout(controlColumn);
        row->setAlignment(controlColumn, Qt::AlignTop);
    }
}

QString SettingRow::title() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_title->text();
}

void SettingRow::setDescription(const QString& description)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_description->setText(description);
}

void SettingRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills only the last pixel line: a row 80 px high gets its divider at y = 79.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(255, 255, 255, 26));
}

} // namespace frambolt
