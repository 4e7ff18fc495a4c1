/*
 * Appends redacted lines to a size-limited file and feeds it from two sources: Qt's message
 * handler and the handler for fatal signals. Both reach the log through one atomic process-wide
 * pointer, which is set by installing a log and cleared when that log is destroyed. Ordinary lines
 * go through append(), which holds the mutex while it opens, rotates and writes. The signal
 * handler takes no lock and writes a line prepared beforehand straight to the published file
 * descriptor. Rotation therefore withdraws that descriptor before it closes the file.
 */
#include "core/log_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include <signal.h>
#include <unistd.h>

namespace frambolt {

namespace {

std::atomic<LogFile*> g_processLog{nullptr};
// Set when the first log is installed. Messages are passed on to it after being logged, and it is
// put back when the log is removed.
QtMessageHandler g_previousHandler = nullptr;

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    // Reached only for a value outside the enumerators above.
    return "info";
}

void writeMessageToLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (LogFile* log = g_processLog.load()) {
        const QString category =
            context.category ? QString::fromLatin1(context.category) : QStringLiteral("default");
        log->append(QStringLiteral("%1 %2 %3: %4")
                        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                             QLatin1String(levelName(type)), category, message));
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// The signals whose arrival ends the process, with the last line each writes: prepared when the
// handler is installed, since the handler itself may not format or allocate.
struct FatalSignal {
    int number = 0;
    const char* name = "";
    std::array<char, 96> line{};
    std::size_t length = 0;
    // The disposition found at installation, which the handler puts back before raising the signal
    // again.
    struct sigaction previous {};
};

std::array<FatalSignal, 9> g_fatalSignals = {{{SIGSEGV, "SIGSEGV"},
                                              {SIGBUS, "SIGBUS"},
                                              {SIGILL, "SIGILL"},
                                              {SIGFPE, "SIGFPE"},
                                              {SIGABRT, "SIGABRT"},
                                              {SIGTERM, "SIGTERM"},
                                              {SIGINT, "SIGINT"},
                                              {SIGHUP, "SIGHUP"},
                                              {SIGQUIT, "SIGQUIT"}}};

} // namespace

LogFile::LogFile(QString folder, qint64 maxBytes, int keptFiles)
    : m_folder(std::move(folder)), m_path(QDir(m_folder).filePath(QStringLiteral("frambolt.log"))),
      m_maxBytes(maxBytes), m_keptFiles(std::max(keptFiles, 0))
{
}

LogFile::~LogFile()
{
    // Only the installed log takes the message handler down; destroying another LogFile leaves the
    // current one in place.
    if (g_processLog.load() == this)
        installProcessLog(nullptr);
}

QString LogFile::standardFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is invalid and ignored, as for every XDG base folder.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(state).filePath(QStringLiteral("Frambolt"));
}

// Expects m_mutex to be held. An open file is kept as it is, so append() can call this for every
// line.
bool LogFile::openLocked()
{
    if (m_file && m_file->isOpen())
        return true;
    if (!QDir().mkpath(m_folder))
        return false;
    // The log may hold file names and account e-mail addresses: the user's eyes only.
    QFile::setPermissions(m_folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_file = std::make_unique<QFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        m_file.reset();
        return false;
    }
    m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Published only once the file is open, for the signal handler to read without the mutex.
    m_descriptor.store(m_file->handle());
    return true;
}

// Expects m_mutex to be held, and leaves no file open: the caller has to call openLocked() again
// before writing.
void LogFile::rotateLocked()
{
    // Withdrawn before the close, since the system may give the same number to another file
    // afterwards.
    m_descriptor.store(-1);
    m_file.reset();
    const auto numbered = [this](int n) { return m_path + QLatin1Char('.') + QString::number(n); };
    if (m_keptFiles == 0) {
        QFile::remove(m_path);
        return;
    }
    QFile::remove(numbered(m_keptFiles));
    // Runs from the highest number down, because QFile::rename does not overwrite an existing
    // file. With three kept files, .3 is removed, .2 becomes .3, .1 becomes .2 and the current log
    // becomes .1.
    for (int n = m_keptFiles - 1; n >= 1; --n)
        QFile::rename(numbered(n), numbered(n + 1));
    QFile::rename(m_path, numbered(1));
}

