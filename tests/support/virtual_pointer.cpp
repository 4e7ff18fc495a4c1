/*
 * Drives a helper process that moves and clicks a pointer, one line of text per request over its
 * standard input and one line back. The constructor only starts the helper; the four public
 * actions format a step and share run(), which blocks for the answer.
 */
#include "support/virtual_pointer.h"

#include "support/fixtures.h"

#include <QFileInfo>
#include <QProcessEnvironment>

namespace frambolt::test {

VirtualPointer::VirtualPointer(const QStringList& environment, QSize layout)
{
    const QString program = helperProgram(QStringLiteral("frambolt_test_virtual_pointer"));
    if (!QFileInfo(program).isExecutable()) {
        m_missing = true;
        m_error = program + QStringLiteral(" is not built (no libwayland-client here)");
        return;
    }
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Only the first '=' splits, so "A=b=c" sets A to "b=c".
    for (const QString& line : environment)
        variables.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    m_process.setProcessEnvironment(variables);
    // Keeps the helper's error output out of the answers that run() reads.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {QStringLiteral("%1x%2").arg(layout.width()).arg(layout.height())});
    if (!m_process.waitForStarted(10000))
        m_error = QStringLiteral("the virtual pointer did not start");
}

VirtualPointer::~VirtualPointer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // End of input comes first, so the helper can leave by itself; it is killed only after 5
    // seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool VirtualPointer::run(const QString& steps)
{
    if (m_process.state() != QProcess::Running)
        return false;
    m_process.write(steps.toUtf8() + '\n');
    QByteArray answer;
    // An answer can arrive in pieces, so reading goes on to the newline; the 10 seconds apply to
    // each wait, not to the whole answer.
    while (!answer.contains('\n')) {
        if (!m_process.waitForReadyRead(10000)) {
            m_error = QStringLiteral("the virtual pointer did not answer");
            return false;
        }
        answer += m_process.readAllStandardOutput();
    }
    if (!answer.startsWith("done")) {
        // Any answer not starting with "done" is kept as the error text.
        m_error = QString::fromUtf8(answer).trimmed();
        return false;
    }
    return true;
}

bool VirtualPointer::move(QPoint at)
{
    return run(QStringLiteral("move %1 %2").arg(at.x()).arg(at.y()));
}

bool VirtualPointer::click(QPoint at)
{
    return run(QStringLiteral("click %1 %2").arg(at.x()).arg(at.y()));
}

bool VirtualPointer::press(QPoint at)
{
    return run(QStringLiteral("move %1 %2 down").arg(at.x()).arg(at.y()));
}

bool VirtualPointer::release(QPoint at)
{
    return run(QStringLiteral("move %1 %2 up").arg(at.x()).arg(at.y()));
}

} // namespace frambolt::test
