#pragma once

namespace frambolt {

class AccountSession;
class AIUsageRecording;
class AppLog;
class AppPreferences;

// What an editor window's AI features and publish panel read and record of the application:
// the signed-in account, the AI usage, the preferences that hold their settings and keys, and
// the log. Every part outlives every editor window.
struct EditorAccountParts {
    const AccountSession& session;
    AIUsageRecording& usage;
    AppPreferences& preferences;
    AppLog& log;
};

} // namespace frambolt
