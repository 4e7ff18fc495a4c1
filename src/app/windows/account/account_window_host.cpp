/*
 * Keeps a single content widget in a margin-free layout and swaps it on each present(), after
 * which the window has the content's size and is restored, shown and active.
 */
#include "app/windows/account/account_window_host.h"

#include "core/main_thread_check.h"

#include <QVBoxLayout>

namespace frambolt {

AccountWindowHost::AccountWindowHost(const QString& title, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void AccountWindowHost::present(QWidget* content)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_content) {
        // Deleted once control is back in the event loop: the old content may be what asked.
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    content->setParent(this);
    layout()->addWidget(content);
    content->show();
    // The size is read from the content itself, so the caller has to size it before handing it in.
    setFixedSize(content->size());
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

} // namespace frambolt
