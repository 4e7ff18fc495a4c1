#pragma once

// Cuts a byte stream that arrives in pieces into lines. A line ends at a line feed, a
// carriage return, or a carriage return followed by a line feed (also when the two arrive in
// different pieces); the terminator is not part of the line. A line is handed over only once
// it is complete, so a UTF-8 character cut across pieces stays whole; readers decode it as
// UTF-8 where they need text (malformed bytes then read as U+FFFD, see utf8Line). Lines
// longer than the limit end the reading.
//
// Thread contract: one owner at a time; no shared state.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace frambolt {

// The bytes of a line as the text a UTF-8 reader sees: unchanged when they are valid UTF-8,
// else with every malformed sequence replaced by U+FFFD.
QByteArray utf8Line(QByteArrayView line);

class ChatLineSplitter {
public:
    static constexpr qsizetype defaultMaximumLineBytes = 8 * 1024 * 1024;

    enum class Status { ok, stopped, lineTooLong };
    // Called with each complete line; returns false to stop reading.
    using LineHandler = std::function<bool(QByteArrayView line)>;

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
