// frambolt-update-helper: started by the running application after it has staged a verified
// update. It waits for the application to quit, swaps the staged tree in, starts it and rolls
// back when the new build does not report that it is up.
//
// frambolt-update-helper --pid <app pid> --target <installation> --tree <staged tree>
//     --health-mark <file> --failure-record <file> --version <version> --build <build>

#include "cloud/updates/update_installation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

int main(int argc, char** argv)
{
    using namespace frambolt;
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QStringList names{"pid",     "target", "tree", "health-mark", "failure-record",
                            "version", "build"};
    for (const QString& name : names)
        parser.addOption(QCommandLineOption(name, name, name));
    parser.process(app);
    for (const QString& name : names)
        if (parser.value(name).isEmpty())
            return 2;

    waitForProcessExit(parser.value("pid").toLongLong(), std::chrono::seconds(60));
    HelperPlan plan;
    plan.target = parser.value("target");
    plan.newTree = parser.value("tree");
    plan.healthMark = parser.value("health-mark");
    plan.failureRecord = parser.value("failure-record");
    plan.release = {parser.value("version"), parser.value("build").toLongLong()};
    switch (runUpdateHelper(plan, QDir::homePath())) {
    case HelperOutcome::installed: return 0;
    case HelperOutcome::rolledBack: return 1;
    case HelperOutcome::refused: return 3;
    }
    return 3;
}
