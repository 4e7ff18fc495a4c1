/*
 * Sets up the settings window at its fixed size and fills its margin-free layout through
 * installFreshView(). The constructor makes the first view that way, so m_view is set before
 * view() can dereference it.
 */
#include "app/windows/settings/frambolt_settings_window.h"

#include "core/main_thread_check.h"

#include <QVBoxLayout>

namespace frambolt {

FramboltSettingsWindow::FramboltSettingsWindow(SettingsViewParts parts,
                                               SettingsWindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_parts(parts), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frambolt.settings.window"));
    setWindowTitle(QStringLiteral("Frambolt Settings"));
    setFixedSize(FramboltSettingsView::kWidth, FramboltSettingsView::kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    installFreshView();
}

void FramboltSettingsWindow::installFreshView()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto* fresh = new FramboltSettingsView(m_parts, m_services, this);
    if (m_view) {
        delete layout()->replaceWidget(m_view, fresh); // the old view's layout item
        delete m_view;
    } else {
        layout()->addWidget(fresh);
    }
    m_view = fresh;
    // A child added to a window already on screen stays hidden until it is shown itself; otherwise
    // it appears together with the window.
    if (isVisible())
        fresh->show();
}

} // namespace frambolt
