/*
 * Turns settings-store problems into a log line and an alert. watch() first replays the problems a
 * store already holds, then listens for new ones; both paths end in tell(), which picks the
 * wording by kind and drops repeats of the not-writable kind. One object can watch several stores,
 * and they share that single flag.
 */
#include "app/model/settings_file_notices.h"

#include "app/model/log/app_log.h"
#include "core/main_thread_check.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QFileInfo>

namespace frambolt {

namespace {

// The alert and the log line of one problem, in the user's words.
struct SettingsFileNoticeText {
    QString title;
    QString message;
    QString logLine;
};

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

SettingsFileNoticeText unreadableText(const SettingsFileProblem& problem)
{
    const QString file = shown(problem.filePath);
    // An empty keptCopyPath means no copy was made, and this wording then warns that changes stay
    // in memory only.
    if (problem.keptCopyPath.isEmpty())
        return {QStringLiteral("Settings Could Not Be Read"),
                QStringLiteral("Frambolt could not read its settings file “%1”, so it started "
                               "with the default settings. No copy of the file could be made, "
                               "so it is left as it was; changes you make now last until "
                               "Frambolt quits.")
                    .arg(file),
                QStringLiteral("Settings file %1 could not be read and no copy of it could be "
                               "made; started with the default settings, kept in memory only")
                    .arg(file)};
    const QString copy = shown(problem.keptCopyPath);
    // The two-argument arg() fills both places in one pass, so a "%2" inside a path is not taken
    // for a placeholder.
    return {QStringLiteral("Settings Could Not Be Read"),
            QStringLiteral("Frambolt could not read its settings file, so it started with the "
                           "default settings. The unreadable file was kept as “%1”.")
                .arg(copy),
            QStringLiteral("Settings file %1 could not be read; kept it as %2 and started with "
                           "the default settings")
                .arg(file, copy)};
}

SettingsFileNoticeText notWritableText(const SettingsFileProblem& problem)
{
    const QString file = shown(problem.filePath);
    // Looked up when the text is built; unless a folder has the name, both reasons stay empty and
    // %2 vanishes from the sentences.
    const bool folder = QFileInfo(problem.filePath).isDir();
    const QString because = folder ? QStringLiteral(", because a folder has that name") : QString();
    const QString why = folder ? QStringLiteral(" (a folder has that name)") : QString();
    return {QStringLiteral("Settings Not Saved"),
            QStringLiteral("Frambolt cannot save its settings to “%1”%2. Changes you make now "
                           "last until Frambolt quits.")
                .arg(file, because),
            QStringLiteral("Settings could not be saved to %1%2; changes last until Frambolt "
                           "quits")
                .arg(file, why)};
}

SettingsFileNoticeText noticeText(const SettingsFileProblem& problem)
{
    switch (problem.kind) {
    case SettingsFileProblem::Kind::unreadable: return unreadableText(problem);
    case SettingsFileProblem::Kind::notWritable: return notWritableText(problem);
    }
    // A kind without a case above gets empty texts.
    return {};
}

} // namespace

SettingsFileNotices::SettingsFileNotices(AppLog& log,
                                         std::function<void(FramboltAlert)> presentAlert)
    : m_log(log), m_presentAlert(std::move(presentAlert))
{
}

void SettingsFileNotices::watch(SettingsStore& store)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A signal sent before connect() is lost, so problems found earlier are read from the store
    // first.
    for (const SettingsFileProblem& problem : store.problems())
        tell(problem);
    connect(&store, &SettingsStore::problemFound, this, &SettingsFileNotices::tell);
}

void SettingsFileNotices::tell(const SettingsFileProblem& problem)
{
    if (problem.kind == SettingsFileProblem::Kind::notWritable) {
        // Later failures, from this or another watched store, are neither logged nor shown;
        // unreadable files skip this check, as each has its own path to name.
        if (m_toldNotWritable)
            return;
        m_toldNotWritable = true;
    }
    const SettingsFileNoticeText text = noticeText(problem);
    m_log.appendLog(text.logLine);
    // The log line is written even when no alert callback was given.
    if (m_presentAlert)
        m_presentAlert(FramboltAlert::make(text.title, text.message));
}

} // namespace frambolt
