/*
 * Checks which strings may serve as resource names, first by asking IsResourceName directly, then
 * by sending path-like names through the ways a handle gets its name: a serialized stream, a text
 * conversion and the String constructor. A refused name must leave the handle without a record and
 * the cache without an object. The console capture of the fixture shows how each refusal is
 * reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/MetaStreamMemory.h"
#include "resource/Handle.h"
#include "resource/ResourceName.h"
#include "ResourceTestSupport.h"

namespace resource_test {
namespace {

using ResourceNames = ResourceTest;
using velmora_test::ConsoleLine;

TEST(ResourceNameTest, OnlyPlainFileNamesAreResourceNames)
{
    const std::pair<const char*, bool> cases[] = {
        {"hall.scene", true},
        {"module_selectable.prop", true},
        {"1:hall.scene", true},
        {"a..b.skl", true},
        {" (empty)", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../hall.scene", false},
        {"..\\hall.scene", false},
        {"sub/hall.scene", false},
        {"/etc/passwd", false},
        {"C:\\hall.scene", false},
        {"hall\n.scene", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(IsResourceName(name), expected) << name;
    // The length is passed explicitly because a plain C string would end at the embedded zero, and
    // the check would see only "hall".
    EXPECT_FALSE(IsResourceName(std::string_view("hall\0.scene", 11)));
    EXPECT_EQ(PrintableResourceName("a\tb\x7f"), "a?b?");
}

// Names that come from files and text bind to no record unless they are
// plain file names; each refusal says so once.
TEST_F(ResourceNames, HandlesFromFilesAndTextNeverNameAPath)
{
    const std::string refused = "ObjCacheMgr::GetOrCreateObject: \"../secret.tres\" is not a resource name.";

    const std::string name = "../secret.tres";
    // The stream form is a 32-bit little-endian length followed by the characters: 14, 0, 0, 0,
    // then the 14 bytes of the name.
    std::vector<uint8_t> bytes{uint8_t(name.size()), 0, 0, 0};
    bytes.insert(bytes.end(), name.begin(), name.end());
    MetaStreamMemory stream(bytes.data(), bytes.size());
    Handle<Item> read;
    PerformMetaOperation(&read, GetMetaClassDescription<Handle<Item>>(), nullptr, eMetaOpSerialize, nullptr, &stream);
    EXPECT_EQ(read.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(mCapture.Lines(), (std::vector<ConsoleLine>{{0, "Cache", refused}}));

    // Without this the line from the stream read would still be counted below.
    mCapture.Clear();
    HandleBase text;
    String path("sub\\secret.tres");
    PerformMetaOperation(&text, GetMetaClassDescription<HandleBase>(), nullptr, eMetaOpFromString, nullptr, &path);
    EXPECT_EQ(text.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(mCapture.Lines().size(), 1u);

    EXPECT_EQ(Handle<Item>(String("/abs/secret.tres")).GetHandleObjectInfo(), nullptr);
    // Checked before AddObject adds a record of its own.
    EXPECT_EQ(mpCache->GetObjectCount(), 0);

    // A record the engine entered under such a name is still found by it.
    HandleObjectInfo* made = mpCache->AddObject(String("made/by.tres"), GetMetaClassDescription<Item>(), nullptr);
    EXPECT_EQ(Handle<Item>(String("made/by.tres")).GetHandleObjectInfo(), made);
}

} // namespace
} // namespace resource_test
