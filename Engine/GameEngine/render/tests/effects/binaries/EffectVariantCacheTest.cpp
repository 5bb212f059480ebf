#include <gtest/gtest.h>

#include <vector>

#include "render/effects/binaries/EffectVariantCache.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"

namespace {

// Stands for the effects a binary makes; never dereferenced.
Z6Effect* FakeEffect(int index)
{
    static int sStorage[8];
    return reinterpret_cast<Z6Effect*>(&sStorage[index]);
}

// A binary of the lit mesh type at level 0 whose variants have the given keys.
struct FakeBinary {
    std::vector<uint32_t> variants;
    std::vector<uint32_t> created; // validated keys asked for, in order

    Z6Effect* Get(EffectVariantCache& cache, uint32_t variance)
    {
        return cache.GetEffect(variance, eEffect_NormalMap3Lights, 0xFF, 0, [&](uint32_t validated) -> Z6Effect* {
            created.push_back(validated);
            for (size_t i = 0; i < variants.size(); ++i)
                if (variants[i] == validated)
                    return FakeEffect(int(created.size()));
            return nullptr;
        });
    }
};

} // namespace

TEST(EffectVariantCacheTest, RequestsThatValidateAlikeShareOneEffect)
{
    EffectVariantCache cache;
    FakeBinary binary{{eEffectVariance_FOG | eEffectVariance_AFOG | eEffectVariance_A}, {}};

    // Fog for blended geometry gains alpha; a bit the type does not honour goes.
    Z6Effect* first = binary.Get(cache, eEffectVariance_FOG | eEffectVariance_AFOG);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(binary.Get(cache, eEffectVariance_FOG | eEffectVariance_AFOG | eEffectVariance_DPT), first);
    // The validated key itself finds the same effect.
    EXPECT_EQ(binary.Get(cache, eEffectVariance_FOG | eEffectVariance_AFOG | eEffectVariance_A), first);
    EXPECT_EQ(binary.Get(cache, eEffectVariance_FOG | eEffectVariance_AFOG), first);
    EXPECT_EQ(binary.created, std::vector<uint32_t>{0xB0000});
}

TEST(EffectVariantCacheTest, MissingVariantIsNotCached)
{
    EffectVariantCache cache;
    FakeBinary binary{{0x0}, {}};
    EXPECT_EQ(binary.Get(cache, eEffectVariance_FOG), nullptr);
    EXPECT_EQ(binary.Get(cache, eEffectVariance_FOG), nullptr);
    EXPECT_EQ(binary.created, (std::vector<uint32_t>{0x10000, 0x10000}));
    EXPECT_EQ(cache.GetSize(), 0u);

    // The variant with no bits answers a request whose bits all validate away.
    Z6Effect* plain = binary.Get(cache, eEffectVariance_AFOG);
    EXPECT_NE(plain, nullptr);
    EXPECT_EQ(binary.Get(cache, 0x0), plain);
}

TEST(EffectVariantCacheTest, ClearForgetsEveryEffect)
{
    EffectVariantCache cache;
    FakeBinary binary{{0x0}, {}};
    Z6Effect* before = binary.Get(cache, 0x0);
    cache.Clear();
    EXPECT_EQ(cache.GetSize(), 0u);
    Z6Effect* after = binary.Get(cache, 0x0);
    EXPECT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(binary.created.size(), 2u);
}
