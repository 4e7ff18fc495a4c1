/*
 * Lays out the settings window as a header of tab buttons above a scroll area that holds one page
 * at a time. A press goes to the shared SettingsTabSelection, whose changed signal leads to
 * showSelectedTab; that marks the button, builds the new page and deletes the old one. Pages
 * therefore keep no state of their own between visits and must read it from the shared parts. The
 * view also holds which shortcut recorder is active and carries out the resets.
 */
#include "app/windows/settings/frambolt_settings_view.h"

#include "app/model/account/account_session.h"
#include "app/model/settings_tab_selection.h"
#include "app/windows/capture/capture_icons.h"
#include "app/windows/settings/general_settings_effects.h"
#include "app/windows/settings/settings_style.h"
#include "app/windows/settings/settings_tabs.h"
#include "core/main_thread_check.h"
#include "platform/settings_store.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace frambolt {

namespace {

QString tabIcon(FramboltSettingsTab tab)
{
    // There is no default case, so compilers that check enum switches can point out a tab without
    // a symbol. A value outside the enum gets an empty name.
    switch (tab) {
    case FramboltSettingsTab::general: return QStringLiteral("gearshape");
    case FramboltSettingsTab::capture: return QStringLiteral("square.dashed");
    case FramboltSettingsTab::recording: return QStringLiteral("record.circle.fill");
    case FramboltSettingsTab::exportTab: return QStringLiteral("square.and.arrow.down");
    case FramboltSettingsTab::camera: return QStringLiteral("video");
    case FramboltSettingsTab::sound: return QStringLiteral("speaker.wave.2");
    case FramboltSettingsTab::shortcuts: return QStringLiteral("square.grid.2x2");
    }
    return {};
}

// A tab button: the tab's symbol over its title, 84 by 58, white at 60 % unless selected.
class SettingsTabButton final : public QAbstractButton {
public:
    explicit SettingsTabButton(FramboltSettingsTab tab) : m_tab(tab)
    {
        setText(settings::settingsTabTitle(tab));
        setAccessibleName(text());
        setCheckable(true);
        setFixedSize(84, 58);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 9, 9);
            painter.fillPath(shape, QColor(255, 255, 255, 26));
        }
        // The alpha of 153 out of 255 gives the 60 %; symbol and title share this ink, so they dim
        // together.
        const QColor ink = isChecked() ? QColor(Qt::white) : QColor(255, 255, 255, 153);
        // Centred by hand: at a width of 84 the left edge is 42 - 9 = 33, so the symbol covers x
        // 33 to 51 and y 10 to 28, and the title starts 4 below it.
        const QRectF iconBox(width() / 2.0 - 9, 10, 18, 18);
        capture_icons::drawIcon(painter, tabIcon(m_tab), iconBox, ink);
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(0, 32, width(), 16), Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    FramboltSettingsTab m_tab;
};

} // namespace

FramboltSettingsView::FramboltSettingsView(SettingsViewParts parts, SettingsWindowServices services,
                                           QWidget* parent)
    : QWidget(parent), m_parts(parts), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frambolt_settings_view"));
    // Keeps the style sheet from painting this widget's own background, which paintEvent fills
    // with a gradient.
    setAttribute(Qt::WA_StyledBackground, false);
    setStyleSheet(settings_style::styleSheet());
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header must be built before showSelectedTab runs at the end, since that call marks the
    // buttons created here.
    column->addWidget(buildHeader());
    auto* divider = new QWidget;
    divider->setObjectName(QStringLiteral("frambolt_settings_divider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("frambolt_settings_scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);
    connect(&parts.tab, &SettingsTabSelection::changed, this,
            &FramboltSettingsView::showSelectedTab);
    showSelectedTab();
}

FramboltSettingsView::~FramboltSettingsView() = default;

QWidget* FramboltSettingsView::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("frambolt_settings_header"));
    header->setFixedHeight(kHeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    // Buttons are appended in the order of allSettingsTabs, and tabButton later finds them by enum
    // value. That order must therefore match the enum's, starting at 0 without gaps.
    for (const FramboltSettingsTab tab : settings::allSettingsTabs) {
        auto* button = new SettingsTabButton(tab);
        // The button is checkable, so a press on the marked one first unchecks it; the explicit
        // call restores the mark. If the selection's signal has already shown the page, this
        // second call finds it in place and builds nothing.
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            m_parts.tab.select(tab);
            // A press on the selected tab keeps it marked.
            showSelectedTab();
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_tabButtons.push_back(button);
    }
    row->addStretch();
    return header;
}

