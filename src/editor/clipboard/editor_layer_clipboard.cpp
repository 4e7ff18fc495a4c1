#include "editor/clipboard/editor_layer_clipboard.h"

#include "core/main_thread_check.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace frambolt {

namespace {

QClipboard* systemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

bool SystemLayerClipboard::write(const QByteArray& document)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QClipboard* clipboard = systemClipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kEditorLayerMimeType), document);
    data->setText(QString::fromUtf8(document));
    clipboard->setMimeData(data); // takes ownership
    if (!clipboard->ownsClipboard())
        return false;
    const QMimeData* stored = clipboard->mimeData();
    return stored && stored->data(QString::fromLatin1(kEditorLayerMimeType)) == document;
}

LayerClipboardContent SystemLayerClipboard::read() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    LayerClipboardContent content;
    QClipboard* clipboard = systemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return content;
    if (data->hasFormat(QString::fromLatin1(kEditorLayerMimeType)))
        content.layerData = data->data(QString::fromLatin1(kEditorLayerMimeType));
    if (data->hasText())
        content.text = data->text();
    return content;
}

} // namespace frambolt
