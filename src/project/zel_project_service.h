#pragma once

// The one codec of project documents. Decoding migrates caption layers still at an old
// default position; encoding writes the record as held. Callers do the file access.

#include "core/json_text_writer.h"
#include "project/zel_editor_state.h"
#include "project/zel_project_file.h"

#include <QByteArray>
#include <QString>

#include <expected>

namespace frambolt {

enum class ZelProjectServiceError { failedToEncode, invalidFile };

// "Failed to encode project data." / "Invalid .zel file."
QString description(ZelProjectServiceError error);

// Stateless; every operation is a pure function of its input, callable from any thread.
class ZelProjectService {
public:
    // Any parse failure, wrong type, unknown enumeration string, bad URL or date, or failure
    // in a nested record gives invalidFile; nothing partial is returned. A document without
    // "projectID" gets a fresh random one.
    std::expected<ZelProjectFile, ZelProjectServiceError>
    decodeProject(const QByteArray& data) const;

    // Sorted, pretty-printed bytes; equal records give identical bytes. Any non-finite number
    // gives failedToEncode and no bytes. Does not migrate, validate or change the record.
    // A cache, used by one encoding at a time, spares re-encoding the looks of an earlier
    // document that are still the same shared objects.
    std::expected<QByteArray, ZelProjectServiceError>
    encodedData(const ZelProjectFile& project, JsonValueCache* cache = nullptr) const;

    // Caption-default migration, applied by decodeProject: captions (role "caption", text
    // geometry) anchored at x = 0.5 and one of the old bottom positions move to the current
    // one. The document form migrates its own state and the state of every clip of every
    // track. Migrating twice changes nothing.
    static ZelProjectFile migratedCaptionDefaults(ZelProjectFile project);
    static ZelEditorState migratedCaptionDefaults(ZelEditorState state);
};

} // namespace frambolt
