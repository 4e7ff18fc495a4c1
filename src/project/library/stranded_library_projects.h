#pragma once

// Projects that earlier builds edited as copies inside the media library's JSON folder (a
// project file was taken for JSON media once the project type was installed as a kind of
// JSON). Their latest edits belong where the user looks for projects: the projects folder,
// where Recent Projects lists them.
//
// Thread contract: any thread; touches only the two folders it is given.

#include <QString>

#include <vector>

namespace frambolt {

struct ReturnedLibraryProject {
    QString from; // the copy's path in the library
    QString to;   // its path in the projects folder
    bool operator==(const ReturnedLibraryProject&) const = default;
};

struct StrandedLibraryProjects {
    std::vector<ReturnedLibraryProject> returned;
    std::vector<QString> failures; // one sentence per project that could not be put back
};

// Moves every file of `libraryJSONFolder` that is a project by name and decodes as one into
// `projectsFolder`, keeping its name where it is free there and else adding " 2", " 3", … to
// the stem; its time of change stays, so the newest edits list first. A file that does not
// decode stays where it is; nothing is overwritten. When the rename cannot cross file systems
// the file is copied, and the library's file removed once the whole copy is in place.
StrandedLibraryProjects returnStrandedLibraryProjects(const QString& libraryJSONFolder,
                                                      const QString& projectsFolder);

} // namespace frambolt
