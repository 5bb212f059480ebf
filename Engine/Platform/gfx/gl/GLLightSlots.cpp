/*
 * Finds the light registers in a pixel program's text, works out how many light slots a draw uses,
 * and writes a variant of the program whose remaining slots are black. The constructor scans the
 * #define lines once and records line numbers and registers. SlotsNeeded then tests the draw's
 * register values, and Specialise rewrites the recorded lines, so it must be given the same text
 * the constructor saw.
 */
#include "Platform/gfx/gl/GLLightSlots.h"

#include <charconv>
#include <cmath>

#include "Platform/gfx/GfxShaderCode.h"
#include "Platform/gfx/gl/GLSourceLines.h"

namespace {

// Past this a skipped slot's distances, fades or specular lobe could
// overflow and a zero colour would no longer add exactly nothing.
constexpr float kModerate = 1e18f;

// What the skipped slots' terms read besides their colours: the packed
// positions, reaches and wraps, the eye, the material's lobe and scattering.
constexpr const char* kBoundedNames[] = {"sLightPositionX",          "sLightPositionY",
                                         "sLightPositionZ",          "sLightMinDistance",
                                         "sLightInvDeltaDistance",   "sLightWrapAroundA",
                                         "sLightWrapAroundB",        "sCameraPosition",
                                         "sMaterialSpecularParams0", "sSubsurfaceScatteringParameters"};

// The register of "#define NAME c[K]", -1 when `line` is no such line.
int RegisterOf(std::string_view line, std::string_view& name)
{
    constexpr std::string_view kDefine = "#define ";
    if (line.substr(0, kDefine.size()) != kDefine)
        return -1;
    line.remove_prefix(kDefine.size());
    const size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return -1;
    // A view into the caller's text, valid as long as that text is. It is set even if the value is
    // rejected below, so test the result before using it.
    name = line.substr(0, space);
    std::string_view value = line.substr(space + 1);
    if (value.size() < 4 || value.substr(0, 2) != "c[" || value.back() != ']')
        return -1;
    // Drops "c[" and "]": "c[17]" has 5 characters, and the 2 after the bracket are "17".
    value = value.substr(2, value.size() - 3);
    int reg = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), reg);
    // The whole text between the brackets must be a number, so "c[1+2]" is refused. The range
    // check matters because the result later indexes the register array.
    if (error != std::errc() || end != value.data() + value.size() || reg < 0 ||
        reg >= int(kGfxShaderConstantRegisters))
        return -1;
    return reg;
}

} // namespace

GLLightSlots::GLLightSlots(std::string_view text)
{
    const std::string colours[kSlots] = {"sLight0Color", "sLight1Color", "sLight2Color", "sLight3Color"};
    const std::string speculars[kSlots] = {"sLight0SpecularColor", "sLight1SpecularColor", "sLight2SpecularColor",
                                           "sLight3SpecularColor"};
    size_t lineNumber = 0;
    for (size_t at = 0; at < text.size(); ++lineNumber) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view name;
        const int reg = RegisterOf(text.substr(at, end - at), name);
        // For a last line without a newline this goes one past the size, which still ends the
        // loop.
        at = end + 1;
        if (reg < 0)
            continue;
        for (int slot = 0; slot < kSlots; ++slot) {
            // The zero-based line number is kept so that Specialise can find the line again. If a
            // name is defined twice, the last definition holds.
            if (name == colours[slot])
                mColour[slot] = {lineNumber, reg};
            if (name == speculars[slot])
                mSpecular[slot] = {lineNumber, reg};
        }
        for (const char* bounded : kBoundedNames)
            if (name == bounded)
                mBounded.push_back(reg);
    }
    // Only the four colours decide this; a program without specular colours is still lit.
    mbLit = true;
    for (const Define& colour : mColour)
        mbLit = mbLit && colour.mRegister >= 0;
}

int GLLightSlots::SlotsNeeded(const float (*registers)[4]) const
{
    auto moderate = [&](int reg, int first, int end) {
        // Written as a negated <= so that NaN, which fails every comparison, counts as not
        // moderate.
        for (int k = first; k < end; ++k)
            if (!(std::fabs(registers[reg][k]) <= kModerate))
                return false;
        return true;
    };
    auto dark = [&](const Define& define) {
        // A colour the program does not define adds no light, so it never makes its slot needed.
        if (define.mRegister < 0)
            return true;
        const float* v = registers[define.mRegister];
        // Alpha is left out because Specialise keeps it. Negative zero passes as zero, NaN does
        // not.
        return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f;
    };
    int needed = 0;
    // Keeps the highest lit slot, not the number of lit ones: with slots 0 and 2 lit the result is
    // 3, and dark slot 1 is still computed.
    for (int slot = 0; slot < kSlots; ++slot)
        if (!dark(mColour[slot]) || !dark(mSpecular[slot]))
            needed = slot + 1;
    // With no slot to skip, the registers need no range check.
    if (needed == kSlots)
        return kSlots;
    for (int reg : mBounded)
        if (!moderate(reg, 0, 4))
            return kSlots;
    return needed;
}

std::string GLLightSlots::Specialise(std::string_view text, int count) const
{
    return RewriteSourceLines(text, [&](size_t lineNumber, std::string_view line, std::string& out) {
        for (int slot = count; slot < kSlots; ++slot)
            for (const Define* define : {&mColour[slot], &mSpecular[slot]})
                if (define->mRegister >= 0 && define->mLine == lineNumber) {
                    std::string_view name;
                    RegisterOf(line, name);
                    // With a count of 2, "#define sLight2Color c[18]" becomes "#define
                    // sLight2Color vec4(0.0, 0.0, 0.0, c[18].w)". The name is read back from the
                    // line, so colours and specular colours share this code.
                    out += "#define " + std::string(name) + " vec4(0.0, 0.0, 0.0, c[" +
                           std::to_string(define->mRegister) + "].w)";
                    return true;
                }
        return false;
    });
}
