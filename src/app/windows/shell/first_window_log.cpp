#include "app/windows/shell/first_window_log.h"

#include "app/model/log/app_log_category.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>

namespace frambolt {

namespace {

class FirstWindowWatch final : public QObject {
public:
    explicit FirstWindowWatch(const QElapsedTimer& sinceStart) : m_sinceStart(sinceStart) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An expose of a window that is exposed is the server's map of it, not only a show
        // request: what the user sees.
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed() &&
            window->type() != Qt::ToolTip) {
            qCInfo(lcApp, "First window shown (%s, %dx%d) %lld ms after the start",
                   qUtf8Printable(window->title()), window->width(), window->height(),
                   static_cast<long long>(m_sinceStart.elapsed()));
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QElapsedTimer m_sinceStart;
};

} // namespace

void logFirstWindowShown(const QElapsedTimer& sinceStart)
{
    qApp->installEventFilter(new FirstWindowWatch(sinceStart));
}

} // namespace frambolt
