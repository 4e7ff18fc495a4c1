#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace frambolt::test {

// Points HOME and the XDG folders at a fresh temporary folder for the life of the object,
// so settings, application data, caches and documents never touch the real home. The
// previous values come back on destruction.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

// GoogleTest fixture form of TempHome.
class TempHomeTest : public ::testing::Test {
protected:
    TempHome home;
};

} // namespace frambolt::test
