/*
 * Pins the shader parameter table and the sets built over it: names, types, sizes, groups and
 * sub-groups, all reached through a small integer id. Hand-written rows check chosen ids and the
 * edges, while checksums over text listings of the whole tables catch edits the rows do not cover.
 * Ids outside the table are tried as well, and get a null name, an unknown type or a size of zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/checksum/CRC32.h"
#include "render/effects/parameters/ShaderParameterGroups.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"

namespace {

// Reduces a whole listing to one number, with the checksum starting from 0.
uint32_t Crc(const std::string& text)
{
    return CRC32(0, text.data(), text.size());
}

// One line per id: "id name type".
std::string ParameterListing()
{
    std::string text;
    for (int id = 0; id < kShaderParameterCount; ++id)
        text += std::to_string(id) + " " + GetShaderParameterName(id) + " " +
                std::to_string(GetShaderParameterType(id)) + "\n";
    return text;
}

// The words of every group, then of every sub-group.
std::string GroupListing()
{
    std::string text;
    auto add = [&](const Z6EffectParameters& set) {
        // Words are written in decimal, each followed by a space, with one line per set.
        for (int i = 0; i < Z6EffectParameters::kWordCount; ++i)
            text += std::to_string(set.Word(i)) + " ";
        text += "\n";
    };
    // The order of the sets is part of the checksum, so moving a group changes it even if its
    // contents stay the same.
    for (int g = 0; g < kParameterGroupCount; ++g)
        add(GetParameterGroup(g));
    for (int s = 0; s < kParameterSubGroupCount; ++s)
        add(GetParameterSubGroup(s));
    return text;
}

// Builds through Add, so an id outside the table would be dropped, and the order of the ids makes
// no difference.
Z6EffectParameters SetOf(std::initializer_list<int> ids)
{
    Z6EffectParameters set;
    for (int id : ids)
        set.Add(id);
    return set;
}

} // namespace

TEST(ShaderParametersTest, TableHasItsRowsFromEndToEnd)
{
    struct Row {
        int id;
        const char* name;
        ShaderParameterType type;
    };
    // The rows take in both ends of the table and some ids next to a change of type, such as 226
    // and 227.
    const Row rows[] = {
        {0, "sLightMinDistance", eShaderFloat4},     {1, "sLightInvDeltaDistance", eShaderFloat4},
        {6, "sLightSpot0Intensity", eShaderFloat},   {49, "sWorldMatrix", eShaderFloat4x4},
        {107, "sDiffuseMap", eShaderTexture},        {164, "sVelocityMapPrev", eShaderTexture},
        {180, "sFogColor", eShaderFloat4},           {204, "sBackgroundStrenght", eShaderFloat},
        {226, "sMotionBlurIntensity", eShaderFloat}, {227, "sSHParam", eShaderFloat4},
        {228, "sSkinningMatrices", eShaderFloat4},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(GetShaderParameterName(row.id), row.name) << row.id;
        EXPECT_EQ(GetShaderParameterType(row.id), row.type) << row.id;
    }
    EXPECT_EQ(kShaderParameterCount, 229);
    EXPECT_EQ(eShaderParam_sFogColor, 180);
    // 229 is the first id past the table.
    EXPECT_EQ(GetShaderParameterName(229), nullptr);
    EXPECT_EQ(GetShaderParameterName(-1), nullptr);
    EXPECT_EQ(GetShaderParameterType(229), eShaderUnknown);
}

TEST(ShaderParametersTest, TypesRunAsListed)
{
    struct Run {
        int first, last;
        ShaderParameterType type;
    };
    // Runs include both ends and have to be listed in id order.
    const Run runs[] = {
        {0, 5, eShaderFloat4},     {6, 9, eShaderFloat},      {10, 31, eShaderFloat4},    {32, 39, eShaderFloat},
        {40, 48, eShaderFloat4},   {49, 80, eShaderFloat4x4}, {81, 81, eShaderFloat},     {82, 103, eShaderFloat4},
        {104, 105, eShaderFloat},  {106, 106, eShaderFloat4}, {107, 164, eShaderTexture}, {165, 166, eShaderFloat},
        {167, 176, eShaderFloat4}, {177, 177, eShaderFloat},  {178, 178, eShaderFloat4},  {179, 179, eShaderFloat},
        {180, 185, eShaderFloat4}, {186, 192, eShaderFloat},  {193, 193, eShaderFloat4},  {194, 210, eShaderFloat},
        {211, 217, eShaderFloat4}, {218, 221, eShaderFloat},  {222, 222, eShaderFloat4},  {223, 226, eShaderFloat},
        {227, 228, eShaderFloat4},
    };
    int next = 0;
    for (const Run& run : runs) {
        // Each run has to start where the one before ended. A gap or an overlap stops the test
        // here, since the rows after it would be misplaced.
        ASSERT_EQ(run.first, next);
        for (int id = run.first; id <= run.last; ++id) {
            EXPECT_EQ(GetShaderParameterType(id), run.type) << id;
            EXPECT_EQ(IsTextureParameter(id), run.type == eShaderTexture) << id;
        }
        next = run.last + 1;
    }
    // Without this a list that stopped short would still pass.
    EXPECT_EQ(next, kShaderParameterCount);
}

// Reviewed row by row against the parameter list; any edit of a name or type changes it.
TEST(ShaderParametersTest, WholeTableIsPinned)
{
    // The listing is printed on failure, because the checksum alone does not say which row
    // changed.
    EXPECT_EQ(Crc(ParameterListing()), 0x03782484u) << ParameterListing();
}

TEST(ShaderParametersTest, FindParameterIdStripsTheSamplerPrefixOnlyForTextures)
{
    struct Case {
        const char* name;
        int id;
    };
    // The prefix on its own names no parameter and finds nothing, just as the empty string does.
    const Case cases[] = {
        {"sDiffuseMap", 107},
        {"Sampler_sDiffuseMap", 107},
        {"Sampler_sVelocityMapPrev", 164},
        {"sWorldMatrix", 49},
        {"Sampler_sWorldMatrix", -1}, // the prefix is stripped only for texture ids
        {"sdiffusemap", -1},          // exact case
        {"Sampler_", -1},
        {"", -1},
        {"sSkinningMatrices", 228},
        {"levelsWhite", 194},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindParameterId(c.name), c.id) << c.name;
    // The round trip also shows that names are unique, since two ids with one name could not both
    // be found by it.
    for (int id = 0; id < kShaderParameterCount; ++id)
        EXPECT_EQ(FindParameterId(GetShaderParameterName(id)), id) << id;
}

TEST(ShaderParametersTest, RegisterCountsPerPlatformKind)
{
    struct Case {
        int id;
        int kind;
        uint32_t size;
        uint32_t registers;
    };
    // Registers are the size in 16-byte steps, rounded up: 4 bytes take 1, 64 take 4 and 1056 take
    // 66. For the two array parameters the size depends on the platform kind, so 84 elements of 16
    // bytes give 1344.
    const Case cases[] = {
        {eShaderParam_sLightSpot0Intensity, 0, 4, 1},
        {eShaderParam_sFogColor, 3, 16, 1},
        {eShaderParam_sWorldMatrix, 0, 64, 4},
        {eShaderParam_sWorldMatrix, 8, 64, 4},
        {eShaderParam_sDiffuseMap, 0, 4, 1},
        {eShaderParam_sSHParam, 0, 128, 8},
        {eShaderParam_sSHParam, 7, 128, 8},
        {eShaderParam_sSHParam, 8, 16, 1},
        {eShaderParam_sSkinningMatrices, 0, 1056, 66},
        {eShaderParam_sSkinningMatrices, 6, 1056, 66},
        {eShaderParam_sSkinningMatrices, 7, 1344, 84},
        {eShaderParam_sSkinningMatrices, 8, 1056, 66},
        // Ids and kinds from a damaged file size nothing.
        {eShaderParam_sSkinningMatrices, 9, 0, 0},
        {eShaderParam_sFogColor, -1, 0, 0},
        {229, 0, 0, 0},
        {-1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParameterSize(c.id, c.kind), c.size) << c.id << " kind " << c.kind;
        EXPECT_EQ(ParameterRegisterCount(c.id, c.kind), c.registers) << c.id << " kind " << c.kind;
    }
    for (int kind = 0; kind < kShaderPlatformKindCount; ++kind) {
        EXPECT_EQ(GetShaderParameterArrayCount(eShaderParam_sSHParam, kind), kind == 8 ? 1 : 8);
        EXPECT_EQ(GetShaderParameterArrayCount(eShaderParam_sSkinningMatrices, kind), kind == 7 ? 84 : 66);
        // Three array elements for each one counted: 3 * 22 = 66, and 3 * 28 = 84 for kind 7.
        EXPECT_EQ(GetShaderParameterArrayCount(eShaderParam_sSkinningMatrices, kind),
                  3 * GetShaderParameterCount(kind));
    }
    // Unlike the sizes above, this count does not drop to 0 for a kind out of range: -1 and 9 get
    // the usual 22.
    for (int kind : {-1, 0, 6, 7, 8, 9})
        EXPECT_EQ(GetShaderParameterCount(kind), kind == 7 ? 28 : 22) << kind;
}

TEST(ShaderParametersTest, ParameterSetOperations)
{
    Z6EffectParameters set;
    EXPECT_TRUE(set.IsEmpty());
    // An id lives in word id / 32 at bit id % 32: 0 and 31 give 0x80000001, 32 opens word 1, and
    // 228 = 7 * 32 + 4 gives 0x10 in word 7.
    set.Add(0);
    set.Add(31);
    set.Add(32);
    set.Add(228);
    EXPECT_EQ(set.Word(0), 0x80000001u);
    EXPECT_EQ(set.Word(1), 0x1u);
    EXPECT_EQ(set.Word(7), 0x10u);
    EXPECT_TRUE(set.Contains(228));
    EXPECT_FALSE(set.Contains(227));

    // Ids a file may hold beyond the table never enter the set.
    set.Add(229);
    set.Add(255);
    set.Add(-1);
    set.Add(4096);
    // 229 and 255 would still fit into word 7, which has room for 224 to 255, so the limit has to
    // be the parameter count and not the storage.
    EXPECT_EQ(set.Word(7), 0x10u);
    EXPECT_FALSE(set.Contains(255));

    // Shares only 31 with the set, so removing that one id ends the overlap.
    Z6EffectParameters other = SetOf({31, 100});
    EXPECT_TRUE(set.Intersects(other));
    EXPECT_NE(set, other);
    set.Remove(31);
    EXPECT_FALSE(set.Intersects(other));
    set.Union(other);
    // The union brings 31 back and adds 100.
    EXPECT_EQ(set, SetOf({0, 31, 32, 100, 228}));
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(set, Z6EffectParameters());
}

TEST(ShaderParametersTest, GroupUsage)
{
    struct Case {
        Z6EffectParameters set;
        uint32_t groups;
    };
    // Bit g of the result stands for group g. The last row mixes three groups: 0x1, 0x4 and 0x10
    // make 0x15.
    const Case cases[] = {
        {SetOf({}), 0x0},
        {SetOf({eShaderParam_sFogColor}), 0x1},
        {SetOf({eShaderParam_sSkinningMatrices}), 0x2},
        {SetOf({eShaderParam_sMaterialShadowIntensity}), 0x4},
        {SetOf({eShaderParam_sDiffuseMap}), 0x8},
        {SetOf({eShaderParam_sSHParam}), 0x10},
        {SetOf({eShaderParam_sShadowMap}), 0x20},
        {SetOf({eShaderParam_sSpotMaskTexture}), 0x40},
        {SetOf({eShaderParam_sRenderTargetMap}), 0x80},
        // In no group.
        {SetOf({eShaderParam_sShadowAccTexWidth, eShaderParam_sShadowAccTexHeight}), 0x0},
        {SetOf({eShaderParam_sWorldMatrix, eShaderParam_sLightMinDistance, eShaderParam_sGlowIntensity}), 0x15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupsUsed(c.set), c.groups) << c.set.Word(0);
}

TEST(ShaderParametersTest, GroupsAndSubGroups)
{
    // Every id belongs to at most one group; only the two shadow-accumulation sizes to none.
    Z6EffectParameters seen;
    for (int g = 0; g < kParameterGroupCount; ++g) {
        // Tested before the union, or every group would overlap with itself.
        EXPECT_FALSE(seen.Intersects(GetParameterGroup(g))) << g;
        seen.Union(GetParameterGroup(g));
    }
    for (int id = 0; id < kShaderParameterCount; ++id)
        EXPECT_EQ(seen.Contains(id), id != eShaderParam_sShadowAccTexWidth && id != eShaderParam_sShadowAccTexHeight)
            << id;
    // An index outside the table gives the empty set, for groups and sub-groups alike.
    EXPECT_TRUE(GetParameterGroup(8).IsEmpty());
    EXPECT_TRUE(GetParameterSubGroup(kParameterSubGroupCount).IsEmpty());

    // The shadow-light sub-groups follow one another, so the light's index is added to the first.
    EXPECT_EQ(GetParameterSubGroup(eSubGroupShadowLight0 + 3), SetOf({35, 43, 60, 68, eShaderParam_sShadowMap3}));
    EXPECT_EQ(GetParameterSubGroup(eSubGroupLight0), SetOf({13, 15, 16}));
    EXPECT_EQ(GetParameterSubGroup(eSubGroupAntiAliasConstants), SetOf({213, 214, 215, 216}));
    // Each sub-group lies inside one group.
    for (int s = 0; s < kParameterSubGroupCount; ++s) {
        // Counts the groups the sub-group touches. 0 would mean that it is empty or lies in none,
        // 2 or more that it straddles groups.
        int owners = 0;
        for (int g = 0; g < kParameterGroupCount; ++g) {
            Z6EffectParameters inside = GetParameterSubGroup(s);
            if (inside.Intersects(GetParameterGroup(g)))
                ++owners;
        }
        EXPECT_EQ(owners, 1) << s;
    }
}

TEST(ShaderParametersTest, WholeGroupTablesArePinned)
{
    // The words are printed on failure, so the changed set can be found by its line: groups first,
    // then sub-groups.
    EXPECT_EQ(Crc(GroupListing()), 0xE2493C75u) << GroupListing();
}
