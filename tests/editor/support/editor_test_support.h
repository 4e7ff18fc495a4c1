/*
 * Builds ready-made values for tests: a look decoded from minimal JSON and a clip with a fresh id.
 */
#pragma once

// Looks and timelines for the editor state tests.

#include "project/timeline_model.h"
#include "project/zel_editor_state.h"
#include "project/zel_project_test_support.h"

#include <gtest/gtest.h>

namespace frambolt::test {

inline ZelEditorState minimalEditorState()
{
    auto state = decodeJsonValue<ZelEditorState>(Json::parse(minimalEditorStateJson()));
    // A failed decode marks the test as failed but lets it continue with a default look.
    EXPECT_TRUE(state);
    return state.value_or(ZelEditorState{});
}

inline TimelineClip screenClip(double start, double duration)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.name = QStringLiteral("take.mov");
    clip.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/take.mov"));
    clip.startTime = start;
    clip.duration = duration;
    return clip;
}

} // namespace frambolt::test
