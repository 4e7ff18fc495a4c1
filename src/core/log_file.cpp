#include "core/log_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>

namespace frambolt {

namespace {

std::atomic<LogFile*> g_processLog{nullptr};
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

} // namespace

LogFile::LogFile(QString folder, qint64 maxBytes, int keptFiles)
    : m_folder(std::move(folder)), m_path(QDir(m_folder).filePath(QStringLiteral("frambolt.log"))),
      m_maxBytes(maxBytes), m_keptFiles(std::max(keptFiles, 0))
{
}

LogFile::~LogFile()
{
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
    return true;
}

void LogFile::rotateLocked()
{
    m_file.reset();
    const auto numbered = [this](int n) { return m_path + QLatin1Char('.') + QString::number(n); };
    if (m_keptFiles == 0) {
        QFile::remove(m_path);
        return;
    }
    QFile::remove(numbered(m_keptFiles));
    for (int n = m_keptFiles - 1; n >= 1; --n)
        QFile::rename(numbered(n), numbered(n + 1));
    QFile::rename(m_path, numbered(1));
}

bool LogFile::append(const QString& line)
{
    const QByteArray bytes = redactSecrets(line).toUtf8() + '\n';
    std::lock_guard lock(m_mutex);
    if (!openLocked())
        return false;
    if (m_file->size() > 0 && m_file->size() + bytes.size() > m_maxBytes) {
        rotateLocked();
        if (!openLocked())
            return false;
    }
    const bool written = m_file->write(bytes) == bytes.size();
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
    if (log && !previous)
        g_previousHandler = qInstallMessageHandler(writeMessageToLog);
    else if (!log && previous)
        qInstallMessageHandler(g_previousHandler);
}

QString redactSecrets(const QString& text)
{
    // Names that hold credentials: anything ending in key, token, password or secret, and
    // the one-time codes of sign-in links.
    const QString names = QStringLiteral(R"((?:[\w-]*(?:key|token|password|secret)|code|oobCode))");
    static const QRegularExpression assigned(QStringLiteral(R"(\b(%1=)[^\s&"',;]+)").arg(names),
                                             QRegularExpression::CaseInsensitiveOption);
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
