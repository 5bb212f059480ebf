/*
 * Assembles the GLSL text of vertex and pixel programs from fixed pieces around a program's own
 * body. Wrap puts the version, the device block, the stage's inputs and outputs and a few macros
 * in front, renames the body's main to velmora_main, and appends a real main that calls it and
 * then applies the device's adjustments. The two fixed-function programs pass through Wrap as
 * well, so they see the same block and tails. GLAttributeLocation gives C++ callers the numbers
 * that kLocations gives the shaders.
 */
#include "Platform/gfx/gl/GLShaderSource.h"

#include "Platform/gfx/GfxVertexElement.h"

namespace {

// Under std140 these members pack without gaps, and the buffer behind the block has to follow the
// same order: four vec4 fill bytes 0 to 63, the matrix starts at 64, the stages at 128 and the
// flags at 256, 272 bytes in all.
constexpr const char* kDeviceBlock = R"(layout(std140) uniform VelmoraDevice {
    vec4 velmora_PixelOffset; // xy: half a pixel in clip units
    vec4 velmora_AlphaTest;   // x: compare function, y: reference byte, z: on
    vec4 velmora_FogState;    // x: on
    vec4 velmora_FogColor;
    mat4 velmora_WorldViewProj;
    vec4 velmora_Stages[8];   // per stage: (colour op, arg1, arg2, alpha op), (alpha arg1, arg2, texture bound, -)
    vec4 velmora_FixedFlags;  // x: the vertices carry a colour
};
)";

// These numbers must agree with GLAttributeLocation, or a vertex stream would feed the wrong
// input.
constexpr const char* kLocations = R"(#define VELMORA_LOC_POSITION 0
#define VELMORA_LOC_BLENDWEIGHT 1
#define VELMORA_LOC_BLENDINDICES 2
#define VELMORA_LOC_NORMAL 3
#define VELMORA_LOC_TEXCOORD0 4
#define VELMORA_LOC_TEXCOORD1 5
#define VELMORA_LOC_TEXCOORD2 6
#define VELMORA_LOC_TEXCOORD3 7
#define VELMORA_LOC_TEXCOORD4 8
#define VELMORA_LOC_TEXCOORD5 9
#define VELMORA_LOC_TEXCOORD6 10
#define VELMORA_LOC_TEXCOORD7 11
#define VELMORA_LOC_TANGENT 12
#define VELMORA_LOC_BINORMAL 13
#define VELMORA_LOC_COLOR0 14
#define VELMORA_LOC_COLOR1 15
)";

// The #undef gives the name main back, so this one becomes the entry point. The offset is
// multiplied by w because the division by w follows: with w = 4 an offset of 0.01 adds 0.04, which
// is 0.01 again after the division.
constexpr const char* kVertexMain = R"(
#undef main
void main()
{
    velmora_FogFactor = 1.0;
    velmora_main();
    // Pixel centres lie on whole coordinates, as the engine draws them.
    gl_Position.xy += velmora_PixelOffset.xy * gl_Position.w;
}
)";

// The text ends inside main: Wrap appends the chosen tails and then the closing brace. A compare
// function outside 1 to 7 passes every pixel.
constexpr const char* kPixelMainStart = R"(
#undef main
bool velmora_Passes(int func, float value, float reference)
{
    switch (func) {
    case 1: return false;
    case 2: return value < reference;
    case 3: return value == reference;
    case 4: return value <= reference;
    case 5: return value > reference;
    case 6: return value != reference;
    case 7: return value >= reference;
    }
    return true;
}
void main()
{
    velmora_main();
)";

// Alpha is rounded to a whole byte before the comparison, so that the equality functions can match
// the reference: 0.5 becomes floor(127.5 + 0.5) = 128.
constexpr const char* kAlphaTestTail = R"(    if (velmora_AlphaTest.z != 0.0 &&
        !velmora_Passes(int(velmora_AlphaTest.x), floor(clamp(oC0.a, 0.0, 1.0) * 255.0 + 0.5), velmora_AlphaTest.y))
        discard;
)";

// A factor of 1 keeps the program's colour and 0 gives the pure fog colour; alpha stays as it was.
constexpr const char* kFogTail = R"(    if (velmora_FogState.x != 0.0)
        oC0.rgb = mix(velmora_FogColor.rgb, oC0.rgb, clamp(velmora_FogFactor, 0.0, 1.0));
)";

} // namespace

