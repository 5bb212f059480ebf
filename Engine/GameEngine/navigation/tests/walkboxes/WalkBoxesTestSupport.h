#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Authoring/WalkBoxesText.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "meta/tests/SerializeThroughDescription.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "resource/tests/MountedCacheTest.h"
#include "support/ByteWriter.h"
#include "support/ConsoleCapture.h"

namespace walkboxes_test {

using Bytes = std::vector<uint8_t>;
using velmora_test::ByteWriter;
using velmora_test::ConsoleLine;
using Lines = std::vector<ConsoleLine>;

// The unit square on the floor, two triangles sharing the diagonal A-C.
inline const char* const kSquare = "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\ntri 0 1 2\ntri 0 2 3\n";

inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A cache over a mounted temporary folder with the navigation types registered.
class WalkBoxesTest : public MountedCacheTest<EngineLibrary::eNavigation> {
protected:
    static void FromText(const std::string& text, WalkBoxes& boxes)
    {
        std::string error;
        EXPECT_TRUE(BuildWalkBoxesFromText(text, boxes, error)) << error;
    }

    // Walk boxes from text, without the console lines of their build.
    WalkBoxes MakeBoxes(const std::string& text)
    {
        WalkBoxes boxes;
        FromText(text, boxes);
        mCapture.Clear();
        return boxes;
    }

    static MetaOpResult Serialize(WalkBoxes& boxes, MetaStream& stream)
    {
        return velmora_test::SerializeThroughDescription(boxes, stream);
    }
    static Bytes Payload(WalkBoxes& boxes) { return velmora_test::PayloadOf(boxes); }

    // Writes the walk boxes as a ".wbox" file into the mounted folder.
    void WriteFile(const std::string& name, WalkBoxes& boxes)
    {
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &boxes, GetMetaClassDescription<WalkBoxes>()));
    }

    // A file whose header lists the types a walk-box write lists and whose
    // payload is `payload` as given, damaged or not.
    void WriteRawFile(const std::string& name, const Bytes& payload)
    {
        WalkBoxes sample;
        FromText("v 0 0 0\nv 1 0 0\nv 0 0 1\ntri 0 1 2\nquad 0 1 2 0\n", sample);
        WriteRawFileOf(sample, name, payload);
    }
};

} // namespace walkboxes_test
