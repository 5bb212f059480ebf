#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/resource/Animation.h"
#include "animvalues/AnimatedValueInterface.h"
#include "animvalues/AnimationValueSerializeContext.h"
#include "Authoring/AnimationText.h"
#include "Install/EngineInstall.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "meta/tests/SerializeThroughDescription.h"
#include "resource/tests/MountedCacheTest.h"
#include "support/ByteWriter.h"
#include "support/ConsoleCapture.h"

namespace animation_test {

using Bytes = std::vector<uint8_t>;
using velmora_test::ByteWriter;

// Test values with a stored form simple enough to write by hand: the base
// part (name Symbol, flag word), then one f32 level. The keyed kind follows
// with a u32 count and that many f32 keys, which it takes from the
// animation's key data.
template <class Self>
class StoredTestValue : public AnimatedValueInterface<float> {
public:
    float mLevel = 0.0f;

    MetaClassDescription* GetMetaClassDescription() override { return ::GetMetaClassDescription<Self>(); }
    MetaOpResult Serialize(AnimationValueSerializeContext* context, int) override
    {
        MetaStream& stream = *context->mpStream;
        PerformMetaOperation(&mName, ::GetMetaClassDescription<Symbol>(), nullptr, eMetaOpSerialize,
                             &::MetaOperation_Serialize, &stream);
        stream.Serialize(&mFlags, 4);
        stream.Serialize(&mLevel, 4);
        return static_cast<Self*>(this)->SerializeKeys(*context);
    }
    MetaOpResult SerializeKeys(AnimationValueSerializeContext&) { return eMetaOp_Succeed; }

    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sBase;
        d->mLifecycle = &AnimatedValueLifecycle<Self>::kTable;
        d->AddMember(&sBase, "Baseclass_AnimatedValueInterface<float>", 0, eMetaMember_BaseClass,
                     &::GetMetaClassDescription<AnimatedValueInterface<float>>);
        return d;
    }
};

class LevelTestValue : public StoredTestValue<LevelTestValue> {
public:
    static const char* GetMetaTypeName() { return "LevelTestValue"; }
};

class KeyedTestValue : public StoredTestValue<KeyedTestValue> {
public:
    float* mpKeys = nullptr;
    uint32_t mKeyCount = 0;

    MetaOpResult SerializeKeys(AnimationValueSerializeContext& context)
    {
        MetaStream& stream = *context.mpStream;
        stream.Serialize(&mKeyCount, 4);
        if (stream.IsReading()) {
            mpKeys = reinterpret_cast<float*>(context.ArenaAlloc(4 * mKeyCount));
            if (!mpKeys && mKeyCount > 0) {
                context.Refuse("KeyedTestValue", "no room for the keys");
                return eMetaOp_Fail;
            }
        } else {
            context.CountArena(4 * mKeyCount);
        }
        for (uint32_t i = 0; i < mKeyCount; ++i)
            stream.Serialize(&mpKeys[i], 4);
        return eMetaOp_Succeed;
    }
    static const char* GetMetaTypeName() { return "KeyedTestValue"; }
};

// One stored value of the test types, as the file writes it.
struct StoredValue {
    std::string mName;
    uint32_t mFlags = 0;
    float mLevel = 0.0f;
    std::vector<float> mKeys; // KeyedTestValue only
};

inline void WriteStoredValue(ByteWriter& w, const StoredValue& v, bool keyed)
{
    w.Sym(Symbol(v.mName.c_str()).mCrc64).U32(v.mFlags).F32(v.mLevel);
    if (!keyed)
        return;
    w.U32(uint32_t(v.mKeys.size()));
    for (float key : v.mKeys)
        w.F32(key);
}

// A heap value holding what `v` stores (keyed: without keys).
inline AnimationValueInterfaceBase* MakeStoredValue(const StoredValue& v, bool keyed)
{
    AnimationValueInterfaceBase* value;
    if (keyed) {
        auto* k = new KeyedTestValue;
        k->mLevel = v.mLevel;
        value = k;
    } else {
        auto* l = new LevelTestValue;
        l->mLevel = v.mLevel;
        value = l;
    }
    value->mName = Symbol(v.mName.c_str());
    value->mFlags = v.mFlags;
    return value;
}

// The members an animation stores before its values: version, flags, name,
// length, additive mask, tool properties ('0': none).
inline void WriteMembers(ByteWriter& w, int32_t version, const std::string& name, float length, uint32_t flags = 0)
{
    w.I32(version).U32(flags).Sym(name.empty() ? 0 : Symbol(name.c_str()).mCrc64).F32(length).F32(0.0f).U8('0');
}

// Animations read from payloads and files, with the animation types and the
// test value types registered, the console captured and a mounted folder to
// load through.
class AnimationFileTest : public MountedCacheTest<EngineLibrary::eAnimation> {
protected:
    void SetUp() override
    {
        MountedCacheTest::SetUp();
        GetMetaClassDescription<LevelTestValue>();
        GetMetaClassDescription<KeyedTestValue>();
    }

    static MetaOpResult Serialize(Animation& animation, MetaStream& stream)
    {
        return velmora_test::SerializeThroughDescription(animation, stream);
    }
    static Bytes Payload(Animation& animation) { return velmora_test::PayloadOf(animation); }

    // Reads a payload into `animation`; the result of its Serialize.
    static MetaOpResult ReadPayload(const Bytes& payload, Animation& animation)
    {
        MetaStreamMemory in(payload.data(), payload.size());
        const MetaOpResult result = Serialize(animation, in);
        return in.HasFailed() ? eMetaOp_Fail : result;
    }

    static void Build(const std::string& text, Animation& animation)
    {
        std::string error;
        ASSERT_TRUE(BuildAnimationFromText(text, animation, error)) << error;
    }

    // A whole plain file (readable without the key) whose header lists the
    // types of `typesFrom`'s write and whose payload is `payload`.
    static Bytes PlainFile(const Bytes& payload, Animation& typesFrom)
    {
        MetaStreamMemory out;
        velmora_test::AddVersionInfoOf(typesFrom, out);
        out.WriteData(payload.data(), int(payload.size()));
        return out.GetPlainFileBytes();
    }

    void WriteDiskFile(const std::string& name, const Bytes& bytes)
    {
        std::string path = mDir.WriteFile(name, std::string(bytes.begin(), bytes.end()));
        ASSERT_FALSE(path.empty());
    }

    // The captured lines' texts.
    std::string ConsoleText() const { return mCapture.Text(); }
};

} // namespace animation_test
