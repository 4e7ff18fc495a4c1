#include "cloud/file_range_device.h"

#include <algorithm>

namespace frambolt {

FileRangeDevice::FileRangeDevice(const QString& path, qint64 offset, qint64 length, QObject* parent)
    : QIODevice(parent), m_file(path), m_offset(offset), m_length(length)
{
}

bool FileRangeDevice::openRange(QString* error)
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        *error = m_file.errorString();
        return false;
    }
    const qint64 fileSize = m_file.size();
    if (m_offset < 0 || m_offset > fileSize) {
        *error = QStringLiteral("The upload offset lies outside the file.");
        return false;
    }
    if (m_length < 0)
        m_length = fileSize - m_offset;
    if (m_length > fileSize - m_offset) {
        *error = QStringLiteral("The upload range lies outside the file.");
        return false;
    }
    if (!m_file.seek(m_offset)) {
        *error = m_file.errorString();
        return false;
    }
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool FileRangeDevice::seek(qint64 position)
{
    if (position < 0 || position > m_length)
        return false;
    QIODevice::seek(position);
    return m_file.seek(m_offset + position);
}

qint64 FileRangeDevice::readData(char* data, qint64 maxSize)
{
    const qint64 left = m_offset + m_length - m_file.pos();
    if (left <= 0)
        return 0;
    return m_file.read(data, std::min(maxSize, left));
}

} // namespace frambolt
