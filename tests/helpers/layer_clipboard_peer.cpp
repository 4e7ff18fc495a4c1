// The other process of the layer clipboard tests: a GUI application of its own on the same
// X display.
//
//   layer_clipboard_peer read        prints the layer document read from the clipboard under
//                                    our type, then the one read from its plain text, each
//                                    re-encoded on a line of its own ("none" when absent)
//   layer_clipboard_peer put <file>  puts the file's text on the clipboard as plain text only,
//                                    prints "ready" and serves it until a line or end of
//                                    input arrives on stdin

#include "editor/clipboard/editor_layer_clipboard.h"
#include "editor/model/clipboard/editor_layer_clipboard_payload.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

using namespace frambolt;

namespace {

QByteArray
reencoded(const std::expected<EditorLayerPasteboardPayload, EditorLayerPayloadRefusal>& payload)
{
    if (!payload)
        return "none";
    return encodeEditorLayerPayload(*payload).value_or("none");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 2 && arguments[1] == QStringLiteral("read")) {
        const LayerClipboardContent content = SystemLayerClipboard().read();
        const QByteArray layer =
            content.layerData ? reencoded(decodeEditorLayerPayload(*content.layerData)) : "none";
        const QByteArray text =
            content.text ? reencoded(decodeEditorLayerPayloadText(*content.text)) : "none";
        std::printf("%s\n%s\n", layer.constData(), text.constData());
        return 0;
    }
    if (arguments.size() >= 3 && arguments[1] == QStringLiteral("put")) {
        QFile file(arguments[2]);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        QGuiApplication::clipboard()->setText(QString::fromUtf8(file.readAll()));
        if (!QGuiApplication::clipboard()->ownsClipboard())
            return 3;
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    return 1;
}