bool LogFile::append(const QString& line)
{
    // Redaction happens here, so it covers Qt messages and direct callers alike, and the size
    // check below counts the redacted UTF-8 bytes with the newline.
    const QByteArray bytes = redactSecrets(line).toUtf8() + '\n';
    std::lock_guard lock(m_mutex);
    if (!openLocked())
        return false;
    // With a limit of 100 bytes, a file of 80 takes a 20-byte line, while one of 90 is rotated
    // first. An empty file takes a line of any length, as rotating it would gain nothing.
    if (m_file->size() > 0 && m_file->size() + bytes.size() > m_maxBytes) {
        rotateLocked();
        if (!openLocked())
            return false;
    }
    const bool written = m_file->write(bytes) == bytes.size();
    // Empties QFile's buffer after each line, so that earlier lines are already in the file when
    // the signal handler writes past that buffer.
    m_file->flush();
    return written;
}

LogFile* LogFile::processLog()
{
    return g_processLog.load();
}

void LogFile::installProcessLog(LogFile* log)
{
    LogFile* previous = g_processLog.exchange(log);
    // The handler is swapped only on the change between no log and some log. Replacing one log by
    // another must not save writeMessageToLog as its own predecessor, which would make it call
    // itself without end.
    if (log && !previous)
        g_previousHandler = qInstallMessageHandler(writeMessageToLog);
    else if (!log && previous)
        qInstallMessageHandler(g_previousHandler);
}

void LogFile::installFatalSignalFlush()
{
    for (FatalSignal& fatal : g_fatalSignals) {
        const int written = std::snprintf(fatal.line.data(), fatal.line.size(),
                                          "fatal signal %s (%d): the process ends here\n",
                                          fatal.name, fatal.number);
        // snprintf returns the length the full text would have, so it is capped at the 95
        // characters that fit before the terminating null; a failure gives an empty line.
        fatal.length = written > 0 ? std::min<std::size_t>(written, fatal.line.size() - 1) : 0;
        struct sigaction action {};
        action.sa_handler = &LogFile::onFatalSignal;
        sigemptyset(&action.sa_mask);
        // Once: a second arrival of the same signal takes its previous course.
        action.sa_flags = SA_RESETHAND;
        sigaction(fatal.number, &action, &fatal.previous);
    }
}

void LogFile::onFatalSignal(int signal)
{
    // write and fsync may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    for (FatalSignal& fatal : g_fatalSignals) {
        if (fatal.number != signal)
            continue;
        if (LogFile* log = g_processLog.load()) {
            const int descriptor = log->m_descriptor.load();
            if (descriptor >= 0) {
                // The line may land in the middle of another thread's line; it is the last.
                [[maybe_unused]] const ssize_t written =
                    ::write(descriptor, fatal.line.data(), fatal.length);
                ::fsync(descriptor);
            }
        }
        // The signal then does what it did before: the default action ends the process.
        sigaction(signal, &fatal.previous, nullptr);
        errno = savedErrno;
        // The signal is blocked while its own handler runs, so this one stays pending and takes
        // the restored course once the handler returns.
        raise(signal);
        return;
    }
}

QString redactSecrets(const QString& text)
{
    // Names that hold credentials: anything ending in key, token, password or secret, and
    // the one-time codes of sign-in links.
    const QString names = QStringLiteral(R"((?:[\w-]*(?:key|token|password|secret)|code|oobCode))");
    // Group 1 keeps the name and the equals sign, and the value ends at a separator:
    // "access_token=abc&x=1" becomes "access_token=<redacted>&x=1".
    static const QRegularExpression assigned(QStringLiteral(R"(\b(%1=)[^\s&"',;]+)").arg(names),
                                             QRegularExpression::CaseInsensitiveOption);
    // The JSON form, where the value runs to the next quote and may contain spaces or commas.
    static const QRegularExpression quoted(QStringLiteral(R"(("%1"\s*:\s*")[^"]*)").arg(names),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral(R"(\b(Bearer\s+)[^\s"',;]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString redacted = text;
    for (const QRegularExpression* pattern : {&assigned, &quoted, &bearer})
        redacted.replace(*pattern, QStringLiteral("\\1<redacted>"));
    return redacted;
}

} // namespace frambolt
