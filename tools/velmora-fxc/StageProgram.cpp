/*
 * Turns the lines of an effect source into the GLSL text and parameter locations of one shader
 * stage. StageLines classifies the lines once; MakeStageProgram then runs over them for a given
 * stage with a mask of the lines that apply. It collects and checks the uniforms, sorts them,
 * hands out registers and sampler stages as macros, and writes those macros ahead of the source
 * lines. The entries of mLines and the mask share one index, which error messages report counted
 * from 1.
 */
#include "StageProgram.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "Platform/gfx/GfxSamplerState.h"
#include "render/buffers/Z6VertexComponent.h"
#include "render/effects/parameters/ShaderParameterGroups.h"
#include "render/effects/parameters/ShaderParameters.h"

namespace {

// The group an id's registers are uploaded with; 8 when it is in none.
int GroupOf(int id)
{
    for (int group = 0; group < kParameterGroupCount; ++group)
        if (GetParameterGroup(group).Contains(id))
            return group;
    return kParameterGroupCount;
}

bool TypeFits(const std::string& glslType, ShaderParameterType type)
{
    switch (type) {
    case eShaderFloat: return glslType == "float";
    case eShaderFloat4: return glslType == "vec4";
    case eShaderFloat4x4: return glslType == "mat4";
    case eShaderTexture: return glslType == "sampler2D" || glslType == "samplerCube" || glslType == "sampler3D";
    case eShaderUnknown: break;
    }
    return false;
}

// The vertex component an attribute location macro stands for, -1 for none.
int ComponentOf(const std::string& location)
{
    // Macro names and slots are numbered differently: TEXCOORD1 is the vertex alpha slot, so
    // TEXCOORD2 maps to eSlotTexCoord1 and TEXCOORD3 to eSlotTexCoord2.
    static const std::pair<const char*, int> kComponents[] = {
        {"POSITION", eSlotPosition},
        {"TEXCOORD0", eSlotTexCoord0},
        {"NORMAL", eSlotNormal},
        {"BLENDWEIGHT", eSlotBlendWeight},
        {"BLENDINDICES", eSlotBlendIndex},
        {"TEXCOORD1", eSlotVertexAlpha},
        {"COLOR0", eSlotColor},
        {"TANGENT", eSlotTangent},
        {"TEXCOORD2", eSlotTexCoord1},
        {"TEXCOORD3", eSlotTexCoord2},
    };
    for (const auto& [name, component] : kComponents)
        if (location == name)
            return component;
    return -1;
}

// The words and punctuation of a line, without its comment.
std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    const std::string text = line.substr(0, line.find("//"));
    for (size_t i = 0; i < text.size();) {
        // The character tests need a value in unsigned char range; a negative char from a
        // non-ASCII byte would be undefined behaviour.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (std::isalnum(c) || c == '_') {
            size_t end = i;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            tokens.push_back(text.substr(i, end - i));
            i = end;
        } else {
            // Punctuation is split into single characters, so "uniform vec4 NAME[4];" gives seven
            // tokens, the count the array form is recognised by.
            tokens.push_back(std::string(1, text[i++]));
        }
    }
    return tokens;
}

// A line without its comment and the blanks around it.
std::string Stripped(const std::string& line)
{
    const std::string code = line.substr(0, line.find("//"));
    const size_t first = code.find_first_not_of(" \t");
    // For a blank or comment-only line, substr would throw with npos as its start.
    if (first == std::string::npos)
        return std::string();
    return code.substr(first, code.find_last_not_of(" \t") + 1 - first);
}

} // namespace

StageLines::StageLines(const std::vector<std::string>& lines)
{
    mLines.reserve(lines.size());
    for (const std::string& text : lines) {
        Line& line = mLines.emplace_back();
        if (text.rfind("#pragma velmora_", 0) == 0) {
            // mText stays empty, so the line reaches the output only as a newline.
            line.mbPragma = true;
            continue;
        }
        line.mText = Stripped(text);
        const std::vector<std::string> t = Tokens(text);
        // "uniform TYPE NAME;" or "uniform TYPE NAME[N];"
        if (t.size() == 4 && t[0] == "uniform" && t[3] == ";") {
            line.mbUniform = true;
        } else if (t.size() == 7 && t[0] == "uniform" && t[3] == "[" && t[5] == "]" && t[6] == ";" &&
                   std::isdigit(static_cast<unsigned char>(t[4][0]))) {
            line.mbUniform = true;
            line.mElements = std::atoi(t[4].c_str());
        }
        if (line.mbUniform) {
            line.mType = t[1];
            line.mName = t[2];
            // Looked up once here rather than per variant; an unknown name is reported only by a
            // stage that keeps the line.
            line.mParameter = FindParameterId(line.mName);
            continue;
        }
        static const std::string kPrefix = "VELMORA_LOC_";
        if (t.size() >= 7 && t[0] == "layout" && t[1] == "(" && t[2] == "location" && t[3] == "=" && t[5] == ")" &&
            t[6] == "in" && t[4].rfind(kPrefix, 0) == 0)
            line.mInput = t[4].substr(kPrefix.size());
    }
}

