#pragma once

// A new file written hidden beside its destination ("." + "frambolt-opt-<UUID>.<ext>" in the
// destination's folder, so the final rename never crosses file systems) and renamed over the
// destination in one step once it is complete. Until then the destination is untouched, and
// nothing is ever removed first. An output that is not put in place is removed when the
// object goes. While the object lives the file is claimed for this process (see FileClaim), so a
// later copy's start-up clean-up leaves it alone; it is created empty at once for that.
//
// Thread contract: one thread at a time.

#include "core/file_claim.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace frambolt {

class HiddenOutputFile {
public:
    // `extension` without the dot, lower-cased; the destination's own when empty.
    explicit HiddenOutputFile(const QString& destination, const QString& extension = {});
    ~HiddenOutputFile();
    HiddenOutputFile(const HiddenOutputFile&) = delete;
    HiddenOutputFile& operator=(const HiddenOutputFile&) = delete;

    const QString& path() const { return m_path; }
    const QString& destination() const { return m_destination; }
    // Renames the output over the destination; the reason when that fails.
    std::expected<void, QString> replaceDestination();
    // The output stays where it is (its owner renames it).
    void release() { m_released = true; }

private:
    QString m_destination;
    QString m_path;
    std::optional<FileClaim> m_claim;
    bool m_released = false;
};

// The ffmpeg executable: /usr/local/bin/ffmpeg, /usr/bin/ffmpeg, else the first on PATH;
// looked up at every call.
std::optional<QString> ffmpegExecutable();

// The first of `candidates` that is an executable file, else the first executable file
// called `name` in `searchPaths` (the folders of PATH when empty). A file found that may not
// be run is passed over, never returned.
std::optional<QString> findExecutableFile(const QStringList& candidates, const QString& name,
                                          const QStringList& searchPaths = {});

} // namespace frambolt
