#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/codec/EngineKey.h"
#include "core/text/String.h"
#include "filesys/FileSysBase.h"
#include "filesys/tests/MountedFolderTest.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "propertyset/PropertySet.h"
#include "resource/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"

namespace prop_test {

using Bytes = std::vector<uint8_t>;

// A resource cache over a mounted temporary folder. The cache outlives every
// set a test makes (members are destroyed in reverse order).
class PropertySetTest : public MountedFolderTest {
protected:
    void SetUp() override
    {
        MountFolder();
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
        UnmountFolder();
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

    // The payload as a file that carries one more (empty) set after its keys:
    // flag 0x400 on, the extra set appended inside the key block.
    static Bytes WithExtraSet(Bytes bytes)
    {
        uint32_t flags = 0;
        std::memcpy(&flags, &bytes[4], 4);
        flags |= PropertySet::eEmbeddedSet;
        std::memcpy(&bytes[4], &flags, 4);
        PropertySet extra;
        const Bytes extraBytes = Payload(extra);
        bytes.insert(bytes.end(), extraBytes.begin(), extraBytes.end());
        const uint32_t keyBlockStart = 16;
        uint32_t size = 0;
        std::memcpy(&size, &bytes[keyBlockStart], 4);
        size += uint32_t(extraBytes.size());
        std::memcpy(&bytes[keyBlockStart], &size, 4);
        return bytes;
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
        ASSERT_TRUE(stream.Open(FolderFile(name), MetaStream::eMetaStream_Write, 0));
        PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &stream);
        ASSERT_TRUE(stream.Close());
    }

    // A ".prop" file whose payload is given byte for byte (older layouts).
    void WriteRawFile(const std::string& name, const Bytes& payload)
    {
        MetaStream stream;
        ASSERT_TRUE(stream.Open(FolderFile(name), MetaStream::eMetaStream_Write, 0));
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

    EngineInstallWithTypes<EngineLibrary::ePropertySet> mEngine;
    std::unique_ptr<ObjCacheMgr> mpCache;
    velmora_test::ConsoleCapture mCapture;
    std::vector<std::unique_ptr<PropertySet>> mSets;
};

} // namespace prop_test
