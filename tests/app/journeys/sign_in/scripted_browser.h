#pragma once

#include <httplib.h>

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <future>
#include <string>

namespace frambolt::test {

// The browser: every http address handed to the desktop lands here. With `chooseAccount` it
// picks the account on the emulator's chooser, as the chooser's own script does, on a thread
// of its own; otherwise it only records the address (the user has not finished yet).
class ScriptedBrowser : public QObject {
    Q_OBJECT
public:
    ScriptedBrowser() { QDesktopServices::setUrlHandler("http", this, "open"); }
    ~ScriptedBrowser() override
    {
        QDesktopServices::unsetUrlHandler("http");
        if (m_visit.valid())
            m_visit.wait();
    }

    QString idToken;
    bool chooseAccount = true;
    QList<QUrl> opened;
    std::atomic<int> callbackStatus{0};
    std::string callbackPage;

    quint16 listenerPort() const
    {
        const QUrl redirect(
            QUrlQuery(opened.last()).queryItemValue("redirectUrl", QUrl::FullyDecoded));
        return quint16(redirect.port());
    }

public slots:
    void open(const QUrl& url)
    {
        opened << url;
        if (!chooseAccount)
            return;
        const QUrl redirect(QUrlQuery(url).queryItemValue("redirectUrl", QUrl::FullyDecoded));
        const std::string target =
            redirect.path().toStdString() +
            "?providerId=google.com&id_token=" + QUrl::toPercentEncoding(idToken).toStdString();
        const int port = redirect.port();
        const QString chooserHost = url.host();
        const int chooserPort = url.port();
        const std::string chooser =
            url.path().toStdString() + "?" + url.query(QUrl::FullyEncoded).toStdString();
        m_visit = std::async(std::launch::async, [=, this] {
            httplib::Client emulatorPage(chooserHost.toStdString(), chooserPort);
            emulatorPage.set_url_encode(false);
            if (auto page = emulatorPage.Get(chooser); !page || page->status != 200)
                return;
            httplib::Client listener("127.0.0.1", port);
            listener.set_url_encode(false);
            if (auto reply = listener.Get(target)) {
                callbackPage = reply->body;
                callbackStatus = reply->status;
            }
        });
    }

private:
    std::future<void> m_visit;
};

} // namespace frambolt::test
