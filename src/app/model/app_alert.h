#pragma once

#include "app/model/state/app_model_state.h"

#include <QObject>

#include <optional>

namespace frambolt {

// The alert the application asks the user to see: the one published last, until it is
// answered or another replaces it. Any part or window publishes one; the alert presenter
// shows every one in turn and clears it when answered.
//
// Thread contract: main thread only.
class AppAlert : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<FramboltAlert>& current() const;
    // Publishes `alert`, or clears the alert with none; every call notifies.
    void set(std::optional<FramboltAlert> alert);

signals:
    void changed();

private:
    std::optional<FramboltAlert> m_alert;
};

} // namespace frambolt
