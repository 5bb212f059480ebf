#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/gfx/GfxShaderCode.h"

// One stage of a variant made from resolved source text. Each line
//     uniform TYPE NAME;
// whose NAME is a shader parameter becomes the register or sampler the
// parameter gets: constants are laid out from register 0 group by group (a
// group's registers are one range, as the effect uploads them), each a
// float (c[r].x), vec4 (c[r]) or mat4 (the four registers are the rows of the
// engine's matrix, so `M * v` transforms a column vector as the engine's
// `v * M` does), an array of vec4 `uniform vec4 NAME[N];` (N its element
// count) is read as NAME(i); textures take the next sampler stage. A vertex stage's
// "layout(location = VELMORA_LOC_...) in" lines name the vertex components it
// reads.
struct StageProgram {
    struct Location {
        int32_t mParameter;
        int32_t mLocation;
    };
    std::string mText; // what the device compiles
    std::vector<Location> mLocations;
    uint32_t mStreamFlags = 0;
};

// The lines of an effect source, read once for the many programs made of
// them: what each line declares and its text without comment and blanks.
class StageLines {
public:
    explicit StageLines(const std::vector<std::string>& lines);

    struct Line {
        std::string mText;
        bool mbPragma = false; // "#pragma velmora_...": the tool's, never the device's
        bool mbUniform = false;
        std::string mType, mName;
        int mElements = 0;   // 0: not an array
        int mParameter = -1; // the shader parameter named, -1 for none
        std::string mInput;  // the X of "layout(location = VELMORA_LOC_X) in", or ""
    };
    std::vector<Line> mLines;
};

// The program of one stage from the `kept` lines. False with `error`
// ("LINE: cause") for an unknown parameter name, a type that does not fit
// the parameter or a vertex input the engine has no component for.
bool MakeStageProgram(GfxShaderKind kind, const StageLines& lines, const std::vector<bool>& kept, int platform,
                      StageProgram& out, std::string& error);
