// The diagnostic line of an export error and the log form of media times.

#include "export/reporting/export_error_description.h"
#include "export/planning/export_time.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(ExportErrorDescription, JoinsThePartsThatArePresent)
{
    ExportError error(QStringLiteral("Frambolt.Export"), 4, QStringLiteral("Export failed."));
    EXPECT_EQ(detailedExportErrorDescription(error),
              "domain=Frambolt.Export | code=4 | message=Export failed.");

    error.reason = QString();               // empty: left out
    error.suggestion = QStringLiteral(" "); // a single space still counts
    EXPECT_EQ(detailedExportErrorDescription(error),
              "domain=Frambolt.Export | code=4 | message=Export failed. | suggestion= ");

    error.reason = QStringLiteral("The disk is full.");
    error.suggestion = QStringLiteral("Free some space.");
    const ExportError deepest(QStringLiteral("posix"), 28, QStringLiteral("No space left"));
    const ExportError cause =
        ExportError(QStringLiteral("Frambolt.Media"), -5, QStringLiteral("Write failed."))
            .causedBy(deepest);
    EXPECT_EQ(detailedExportErrorDescription(error.causedBy(cause)),
              "domain=Frambolt.Export | code=4 | message=Export failed. | reason=The disk is "
              "full. | suggestion=Free some space. | underlying={domain=Frambolt.Media code=-5 "
              "message=Write failed.}");

    const FeatureError feature{QStringLiteral("Frambolt.AudioExport"), 3, QStringLiteral("x")};
    EXPECT_EQ(detailedExportErrorDescription(ExportError(feature)),
              "domain=Frambolt.AudioExport | code=3 | message=x");
}

TEST(ExportTime, LogFormOfMediaTimes)
{
    EXPECT_EQ(formatExportTime(MediaTime(-600, 600)), "0.000s");
    EXPECT_EQ(formatExportTime(MediaTime(1500, 600)), "2.500s");
    EXPECT_EQ(formatExportTime(MediaTime::invalid()), "invalid");
    EXPECT_EQ(formatExportTime(MediaTime::fromSeconds(std::nan(""))), "invalid");
}

} // namespace
} // namespace frambolt
