#include "StageProgram.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "Platform/gfx/GfxSamplerState.h"
#include "render/buffers/Z6VertexComponent.h"
#include "render/effects/ShaderParameterGroups.h"
#include "render/effects/ShaderParameters.h"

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
            tokens.push_back(std::string(1, text[i++]));
        }
    }
    return tokens;
}

struct Uniform {
    std::string mType, mName;
    int mElements = 0; // 0: not an array
};

// "uniform TYPE NAME;" or "uniform TYPE NAME[N];"
bool ReadUniform(const std::vector<std::string>& t, Uniform& u)
{
    if (t.size() == 4 && t[0] == "uniform" && t[3] == ";") {
        u = {t[1], t[2], 0};
        return true;
    }
    if (t.size() == 7 && t[0] == "uniform" && t[3] == "[" && t[5] == "]" && t[6] == ";" &&
        std::isdigit(static_cast<unsigned char>(t[4][0]))) {
        u = {t[1], t[2], std::atoi(t[4].c_str())};
        return true;
    }
    return false;
}

// "layout(location = VELMORA_LOC_X) in ...": X, or "" for another line.
std::string ReadInput(const std::vector<std::string>& t)
{
    static const std::string kPrefix = "VELMORA_LOC_";
    if (t.size() >= 7 && t[0] == "layout" && t[1] == "(" && t[2] == "location" && t[3] == "=" && t[5] == ")" &&
        t[6] == "in" && t[4].rfind(kPrefix, 0) == 0)
        return t[4].substr(kPrefix.size());
    return std::string();
}

} // namespace

bool MakeStageProgram(GfxShaderKind kind, const std::string& resolved, int platform, StageProgram& out,
                      std::string& error)
{
    out = StageProgram();
    struct Declared {
        int mId;
        int mLine;
    };
    std::vector<Declared> declared;
    std::vector<std::string> lines;
    {
        std::istringstream in(resolved);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        auto fail = [&](const std::string& cause) {
            error = std::to_string(i + 1) + ": " + cause;
            return false;
        };
        const std::vector<std::string> tokens = Tokens(lines[i]);
        Uniform uniform;
        if (lines[i].rfind("#pragma velmora_", 0) == 0) {
            lines[i].clear();
        } else if (ReadUniform(tokens, uniform)) {
            const int id = FindParameterId(uniform.mName);
            if (id < 0)
                return fail("\"" + uniform.mName + "\" is no shader parameter");
            const int elements = std::max(uniform.mElements, 1);
            if (!TypeFits(uniform.mType, GetShaderParameterType(id)) ||
                GetShaderParameterArrayCount(id, platform) != elements || (elements > 1) != (uniform.mElements > 0))
                return fail("\"" + uniform.mName + "\" is not a " + uniform.mType +
                            (uniform.mElements ? "[" + std::to_string(uniform.mElements) + "]" : ""));
            declared.push_back({id, int(i)});
        } else if (kind == eShaderVertex && !ReadInput(tokens).empty()) {
            const std::string input = ReadInput(tokens);
            const int component = ComponentOf(input);
            if (component < 0)
                return fail("the engine has no vertex component for VELMORA_LOC_" + input);
            out.mStreamFlags |= 1u << component;
        }
    }
    // Group by group, then by id, so every group is one range of registers.
    std::vector<Declared> order = declared;
    std::stable_sort(order.begin(), order.end(), [](const Declared& a, const Declared& b) {
        return std::make_pair(GroupOf(a.mId), a.mId) < std::make_pair(GroupOf(b.mId), b.mId);
    });
    uint32_t nextRegister = 0;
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
        if (nextRegister + count > kGfxShaderConstantRegisters)
            return fail("more constants than registers");
        auto reg = [&](uint32_t k) { return "c[" + std::to_string(nextRegister + k) + "]"; };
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
        lines[size_t(d.mLine)].clear();
        out.mLocations.push_back({d.mId, int32_t(nextRegister)});
        nextRegister += count;
    }
    std::string text = "#version 330 core\n#pragma velmora_shader ";
    text += kind == eShaderVertex ? "vs_3_0\n" : "ps_3_0\n";
    if (nextRegister > 0)
        text += kind == eShaderVertex ? "layout(std140) uniform VertexConstants { vec4 c[512]; };\n"
                                      : "layout(std140) uniform PixelConstants { vec4 c[512]; };\n";
    // Errors name the lines of the effect's source.
    text += defines + "#line 1\n";
    for (const std::string& line : lines)
        text += line + "\n";
    out.mText = text;
    std::sort(
        out.mLocations.begin(), out.mLocations.end(),
        [](const StageProgram::Location& a, const StageProgram::Location& b) { return a.mParameter < b.mParameter; });
    return true;
}
