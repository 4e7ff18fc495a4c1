/*
 * Runs the trace codec and the trace loader on real bytes. The codec tests read a golden fixture,
 * decode it and compare the result field by field or byte by byte; most of the failing inputs are
 * the same fixture with one edit made to its JSON tree. The loader tests write such edited bytes
 * into a temporary home and check which files MouseTraceZoomService::load accepts and which error
 * it gives for the rest. A missing fixtures folder therefore breaks nearly every test here, not
 * just one.
 */
#include "project/mouse_trace_file.h"
#include "project/mouse_trace_zoom_service.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>

namespace frambolt {
namespace {

// FRAMBOLT_FIXTURES, else the tests/fixtures folder above the test executable.
QString fixturesFolder()
{
    // A variable that is set but empty counts as unset, so the search below still runs.
    if (const QString set = qEnvironmentVariable("FRAMBOLT_FIXTURES"); !set.isEmpty())
        return set;
    // Climbs one folder per step and stops at the file system root without testing the root
    // itself.
    for (QDir dir(QCoreApplication::applicationDirPath()); !dir.isRoot(); dir.cdUp()) {
        if (dir.exists(QStringLiteral("tests/fixtures/mouse_trace")))
            return dir.filePath(QStringLiteral("tests/fixtures"));
    }
    // An empty result makes readFixture open a path starting at "/mouse_trace/", so the failure
    // shows up there with the fixture's name.
    return {};
}

QByteArray readFixture(const QString& name)
{
    QFile file(fixturesFolder() + QStringLiteral("/mouse_trace/") + name);
    // An ASSERT cannot be used in a function that returns a value, so a failed open is recorded
    // and the caller goes on with empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

Json goldenJson()
{
    return Json::parse(readFixture(QStringLiteral("golden.mouse-trace.json")).toStdString());
}

// Parses the fixture afresh on each call, so an edit made for one case never leaks into the next.
QByteArray withChange(const std::function<void(Json&)>& change)
{
    Json json = goldenJson();
    change(json);
    return QByteArray::fromStdString(json.dump());
}

TEST(MouseTraceFileCodec, GoldenFileRoundTripsByteForByte)
{
    const QByteArray golden = readFixture(QStringLiteral("golden.mouse-trace.json"));
    const auto file = decodeMouseTraceFile(golden);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->version, 4);
    EXPECT_EQ(file->startedAt, QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC));
    ASSERT_TRUE(file->cursorSamples.has_value());
    // The second cursor sample of the fixture leaves out its optional fields, which must read back
    // as nullopt and not as zero or empty text.
    EXPECT_EQ(file->cursorSamples->at(1).normalizedX, std::nullopt);
    EXPECT_EQ(file->cursorSamples->at(1).cursorKindRawValue, std::nullopt);
    EXPECT_FALSE(file->cursorCustomImageURL.has_value());

    const auto encoded = encodeMouseTraceFile(*file);
    ASSERT_TRUE(encoded.has_value());
    // Comparing bytes also pins key order, number formatting and whitespace, which a comparison of
    // parsed trees would miss.
    EXPECT_EQ(*encoded, golden);
    // Absent optionals are left out, not written as null. The search covers the whole text, so the
    // fixture may not hold the word "null" anywhere, even inside a string.
    EXPECT_FALSE(encoded->contains("null"));
    EXPECT_FALSE(encoded->contains("cursorCustomImageURL"));
}

TEST(MouseTraceFileCodec, WritesWholeSecondsAndKeepsTheExactDuration)
{
    MouseTraceFile file;
    // Fractions are cut, not rounded: 53.900 would round to 54 but is written as 53. Both times
    // then read the same, so the 0.65 s between them survives only in recordedDurationSeconds.
    file.startedAt = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53, 250), Qt::UTC);
    file.endedAt = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53, 900), Qt::UTC);
    file.recordedDurationSeconds = 0.65;
    file.cursorCustomImageURL = QUrl::fromLocalFile(QStringLiteral("/tmp/my cursor.png"));
    const auto bytes = encodeMouseTraceFile(file);
    ASSERT_TRUE(bytes.has_value());
    const Json json = Json::parse(bytes->toStdString());
    EXPECT_EQ(json["startedAt"], "2025-03-14T09:26:53Z");
    EXPECT_EQ(json["endedAt"], "2025-03-14T09:26:53Z");
    EXPECT_EQ(json["recordedDurationSeconds"], 0.65);
    EXPECT_EQ(json["cursorCustomImageURL"], "file:///tmp/my%20cursor.png");

    file.samples.push_back({});
    // JSON has no way to write NaN, so one such number in a sample must fail the whole encode.
    file.samples[0].screenX = std::nan("");
    EXPECT_EQ(encodeMouseTraceFile(file).error(), JsonCodecError::failedToEncode);
}

