#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "filesys/tests/MountedFolderTest.h"
#include "Install/EngineInstall.h"
#include "meta/MetaStream.h"
#include "meta/tests/SerializeThroughDescription.h"
#include "resource/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"

// Base of fixtures that load resources through the cache by name: a cache
// over a mounted temporary folder, the types of the libraries up to kTypes
// registered, and the console captured from a clean start.
template <EngineLibrary kTypes>
class MountedCacheTest : public MountedFolderTest {
protected:
    void SetUp() override
    {
        RegisterEngineTypes<kTypes>();
        MountFolder();
        mpCache = std::make_unique<ObjCacheMgr>();
        mCapture.Clear();
    }

    void TearDown() override
    {
        mpCache.reset();
        UnmountFolder();
    }

    // A file whose header lists the types a write of `sample` lists and whose
    // payload is `payload` as given, damaged or not.
    template <class T>
    void WriteRawFileOf(T& sample, const std::string& name, const std::vector<uint8_t>& payload)
    {
        MetaStream stream;
        ASSERT_TRUE(stream.Open(FolderFile(name), MetaStream::eMetaStream_Write, 0));
        velmora_test::AddVersionInfoOf(sample, stream);
        stream.WriteData(payload.data(), int(payload.size()));
        ASSERT_TRUE(stream.Close());
    }

    std::vector<uint8_t> FileBytes(const std::string& name) const
    {
        const std::string text = velmora_test::TempDir::ReadFile(mDir.path() + "/" + name);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    velmora_test::ConsoleCapture mCapture;
    std::unique_ptr<ObjCacheMgr> mpCache;
};
