#pragma once

// Files for the upload tests: bytes that differ at every offset, so a resumed upload that
// repeats or skips a piece cannot match the source.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <string>

namespace frambolt::test {

inline QByteArray patternBytes(std::int64_t size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    std::uint32_t state = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xff);
    }
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline std::string asStd(const QByteArray& bytes)
{
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace frambolt::test
