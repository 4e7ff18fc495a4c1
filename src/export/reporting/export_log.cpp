/*
 * Defines the logging category that export code writes its messages under.
 */
#include "export/reporting/export_log.h"

Q_LOGGING_CATEGORY(lcExport, "frambolt.export")
