/*
 * Supports tests that write chores to files in a temporary folder, load them back through a cache
 * and compare the two. A test writes a chore, asks for a load by the same name and hands both
 * chores to the field comparison. The fixture keeps the loaded chore through a single handle,
 * which each load replaces and the teardown clears. The curve helpers give a test access to a
 * resource's float control curves and append keys to them.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/chores/AnimOrChore.h"
#include "animation/chores/Chore.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "Install/EngineInstall.h"
#include "meta/MetaStream.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "resource/tests/MountedCacheTest.h"
#include "support/ConsoleCapture.h"

namespace chore_test {

// Chores loaded by name from a temporary folder through a cache of their
// own, with the animation library's types registered and the console
// captured. Whatever the test made of cache records is freed at the end.
class ChoreTest : public MountedCacheTest<EngineLibrary::eAnimation> {
protected:
    void TearDown() override
    {
        // The handle lets go first, so it no longer holds the chore when the cache is flushed. The
        // records are deleted last, after the base teardown.
        mhLoaded.Clear();
        mpCache->FlushCache();
        MountedCacheTest::TearDown();
        HandleObjectInfo::DeleteUnreferenced();
    }

    // Writes the object through the engine's writer into the folder.
    template <class T>
    bool WriteFile(const std::string& name, T& object)
    {
        // The description comes from the static type T, so pass the object as its own type and not
        // through a base reference. Failure is only reported in the result, which the caller has
        // to check.
        return MetaStream::WriteObjectFile(FolderFile(name), &object, GetMetaClassDescription<T>());
    }
    // A fresh load of the file (any cached object of the name is dropped first).
    Chore* Load(const std::string& name)
    {
        // Without this the handle could resolve to the object still in memory, and the test would
        // never read the file. Take pointers from an earlier load of the same name as invalid
        // afterwards.
        if (HandleObjectInfo* record = mpCache->FindObject(name))
            mpCache->FlushCachedObject(record);
        mhLoaded = Handle<Chore>(String(name.c_str()));
        // The caller gets a borrowed pointer and checks it for null itself. A test that needs two
        // loaded chores at once must hold the first with a handle of its own.
        return mhLoaded.GetObject();
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }

    Handle<Chore> mhLoaded;
};

// A float control curve with keys (time, value) in order.
inline KeyframedValue<float>* FloatCurve(ChoreResource& resource, const char* name)
{
    // This reference ends with the call, so the returned curve is borrowed and lives only as long
    // as something else, such as the resource's animation, holds the value.
    Ptr<AnimationValueInterfaceBase> value =
        resource.mControlAnimation.FindValue(Symbol(name), GetMetaClassDescription<float>());
    return KeyframedValue<float>::FromValue(value.get());
}

// Keys are appended and not sorted, so add them in ascending time: 0, then 0.5, then 1.
inline void AddKey(KeyframedValue<float>& curve, float time, float value)
{
    typename KeyframedValue<float>::Sample* key = curve.mSamples.AddDefault();
    key->mTime = time;
    key->mValue = value;
    // Runs after the time is stored, and for each key, so the curve is up to date whichever key is
    // the last.
    curve.UpdateRecipTimes();
}

// Everything a chore file stores, compared field by field.
inline void ExpectSameChore(const Chore& a, const Chore& b)
{
    EXPECT_EQ(a.mFlags.mFlags, b.mFlags.mFlags);
    EXPECT_EQ(a.mLength, b.mLength);
    EXPECT_EQ(a.mRenderDelay, b.mRenderDelay);
    EXPECT_EQ(a.mChoreSceneFile, b.mChoreSceneFile);
    // The loops below index both chores by a's counts. With 3 resources in a and 2 in b they would
    // ask b for resource 2, so a mismatch has to return here. ASSERT leaves only this function;
    // the calling test goes on.
    ASSERT_EQ(a.GetResourceCount(), b.GetResourceCount());
    ASSERT_EQ(a.GetAgentCount(), b.GetAgentCount());
    EXPECT_EQ(a.mNumResources, b.mNumResources);
    EXPECT_EQ(a.mNumAgents, b.mNumAgents);
    for (int i = 0; i < a.GetResourceCount(); ++i) {
        SCOPED_TRACE("resource " + std::to_string(i));
        const ChoreResource& x = *a.GetResource(i);
        const ChoreResource& y = *b.GetResource(i);
        EXPECT_EQ(x.mResName, y.mResName);
        EXPECT_EQ(x.mResLength, y.mResLength);
        EXPECT_EQ(x.mPriority, y.mPriority);
        EXPECT_EQ(x.mFlags.mFlags, y.mFlags.mFlags);
        EXPECT_EQ(x.mResourceGroup, y.mResourceGroup);
        EXPECT_EQ(x.mbEnabled, y.mbEnabled);
        EXPECT_EQ(x.mbNoPose, y.mbNoPose);
        EXPECT_EQ(x.mbIsAgentResource, y.mbIsAgentResource);
        EXPECT_EQ(x.mbEmbedded, y.mbEmbedded);
        // Compared by name, since the two handles need not point to the same object.
        EXPECT_EQ(x.mhObject.GetObjectName(), y.mhObject.GetObjectName());
        ASSERT_EQ(x.mBlocks.GetSize(), y.mBlocks.GetSize());
        for (int k = 0; k < x.mBlocks.GetSize(); ++k)
            EXPECT_TRUE(x.mBlocks[k] == y.mBlocks[k]) << "block " << k;
        using Weights = std::vector<std::pair<String, float>>;
        EXPECT_EQ(Weights(x.mResourceGroupInclude.begin(), x.mResourceGroupInclude.end()),
                  Weights(y.mResourceGroupInclude.begin(), y.mResourceGroupInclude.end()));
        ASSERT_EQ(x.mControlAnimation.mValues.GetSize(), y.mControlAnimation.mValues.GetSize());
        for (int v = 0; v < x.mControlAnimation.mValues.GetSize(); ++v) {
            AnimationValueInterfaceBase* p = x.mControlAnimation.mValues[v].get();
            AnimationValueInterfaceBase* q = y.mControlAnimation.mValues[v].get();
            EXPECT_EQ(p->mName, q->mName);
            EXPECT_EQ(p->GetValueKind(), q->GetValueKind());
            KeyframedValue<float>* pc = KeyframedValue<float>::FromValue(p);
            KeyframedValue<float>* qc = KeyframedValue<float>::FromValue(q);
            // A value that is not a float curve gives null. Both sides must agree on that, and
            // then only name and kind are compared.
            ASSERT_EQ(pc != nullptr, qc != nullptr);
            if (!pc)
                continue;
            EXPECT_EQ(pc->mMinVal, qc->mMinVal);
            EXPECT_EQ(pc->mMaxVal, qc->mMaxVal);
            ASSERT_EQ(pc->mSamples.GetSize(), qc->mSamples.GetSize());
            for (int k = 0; k < pc->mSamples.GetSize(); ++k) {
                // Times and values are compared exactly, without a tolerance: a key must come back
                // from the file unchanged.
                EXPECT_EQ(pc->mSamples[k].mTime, qc->mSamples[k].mTime);
                EXPECT_EQ(pc->mSamples[k].mValue, qc->mSamples[k].mValue);
                EXPECT_EQ(pc->mSamples[k].mTangentMode, qc->mSamples[k].mTangentMode);
            }
        }
    }
    for (int i = 0; i < a.GetAgentCount(); ++i) {
        SCOPED_TRACE("agent " + std::to_string(i));
        const ChoreAgent& x = *a.GetAgent(i);
        const ChoreAgent& y = *b.GetAgent(i);
        EXPECT_EQ(x.mAgentName, y.mAgentName);
        EXPECT_EQ(x.mFlags.mFlags, y.mFlags.mFlags);
        // The order of the indices counts too: 0, 2 does not equal 2, 0.
        EXPECT_EQ(std::vector<int>(x.mResources.begin(), x.mResources.end()),
                  std::vector<int>(y.mResources.begin(), y.mResources.end()));
        EXPECT_EQ(x.mAttachment.mbDoAttach, y.mAttachment.mbDoAttach);
        EXPECT_EQ(x.mAttachment.mAttachTo, y.mAttachment.mAttachTo);
        EXPECT_EQ(x.mAttachment.mAttachToNode, y.mAttachment.mAttachToNode);
        EXPECT_EQ(x.mAABinding.mActorName, y.mAABinding.mActorName);
    }
}

} // namespace chore_test
