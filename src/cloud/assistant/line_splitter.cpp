/*
 * Splits incoming bytes into lines with as little copying as possible. feed() searches each piece
 * for terminators and passes lines on through emitLine(); an unfinished tail waits in m_partial
 * for the next piece, and finish() hands over what is left there. Once m_ended is set, by a
 * handler that returns false, an overlong line or finish(), no more lines are delivered.
 */
#include "cloud/assistant/line_splitter.h"

#include <QString>

#include <cstring>

namespace frambolt {

QByteArray utf8Line(QByteArrayView line)
{
    // Valid bytes are copied as they are; only malformed input pays for the round trip through
    // UTF-16.
    if (QtPrivate::isValidUtf8(line))
        return line.toByteArray();
    return QString::fromUtf8(line).toUtf8();
}

ChatLineSplitter::Status ChatLineSplitter::emitLine(QByteArrayView bytes, const LineHandler& onLine)
{
    if (!onLine(bytes)) {
        m_ended = true;
        return Status::stopped;
    }
    return Status::ok;
}

ChatLineSplitter::Status ChatLineSplitter::feed(QByteArrayView piece, const LineHandler& onLine)
{
    if (m_ended)
        return Status::stopped;
    // Returns before m_skipLineFeed is touched, so an empty piece between a carriage return and
    // its line feed does no harm.
    if (piece.isEmpty())
        return Status::ok;
    const char* data = piece.data();
    qsizetype size = piece.size();
    qsizetype position = 0;
    if (m_skipLineFeed && size > 0) {
        m_skipLineFeed = false;
        if (data[0] == '\n')
            position = 1;
    }
    // The next carriage return at or after `position` (size when none): most streams hold
    // none, so line feeds alone are searched for up to it.
    const auto nextCarriageReturn = [&](qsizetype from) {
        const void* found = std::memchr(data + from, '\r', size_t(size - from));
        return found ? static_cast<const char*>(found) - data : size;
    };
    qsizetype carriageReturn = nextCarriageReturn(position);
    while (position < size) {
        // The next terminator: the first CR or LF from here.
        if (carriageReturn < position)
            carriageReturn = nextCarriageReturn(position);
        const void* lineFeed =
            std::memchr(data + position, '\n', size_t(carriageReturn - position));
        const qsizetype end = lineFeed ? static_cast<const char*>(lineFeed) - data : carriageReturn;
        // No terminator is left, so the rest is kept. The limit covers held and new bytes
        // together: with a limit of 10 and 8 bytes held, 2 more fit and 3 fail.
        if (end == size) {
            if (m_partial.size() + (size - position) > m_maximumLineBytes) {
                m_ended = true;
                return Status::lineTooLong;
            }
            m_partial.append(data + position, size - position);
            return Status::ok;
        }
        if (m_partial.size() + (end - position) > m_maximumLineBytes) {
            m_ended = true;
            return Status::lineTooLong;
        }
        Status status;
        // A line lying wholly inside the piece is passed as a view without a copy, valid only
        // while the handler runs.
        if (m_partial.isEmpty()) {
            status = emitLine(QByteArrayView(data + position, end - position), onLine);
        } else {
            m_partial.append(data + position, end - position);
            // Empties m_partial before the handler runs, while the local copy keeps the bytes
            // alive for the view.
            const QByteArray line = std::exchange(m_partial, QByteArray());
            status = emitLine(line, onLine);
        }
        if (status != Status::ok)
            return status;
        position = end + 1;
        if (data[end] == '\r') {
            if (position < size) {
                if (data[position] == '\n')
                    ++position;
            } else {
                // The piece ended in a carriage return. If the next one starts with a line feed,
                // it belongs to the same terminator: "a\r" then "\nb" must not yield an empty line
                // between a and b.
                m_skipLineFeed = true;
            }
        }
    }
    return Status::ok;
}

ChatLineSplitter::Status ChatLineSplitter::finish(const LineHandler& onLine)
{
    if (m_ended)
        return Status::stopped;
    m_ended = true;
    if (m_partial.isEmpty())
        return Status::ok;
    const QByteArray line = std::exchange(m_partial, QByteArray());
    return onLine(line) ? Status::ok : Status::stopped;
}

} // namespace frambolt
