#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Platform/gfx/GfxShaderCode.h"
#include "Platform/gfx/gl/GLValueForms.h"

namespace {

// The levels effect's pixel program as the effect compiler writes it: its
// scalars on the x of a register each.
const char* kLevelsProgram = R"(#version 330 core
#pragma velmora_shader ps_3_0
layout(std140) uniform PixelConstants { vec4 c[512]; };
#define levelsWhite c[0].x
#define levelsBlack c[1].x
#define levelsIntensity c[2].x
#define sRenderTargetMap s0
#line 1
void main() { oC0 = vec4(pow(vec3(levelsBlack), vec3(1.0 / levelsIntensity)), levelsWhite); }
)";

struct Registers {
    float mValues[kGfxShaderConstantRegisters][4] = {};
};

} // namespace

// Only the listed uniforms, defined on a register or one component of one.
TEST(GLValueFormsTest, OnlyListedUniformsOnARegisterQualify)
{
    EXPECT_TRUE(GLValueForms(kLevelsProgram).Any());
    EXPECT_FALSE(GLValueForms("#define levelsWhite c[0].x\n#define levelsBlack c[1].x\n").Any());
    EXPECT_FALSE(GLValueForms("#define levelsIntensity c[x].x\n").Any());
    EXPECT_FALSE(GLValueForms("#define levelsIntensity c[2].q\n").Any());
    EXPECT_FALSE(GLValueForms("#define levelsIntensity c[512].x\n").Any());
    EXPECT_FALSE(GLValueForms("#define levelsIntensityScale c[2].x\n").Any());
    EXPECT_FALSE(GLValueForms("uniform float levelsIntensity;\n").Any());
    EXPECT_TRUE(GLValueForms("#define levelsIntensity c[7]\n").Any());
}

// A uniform holds its value only when the register (its component, or every
// component of a whole register) is exactly that value.
TEST(GLValueFormsTest, HoldingComparesTheValueExactly)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GLValueForms levels(kLevelsProgram);
    const GLValueForms whole("#define levelsIntensity c[7]\n");
    struct Case {
        float mX, mOther;
        unsigned mComponent, mWhole;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1, 1},       {1.0f, 0.0f, 1, 0}, {1.0000001f, 1.0f, 0, 0},
        {0.9999999f, 1.0f, 0, 0}, {0.0f, 1.0f, 0, 0}, {nan, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        Registers r;
        r.mValues[2][0] = c.mX;
        r.mValues[2][1] = r.mValues[2][2] = r.mValues[2][3] = c.mOther;
        r.mValues[7][0] = c.mX;
        r.mValues[7][1] = r.mValues[7][2] = r.mValues[7][3] = c.mOther;
        EXPECT_EQ(levels.Holding(r.mValues), c.mComponent) << c.mX << " " << c.mOther;
        EXPECT_EQ(whole.Holding(r.mValues), c.mWhole) << c.mX << " " << c.mOther;
    }
}

// A form defines the held uniform as its value, line for line; no bits: the text as it is.
TEST(GLValueFormsTest, AFormDefinesTheUniformAsItsValueLineForLine)
{
    const GLValueForms levels(kLevelsProgram);
    const std::string original = kLevelsProgram;
    EXPECT_EQ(levels.Specialise(original, 0), original);
    std::string expected = original;
    expected.replace(expected.find("#define levelsIntensity c[2].x"), 30, "#define levelsIntensity 1.0");
    EXPECT_EQ(levels.Specialise(original, 1), expected);
    EXPECT_EQ(GLValueForms("#define levelsIntensity c[7]\nx\n").Specialise("#define levelsIntensity c[7]\nx\n", 1),
              "#define levelsIntensity vec4(1.0)\nx\n");
}
