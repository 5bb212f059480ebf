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
//     #pragma velmora_ship_every TAG ...     one binary per subset of the tags (none included)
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

// An effect source's lines with its conditional sections (#if, #ifdef,
// #ifndef, #elif, #else, #endif; expressions of defined(X), X, numbers, !,
// && , || and parentheses; a name not among the macros is 0) read once, so
// that each of the many macro sets a source is built for resolves without
// reading the text again.
class ConditionalText {
public:
    // False with `error` ("LINE: cause") on an unbalanced or malformed directive.
    bool Read(const std::string& text, std::string& error);
    // The lines: those of directives are never kept.
    const std::vector<std::string>& Lines() const { return mLines; }
    // Whether each line is kept for the macros in `defined`. False with
    // `error` on a condition that cannot be read.
    bool Resolve(const std::set<std::string>& defined, std::vector<bool>& kept, std::string& error) const;

private:
    enum Kind { eText, eIf, eIfdef, eIfndef, eElif, eElse, eEndif };
    struct Line {
        Kind mKind = eText;
        std::string mCondition; // #if and #elif: the expression; #ifdef and #ifndef: the name
    };
    std::vector<std::string> mLines;
    std::vector<Line> mParsed;
};
