/*
 * Links an export error to its cause and flattens the pair into one log line.
 */
#include "export/reporting/export_error_description.h"

#include <QStringList>

namespace frambolt {

// The original stays unchanged; the copy shares ownership of the cause, which may carry a cause of
// its own.
ExportError ExportError::causedBy(ExportError cause) const
{
    ExportError copy = *this;
    copy.underlying = std::make_shared<const ExportError>(std::move(cause));
    return copy;
}

QString detailedExportErrorDescription(const ExportError& error)
{
    QStringList parts{QStringLiteral("domain=") + error.domain,
                      QStringLiteral("code=") + QString::number(error.code),
                      QStringLiteral("message=") + error.message};
    if (error.reason && !error.reason->isEmpty())
        parts << QStringLiteral("reason=") + *error.reason;
    if (error.suggestion && !error.suggestion->isEmpty())
        parts << QStringLiteral("suggestion=") + *error.suggestion;
    // The three-argument arg fills all markers in one pass, so a %1 inside the message stays
    // literal.
    if (const auto& cause = error.underlying)
        parts << QStringLiteral("underlying={domain=%1 code=%2 message=%3}")
                     .arg(cause->domain, QString::number(cause->code), cause->message);
    return parts.join(QStringLiteral(" | "));
}

} // namespace frambolt
