/*
 * Draws a single-choice list out of flat buttons whose text starts with a ring, filled on the
 * selected row. rebuild() makes the rows from the options and mark() rewrites their texts from the
 * selected identifier, so a new selection needs no new buttons. A click only reports the row's
 * option; the mark moves when the caller answers with setSelectedID().
 */
#include "app/windows/settings/source_selection_list_control.h"

#include "core/main_thread_check.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// An empty ring and a ring with a filled dot.
const QString kUnmarked = QString(QChar(0x25CB));
const QString kMarked = QString(QChar(0x25C9));

} // namespace

SourceSelectionListControl::SourceSelectionListControl(QString noneTitle, int width,
                                                       OnSelect onSelect, QWidget* parent)
    : QWidget(parent), m_noneTitle(std::move(noneTitle)), m_width(width),
      m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("frambolt_source_list"));
    setAccessibleName(m_noneTitle);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    rebuild();
}

std::optional<QString>
SourceSelectionListControl::resolvedSelectedID(const std::optional<QString>& selectedID,
                                               const std::vector<MediaSourceOption>& options)
{
    if (!selectedID)
        return std::nullopt;
    for (const MediaSourceOption& option : options)
        if (option.id == *selectedID)
            return selectedID;
    return std::nullopt;
}

void SourceSelectionListControl::setOptions(std::vector<MediaSourceOption> options)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_options = std::move(options);
    // Set for an empty list too: it tells "no devices" from "not set yet", and only the former
    // shows the notice.
    m_loaded = true;
    rebuild();
}

void SourceSelectionListControl::setSelectedID(std::optional<QString> selectedID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_selectedID = std::move(selectedID);
    mark();
}

void SourceSelectionListControl::rebuild()
{
    // Deleting a widget also takes it out of the layout, so only the pointers are left to clear.
    // m_notice must become null because showsNotice() and the next rebuild() read it.
    for (QPushButton* row : m_rows)
        delete row;
    m_rows.clear();
    delete m_notice;
    m_notice = nullptr;
    const auto addRow = [this](const QString& title, std::optional<MediaSourceOption> option) {
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("frambolt_source_row"));
        row->setAccessibleName(title);
        // The visible text gets a ring in front, so the bare title is kept here for mark() and
        // rowTitles().
        row->setProperty("title", title);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setFixedWidth(m_width);
        // The handler owns a copy of the option and does not point into m_options, which
        // setOptions() replaces.
        connect(row, &QPushButton::clicked, this, [this, option = std::move(option)] {
            if (m_onSelect)
                m_onSelect(option);
        });
        m_layout->addWidget(row, 0, Qt::AlignRight);
        m_rows.push_back(row);
    };
    addRow(m_noneTitle, std::nullopt);
    if (m_loaded && m_options.empty()) {
        m_notice = new QLabel(QStringLiteral("No devices found"));
        m_notice->setObjectName(QStringLiteral("frambolt_source_notice"));
        m_notice->setFixedWidth(m_width + 24);
        m_layout->addWidget(m_notice, 0, Qt::AlignRight);
    }
    for (const MediaSourceOption& option : m_options)
        addRow(option.name, option);
    mark();
}

void SourceSelectionListControl::mark()
{
    const int marked = markedRow();
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        QPushButton* row = m_rows[i];
        const bool selected = i == marked;
        row->setText((selected ? kMarked : kUnmarked) + QStringLiteral("  ") +
                     row->property("title").toString());
        // A changed property does not restyle the widget by itself; polishing it anew applies
        // style sheet rules that select on it.
        row->setProperty("selected", selected);
        row->style()->unpolish(row);
        row->style()->polish(row);
    }
}

QStringList SourceSelectionListControl::rowTitles() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QStringList titles;
    for (const QPushButton* row : m_rows)
        titles << row->property("title").toString();
    return titles;
}

int SourceSelectionListControl::markedRow() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // m_selectedID keeps an identifier that no option has. The none row is marked meanwhile, and
    // the right row again once setOptions() brings that option back.
    const auto resolved = resolvedSelectedID(m_selectedID, m_options);
    if (!resolved)
        return 0;
    // Options start at row 1: with options a, b and c and b selected, i is 1 and row 2 is marked.
    // Of two options with the same identifier the first is marked.
    for (std::size_t i = 0; i < m_options.size(); ++i)
        if (m_options[i].id == *resolved)
            return static_cast<int>(i) + 1;
    return 0;
}

QPushButton* SourceSelectionListControl::row(int index) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return index >= 0 && index < static_cast<int>(m_rows.size()) ? m_rows[index] : nullptr;
}

bool SourceSelectionListControl::showsNotice() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_notice != nullptr;
}

} // namespace frambolt
