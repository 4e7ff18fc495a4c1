/*
 * Builds the browser waiting notice and keeps its two ways of closing apart. A user's cancel goes
 * through the overridden reject, which runs the stored callback; dismissal drops the callback
 * first and calls the base class directly. The callback therefore runs at most once.
 */
#include "app/windows/google_sign_in/google_sign_in_waiting_dialog.h"

#include "core/main_thread_check.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace frambolt {

GoogleSignInWaitingDialog::GoogleSignInWaitingDialog(std::function<void()> cancel, QWidget* parent)
    : QDialog(parent), m_cancel(std::move(cancel))
{
    setObjectName(QStringLiteral("googleSignInWaitingDialog"));
    setWindowTitle(QStringLiteral("Google Sign-In"));
    setWindowModality(Qt::WindowModal);
    // Closing schedules the deletion for the event loop, so the object is still there while reject
    // finishes, even if the callback has already dismissed it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* text = new QLabel(QStringLiteral("Waiting for Google sign-in in your browser…"), this);
    text->setObjectName(QStringLiteral("googleSignInWaitingText"));
    auto* detail = new QLabel(
        QStringLiteral("Choose your account in the browser window that opened, then return "
                       "to Frambolt."),
        this);
    detail->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("googleSignInCancel"));
    // Escape and the title bar's close button reach the same override through QDialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &GoogleSignInWaitingDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    layout->addWidget(text);
    layout->addWidget(detail);
    layout->addWidget(buttons);
    setFixedWidth(380);
}

void GoogleSignInWaitingDialog::dismiss()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Cleared before closing, so that a later reject finds nothing to cancel.
    m_cancel = nullptr;
    QDialog::reject();
}

void GoogleSignInWaitingDialog::reject()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Cancelling ends the sign-in, which dismisses this notice in turn.
    if (auto cancel = std::exchange(m_cancel, nullptr))
        cancel();
    QDialog::reject();
}

} // namespace frambolt
