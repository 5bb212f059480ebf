#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Platform/gfx/GfxShaderCode.h"
#include "Platform/gfx/gl/GLLightSlots.h"

namespace {

// A lit pixel program as the effect compiler writes it: the slot colours at
// 10..13, slot 0's specular at 14, the packed positions at 2..4, the eye at 5.
const char* kLitProgram = R"(#version 330 core
#pragma velmora_shader ps_3_0
layout(std140) uniform PixelConstants { vec4 c[512]; };
#define sCameraPosition c[5]
#define sLightPositionX c[2]
#define sLightPositionY c[3]
#define sLightPositionZ c[4]
#define sLight0Color c[10]
#define sLight1Color c[11]
#define sLight2Color c[12]
#define sLight3Color c[13]
#define sLight0SpecularColor c[14]
#line 1
void main() { oC0 = sLight0Color + sLight1Color + sLight2Color + sLight3Color + sLight0SpecularColor; }
)";

struct Registers {
    float mValues[kGfxShaderConstantRegisters][4] = {};
    void Set(int reg, float r, float g, float b, float a = 1.0f)
    {
        mValues[reg][0] = r;
        mValues[reg][1] = g;
        mValues[reg][2] = b;
        mValues[reg][3] = a;
    }
};

TEST(GLLightSlotsTest, ProgramsWithoutTheFourSlotColoursAreNotLit)
{
    EXPECT_TRUE(GLLightSlots(kLitProgram).IsLit());
    std::string threeSlots = kLitProgram;
    threeSlots.erase(threeSlots.find("#define sLight3Color c[13]\n"), 27);
    EXPECT_FALSE(GLLightSlots(threeSlots).IsLit());
    EXPECT_FALSE(GLLightSlots("#define sLight0Color c[x]\n").IsLit());
}

// The slots needed: one past the last slot whose diffuse or (declared)
// specular colour is not black; alpha alone lights nothing; every slot when a
// register the skipped slots' terms read is not finite or not moderate.
TEST(GLLightSlotsTest, SlotsNeededFollowTheLastLitSlot)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* mpName;
        int mRegister;
        float mValue[4];
        int mNeeded;
    };
    const Case cases[] = {
        {"all dark", 0, {0, 0, 0, 0}, 0},
        {"alpha only", 10, {0, 0, 0, 1}, 0},
        {"slot 0", 10, {0.5f, 0, 0, 1}, 1},
        {"slot 2, blue", 12, {0, 0, 0.25f, 1}, 3},
        {"slot 3", 13, {1, 1, 1, 1}, 4},
        {"a negative colour", 11, {-0.5f, 0, 0, 1}, 2},
        {"slot 0 specular only", 14, {0, 0.1f, 0, 1}, 1},
        {"an undeclared register", 15, {1, 1, 1, 1}, 0},
        {"a position not a number", 2, {0, 0, nan, 0}, 4},
        {"an endless position", 3, {inf, 0, 0, 0}, 4},
        {"a far eye", 5, {0, 2e18f, 0, 1}, 4},
        {"a moderate eye", 5, {0, 1e6f, 0, 1}, 0},
    };
    const GLLightSlots slots(kLitProgram);
    for (const Case& c : cases) {
        Registers registers;
        std::copy(c.mValue, c.mValue + 4, registers.mValues[c.mRegister]);
        EXPECT_EQ(slots.SlotsNeeded(registers.mValues), c.mNeeded) << c.mpName;
    }
    Registers twoLit;
    twoLit.Set(10, 1, 0, 0);
    twoLit.Set(11, 0, 1, 0);
    EXPECT_EQ(slots.SlotsNeeded(twoLit.mValues), 2);
    twoLit.Set(4, 0, 0, -inf);
    EXPECT_EQ(slots.SlotsNeeded(twoLit.mValues), 4);
}

// A form reads the colours of the slots from its count on as black (their
// alpha still the register's) and is otherwise the same text, line for line.
TEST(GLLightSlotsTest, AFormReadsTheSkippedSlotsAsBlackLineForLine)
{
    const GLLightSlots slots(kLitProgram);
    const std::string original = kLitProgram;
    const std::string one = slots.Specialise(original, 1);
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), std::count(original.begin(), original.end(), '\n'));
    EXPECT_NE(one.find("#define sLight0Color c[10]\n"), std::string::npos);
    EXPECT_NE(one.find("#define sLight0SpecularColor c[14]\n"), std::string::npos);
    EXPECT_NE(one.find("#define sLight1Color vec4(0.0, 0.0, 0.0, c[11].w)\n"), std::string::npos);
    EXPECT_NE(one.find("#define sLight3Color vec4(0.0, 0.0, 0.0, c[13].w)\n"), std::string::npos);
    const std::string none = slots.Specialise(original, 0);
    EXPECT_NE(none.find("#define sLight0SpecularColor vec4(0.0, 0.0, 0.0, c[14].w)\n"), std::string::npos);
    EXPECT_EQ(slots.Specialise(original, GLLightSlots::kSlots), original);
}

} // namespace