TEST(MouseTraceFileCodec, ReadingRules)
{
    // Each row makes one kind of edit to a good file, so the edit alone explains a refusal. Note
    // that fractional seconds are refused on reading, which is why the writer has to cut them.
    const struct {
        const char* name;
        std::function<void(Json&)> change;
        bool decodes;
    } cases[] = {
        {"optional top-level keys absent",
         [](Json& j) {
             // Erased together: one successful decode shows that none of the six is required.
             for (const char* key :
                  {"cursorSamples", "cursorSampleIntervalSeconds", "cursorStyleRawValue",
                   "cursorSizeRawValue", "sourceVideoFilename", "captureModeRawValue"})
                 j.erase(key);
         },
         true},
        {"optional keys null", [](Json& j) { j["cursorSamples"] = nullptr; }, true},
        {"unknown keys ignored",
         [](Json& j) {
             j["futureKey"] = {{"a", 1}};
         },
         true},
        {"sample without optional keys",
         [](Json& j) {
             for (const char* key : {"normalizedX", "normalizedY", "cursorKindRawValue"})
                 j["samples"][0].erase(key);
         },
         true},
        {"sample without inside flag",
         [](Json& j) { j["samples"][0].erase("isInsideCaptureBounds"); }, false},
        {"fractional seconds", [](Json& j) { j["startedAt"] = "2025-03-14T09:26:53.250Z"; }, false},
        {"offset zone", [](Json& j) { j["endedAt"] = "2025-03-14T10:27:05+01:00"; }, true},
        {"no zone", [](Json& j) { j["endedAt"] = "2025-03-14T09:27:05"; }, false},
        {"missing capture area", [](Json& j) { j.erase("captureAreaOnScreen"); }, false},
        {"string for a number", [](Json& j) { j["sampleIntervalSeconds"] = "1"; }, false},
        {"bad URL", [](Json& j) { j["cursorCustomImageURL"] = "http://[::1"; }, false},
        {"missing version", [](Json& j) { j.erase("version"); }, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeMouseTraceFile(withChange(c.change)).has_value(), c.decodes) << c.name;
    // Valid JSON with the wrong top-level type and text that is cut short both come back as an
    // empty result, not as an exception.
    EXPECT_FALSE(decodeMouseTraceFile("[]").has_value());
    EXPECT_FALSE(decodeMouseTraceFile("{").has_value());
}

TEST(MouseTraceFileCodec, UnknownCursorKindTextSurvives)
{
    // Differs from the known "iBeam" by its first letter alone. Kind names are matched with case,
    // yet the unknown text must be kept so that decoding and encoding a file loses nothing.
    const auto file = decodeMouseTraceFile(
        withChange([](Json& j) { j["samples"][0]["cursorKindRawValue"] = "IBeam"; }));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->samples[0].cursorKindRawValue, QStringLiteral("IBeam"));
    EXPECT_EQ(MouseTraceCursorKinds::fromRawValue(QStringLiteral("IBeam")), std::nullopt);
    EXPECT_TRUE(encodeMouseTraceFile(*file)->contains("\"IBeam\""));
    // rawValue and fromRawValue must be exact inverses for each listed kind.
    for (MouseTraceCursorKind kind : MouseTraceCursorKinds::allCases)
        EXPECT_EQ(MouseTraceCursorKinds::fromRawValue(MouseTraceCursorKinds::rawValue(kind)), kind);
}

class MouseTraceLoadErrors : public test::TempHomeTest {};

TEST_F(MouseTraceLoadErrors, VersionAndDecodeFailuresHaveTheirSentences)
{
    // An unsupported version in otherwise good JSON gets its own sentence with the number in it;
    // damaged or incomplete JSON gets the general one.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"v5.mouse-trace.json", withChange([](Json& j) { j["version"] = 5; }),
         "Unsupported mouse trace format version 5."},
        {"v0.mouse-trace.json", withChange([](Json& j) { j["version"] = 0; }),
         "Unsupported mouse trace format version 0."},
        {"vneg.mouse-trace.json", withChange([](Json& j) { j["version"] = -3; }),
         "Unsupported mouse trace format version -3."},
        {"missing.mouse-trace.json", withChange([](Json& j) { j.erase("samples"); }),
         "Invalid mouse trace JSON."},
        {"text.mouse-trace.json", "not json", "Invalid mouse trace JSON."},
    };
    for (const auto& c : cases) {
        // Every case has its own file name because load caches what it reads by path, and a reused
        // path could return an earlier trace.
        const QString path = home.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the buffered bytes; load opens the path on its own and could otherwise
        // see a short file.
        file.close();
        const auto loaded = MouseTraceZoomService::load(QUrl::fromLocalFile(path));
        ASSERT_FALSE(loaded.has_value()) << c.name;
        EXPECT_EQ(loaded.error().description(), QString::fromUtf8(c.message)) << c.name;
    }
    // Together with the refused 0 and 5 above, this pins both ends of the accepted range, 1 to 4.
    for (int version : {1, 2, 3, 4}) {
        const QString path = home.filePath(QStringLiteral("ok%1.json").arg(version));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(withChange([&](Json& j) { j["version"] = version; }));
        file.close();
        EXPECT_TRUE(MouseTraceZoomService::load(QUrl::fromLocalFile(path)).has_value()) << version;
    }
    const auto missing =
        MouseTraceZoomService::load(QUrl::fromLocalFile(home.filePath("absent.mouse-trace.json")));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, MouseTraceZoomServiceError::Code::readFailed);
}

} // namespace
} // namespace frambolt