QAbstractButton* FramboltSettingsView::tabButton(FramboltSettingsTab tab) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_tabButtons[static_cast<std::size_t>(tab)];
}

void FramboltSettingsView::showSelectedTab()
{
    const FramboltSettingsTab tab = m_parts.tab.selected();
    // The marks are set before the early return below, because a press can change them while the
    // page stays the same.
    for (const FramboltSettingsTab each : settings::allSettingsTabs)
        tabButton(each)->setChecked(each == tab);
    // The page carries its tab as a property, so a repeated call for the same tab keeps the page
    // with its scroll position and running work.
    if (m_content && m_content->property("tab").toInt() == static_cast<int>(tab))
        return;
    AppPreferences& preferences = m_parts.preferences;
    QWidget* content = nullptr;
    // Each tab needs a case here, since content is used right after the switch.
    switch (tab) {
    case FramboltSettingsTab::general:
        content = new GeneralSettingsTab(*this, m_parts.settings, m_parts.session);
        break;
    case FramboltSettingsTab::capture:
        content = new CaptureSettingsTab(*this, preferences, m_parts.recording);
        break;
    case FramboltSettingsTab::recording:
        // Whether a functions base URL resolves is asked once, while the page is being built, and
        // passed on as a plain flag.
        content = new RecordingSettingsTab(
            preferences, m_parts.cursorImage,
            m_parts.session.resolvedFirebaseFunctionsBaseURL().has_value());
        break;
    case FramboltSettingsTab::exportTab: content = new ExportSettingsTab(preferences); break;
    // Both tabs use the same class, which picks its inputs by the tab value it is given.
    case FramboltSettingsTab::camera:
    case FramboltSettingsTab::sound:
        content = new DeviceSettingsTab(tab, preferences, m_parts.sources, m_parts.devices);
        break;
    case FramboltSettingsTab::shortcuts:
        content = new ShortcutsSettingsTab(*this, m_parts.settings);
        break;
    }
    content->setProperty("tab", static_cast<int>(tab));
    content->setObjectName(QStringLiteral("frambolt_settings_content"));
    // The old content goes with its monitors and listings.
    delete m_scroll->takeWidget();
    // The scroll area takes ownership of the page, which had no parent until now. takeWidget had
    // handed the old page back to the caller, hence the explicit delete; on the first call it
    // returns null, which delete accepts.
    m_scroll->setWidget(content);
    m_content = content;
}

void FramboltSettingsView::setActiveShortcutRecorder(
    std::optional<settings::SettingsShortcutRecorder> recorder)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Setting the same recorder again emits nothing, so listeners hear of real changes only. The
    // member is assigned before the signal, and a slot that reads it sees the new value.
    if (m_activeRecorder == recorder)
        return;
    m_activeRecorder = recorder;
    emit activeShortcutRecorderChanged();
}

void FramboltSettingsView::resetShortcuts()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Recording ends before the shortcuts change, so no recorder is still marked active when the
    // stored values are replaced.
    setActiveShortcutRecorder(std::nullopt);
    settings::resetShortcuts(m_parts.settings);
}

// Resets the three general switches and the shortcuts; the capture preferences are not written
// here.
void FramboltSettingsView::resetPreferences()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    SettingsStore& store = m_parts.settings;
    store.setValue(settings::kLaunchAtLoginKey, false);
    store.setValue(settings::kShowInDockKey, true);
    store.setValue(settings::kUsageAnalyticsKey, true);
    resetShortcuts();
    // Follows the write of true to kShowInDockKey, so the effect is applied at once and not only
    // at the next show event. The effects object is optional.
    if (m_services.generalEffects)
        m_services.generalEffects->showTaskbarEntry();
}

void FramboltSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on each show event, not just the first, so the rule is applied again when a hidden
    // window comes back.
    if (m_services.generalEffects)
        m_services.generalEffects->applyTaskbarRule();
}

void FramboltSettingsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Runs from corner to corner of the whole widget, so the header and the page lie on one
    // continuous gradient; halfway, red is (31 + 23) / 2 = 27.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0x1f, 0x20, 0x26));
    gradient.setColorAt(1, QColor(0x17, 0x18, 0x1d));
    painter.fillRect(rect(), gradient);
}

} // namespace frambolt
