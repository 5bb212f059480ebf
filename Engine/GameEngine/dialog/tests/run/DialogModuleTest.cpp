/*
 * Loads the dialog module's property file from the mounted resource folder and checks its three
 * keys and their stored values. The fixture opens the file and runs the meta system's serialize
 * operation on a caller's empty set; the test then reads each key back by symbol and type.
 */
#include <gtest/gtest.h>

#include "dialog/resource/DialogResource.h"
#include "dialog/ui/DialogModule.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"
#include "resource/tests/MountedCacheTest.h"
#include "scene/modules/AgentModules.h"

namespace dialog_run_test {
namespace {

class DialogModuleTest : public MountedCacheTest<EngineLibrary::eDialog> {
protected:
    // False means that the file did not open or that the serialize operation reported failure;
    // once open, the stream is closed on both outcomes.
    bool ReadModuleFile(PropertySet& set)
    {
        MetaStream stream;
        if (!stream.Open(FolderFile("Properties\\Modules\\module_dialog.prop"), MetaStream::eMetaStream_Read))
            return false;
        const bool read = PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                               &MetaOperation_Serialize, &stream) != eMetaOp_Fail;
        stream.Close();
        return read;
    }
};

// Acceptance 5: the schema file holds the three keys, written by the schema
// tool through the module's row.
TEST_F(DialogModuleTest, TheSchemaFileHoldsTheResourceTheDialogAndTheBranch)
{
    EngineInstallWithTypes<EngineLibrary::eDialog> engine;
    AgentModules::CreateAllModuleProps();
    PropertySet set;
    ASSERT_TRUE(ReadModuleFile(set));
    EXPECT_EQ(set.GetNumKeys(false), 3);
    // Starts as a named handle so that the empty handle expected below can only come from the
    // file.
    Handle<DialogResource> resource("something.dlg");
    ASSERT_TRUE(set.GetKeyValue<Handle<DialogResource>>(Symbol("Dialog Resource"), resource, 0));
    EXPECT_FALSE(resource.GetHandleObjectInfo());
    String name;
    ASSERT_TRUE(set.GetKeyValue<String>(Symbol("Dialog Name"), name, 0));
    EXPECT_EQ(name, "default");
    // The same precaution: a lookup that returned true without writing would leave "x" and fail
    // the comparison.
    String branch("x");
    ASSERT_TRUE(set.GetKeyValue<String>(Symbol("Dialog Branch"), branch, 0));
    EXPECT_EQ(branch, "");
}

} // namespace
} // namespace dialog_run_test
