#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace frambolt {

// Names of the in-process notifications.
namespace notification_names {
inline const QString framboltShowRecordingBar = QStringLiteral("frambolt.showRecordingBar");
inline const QString framboltAppendCaptureSessionToEditor =
    QStringLiteral("frambolt.appendCaptureSessionToEditor");
inline const QString framboltSaveFocusedEditorToVersionHistory =
    QStringLiteral("frambolt.saveFocusedEditorToVersionHistory");
inline const QString framboltDuplicateFocusedEditorProject =
    QStringLiteral("frambolt.duplicateFocusedEditorProject");
inline const QString framboltShowFocusedEditorCode =
    QStringLiteral("frambolt.showFocusedEditorCode");
} // namespace notification_names

// The process-wide notification centre: anyone posts a named notification with an optional
// payload, and every observer of that name is called synchronously, in connection order.
// Thread contract: main thread only.
class NotificationBus : public QObject {
    Q_OBJECT
public:
    static NotificationBus& instance();

    void post(const QString& name, const QVariantMap& userInfo = {});

    // Calls `handler(userInfo)` for every later notification named `name` until `context`
    // is destroyed.
    template <typename Handler>
    QMetaObject::Connection observe(const QString& name, const QObject* context, Handler handler)
    {
        return connect(this, &NotificationBus::posted, context,
                       [name, handler = std::move(handler)](const QString& posted,
                                                            const QVariantMap& userInfo) {
                           if (posted == name)
                               handler(userInfo);
                       });
    }

signals:
    void posted(const QString& name, const QVariantMap& userInfo);

private:
    NotificationBus() = default;
};

} // namespace frambolt
