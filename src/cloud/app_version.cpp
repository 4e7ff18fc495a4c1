#include "cloud/app_version.h"

#include <QStringList>

namespace frambolt {

FramboltAppVersion FramboltAppVersion::from(const QVariantMap& infoDictionary)
{
    FramboltAppVersion version;
    const QVariant shortVersion =
        infoDictionary.value(QStringLiteral("CFBundleShortVersionString"));
    if (shortVersion.typeId() == QMetaType::QString)
        version.shortVersion = shortVersion.toString();
    bool ok = false;
    const qlonglong build = infoDictionary.value(QStringLiteral("CFBundleVersion")).toLongLong(&ok);
    version.buildNumber = ok ? build : 0;
    return version;
}

std::int64_t FramboltAppVersion::releaseRank(const QString& version, std::int64_t buildNumber)
{
    const QStringList pieces = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const auto piece = [&](qsizetype index) -> std::int64_t {
        if (index >= pieces.size())
            return 0;
        bool ok = false;
        const qlonglong value = pieces[index].toLongLong(&ok);
        return ok ? value : 0;
    };
    return piece(0) * 1'000'000'000'000LL + piece(1) * 1'000'000'000LL + piece(2) * 1'000'000LL +
           std::max<std::int64_t>(buildNumber, 0);
}

} // namespace frambolt

namespace frambolt {

QStringList FramboltAppRelease::changelogLines() const
{
    QStringList lines;
    for (QString line : changelog.split(QLatin1Char('\n'))) {
        for (const QString& marker :
             {QStringLiteral("- "), QStringLiteral("* "), QStringLiteral("\u2022 ")})
            line.remove(marker);
        line = line.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace frambolt
