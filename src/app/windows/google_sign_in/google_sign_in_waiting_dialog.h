#pragma once

// The notice shown over the sign-in window while Google sign-in waits for the browser:
// "Waiting for Google sign-in in your browser…" with Cancel. Cancel, Escape and closing the
// notice all cancel the sign-in; `dismiss` closes it without cancelling.
//
// Thread contract: main thread only.

#include <QDialog>

#include <functional>

namespace frambolt {

class GoogleSignInWaitingDialog : public QDialog {
    Q_OBJECT
public:
    GoogleSignInWaitingDialog(std::function<void()> cancel, QWidget* parent);

    // The sign-in ended: close without cancelling.
    void dismiss();

    void reject() override;

private:
    std::function<void()> m_cancel;
};

} // namespace frambolt
