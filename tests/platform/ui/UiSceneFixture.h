#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/ui/UiInput.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiTree.h"

namespace gsd {

// A tree loaded from a scene snippet, with input on it.
class UiSceneFixture : public ::testing::Test {
protected:
    // Wraps the objects in <Scene>, loads them as "test.xml" and lays out the screen.
    void Load(std::string_view objects, float width = 1000.0f, float height = 800.0f) {
        const UiStatus status = LoadSceneText(tree, "<Scene>" + std::string(objects) + "</Scene>", "test.xml");
        ASSERT_TRUE(status) << status.Error();
        tree.Layout(width, height);
    }

    UiObject& At(std::string_view path) { return tree.Require(path); }

    UiTree tree;
    UiInput input{tree};
};

}  // namespace gsd
