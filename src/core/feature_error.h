#pragma once

#include <QString>

namespace frambolt {

// A failure reported by an editor feature: a feature domain ("Frambolt.Export", …),
// a numeric code and the fixed English sentence shown to the user.
struct FeatureError {
    QString domain;
    int code = 0;
    QString message;

    bool operator==(const FeatureError&) const = default;
};

} // namespace frambolt
