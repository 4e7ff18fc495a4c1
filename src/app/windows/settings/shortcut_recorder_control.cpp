/*
 * Shows one stored shortcut and records a replacement for it. Whether the row records is not kept
 * here: the view holds the active recorder, the buttons only change that value, and refresh()
 * follows its change signal. When the row becomes the active one, refresh() has the hot keys
 * suspended and creates a key monitor; when it stops being active, both are undone. A captured key
 * is stored first and the active recorder cleared after it, which leads back to refresh().
 */
#include "app/windows/settings/shortcut_recorder_control.h"

#include "app/windows/settings/frambolt_settings_view.h"
#include "app/windows/settings/shortcut_key_monitor.h"
#include "core/main_thread_check.h"
#include "platform/settings_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace frambolt {

ShortcutRecorderControl::ShortcutRecorderControl(FramboltSettingsView& view, SettingsStore& store,
                                                 settings::SettingsShortcutRecorder row)
    : m_view(view), m_settings(store), m_row(row), m_suspendHotKeys(view.services().suspendHotKeys)
{
    setObjectName(QStringLiteral("frambolt_shortcut_recorder"));
    setMinimumWidth(320);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addStretch();
    m_field = new QLabel;
    m_field->setObjectName(QStringLiteral("frambolt_shortcut_field"));
    line->addWidget(m_field);
    m_record = new QPushButton;
    m_record->setObjectName(QStringLiteral("frambolt_record_keys"));
    line->addWidget(m_record);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    line->addWidget(m_cancel);
    column->addLayout(line);
    m_hint = new QLabel(QStringLiteral("Press a letter, number, or backtick with Ctrl, Shift, Alt, "
                                       "or Super. Press Escape to cancel."));
    m_hint->setProperty("role", "hint");
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignRight);
    // A fixed width lets the wrapped hint take the height it needs.
    m_hint->setFixedWidth(320);
    column->addWidget(m_hint, 0, Qt::AlignRight);

    connect(m_record, &QPushButton::clicked, this, [this] {
        // Pressed again while its row records, the button ends the recording instead of starting
        // it anew.
        m_view.setActiveShortcutRecorder(
            isRecording() ? std::nullopt
                          : std::optional<settings::SettingsShortcutRecorder>(m_row));
    });
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { m_view.setActiveShortcutRecorder(std::nullopt); });
    connect(&view, &FramboltSettingsView::activeShortcutRecorderChanged, this,
            &ShortcutRecorderControl::refresh);
    connect(&store, &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (ShortcutSettings::isShortcutKey(key))
            refresh();
    });
    // The field and the record button have no text before this first refresh, and a row that is
    // already active gets its monitor here.
    refresh();
}

ShortcutRecorderControl::~ShortcutRecorderControl()
{
    // A control deleted in mid-recording gets no further refresh() to resume the hot keys. Without
    // a monitor this control has nothing suspended, so there is nothing to undo.
    if (m_monitor && m_suspendHotKeys)
        m_suspendHotKeys(false);
}

bool ShortcutRecorderControl::isRecording() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // With no active recorder the optional is empty, and an empty optional equals no row.
    return m_view.activeShortcutRecorder() == m_row;
}

QString ShortcutRecorderControl::displayedShortcut() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return settings::shortcutDisplayTitle(ShortcutSettings::load(m_settings), m_row);
}

void ShortcutRecorderControl::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const bool recording = isRecording();
    m_field->setText(displayedShortcut());
    m_field->setAccessibleName(m_field->text());
    m_record->setText(recording ? QStringLiteral("Press Shortcut")
                                : QStringLiteral("Record New Keys"));
    m_record->setAccessibleName(m_record->text());
    m_record->setProperty("recording", recording);
    // Style sheet rules that select on a property are not applied again when it changes, so the
    // button is polished anew.
    m_record->style()->unpolish(m_record);
    m_record->style()->polish(m_record);
    m_cancel->setVisible(recording);
    m_hint->setVisible(recording);
    const auto& suspend = m_view.services().suspendHotKeys;
    if (!recording) {
        if (m_monitor && suspend)
            suspend(false);
        // This may run inside the monitor's own callback. The monitor calls a local copy of the
        // function from the event loop, so it can be destroyed here.
        m_monitor.reset();
        return;
    }
    // A changed shortcut in the store also leads here while the row records; the monitor is kept
    // and the hot keys are not suspended a second time.
    if (m_monitor)
        return;
    if (suspend)
        suspend(true);
    QWidget* window = m_view.window();
    m_monitor = std::make_unique<ShortcutKeyMonitor>(
        *window,
        [this](const QString& key, int modifiers) {
            // Stored while the row still records, so a refresh caused by the new value keeps the
            // monitor. Clearing the active recorder then ends it.
            settings::storeShortcut(m_settings, m_row, key, modifiers);
            m_view.setActiveShortcutRecorder(std::nullopt);
        },
        [this] { m_view.setActiveShortcutRecorder(std::nullopt); });
    // Keys go to the window the user records in; the field takes the focus.
    m_record->setFocus(Qt::OtherFocusReason);
}

} // namespace frambolt
