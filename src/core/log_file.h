#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>

class QFile;

namespace frambolt {

// The application's log on disk: one line per message appended to <folder>/frambolt.log.
// When a line would take the file past `maxBytes`, the file is rotated first: frambolt.log
// becomes frambolt.log.1, .1 becomes .2 and so on, the oldest beyond `keptFiles` is removed.
// Every line passes `redactSecrets` before it is written.
//
// Thread contract: any thread; writes are serialised by m_mutex.
class LogFile {
public:
    static constexpr qint64 kDefaultMaxBytes = 2 * 1024 * 1024;
    static constexpr int kDefaultKeptFiles = 3;

    explicit LogFile(QString folder, qint64 maxBytes = kDefaultMaxBytes,
                     int keptFiles = kDefaultKeptFiles);
    ~LogFile();

    // The user's log folder: $XDG_STATE_HOME/Frambolt, else ~/.local/state/Frambolt.
    static QString standardFolder();

    QString path() const { return m_path; }
    // Appends `line` and a line break; false when the file cannot be written.
    bool append(const QString& line);

    // The log of this process, when one was installed; null otherwise.
    static LogFile* processLog();
    // Makes `log` the process log (null removes it) and routes Qt's messages into it as well,
    // still handing each to the handler that was installed before. The caller keeps `log`
    // alive until it removes it.
    static void installProcessLog(LogFile* log);
    // Every line is handed to the system as it is appended, so a process that ends, however
    // it ends, loses none. From this call on, a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
    // SIGABRT) or a termination signal (SIGTERM, SIGINT, SIGHUP, SIGQUIT) also writes a last
    // line naming the signal to the process log and syncs the file to disk before the signal
    // takes its course. The handler makes only async-signal-safe calls (write, fsync,
    // sigaction, raise). Call once, after installing the process log.
    static void installFatalSignalFlush();

private:
    static void onFatalSignal(int signal);

    bool openLocked();
    void rotateLocked();

    QString m_folder;
    QString m_path;
    qint64 m_maxBytes;
    int m_keptFiles;
    std::mutex m_mutex;
    std::unique_ptr<QFile> m_file; // guarded by m_mutex
    // The open file's descriptor, -1 while none is open: read by the signal handler.
    std::atomic<int> m_descriptor{-1};
};

// `text` with anything that looks like a credential replaced by "<redacted>": the values of
// names ending in key, token, password or secret, and of "code" and "oobCode", written as
// name=value (URL queries, forms) or "name": "value" (JSON), and bearer tokens.
QString redactSecrets(const QString& text);

} // namespace frambolt
