#pragma once

// What a window shows of the privacy permissions: the snapshot and its changes.
// PermissionsFlow is the one the application runs.
//
// Thread contract: main thread only.

#include "platform/permission_types.h"

#include <QObject>

namespace frambolt {

class PermissionStatus : public QObject {
    Q_OBJECT
signals:
    void permissionsChanged();

public:
    using QObject::QObject;

    virtual const PermissionSnapshot& permissions() const = 0;
};

} // namespace frambolt
