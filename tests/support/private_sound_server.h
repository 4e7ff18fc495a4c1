#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace frambolt::test {

// The output of pactl with `arguments` (against $PULSE_SERVER); none when it fails.
std::optional<QString> pactl(const QStringList& arguments);

// A private PulseAudio server reached through PULSE_SERVER for the life of the object (the
// previous value comes back afterwards). It loads the native protocol and then `modules`,
// each a module name with its arguments; `defaultSource` is made the default source.
class PrivateSoundServer {
public:
    // A null sink "capx_null" as the only output.
    static QStringList nullSinkOnly();

    explicit PrivateSoundServer(const QStringList& modules = nullSinkOnly(),
                                const std::optional<QString>& defaultSource = std::nullopt);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool isRunning() const { return m_running; }
    // Unloads the module loaded with the argument `argument` ("source_name=capx_mic"), as a
    // device that goes away; false when no such module is loaded or pactl fails.
    bool unloadModuleWith(const QString& argument) const;
    // The record streams programs opened on the server (pactl's source outputs, without the
    // server's own modules' such as a remapped source's); -1 when pactl fails.
    int recordStreamCount() const;
    // Loads a module ("module-sine-source source_name=capx_mic"), as a device plugged in;
    // false when pactl fails.
    bool loadModule(const QString& moduleWithArguments) const;

private:
    QTemporaryDir m_dir;
    std::optional<QByteArray> m_saved;
    bool m_running = false;
};

} // namespace frambolt::test
