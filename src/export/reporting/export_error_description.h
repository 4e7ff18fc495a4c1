#pragma once

// The one diagnostic line an export failure is logged with. Every error an export meets (a
// feature error, a media error, the system's explanation of a failed write) is first put in
// this one form, which keeps what it knows of the failure and, one level deep, of its cause.
//
// Thread contract: plain values and pure functions, callable from any thread.

#include "core/feature_error.h"

#include <QString>

#include <memory>
#include <optional>

namespace frambolt {

struct ExportError {
    QString domain;
    int code = 0;
    QString message;                               // the plain sentence
    std::optional<QString> reason;                 // why it failed, when known
    std::optional<QString> suggestion;             // what the user may try, when known
    std::shared_ptr<const ExportError> underlying; // the error that caused this one

    ExportError() = default;
    ExportError(QString domain, int code, QString message)
        : domain(std::move(domain)), code(code), message(std::move(message))
    {
    }
    explicit ExportError(const FeatureError& error)
        : ExportError(error.domain, error.code, error.message)
    {
    }

    // A copy caused by `cause`.
    ExportError causedBy(ExportError cause) const;
};

// "domain=… | code=… | message=…", then " | reason=…" and " | suggestion=…" when present and
// not empty, then " | underlying={domain=… code=… message=…}" for the direct cause only.
QString detailedExportErrorDescription(const ExportError& error);
inline QString detailedExportErrorDescription(const FeatureError& error)
{
    return detailedExportErrorDescription(ExportError(error));
}

} // namespace frambolt