// The first pass checks the kept lines, the second places the parameters in sorted order. `kept`
// needs an entry for every source line, and after a failure `out` may be partly filled.
bool MakeStageProgram(GfxShaderKind kind, const StageLines& source, const std::vector<bool>& kept, int platform,
                      StageProgram& out, std::string& error)
{
    out = StageProgram();
    struct Declared {
        int mId;
        int mLine;
    };
    std::vector<Declared> declared;
    const std::vector<StageLines::Line>& lines = source.mLines;
    std::vector<bool> cleared(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines that do not apply are skipped unchecked, so an unknown uniform there is no error.
        if (!kept[i])
            continue;
        auto fail = [&](const std::string& cause) {
            error = std::to_string(i + 1) + ": " + cause;
            return false;
        };
        const StageLines::Line& line = lines[i];
        if (line.mbUniform) {
            const int id = line.mParameter;
            if (id < 0)
                return fail("\"" + line.mName + "\" is no shader parameter");
            // A non-array counts as one element here. The last test below also makes the form
            // match: NAME[1] is refused for a single-element parameter, because that one is read
            // without an index.
            const int elements = std::max(line.mElements, 1);
            if (!TypeFits(line.mType, GetShaderParameterType(id)) ||
                GetShaderParameterArrayCount(id, platform) != elements || (elements > 1) != (line.mElements > 0))
                return fail("\"" + line.mName + "\" is not a " + line.mType +
                            (line.mElements ? "[" + std::to_string(line.mElements) + "]" : ""));
            declared.push_back({id, int(i)});
        } else if (kind == eShaderVertex && !line.mInput.empty()) {
            const int component = ComponentOf(line.mInput);
            if (component < 0)
                return fail("the engine has no vertex component for VELMORA_LOC_" + line.mInput);
            out.mStreamFlags |= 1u << component;
        }
    }
    // Group by group, then by id, so every group is one range of registers.
    std::vector<Declared> order = declared;
    // Stable, so of two declarations with the same id the later source line comes second and is
    // the one reported as declared twice.
    std::stable_sort(order.begin(), order.end(), [](const Declared& a, const Declared& b) {
        return std::make_pair(GroupOf(a.mId), a.mId) < std::make_pair(GroupOf(b.mId), b.mId);
    });
    uint32_t nextRegister = 0;
    // Vertex samplers are numbered from kGfxVertexSampler0, pixel samplers from 0; lastStage is
    // one past the last usable number.
    uint32_t nextStage = kind == eShaderVertex ? kGfxVertexSampler0 : 0;
    const uint32_t lastStage = kind == eShaderVertex ? kGfxVertexSampler0 + kGfxVertexSamplers : kGfxSamplerStages;
    std::string defines;
    for (const Declared& d : order) {
        const std::string name = GetShaderParameterName(d.mId);
        auto fail = [&](const std::string& cause) {
            error = std::to_string(d.mLine + 1) + ": " + cause;
            return false;
        };
        if (std::any_of(out.mLocations.begin(), out.mLocations.end(),
                        [&](const StageProgram::Location& l) { return l.mParameter == d.mId; }))
            return fail("\"" + name + "\" is declared twice");
        if (IsTextureParameter(d.mId)) {
            // The declaration stays; the name becomes the stage's sampler.
            if (nextStage >= lastStage)
                return fail("more textures than sampler stages");
            defines += "#define " + name + " s" + std::to_string(nextStage) + "\n";
            out.mLocations.push_back({d.mId, int32_t(nextStage++)});
            continue;
        }
        const uint32_t count = ParameterRegisterCount(d.mId, platform);
        // Checked before the parameter is placed; ending exactly at the limit is allowed.
        if (nextRegister + count > kGfxShaderConstantRegisters)
            return fail("more constants than registers");
        auto reg = [&](uint32_t k) { return "c[" + std::to_string(nextRegister + k) + "]"; };
        // With nextRegister at 5, a float reads c[5].x, an array's NAME(i) reads c[5 + (i)] and a
        // matrix takes c[5] to c[8]. Textures were handled above and TypeFits refused unknown
        // types, so the default case is a matrix.
        switch (GetShaderParameterType(d.mId)) {
        case eShaderFloat: defines += "#define " + name + " " + reg(0) + ".x\n"; break;
        case eShaderFloat4:
            // An array is read as NAME(i).
            if (count > 1)
                defines += "#define " + name + "(i) c[" + std::to_string(nextRegister) + " + (i)]\n";
            else
                defines += "#define " + name + " " + reg(0) + "\n";
            break;
        default:
            defines += "#define " + name + " mat4(" + reg(0) + ", " + reg(1) + ", " + reg(2) + ", " + reg(3) + ")\n";
            break;
        }
        // The declaration must leave the text: the macro would turn its name into a c[...]
        // expression and break the line.
        cleared[size_t(d.mLine)] = true;
        out.mLocations.push_back({d.mId, int32_t(nextRegister)});
        nextRegister += count;
    }
    std::string text = "#version 330 core\n#pragma velmora_shader ";
    text += kind == eShaderVertex ? "vs_3_0\n" : "ps_3_0\n";
    if (nextRegister > 0)
        text += kind == eShaderVertex ? "layout(std140) uniform VertexConstants { vec4 c[512]; };\n"
                                      : "layout(std140) uniform PixelConstants { vec4 c[512]; };\n";
    // Errors name the lines of the effect's source. Comments and indentation
    // go: every variant of every binary stores its own copy of the text.
    text += defines + "#line 1\n";
    // Each source line yields one newline, whether written, dropped or cleared, which keeps the
    // numbering set by the #line directive in step.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (kept[i] && !cleared[i])
            text += lines[i].mText;
        text += '\n';
    }
    out.mText = text;
    // Placement followed group order, while the finished list is ordered by id. Duplicate ids were
    // refused above, so the order is unambiguous.
    std::sort(
        out.mLocations.begin(), out.mLocations.end(),
        [](const StageProgram::Location& a, const StageProgram::Location& b) { return a.mParameter < b.mParameter; });
    return true;
}
