#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/String.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/EngineKey.h"
#include "filesys/FileSysBase.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "propertyset/PropertySet.h"
#include "resource/ObjCacheMgr.h"
#include "resource/ResourceRegistrations.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

namespace prop_test {

using Bytes = std::vector<uint8_t>;

inline String EnginePath(const std::string& posix)
{
    String p(posix.c_str());
    for (auto& c : p)
        if (c == '/')
            c = '\\';
    return p + "\\";
}

inline void RegisterTypes()
{
    MetaClassDescription::RegisterAll();
    RegisterResourceTypes();
    RegisterPropertySetTypes();
}

// A resource cache over a mounted temporary folder. The cache outlives every
// set a test makes (members are destroyed in reverse order).
class PropertySetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTypes();
        ObjCacheMgr::sHooks = {};
        mpDirectory = new DirectoryPosix;
        mpDirectory->Init(EnginePath(mDir.path()), false, 0);
        mFileSys.AddDirectory(mpDirectory, false);
        mFileSys.SetLocation(FileSysBase::eGameDataLocation, mpDirectory);
        mpCache = std::make_unique<ObjCacheMgr>();
        mCapture.Clear();
    }

    void TearDown() override
    {
        mSets.clear();
        PropertySet::UpdateAllPendingCallbacks();
        mpCache->FlushCache();
        mpCache->FlushCache();
        mpCache.reset();
        mFileSys.RemoveDirectory(mpDirectory);
        delete mpDirectory;
        EXPECT_EQ(PropertySet::GetLoadDepth(), 0);
        EXPECT_EQ(PropertySet::GetLoadPassSetCount(), 0);
    }

    PropertySet& NewSet()
    {
        mSets.push_back(std::make_unique<PropertySet>());
        return *mSets.back();
    }

    // The payload of a set, without a stream header.
    static Bytes Payload(PropertySet& set)
    {
        MetaStreamMemory out;
        PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &out);
        return out.GetBytes();
    }

    static MetaOpResult ReadPayload(PropertySet& set, const Bytes& bytes)
    {
        MetaStreamMemory in(bytes.data(), bytes.size());
        return PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                    &MetaOperation_Serialize, &in);
    }

    // A ".prop" file in the mounted folder, written through the engine.
    void WriteFile(const std::string& name, PropertySet& set)
    {
        MetaStream stream;
        ASSERT_TRUE(stream.Open(EnginePath(mDir.path()) + name.c_str(), MetaStream::eMetaStream_Write, 0));
        PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &stream);
        ASSERT_TRUE(stream.Close());
    }

    // A ".prop" file whose payload is given byte for byte (older layouts).
    void WriteRawFile(const std::string& name, const Bytes& payload)
    {
        MetaStream stream;
        ASSERT_TRUE(stream.Open(EnginePath(mDir.path()) + name.c_str(), MetaStream::eMetaStream_Write, 0));
        stream.AddVersionInfo(MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<PropertySet>()));
        stream.WriteData(payload.data(), int(payload.size()));
        ASSERT_TRUE(stream.Close());
    }

    int CountLines(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : mCapture.Lines())
            n += line.text == text;
        return n;
    }

    std::unique_ptr<ObjCacheMgr> mpCache;
    velmora_test::ConsoleCapture mCapture;
    velmora_test::TempDir mDir;
    FileSysBase mFileSys;
    DirectoryPosix* mpDirectory = nullptr;
    std::vector<std::unique_ptr<PropertySet>> mSets;
};

} // namespace prop_test
