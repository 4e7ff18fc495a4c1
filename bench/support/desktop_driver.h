#pragma once

// What the benchmarks of the whole application use to drive it and read it from outside, as a
// user and a process monitor would: its windows by title through xdotool (keys, closing,
// clicks), the X server's picture, and the process's CPU time and resident memory from /proc.
//
// Thread contract: main thread of a program with a Qt event loop (the waits run it).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdlib>
#include <optional>

#include <unistd.h>

namespace frambolt::bench {

inline void waitMs(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// User plus system time of a process so far, in seconds, from /proc/<pid>/stat.
inline std::optional<double> processSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name is in parentheses and may hold spaces: fields count from after it.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The value of `field` ("VmRSS:", "Anonymous:"…) in kB of a /proc file that lists one a line,
// in MB; -1 when the file or the field is missing.
inline double procMegabytes(const QString& path, const QByteArray& field)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').front().toDouble() / 1024;
    return -1;
}

// Resident set size in MB, from /proc/<pid>/status.
inline double residentMegabytes(qint64 pid)
{
    return procMegabytes(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
}

// The anonymous part of it (the heap, thread stacks, mapped frames; not the libraries' code),
// in MB, from /proc/<pid>/smaps_rollup.
inline double anonymousMegabytes(qint64 pid)
{
    return procMegabytes(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Anonymous:");
}

// The visible X windows whose title matches the regular expression `title`.
inline QStringList windowsTitled(const QString& title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), title});
    search.waitForFinished(10000);
    return QString::fromLatin1(search.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline bool waitForWindow(const QString& title, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!windowsTitled(title).isEmpty())
            return true;
        waitMs(250);
    }
    return false;
}

inline bool waitForNoWindow(const QString& title, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (windowsTitled(title).isEmpty())
            return true;
        waitMs(250);
    }
    return false;
}

// Closes the window as its title bar's close button would (openbox's Alt+F4).
inline void closeWindow(const QString& title)
{
    for (const QString& id : windowsTitled(title))
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id,
                           QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                           QStringLiteral("alt+F4")});
}

// Presses `key` in the window titled `title`, activated first as a user's click would.
inline void pressKey(const QString& title, const QString& key)
{
    for (const QString& id : windowsTitled(title))
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id,
                           QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
}

// Where the X window `id` lies on the screen (its size and origin), from xdotool; empty when
// it could not be read.
inline QRect windowGeometry(const QString& id)
{
    QProcess geometry;
    geometry.start(QStringLiteral("xdotool"),
                   {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    geometry.waitForFinished(10000);
    QRect rect;
    for (const QByteArray& line : geometry.readAllStandardOutput().split('\n')) {
        const int equals = line.indexOf('=');
        const QByteArray name = line.left(equals);
        const int value = line.mid(equals + 1).toInt();
        if (name == "X")
            rect.moveLeft(value);
        else if (name == "Y")
            rect.moveTop(value);
        else if (name == "WIDTH")
            rect.setWidth(value);
        else if (name == "HEIGHT")
            rect.setHeight(value);
    }
    return rect;
}

// Clicks the left button at (x, y) of the screen.
inline void clickAt(int x, int y)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                       QStringLiteral("click"), QStringLiteral("1")});
}

// The X server's picture of its whole screen, as it shows it now (null when ImageMagick's
// import could not read it).
inline QImage screenPicture()
{
    QProcess grab;
    grab.start(QStringLiteral("import"),
               {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    grab.waitForFinished(30000);
    return QImage::fromData(grab.readAllStandardOutput(), "PNG");
}

// The centre of the rightmost run of pixels of `colour` (within 3 a channel) inside `area` of
// the screen picture `screen`; none when no pixel has it.
inline std::optional<QPoint> rightmostOfColour(const QImage& screen, const QRect& area, QRgb colour)
{
    const auto near = [&](QRgb pixel) {
        return std::abs(qRed(pixel) - qRed(colour)) <= 3 &&
               std::abs(qGreen(pixel) - qGreen(colour)) <= 3 &&
               std::abs(qBlue(pixel) - qBlue(colour)) <= 3;
    };
    const QRect inside = area & screen.rect();
    for (int x = inside.right(); x >= inside.left(); --x) {
        int first = -1;
        int last = -1;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            if (near(screen.pixel(x, y))) {
                first = first < 0 ? y : first;
                last = y;
            }
        // A few columns in from the button's rounded edge.
        if (first >= 0 && x - 6 >= inside.left())
            return QPoint(x - 6, (first + last) / 2);
    }
    return std::nullopt;
}

} // namespace frambolt::bench
