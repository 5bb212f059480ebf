#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// One effect type's GLSL source as velmora-fxc reads it: both stages in one
// text, chosen with VERTEX and PIXEL, the feature and variance tags ("_SKN",
// "_FOG", ...) as macros that are defined when set, and header lines:
//     #pragma velmora_effect NAME            the effect type
//     #pragma velmora_ship [TAG ...]         one binary per line: its effect features
//     #pragma velmora_quality N ...          quality levels shipped (default: all the type has)
//     #pragma velmora_variance TAG ...       the variance bits the source handles
//     #pragma velmora_state NAME VALUE ...   render states every draw of the pass takes
//                                            (ZWrite 0, DestBlend 3, ...: the device's codes)
struct EffectSource {
    struct State {
        int mField;
        uint32_t mValue;
    };
    std::string mName;
    int mType = -1;
    std::vector<uint32_t> mShippedFeatures;
    std::vector<int> mQualityLevels;
    uint32_t mHandledVariance = 0;
    std::vector<State> mPassStates;
    std::string mText;
};

// Reads the header lines; false with `error` ("LINE: cause") when one is wrong.
bool ParseEffectSource(const std::string& text, EffectSource& source, std::string& error);

// `text` with its conditional sections resolved for the macros in `defined`
// (#if, #ifdef, #ifndef, #elif, #else, #endif; expressions of defined(X), X,
// numbers, !, &&, || and parentheses; a name not in `defined` is 0). Lines
// left out become empty, so line numbers stay. False with `error` on a
// malformed or unbalanced directive.
bool ResolveConditionals(const std::string& text, const std::set<std::string>& defined, std::string& out,
                         std::string& error);
