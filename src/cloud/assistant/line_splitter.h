#pragma once

// Cuts a byte stream that arrives in pieces into lines of UTF-8 text. A line ends at a line
// feed, a carriage return, or a carriage return followed by a line feed (also when the two
// arrive in different pieces); the terminator is not part of the line. A line is decoded
// only once it is complete, so a character cut across pieces stays whole; malformed bytes
// become U+FFFD. Lines longer than the limit end the reading.
//
// Thread contract: one owner at a time; no shared state.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <functional>

namespace frambolt {

class ChatLineSplitter {
public:
    static constexpr qsizetype defaultMaximumLineBytes = 8 * 1024 * 1024;

    enum class Status { ok, stopped, lineTooLong };
    // Called with each complete line; returns false to stop reading.
    using LineHandler = std::function<bool(QStringView line)>;

    explicit ChatLineSplitter(qsizetype maximumLineBytes = defaultMaximumLineBytes)
        : m_maximumLineBytes(maximumLineBytes)
    {
    }

    Status feed(QByteArrayView piece, const LineHandler& onLine);
    // Hands over a last line without a terminator, if any.
    Status finish(const LineHandler& onLine);

private:
    Status emitLine(QByteArrayView bytes, const LineHandler& onLine);

    qsizetype m_maximumLineBytes;
    QByteArray m_partial;
    bool m_skipLineFeed = false; // the last piece ended in a carriage return
    bool m_ended = false;        // stopped or failed: later pieces are ignored
};

} // namespace frambolt
