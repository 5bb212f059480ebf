#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "resource/tests/MountedCacheTest.h"
#include "support/ConsoleCapture.h"

namespace acting_test {

// The acting types registered, a resource cache over a mounted folder (the
// animation names of resources and groups are handles), the console captured
// from a clean start, and the records of unnamed sets let go of at the end.
class ActingTest : public MountedCacheTest<EngineLibrary::eActing> {
protected:
    void TearDown() override
    {
        mpCache->FlushCache();
        MountedCacheTest::TearDown();
        HandleObjectInfo::DeleteUnreferenced();
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }
    int CountLinesStartingWith(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& text : Texts())
            count += text.starts_with(prefix);
        return count;
    }
};

// The bytes object's Serialize writes.
template <class T>
std::vector<uint8_t> Write(T& object)
{
    MetaStreamMemory stream;
    EXPECT_NE(PerformMetaOperation(&object, ::GetMetaClassDescription<T>(), nullptr, eMetaOpSerialize,
                                   &MetaOperation_Serialize, &stream),
              eMetaOp_Fail);
    return stream.GetBytes();
}

// Reads the bytes into object through its Serialize; true when it read.
template <class T>
bool Read(T& object, const std::vector<uint8_t>& bytes)
{
    MetaStreamMemory stream(bytes.data(), bytes.size());
    const MetaOpResult result = PerformMetaOperation(&object, ::GetMetaClassDescription<T>(), nullptr, eMetaOpSerialize,
                                                     &MetaOperation_Serialize, &stream);
    return result != eMetaOp_Fail && !stream.HasFailed();
}

// Writes `payload` as the meta stream file at the engine path `path`.
inline void WritePayloadFile(const String& path, const std::vector<uint8_t>& payload)
{
    MetaStream stream;
    ASSERT_TRUE(stream.Open(path, MetaStream::eMetaStream_Write));
    ASSERT_EQ(stream.WriteData(payload.data(), int(payload.size())), int(payload.size()));
    ASSERT_TRUE(stream.Close());
}

} // namespace acting_test
