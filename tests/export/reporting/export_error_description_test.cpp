// The diagnostic line of an export error, the numbers of the export's error codes and the log
// form of media times.

#include "export/reporting/export_error_description.h"
#include "export/planning/export_time.h"
#include "export/reporting/export_errors.h"

#include <gtest/gtest.h>

#include <utility>

namespace frambolt {
namespace {

TEST(ExportErrorDescription, JoinsThePartsThatArePresent)
{
    // Without a reason, suggestion or cause the line has just its three fixed parts.
    ExportError error(QStringLiteral("Frambolt.Export"), 4, QStringLiteral("Export failed."));
    EXPECT_EQ(detailedExportErrorDescription(error),
              "domain=Frambolt.Export | code=4 | message=Export failed.");

    error.reason = QString();               // empty: left out
    error.suggestion = QStringLiteral(" "); // a single space still counts
    EXPECT_EQ(detailedExportErrorDescription(error),
              "domain=Frambolt.Export | code=4 | message=Export failed. | suggestion= ");

    error.reason = QStringLiteral("The disk is full.");
    error.suggestion = QStringLiteral("Free some space.");
    // Three errors are chained, but the line shows only the direct cause. The deepest one, posix
    // 28, must not appear in the expected text. Inside the braces the parts are separated by
    // spaces instead of bars.
    const ExportError deepest(QStringLiteral("posix"), 28, QStringLiteral("No space left"));
    const ExportError cause =
        ExportError(QStringLiteral("Frambolt.Media"), -5, QStringLiteral("Write failed."))
            .causedBy(deepest);
    EXPECT_EQ(detailedExportErrorDescription(error.causedBy(cause)),
              "domain=Frambolt.Export | code=4 | message=Export failed. | reason=The disk is "
              "full. | suggestion=Free some space. | underlying={domain=Frambolt.Media code=-5 "
              "message=Write failed.}");

    // Building an ExportError from a FeatureError keeps the domain, so the line names the feature
    // that failed and not the export.
    const FeatureError feature{QStringLiteral("Frambolt.AudioExport"), 3, QStringLiteral("x")};
    EXPECT_EQ(detailedExportErrorDescription(ExportError(feature)),
              "domain=Frambolt.AudioExport | code=3 | message=x");
}

// The codes are logged and may be stored with a failure: each keeps the number it was first
// given, and the log line shows that number.
TEST(ExportErrorCodes, KeepTheirNumbers)
{
    using enum ExportErrorCode;
    // The numbers are written out here independently of the enum, so inserting or reordering codes
    // in a way that shifts a value fails the test. The gaps are part of the numbering, and a new
    // code needs a number of its own.
    const std::pair<ExportErrorCode, int> numbers[] = {
        {stillImageNotWritten, 0},
        {stillImageSourceUnreadable, 1},
        {stillImageNotComposed, 2},
        {stillImageNotEncoded, 3},
        {nothingToExport, 4},
        {cancelled, 8},
        {destinationNotWritable, 10},
        {encoderNotCreated, 21},
        {noCompatiblePresets, 23},
        {diagnosticsWithoutVideo, 25},
        {diagnosticsUnreadable, 26},
        {readerWriterWithoutVideo, 28},
        {readerWriterInputRefused, 31},
        {readerWriterVideoNotAppended, 35},
        {readerWriterAudioNotAppended, 36},
        {readerWriterReadFailed, 37},
        {readerWriterReadCancelled, 38},
        {readerWriterNotFinished, 40},
        {readerWriterEndedUnexpectedly, 42},
        {segmentWithoutVideo, 44},
        {noSegmentsToMerge, 45},
        {audioMixCancelled, 52},
        {audioMixNotFinished, 53},
        {renderedVideoNotJoinable, 56},
        {undrawableLayer, 61},
        {diskFull, 62},
        {outputFolderGone, 63},
        {segmentFolderNotCreated, 513},
    };
    for (const auto& [code, number] : numbers) {
        // exportError supplies the Frambolt.Export domain that the log line below expects.
        const FeatureError error = exportError(code, QStringLiteral("x"));
        EXPECT_EQ(error.code, number);
        EXPECT_TRUE(isExportError(error, code));
        EXPECT_EQ(detailedExportErrorDescription(error),
                  QStringLiteral("domain=Frambolt.Export | code=%1 | message=x").arg(number));
    }
    // Only the three that no other profile can mend end an export at once.
    for (const auto& [code, number] : numbers)
        EXPECT_EQ(endsTheExport(exportError(code, {})),
                  code == undrawableLayer || code == diskFull || code == outputFolderGone)
            << number;
    // 62 is also the number of diskFull, but it belongs to another domain here. The check has to
    // compare domain and number together, or an unrelated media error would stop the export.
    EXPECT_FALSE(endsTheExport({QStringLiteral("Frambolt.Media"), 62, {}}));
}

TEST(ExportTime, LogFormOfMediaTimes)
{
    // The arguments are a value and its timescale, so this is -1 s, which the log form raises to
    // zero. 1500 at 600 is 2.5 s.
    EXPECT_EQ(formatExportTime(MediaTime(-600, 600)), "0.000s");
    EXPECT_EQ(formatExportTime(MediaTime(1500, 600)), "2.500s");
    EXPECT_EQ(formatExportTime(MediaTime::invalid()), "invalid");
    // Not-a-number seconds must come out as "invalid" as well, not as a formatted number.
    EXPECT_EQ(formatExportTime(MediaTime::fromSeconds(std::nan(""))), "invalid");
}

} // namespace
} // namespace frambolt
