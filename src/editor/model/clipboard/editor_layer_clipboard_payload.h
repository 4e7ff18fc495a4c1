#pragma once

// The document a copied timeline layer travels in between editor windows and processes: one
// screen clip with its camera clips, a camera clip, a standalone audio clip with its
// captions, an annotation or a zoom keyframe, with where it came from on its timeline.
//
// It is compact JSON. Clips, annotations and keyframes keep the codings of the project file,
// except that dates are seconds since 2001-01-01 00:00:00 UTC; absent values are left out,
// never written as null. Any program on the display can put data under our clipboard type,
// so reading accepts at most 64 MiB, finite numbers only and media only as absolute file
// URLs, and says why it refused what it could not take.
//
// Thread contract: pure functions of their arguments.

#include "project/timeline_model.h"
#include "project/zel_annotation.h"
#include "project/zel_zoom_keyframe.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>
#include <vector>

namespace frambolt {

inline const QString kEditorLayerPayloadSchema = QStringLiteral("frambolt.editor.layer.v1");
// Every schema of the layer document begins so; only the one above is read.
inline const QString kEditorLayerPayloadSchemaPrefix = QStringLiteral("frambolt.editor.layer");
inline constexpr qsizetype kEditorLayerPayloadMaximumBytes = qsizetype(64) * 1024 * 1024;

enum class EditorLayerPasteboardKind { screen, camera, audio, annotation, zoomKeyframe };

QString rawValue(EditorLayerPasteboardKind kind);
std::optional<EditorLayerPasteboardKind> editorLayerPasteboardKindFromRawValue(const QString& raw);

// The captions of one source clip held by one screen clip, in that clip's annotation order.
struct EditorLayerPasteboardCaptionOwner {
    QUuid ownerScreenClipID;
    std::vector<ZelAnnotation> annotations;
    bool operator==(const EditorLayerPasteboardCaptionOwner&) const = default;
};

// Times are timeline seconds unless said otherwise.
struct EditorLayerPasteboardPayload {
    QString schema = kEditorLayerPayloadSchema;
    EditorLayerPasteboardKind kind = EditorLayerPasteboardKind::screen;
    std::optional<TimelineClip> screenClip;               // its look included
    std::optional<std::vector<TimelineClip>> cameraClips; // travelling with a screen clip
    std::optional<TimelineClip> cameraClip;
    std::optional<TimelineClip> audioClip;
    std::optional<ZelAnnotation> annotation;
    std::optional<ZelZoomKeyframe> zoomKeyframe;
    std::optional<std::vector<EditorLayerPasteboardCaptionOwner>> captionOwners;
    std::optional<QUuid> sourceOwnerScreenClipID;
    double sourceTimelineStart = 0;
    double sourceDuration = 0;
    std::optional<double> sourceLocalStart; // from the start of the owner screen clip
    // A zoom keyframe's animation in the owner clip's playback time.
    std::optional<double> sourceZoomLocalAnimationDuration;

    bool operator==(const EditorLayerPasteboardPayload&) const = default;
};

// Compact JSON; an error text when a value cannot be written (a number that is not finite).
std::expected<QByteArray, QString> encodeEditorLayerPayload(const EditorLayerPasteboardPayload&);

// Why a document was not read.
struct EditorLayerPayloadRefusal {
    enum class Reason {
        notAPayload, // not meant as a layer document at all: nothing to say
        newerSchema, // another schema of the layer document
        unreadable,  // damaged, malformed or unsafe
    };
    Reason reason = Reason::notAPayload;
    QString detail; // for unreadable documents, what was wrong

    // The toast shown when nothing else was pasted; empty for notAPayload.
    QString message() const;
};

// Reads bytes stored under the layer clipboard type: everything there claims to be ours, so
// any failure is a refusal with a message.
std::expected<EditorLayerPasteboardPayload, EditorLayerPayloadRefusal>
decodeEditorLayerPayload(const QByteArray& bytes);

// Reads plain text: only a JSON object whose "schema" begins "frambolt.editor.layer" is a
// payload (then as decodeEditorLayerPayload); other text is notAPayload.
std::expected<EditorLayerPasteboardPayload, EditorLayerPayloadRefusal>
decodeEditorLayerPayloadText(const QString& text);

} // namespace frambolt
