#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Authoring/SkeletonText.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "meta/tests/SerializeThroughDescription.h"
#include "resource/ObjCacheMgr.h"
#include "resource/tests/MountedCacheTest.h"
#include "support/ByteWriter.h"
#include "support/ConsoleCapture.h"
#include "typedesc/skeleton/Skeleton.h"

namespace skeleton_test {

using Bytes = std::vector<uint8_t>;

// A cache over a mounted temporary folder, with the skeleton types registered.
class SkeletonTest : public MountedCacheTest<EngineLibrary::eTypeDesc> {
protected:
    static Skeleton FromText(const std::string& text)
    {
        Skeleton skeleton;
        std::string error;
        EXPECT_TRUE(BuildSkeletonFromText(text, skeleton, error)) << error;
        return skeleton;
    }

    static MetaOpResult Serialize(Skeleton& skeleton, MetaStream& stream)
    {
        return velmora_test::SerializeThroughDescription(skeleton, stream);
    }
    static Bytes Payload(Skeleton& skeleton) { return velmora_test::PayloadOf(skeleton); }

    // Writes the skeleton as a ".skl" file into the mounted folder.
    void WriteFile(const std::string& name, Skeleton& skeleton)
    {
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &skeleton, GetMetaClassDescription<Skeleton>()));
    }

    // A file whose header lists the types a skeleton's write lists and whose
    // payload is `payload` as given, damaged or not.
    void WriteRawFile(const std::string& name, const Bytes& payload)
    {
        Skeleton sample = FromText("joint a\n");
        WriteRawFileOf(sample, name, payload);
    }
};

using ByteWriter = velmora_test::ByteWriter;

} // namespace skeleton_test
