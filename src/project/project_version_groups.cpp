#include "project/project_version_groups.h"

namespace frambolt {

QString versionHistoryGroupTitle(const ProjectVersionAspectRatioGroup& group)
{
    const qsizetype count = qsizetype(group.entries.size());
    return QStringLiteral("%1 (%2 %3)")
        .arg(group.title)
        .arg(count)
        .arg(count == 1 ? QStringLiteral("version") : QStringLiteral("versions"));
}

} // namespace frambolt