namespace GLShaderSource {

std::string Wrap(GfxShaderKind kind, std::string_view text, unsigned pixelTails)
{
    // The program's own #version stays first when it asks for 330 or more;
    // its line is blanked so that line numbers in errors still match.
    std::string version = "#version 330 core";
    std::string body(text);
    size_t at = body.find("#version");
    // Only the first "#version" in the text is looked at, and it counts only at the start of a
    // line.
    if (at != std::string::npos && (at == 0 || body[at - 1] == '\n')) {
        size_t end = body.find('\n', at);
        std::string line = body.substr(at, end == std::string::npos ? std::string::npos : end - at);
        int number = 0;
        // Gathers the digits of the line into one number, so "#version 330 core" gives 330. A
        // lower number, such as 120, leaves the default version in place.
        for (char c : line)
            if (c >= '0' && c <= '9')
                number = number * 10 + (c - '0');
        if (number >= 330)
            version = line;
        body.replace(at, line.size(), line.size(), ' ');
    }
    std::string out = version + "\n";
    out += kDeviceBlock;
    if (kind == eShaderVertex) {
        out += kLocations;
        out += "out float velmora_FogFactor;\n";
    } else {
        // The name and type must match the vertex stage's output, since the two are linked by
        // name.
        out += "in float velmora_FogFactor;\n";
        out += "layout(location = 0) out vec4 oC0;\nlayout(location = 1) out vec4 oC1;\n"
               "layout(location = 2) out vec4 oC2;\nlayout(location = 3) out vec4 oC3;\n";
    }
    // Both register files are named c; a program holds one name per block member.
    out += kind == eShaderVertex ? "#define c velmora_VertexRegisters\n" : "#define c velmora_PixelRegisters\n";
    out += "#define main velmora_main\n#line 1\n";
    out += body;
    // The leading line break ends a body whose last line has none; a directive has to start on its
    // own line.
    out += "\n#undef c\n";
    if (kind == eShaderVertex)
        return out + kVertexMain;
    out += kPixelMainStart;
    // A cleared bit leaves the tail's text out altogether, so a program without the alpha test
    // contains no discard from the device.
    if (pixelTails & kTailAlphaTest)
        out += kAlphaTestTail;
    if (pixelTails & kTailFog)
        out += kFogTail;
    out += "}\n";
    return out;
}

// The body has no #version and so gets 330 core. Vertices without a colour are drawn as white, and
// the outputs oD0 and oT0 carry the names the fixed pixel program reads.
std::string FixedVertexShader()
{
    return Wrap(eShaderVertex, R"(
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_COLOR0) in vec4 aColor;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
out vec4 oD0;
out vec4 oT0;
void main()
{
    gl_Position = velmora_WorldViewProj * vec4(aPosition, 1.0);
    oD0 = velmora_FixedFlags.x != 0.0 ? aColor : vec4(1.0);
    oT0 = vec4(aTexCoord, 0.0, 1.0);
}
)");
}

// Runs up to four texture stages, each combining the result so far with its texel; colour op 1
// ends the chain, while alpha op 1 keeps the current alpha. Each stage reads two vec4s, so stage 3
// uses entries 6 and 7, the last of velmora_Stages. With op 4, a texel and the current colour as
// arguments are multiplied. The samplers are picked by comparisons because GLSL 3.30 indexes
// sampler arrays only with constant expressions.
std::string FixedPixelShader(unsigned pixelTails)
{
    return Wrap(eShaderPixel, R"(
in vec4 oD0;
in vec4 oT0;
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
vec4 Arg(float which, vec4 current, vec4 texel)
{
    return which == 0.0 ? oD0 : which == 1.0 ? current : texel;
}
vec4 Combine(float op, vec4 a, vec4 b)
{
    if (op == 2.0) return a;
    if (op == 3.0) return b;
    if (op == 4.0) return a * b;
    if (op == 5.0) return clamp(a * b * 2.0, 0.0, 1.0);
    if (op == 7.0) return clamp(a + b, 0.0, 1.0);
    if (op == 17.0) return clamp(vec4(a.rgb + a.a * b.rgb, a.a), 0.0, 1.0);
    return a;
}
void main()
{
    vec4 current = oD0;
    for (int stage = 0; stage < 4; ++stage) {
        vec4 ops = velmora_Stages[stage * 2];
        vec4 alphaArgs = velmora_Stages[stage * 2 + 1];
        if (ops.x == 1.0)
            break;
        // A stage without a texture reads opaque white.
        vec4 texel = vec4(1.0);
        if (alphaArgs.z != 0.0)
            texel = stage == 0   ? texture(s0, oT0.xy)
                    : stage == 1 ? texture(s1, oT0.xy)
                    : stage == 2 ? texture(s2, oT0.xy)
                                 : texture(s3, oT0.xy);
        vec4 colour = Combine(ops.x, Arg(ops.y, current, texel), Arg(ops.z, current, texel));
        vec4 alpha = ops.w == 1.0 ? current : Combine(ops.w, Arg(alphaArgs.x, current, texel), Arg(alphaArgs.y, current, texel));
        current = vec4(colour.rgb, alpha.a);
    }
    oC0 = current;
}
)",
                pixelTails);
}

} // namespace GLShaderSource

int GLAttributeLocation(unsigned usage, unsigned usageIndex)
{
    switch (usage) {
    case eDeclUsagePosition: return usageIndex == 0 ? 0 : -1;
    case eDeclUsageBlendWeight: return usageIndex == 0 ? 1 : -1;
    case eDeclUsageBlendIndices: return usageIndex == 0 ? 2 : -1;
    case eDeclUsageNormal: return usageIndex == 0 ? 3 : -1;
    // Index 7 gives location 11; the bound keeps index 8 from landing on 12, which belongs to the
    // tangent.
    case eDeclUsageTexCoord: return usageIndex < 8 ? int(4 + usageIndex) : -1;
    case eDeclUsageTangent: return usageIndex == 0 ? 12 : -1;
    case eDeclUsageBinormal: return usageIndex == 0 ? 13 : -1;
    case eDeclUsageColor: return usageIndex < 2 ? int(14 + usageIndex) : -1;
    }
    return -1;
}
