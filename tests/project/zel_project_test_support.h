#pragma once

// Small documents shared by the project document tests.

#include <QByteArray>
#include <QString>

#include <string>

namespace frambolt::test {

// An editor state object with only its required keys; `annotations` is spliced in.
inline std::string minimalEditorStateJson(const std::string& annotations = "[]")
{
    return R"({"canvasRatioRawValue": "16:9", "backgroundModeRawValue": "Color",
        "backgroundColor": {"red": 0, "green": 0, "blue": 0, "alpha": 1}, "backgroundBlur": 0,
        "paddingAmount": 0, "cornerRadius": 0, "insetAmount": 0, "shadowStrength": 0,
        "selectedWallpaperPresetID": "", "selectedGradientPresetID": "",
        "activeToolRawValue": "select",
        "annotationColor": {"red": 1, "green": 1, "blue": 1, "alpha": 1},
        "annotationLineWidth": 2, "textAnnotationContent": "", "annotations": )" +
           annotations + "}";
}

// A project document with every required key; `extra` holds further members (with a
// leading comma) and replaces nothing.
inline QByteArray minimalProjectJson(const std::string& extra = "",
                                     const std::string& editorState = minimalEditorStateJson())
{
    return QByteArray::fromStdString(
        R"({"version": 3, "projectID": "6F1C2B3A-9D4E-4F5A-8B6C-7D8E9F0A1B2C",
            "sourceURL": "file:///tmp/a.mov", "title": "a.zel", "mediaType": "video",
            "timelineDuration": 10, "savedAt": "2025-03-01T09:30:00Z", "editorState": )" +
        editorState + extra + "}");
}

} // namespace frambolt::test
