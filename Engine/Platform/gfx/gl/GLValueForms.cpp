/*
 * Finds the listed uniforms that a pixel program defines on constant registers, and rewrites those
 * defines as literals. The constructor scans the text once and records line, register and value;
 * Holding compares the records with register contents and returns a mask, and Specialise takes
 * such a mask and replaces the recorded lines. Bit i stands for mValues[i] in both. Specialise
 * finds its lines by number, so its text must have the same lines as the one given to the
 * constructor.
 */
#include "Platform/gfx/gl/GLValueForms.h"

#include <charconv>

#include "Platform/gfx/GfxShaderCode.h"
#include "Platform/gfx/gl/GLSourceLines.h"

namespace {

struct Listed {
    const char* mpName;
    // Must be the same number as mpLiteral: Holding tests this one and Specialise writes the
    // other.
    float mValue;
    const char* mpLiteral; // the value as GLSL reads it, exactly
};

// The levels effect raises each channel to 1 / levelsIntensity: at 1 the
// power is the channel itself, which the compiler then uses as it is.
constexpr Listed kListed[] = {
    {"levelsIntensity", 1.0f, "1.0"},
};

// "#define NAME c[K]" or "#define NAME c[K].x" (any one component): the
// name, register and component (-1: the whole register); false otherwise.
bool ParseDefine(std::string_view line, std::string_view& name, int& reg, int& component)
{
    constexpr std::string_view kDefine = "#define ";
    if (line.substr(0, kDefine.size()) != kDefine)
        return false;
    line.remove_prefix(kDefine.size());
    const size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return false;
    name = line.substr(0, space);
    std::string_view value = line.substr(space + 1);
    component = -1;
    // "c[12].x" gives component 0 and leaves "c[12]". A swizzle such as ".xy" has no dot in this
    // place and fails the bracket test below.
    if (value.size() >= 2 && value[value.size() - 2] == '.') {
        constexpr std::string_view kComponents = "xyzw";
        const size_t at = kComponents.find(value.back());
        if (at == std::string_view::npos)
            return false;
        component = int(at);
        value.remove_suffix(2);
    }
    if (value.size() < 4 || value.substr(0, 2) != "c[" || value.back() != ']')
        return false;
    // Keeps what is between the brackets: "c[12]" has 5 characters, so 2 are taken from position
    // 2, "12".
    value = value.substr(2, value.size() - 3);
    reg = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), reg);
    // The number must fill the brackets, so "c[1+2]" is refused. The range check matters because
    // Holding indexes the registers with this value unchecked.
    return error == std::errc() && end == value.data() + value.size() && reg >= 0 &&
           reg < int(kGfxShaderConstantRegisters);
}

} // namespace

GLValueForms::GLValueForms(std::string_view text)
{
    size_t lineNumber = 0;
    for (size_t at = 0; at < text.size() && int(mValues.size()) < kMaxValues; ++lineNumber) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view name;
        int reg = -1, component = -1;
        const bool parsed = ParseDefine(text.substr(at, end - at), name, reg, component);
        // Moves on before any continue, so a line that does not parse is still passed and counted.
        at = end + 1;
        if (!parsed)
            continue;
        for (const Listed& listed : kListed)
            if (name == listed.mpName) {
                Value value;
                value.mLine = lineNumber;
                value.mRegister = reg;
                value.mbWholeRegister = component < 0;
                value.mComponent = component < 0 ? 0 : component;
                value.mValue = listed.mValue;
                value.mpLiteral = listed.mpLiteral;
                value.mName = name;
                mValues.push_back(value);
            }
    }
}

unsigned GLValueForms::Holding(const float (*registers)[4]) const
{
    unsigned holding = 0;
    for (size_t i = 0; i < mValues.size(); ++i) {
        const Value& v = mValues[i];
        const float* r = registers[v.mRegister];
        // A whole register read as a number would be a vector: every component must hold it.
        const bool held = v.mbWholeRegister
                              ? r[0] == v.mValue && r[1] == v.mValue && r[2] == v.mValue && r[3] == v.mValue
                              : r[v.mComponent] == v.mValue;
        if (held)
            holding |= 1u << i;
    }
    return holding;
}

std::string GLValueForms::Specialise(std::string_view text, unsigned values) const
{
    // With its bit set, "#define levelsIntensity c[12].x" becomes "#define levelsIntensity 1.0",
    // and a define of the whole register becomes vec4(1.0) to stay a vector. A mask of 0 returns
    // the text unchanged.
    return RewriteSourceLines(text, [&](size_t lineNumber, std::string_view, std::string& out) {
        const Value* replaced = nullptr;
        for (size_t i = 0; i < mValues.size(); ++i)
            if ((values & (1u << i)) && mValues[i].mLine == lineNumber)
                replaced = &mValues[i];
        if (!replaced)
            return false;
        if (replaced->mbWholeRegister)
            out += "#define " + replaced->mName + " vec4(" + replaced->mpLiteral + ")";
        else
            out += "#define " + replaced->mName + " " + replaced->mpLiteral;
        return true;
    });
}
