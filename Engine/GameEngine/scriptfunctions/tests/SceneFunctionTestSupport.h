#pragma once

#include <string>
#include <vector>

#include "scene/tests/SceneScriptTestSupport.h"

namespace scenefn_test {

using Names = std::vector<std::string>;
using scene_test::Line;
using scene_test::Lines;

// Scenes in the cache of an engine object, a live script state with every
// registered function, and the global `log` of Note(...). Scene steps run
// only when a test calls them.
class SceneFunctionTest : public scene_test::SceneScriptTestBase {
protected:
    // Agent tables are known for what they are.
    scene_test::ScopedSceneSeams mScenes;

    // Runs the chunk and gives what it noted.
    static Names Noted(const std::string& chunk)
    {
        EXPECT_EQ(Run(chunk), "") << chunk;
        return TakeLog();
    }

    // Captured lines on one channel.
    Lines LinesOn(const std::string& channel) const
    {
        Lines lines;
        for (const Line& line : CapturedLines())
            if (line.channel == channel)
                lines.push_back(line);
        return lines;
    }
};

} // namespace scenefn_test
