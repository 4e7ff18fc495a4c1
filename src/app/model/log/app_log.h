#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace frambolt {

// The application's in-memory log, newest line first, shown in the logs window; each line
// also goes to the process's log file when one is installed (LogFile). No secret, token or
// keyed URL is ever written to it.
//
// Thread contract: main thread only.
class AppLog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QStringList& logs() const { return m_lines; }
    // Inserts "[HH:mm:ss] message" (local time) at the front.
    void appendLog(const QString& message);
    // An editor's message: "Editor: " + message.
    void appendEditorLog(const QString& message);

signals:
    void changed();

private:
    QStringList m_lines;
};

} // namespace frambolt
