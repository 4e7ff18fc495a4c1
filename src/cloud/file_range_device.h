#pragma once

// A read-only, seekable view of one byte range of a file, so an upload can start in the
// middle of a file: position 0 of the device is `offset` in the file and its size is the
// range's length. Used by HttpClient; not part of the module's interface.
//
// Thread contract: one thread at a time.

#include <QFile>
#include <QIODevice>

namespace frambolt {

class FileRangeDevice : public QIODevice {
public:
    FileRangeDevice(const QString& path, qint64 offset, qint64 length, QObject* parent = nullptr);

    // Opens the file and checks that the range lies inside it; the reason when it does not.
    bool openRange(QString* error);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile m_file;
    qint64 m_offset = 0;
    qint64 m_length = -1;
};

} // namespace frambolt
