#pragma once

#include <QString>

namespace frambolt {

// Why a settings file could not be used as it was. The store finds each at most once per run
// and keeps going: its values live on in memory, so nothing the user changes is lost while the
// application runs.
struct SettingsFileProblem {
    enum class Kind {
        // The file held what the store cannot read. Its bytes were kept aside in keptCopyPath
        // and the store started from the defaults; without a kept copy (the folder refused one)
        // the file is left as it was and the store keeps its values in memory only.
        unreadable,
        // The file cannot be written (a folder in its place, no write access, a full disk):
        // changes last until the application quits.
        notWritable,
    };

    Kind kind = Kind::unreadable;
    QString filePath;
    QString keptCopyPath;

    bool operator==(const SettingsFileProblem&) const = default;
};

} // namespace frambolt
