#pragma once

#include "app/model/state/app_model_state.h"
#include "platform/settings_file_problem.h"

#include <QObject>

#include <functional>

namespace frambolt {

class AppLog;
class SettingsStore;

// Tells the user, in an alert, and the log what went wrong with the settings files: a file
// that could not be read (naming the copy kept of it) and settings that cannot be saved. Each
// is told once per run, the second only once whichever store failed to write.
//
// Thread contract: main thread only.
class SettingsFileNotices : public QObject {
    Q_OBJECT
public:
    SettingsFileNotices(AppLog& log, std::function<void(FramboltAlert)> presentAlert);

    // Tells what `store` found so far and, while both live, what it finds later.
    void watch(SettingsStore& store);

private:
    void tell(const SettingsFileProblem& problem);

    AppLog& m_log;
    std::function<void(FramboltAlert)> m_presentAlert;
    bool m_toldNotWritable = false;
};

} // namespace frambolt
