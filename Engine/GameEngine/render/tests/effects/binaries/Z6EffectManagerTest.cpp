/*
 * Takes the effect manager through loading, effect creation and a device reset, using real files
 * in a mounted folder. WriteBinary stores a binary under the name the manager will look for,
 * LoadEffect fills a handle from it, and the binary then makes effects on request. A variant class
 * registered for the tests produces effects that count their live instances and preloads, so
 * creation and destruction can be observed. The fixture sets up types, folder and cache before the
 * manager and takes them down after it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "filesys/tests/MountedFolderTest.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "render/device/RenderDevice.h"
#include "render/effects/binaries/EffectVariantClasses.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/selection/EffectBinaryName.h"
#include "render/effects/types/EffectTypes.h"
#include "render/tests/effects/PasslessEffect.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"

namespace {

// The cache keeps resource names lowered.
std::string Lowered(std::string text)
{
    // tolower is undefined for negative values other than EOF, and char may be signed, hence the
    // cast to unsigned char.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An effect that only counts its instances.
class CountedEffect : public PasslessEffect {
public:
    // Both counters are static and so carry over from one test to the next. sLive balances itself
    // through constructor and destructor, while sPreloads only rises and has to be reset before it
    // is used.
    static inline int sLive = 0;
    static inline int sPreloads = 0;
    CountedEffect(int type, uint32_t variance) : PasslessEffect(type, variance) { ++sLive; }
    void Preload() override { ++sPreloads; }
    ~CountedEffect() override { --sLive; }
};

// A variant kind registered the way a later kind adds itself.
class CountedVariant : public Z6EffectBinaryDataCg {
public:
    // Each call returns a new object with the type of the binary and the key of the variant.
    // Making one effect per key is therefore up to the binary that calls this.
    Z6Effect* CreateEffect(Z6EffectBinary& binary) override { return new CountedEffect(binary.mEffectType, mVariance); }
};

class Z6EffectManagerTest : public MountedFolderTest {
protected:
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eResource>();
        GetMetaClassDescription<Z6EffectBinary>();
        // SetUp runs for each test, so the same name is registered repeatedly. The factory hands
        // the variant over as a base-class pointer, as the reader knows nothing of CountedVariant.
        EffectVariantClasses::Register("Z6EffectBinaryDataCounted", [] {
            return std::unique_ptr<Z6EffectBinaryData>(std::make_unique<CountedVariant>());
        });
        MountFolder();
        mpCache = std::make_unique<ObjCacheMgr>();
        ASSERT_TRUE(Z6EffectManagerImpl::Initialize());
    }

    void TearDown() override
    {
        ShutdownEffectManager();
        EXPECT_TRUE(Z6EffectManagerImpl::IsStandIn());
        mpCache.reset();
        UnmountFolder();
        // The loading test ends with one effect still alive, so zero can be demanded only once the
        // manager and the cache are gone.
        EXPECT_EQ(CountedEffect::sLive, 0);
    }

    // Writes a binary of the type at level 0 with one counted variant per key.
    void WriteBinary(int type, std::initializer_list<uint32_t> variances)
    {
        Z6EffectBinary binary;
        binary.mEffectType = type;
        for (uint32_t variance : variances) {
            auto* variant = new CountedVariant;
            variant->mVariance = variance;
            // The raw pointer is handed to the binary and is not deleted here.
            binary.AddVariant(variant);
        }
        MetaStream stream;
        // For FX_Glow at level 0 the name is FX_Glow_Q4.z6fxb, and LoadEffect has to arrive at the
        // same one to find the file. A failed ASSERT leaves this helper only, and the calling test
        // carries on.
        ASSERT_TRUE(
            stream.Open(FolderFile(std::string(GetEffectBinaryName(type, 0, 0))), MetaStream::eMetaStream_Write, 0));
        PerformMetaOperation(&binary, GetMetaClassDescription<Z6EffectBinary>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &stream);
        ASSERT_TRUE(stream.Close());
    }

    velmora_test::ConsoleCapture mCapture;
    std::unique_ptr<ObjCacheMgr> mpCache;
};

} // namespace

TEST_F(Z6EffectManagerTest, MissingBinaryIsReported)
{
    // No file is written first. The handle must still carry the name that was asked for, while its
    // object is null and validity queries answer false without crashing.
    Handle<Z6EffectBinary> handle;
    Z6EffectManagerImpl::Get().LoadEffect(handle, eEffect_FX_Glow, 0, 0);
    EXPECT_EQ(Lowered(std::string(handle.GetObjectName())), "fx_glow_q4.z6fxb");
    EXPECT_NE(mCapture.Text().find("Failed to load effect FX_Glow_Q4.z6fxb\n"), std::string::npos) << mCapture.Text();
    EXPECT_EQ(handle.GetObject(), nullptr);
    EXPECT_FALSE(Z6EffectManagerImpl::Get().IsEffectValid(handle, 0));
}

TEST_F(Z6EffectManagerTest, LoadsBinariesAndMakesEffectsOnceUntilAReset)
{
    // Two variants share the key 0x0. The count of 3 below shows that loading keeps duplicates, so
    // choosing between them happens when an effect is requested.
    WriteBinary(eEffect_FX_Glow, {0x0, 0x0, 0x2000000});
    Handle<Z6EffectBinary> handle;
    Z6EffectManagerImpl::Get().LoadEffect(handle, eEffect_FX_Glow, 0, 0);
    EXPECT_EQ(mCapture.Text().find("Failed to load effect"), std::string::npos) << mCapture.Text();
    Z6EffectBinary* binary = handle.GetObject();
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->GetResourceRecord(), handle.GetHandleObjectInfo());
    ASSERT_EQ(binary->GetVariants().GetCount(), 3);
    EXPECT_NE(Lowered(mCapture.Text()).find("fx_glow_q4.z6fxb...\n"), std::string::npos) << mCapture.Text();

    // Duplicated keys: the first variant in file order makes the effect, once.
    Z6Effect* effect = binary->GetEffect(0x0);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(binary->GetEffect(0x0), effect);
    EXPECT_EQ(binary->GetEffectCount(), 1);
    EXPECT_TRUE(Z6EffectManagerImpl::Get().IsEffectValid(handle, 0x0));
    // A key the type does not honour validates to 0: the same effect.
    EXPECT_EQ(binary->GetEffect(0x4), effect);
    EXPECT_EQ(binary->GetEffectCount(), 1);

    // Preloading asks the binary for the key's effect (kept) and lets it preload.
    CountedEffect::sPreloads = 0;
    RenderDevice::PreloadShader(binary, 0x0);
    RenderDevice::PreloadShader(binary, 0x0);
    RenderDevice::PreloadShader(nullptr, 0x0);
    // Both calls with a binary preload the one shared effect, which gives 2. The call with a null
    // binary must be harmless and add nothing.
    EXPECT_EQ(CountedEffect::sPreloads, 2);
    EXPECT_EQ(binary->GetEffectCount(), 1);

    // A device reset destroys the effects and keeps the variants.
    Z6RenderResource::ReleaseAllDeviceObjects();
    // The binary and its handle are still in use here, so the effect was destroyed by the reset
    // and not by unloading.
    EXPECT_EQ(CountedEffect::sLive, 0);
    EXPECT_EQ(binary->GetVariants().GetCount(), 3);
    // The kept variants are enough to make the effect again without another load. Effect pointers
    // obtained before the reset are no longer usable.
    EXPECT_NE(binary->GetEffect(0x0), nullptr);
    EXPECT_EQ(CountedEffect::sLive, 1);
}

TEST_F(Z6EffectManagerTest, BytecodeVariantsMakeNoEffectHere)
{
    Z6EffectBinary binary;
    binary.mEffectType = eEffect_FX_Glow;
    // The variant keeps its default key, shown as 00000000 in the message, so the request for key
    // 0 does find it. The null result therefore comes from the kind of variant and not from a
    // missing key.
    binary.AddVariant(new Z6EffectBinaryDataHlsl_D3D);
    EXPECT_EQ(binary.GetEffect(0), nullptr);
    EXPECT_NE(mCapture.Text().find("In Effect FX_Glow, variant 00000000 holds shader bytecode"), std::string::npos)
        << mCapture.Text();
}
