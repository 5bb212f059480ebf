/*
 * Checks that the instances of running dialogs can be handled through their type descriptions
 * alone. After the type names, the item kind is taken through its whole life by way of the
 * description: creation, copy construction into raw memory, a query for the dynamic type and
 * destruction. The copy is compared with a source whose fields were set to recognisable values.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/memory/Heap.h"
#include "dialog/elements/DialogBranch.h"
#include "dialog/elements/DialogDialog.h"
#include "dialog/elements/DialogItem.h"
#include "dialog/run/DialogBaseInstance.h"

namespace {

// An instance that shows its fields to the test.
class Shown : public DialogBaseInstance<DialogItem> {
public:
    // Name, run id and priority are given values that the copy can be recognised by later.
    Shown() : DialogBaseInstance(Ptr<DialogItem>(), String("42"), 7, 9900) {}
    using DialogBaseInstance::mbBackgroundChoreStarted;
    using DialogBaseInstance::mbOwnsBackgroundChore;
    using DialogBaseInstance::mbPaused;
};

} // namespace

TEST(DialogBaseInstanceDescriptionTest, EachKindIsDescribedForReflection)
{
    EXPECT_EQ(std::string(GetMetaClassDescription<DialogBaseInstance<DialogDialog>>()->GetTypeName().c_str()),
              "DialogBaseInstance<DialogDialog>");
    EXPECT_EQ(std::string(GetMetaClassDescription<DialogBaseInstance<DialogBranch>>()->GetTypeName().c_str()),
              "DialogBaseInstance<DialogBranch>");
    MetaClassDescription* type = GetMetaClassDescription<DialogBaseInstance<DialogItem>>();
    EXPECT_EQ(std::string(type->GetTypeName().c_str()), "DialogBaseInstance<DialogItem>");

    // Made through the description: no element, no name, no run.
    auto* made = static_cast<DialogBaseInstance<DialogItem>*>(type->New());
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->GetElement());
    EXPECT_TRUE(made->GetInstanceName().empty());
    // A run id of -1 stands for an instance that belongs to no run.
    EXPECT_EQ(made->GetRunId(), -1);

    Shown shown;
    shown.mbBackgroundChoreStarted = true;
    shown.mbPaused = true;
    shown.mbOwnsBackgroundChore = true;
    // The block is raw memory of the size the description gives, and CopyConstruct builds the
    // object in it. Such an object is ended with Destroy and its memory given back with
    // Heap::Free, while the one made by New goes through Delete.
    void* block = Heap::Alloc(type->mSize);
    // The source is cast to the described base type, since the description knows nothing of the
    // derived class.
    type->CopyConstruct(block, static_cast<DialogBaseInstance<DialogItem>*>(&shown));
    const auto* copy = static_cast<DialogBaseInstance<DialogItem>*>(block);
    EXPECT_STREQ(copy->GetInstanceName().c_str(), "42");
    EXPECT_EQ(copy->GetRunId(), 7);
    EXPECT_TRUE(copy->IsBackgroundChoreStarted());
    EXPECT_TRUE(copy->IsPaused());
    EXPECT_EQ(copy->GetPriority(), 9900);
    EXPECT_TRUE(copy->OwnsBackgroundChore());

    void* object = block;
    MetaClassDescription* dynamic = nullptr;
    // Both arguments are passed by address so that the call can change them. This object is
    // exactly of the described type, so the pointer must come back unmoved.
    type->GetDynamicClassDescription(&object, &dynamic);
    EXPECT_EQ(dynamic, type);
    EXPECT_EQ(object, block);
    type->Destroy(block);
    Heap::Free(block);
    type->Delete(made);
}
