#pragma once

// The sentence a feature that needs the backend functions adds to its own when this copy of
// Frambolt runs without them (the local mode): how a user gives Frambolt a cloud project.
//
// Thread contract: any thread.

#include <QString>

namespace frambolt {

inline QString cloudProjectSetupHint()
{
    return QStringLiteral("It needs a cloud project: set one up as \u201cAccounts and the "
                          "cloud\u201d in the README describes, then start Frambolt again.");
}

} // namespace frambolt
