#pragma once

// The inspector's two-way rows and the camera clip style, over the editor's commit core: one
// group per topic, sharing the commit rules and the running gesture (BindingCommits). The
// panes ask a group for a binding each time they build a control.
//
// Thread contract: main thread only.

#include "editor/bindings/annotation_look_bindings.h"
#include "editor/bindings/animation_bindings.h"
#include "editor/bindings/binding_commits.h"
#include "editor/bindings/camera_clip_style.h"
#include "editor/bindings/clip_speed_bindings.h"
#include "editor/bindings/inspector_bindings_links.h"
#include "editor/bindings/rectangle_bindings.h"
#include "editor/bindings/text_colour_bindings.h"
#include "editor/bindings/text_typography_bindings.h"
#include "editor/bindings/zoom_inspector_bindings.h"

namespace frambolt {

class InspectorBindingsController : public BindingGestures {
public:
    InspectorBindingsController(EditorCommitPort& editor, BindingCommits::Writers writers);

    // Text content, font and typography, box and position of text and HTML layers.
    TextTypographyBindings& typography() { return m_typography; }
    // Text colours, the active word and the backdrop material.
    TextColourBindings& colours() { return m_colours; }
    // Annotation, screen layer, scene and camera layer timing.
    AnimationBindings& animation() { return m_animation; }
    // The camera clip's look and the camera pane's changes.
    CameraClipStyle& cameraClipStyle() { return m_camera; }
    // Colour opacity, rectangle fill, size and corner radius.
    RectangleBindings& shapes() { return m_shapes; }
    // The zoom tab: anchor pad, keyframe chips, zoom time, duration, easing and poses.
    ZoomInspectorBindings& zoom() { return m_zoom; }
    // The speed rows of screen and camera clips.
    ClipSpeedBindings& clipSpeed() { return m_clipSpeed; }
    // The annotation inspector's tab, annotation colour, intro start state and fill clearing.
    AnnotationInspectorBindings& annotationInspector() { return m_annotationInspector; }

    // A slider drag over rows that are commands rather than bindings (the camera pane): the
    // changes in between land as one undo step and one save (see EditorBinding).
    void beginGesture() override { m_commits.beginGesture(); }
    void endGesture() override { m_commits.endGesture(); }

    // The camera pane's shown tab (Layout or Audio); no undo step, no save.
    void selectCameraInspectorTab(CameraLayerInspectorTab tab);

private:
    EditorCommitPort& m_editor;
    BindingCommits m_commits;
    TextTypographyBindings m_typography;
    TextColourBindings m_colours;
    CameraClipStyle m_camera;
    AnimationBindings m_animation;
    RectangleBindings m_shapes;
    ZoomInspectorBindings m_zoom;
    ClipSpeedBindings m_clipSpeed;
    AnnotationInspectorBindings m_annotationInspector{m_commits};
};

} // namespace frambolt
