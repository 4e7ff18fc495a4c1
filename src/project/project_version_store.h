#pragma once

#include "core/atomic_file.h"
#include "project/timeline_model.h"
#include "project/zel_project_file.h"
#include "project/zel_project_service.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <map>
#include <optional>
#include <vector>

namespace frambolt {

// The frame shown for a version: a time in a media file.
struct ProjectVersionPreviewSource {
    QUrl url; // standardized
    EditorMediaType mediaType = EditorMediaType::image;
    double time = 0; // seconds into the file, never negative

    bool operator==(const ProjectVersionPreviewSource&) const = default;
};

// Summary of one saved version.
struct ProjectVersionMetadata {
    QString aspectRatioRawValue; // the document editor state's canvasRatioRawValue
    int imageLayerCount = 0;     // screen clips whose source is not a movie file
    int videoLayerCount = 0;     // screen clips whose source is a movie file
    int cameraLayerCount = 0;    // clips of the first camera track longer than 0.01 s
    int annotationCount = 0;     // distinct annotation IDs anywhere in the document
    std::optional<ProjectVersionPreviewSource> previewSource; // always filled by the service

    bool operator==(const ProjectVersionMetadata&) const = default;
};

// One saved version, identified by its file.
struct ProjectVersionEntry {
    QUrl url; // the version file, standardized
    QUuid projectID;
    QString title;
    QDateTime savedAt;
    qint64 fileSizeBytes = 0;
    QString contentHash; // 64 lower-case hexadecimal digits
    ProjectVersionMetadata metadata;

    bool operator==(const ProjectVersionEntry&) const = default;
};

// Why a version could not be stored or its folder not be found.
struct ProjectVersionError {
    enum class Code {
        folderUnavailable, // the history root or the project's folder could not be created
        moveFailed,        // the project's folder could not take the project's new name
        encodeFailed,      // the document does not encode (non-finite numbers)
        writeFailed,       // the version file could not be written
    };
    Code code = Code::folderUnavailable;
    QString message; // the fixed sentence of the failing layer

    QString description() const { return message; }
    bool operator==(const ProjectVersionError&) const = default;
};

// A version file that holds no whole document: cut short, empty, or not JSON at all. It is
// renamed so that no listing counts it again, and its bytes are kept under the new name.
struct DamagedProjectVersion {
    QUrl url;                    // where the version file was, standardized
    std::optional<QUrl> keptURL; // its bytes now; none when it could not be renamed (still at url)
    qint64 fileSizeBytes = 0;

    bool operator==(const DamagedProjectVersion&) const = default;
};

// Version entries already read, by file: an entry is reused while its file keeps its path,
// size and modification time, so listing again after one new version reads one file.
// Not thread-safe; owned by the one lister that uses it.
class ProjectVersionListingCache {
public:
    using Stamp = FileStamp;

    const ProjectVersionEntry* find(const QString& path, const Stamp& stamp) const;
    void store(const QString& path, const Stamp& stamp, ProjectVersionEntry entry);
    // Forgets every file not in `paths`.
    void retainOnly(const std::vector<QString>& paths);
    std::size_t size() const { return m_entries.size(); }

private:
    std::map<QString, std::pair<Stamp, ProjectVersionEntry>> m_entries;
};

// The version history of projects: every saved version is a complete project document in
//   <version history root>/<title stem>--<lower-case project id>/<yyyy-MM-dd-HH-mm-ss>[-n].zel
// Only files with the extension ".zel" (any case) count. Versions are never deleted or
// rewritten here. The callers pass as `preferredTitle` the project's file-name stem followed
// by ".zel".
//
// A value without shared state; each instance may be used from one thread at a time. Its
// file names use the time zone current when it was created (or the one given).
class ProjectVersionService {
public:
    explicit ProjectVersionService(QTimeZone fileNameTimeZone = QTimeZone::systemTimeZone());

    // The project's version folder, created, or moved into place when the title changed;
    // standardized. When a folder under the new name already exists, the history stays in the
    // folder found first.
    std::expected<QUrl, ProjectVersionError> versionsDirectory(const QUuid& projectID,
                                                               const QString& preferredTitle) const;

    // Writes the document as a new version; the second save within one second gets "-2", and
    // so on. Everything that can fail (folder, encoding, hash) is done before the file is
    // written, so a written version is always reported as saved.
    std::expected<ProjectVersionEntry, ProjectVersionError>
    saveVersion(const ZelProjectFile& project, const QString& preferredTitle) const;

    // Every readable version of the project, newest first (equal save times: file names
    // descending). Unreadable, undecodable and foreign files are left out; a folder that cannot
    // be listed yields an empty list. Fails only when the folder cannot be had. With a cache,
    // files unchanged since they were last read are not read again.
    // With `damaged`, every version file that is not well-formed JSON (a file of another
    // project or writer always is) is renamed to "<file name>.damaged" (then "-2.damaged", ...;
    // never replacing a file) and reported there; without it such files stay where they are.
    std::expected<std::vector<ProjectVersionEntry>, ProjectVersionError>
    listVersions(const QUuid& projectID, const QString& preferredTitle,
                 ProjectVersionListingCache* cache = nullptr,
                 std::vector<DamagedProjectVersion>* damaged = nullptr) const;

    // The name a damaged version file is kept under: "<file name>.damaged", or with "-n" before
    // ".damaged" from the second attempt on.
    static QString damagedVersionFileName(const QString& fileName, int attempt);

    ProjectVersionMetadata metadata(const ZelProjectFile& project) const;

    // SHA-256 (lower-case hex) of the encoded document with savedAt set to 1970-01-01T00:00:00Z,
    // so states differing only in save time hash alike. Agrees only within one build.
    std::expected<QString, ProjectVersionError> contentHash(const ZelProjectFile& project) const;

    // The content hash of an encoded document as read from a file; none when it does not
    // decode.
    std::optional<QString> contentHashOfEncodedProject(const QByteArray& bytes) const;

    // The encoded document and its content hash, from one encoding (with the cache as in
    // ZelProjectService::encodedData).
    struct EncodedProject {
        QByteArray bytes;
        QString contentHash;
    };
    std::expected<EncodedProject, ProjectVersionError>
    encodedWithContentHash(const ZelProjectFile& project, JsonValueCache* cache = nullptr) const;

    // The folder-name stem of a title: without a trailing ".zel" (any case), / : \ ? % * | " < >
    // replaced by "_", white space trimmed, "Untitled" when nothing is left.
    static QString sanitizedProjectNameStem(const QString& title);

    // yyyy-MM-dd-HH-mm-ss of `savedAt` in this service's time zone.
    QString versionFileStem(const QDateTime& savedAt) const;

private:
    static std::optional<QString> existingVersionsDirectory(const QString& root,
                                                            const QUuid& projectID);
    static std::optional<ProjectVersionPreviewSource>
    previewSource(const ZelProjectFile& project,
                  const std::vector<const TimelineClip*>& screenClips);

    ZelProjectService m_zelProjectService;
    QTimeZone m_timeZone;
};

} // namespace frambolt
