#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/gfx/GfxShaderCode.h"

namespace {

struct VersionCase {
    GfxShaderLanguage mLanguage;
    std::string mCode;
    bool mbFound;
    GfxShaderKind mKind;
    GfxShaderVersion mVersion;
};

// The string is sized to four bytes up front, so zero bytes inside the token are kept as content.
std::string Token(uint32_t token)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &token, 4);
    return bytes;
}

TEST(GfxShaderCodeTest, ReadsTheVersionEachFormDeclares)
{
    const VersionCase cases[] = {
        {eShaderBytecode, Token(0xFFFE0300) + "rest", true, eShaderVertex, MakeShaderVersion(3, 0)},
        {eShaderBytecode, Token(0xFFFF0104), true, eShaderPixel, MakeShaderVersion(1, 4)},
        {eShaderBytecode, Token(0x12340300), false, eShaderVertex, 0},
        {eShaderBytecode, "ab", false, eShaderVertex, 0},
        {eShaderGlsl, "#version 330 core\n#pragma velmora_shader ps_2_0\nvoid main() {}\n", true, eShaderPixel,
         MakeShaderVersion(2, 0)},
        {eShaderGlsl, "  #pragma velmora_shader\tvs_1_1\r\n", true, eShaderVertex, MakeShaderVersion(1, 1)},
        {eShaderGlsl, "#version 330 core\nvoid main() {}\n", false, eShaderVertex, 0},
        {eShaderGlsl, "#pragma velmora_shaderx vs_3_0\n", false, eShaderVertex, 0},
        {eShaderGlsl, "#pragma velmora_shader gs_3_0\n", false, eShaderVertex, 0},
        {eShaderGlsl, "#pragma velmora_shader vs_30\n", false, eShaderVertex, 0},
    };
    for (const VersionCase& c : cases) {
        GfxShaderCode code{c.mLanguage, c.mCode.data(), uint32_t(c.mCode.size())};
        GfxShaderKind kind = eShaderVertex;
        GfxShaderVersion version = 0;
        SCOPED_TRACE(c.mCode);
        ASSERT_EQ(GetShaderVersion(code, kind, version), c.mbFound);
        // For refused code only the return value is checked.
        if (c.mbFound) {
            EXPECT_EQ(kind, c.mKind);
            EXPECT_EQ(version, c.mVersion);
        }
    }
}

} // namespace
