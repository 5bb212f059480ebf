// A save's additional set names: their stored keys merge into a runtime set
// only. Naming the preferences, another loaded set or a set a file holds
// refuses the whole save before anything is torn down.

#include <map>

#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "SaveGameTestSupport.h"

namespace services_test {
namespace {

class SaveAdditionalNamesTest : public SaveGameTest {
protected:
    // A save laid out as SaveGame::Save writes it, whose record names `sets`
    // among the additional sets, each stored holding the int key "Injected".
    void WriteSave(const std::string& file, const std::vector<const char*>& sets)
    {
        SaveGame record;
        record.mLuaDoFile = "chapter.lua";
        for (const char* name : sets)
            record.mAdditionalPropNames.insert(String(name));
        MetaStreamMemory stream;
        MetaClassDescription* setType = GetMetaClassDescription<PropertySet>();
        ASSERT_EQ(PerformMetaOperation(&record, GetMetaClassDescription<SaveGame>(), nullptr, eMetaOpSerialize,
                                       &MetaOperation_Serialize, &stream),
                  eMetaOp_Succeed);
        for (size_t i = 0; i < record.mAdditionalPropNames.size(); ++i) {
            PropertySet stored;
            stored.SetKeyValue<int>(Symbol("Injected"), 1, true);
            ASSERT_EQ(
                PerformMetaOperation(&stored, setType, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream),
                eMetaOp_Succeed);
        }
        const std::vector<uint8_t> zeros(SaveGame::kReservedBytes, 0);
        ASSERT_EQ(stream.WriteData(zeros.data(), int(zeros.size())), int(zeros.size()));
        WriteBytes(file, stream.GetPlainFileBytes());
    }

    // A property set file in the mounted folder holding one key.
    void WriteSetFile(const std::string& name, int volume)
    {
        PropertySet set;
        set.SetKeyValue<int>(Symbol("volume"), volume, true);
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &set, GetMetaClassDescription<PropertySet>()));
    }

    // Every loaded property set of the cache, as its bytes.
    std::map<std::string, std::vector<uint8_t>> LoadedSets()
    {
        std::map<std::string, std::vector<uint8_t>> sets;
        MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
        for (HandleObjectInfo* record = Cache().FirstObject(); record; record = Cache().NextObject()) {
            if (record->mpObjectDescription != type || !record->mpObject)
                continue;
            MetaStreamMemory stream;
            PerformMetaOperation(record->mpObject, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream);
            sets[record->mObjectName.ToStdString()] = stream.GetBytes();
        }
        return sets;
    }

    std::vector<std::string> FileSystemLines()
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : CapturedLines())
            if (line.channel == "FileSystem")
                texts.push_back(line.text);
        return texts;
    }

    static bool HoldsInjected(PropertySet& set) { return set.ExistKey(Symbol("Injected"), true); }
};

TEST_F(SaveAdditionalNamesTest, OnlyARuntimeSetOrNoNameAtAllRestores)
{
    LiveScene("Street.scene", {"Hero"});
    // The preferences, as the engine keeps them: a loaded set of its own.
    PropertySet& prefs = NewSet("prefs.prop");
    prefs.SetKeyValue<int>(Symbol("volume"), 7, true);
    // A set the game loaded from its file, and one whose file is not read yet.
    WriteSetFile("town.prop", 3);
    Handle<PropertySet> town("town.prop");
    ASSERT_NE(town.GetObject(), nullptr);
    WriteSetFile("road.prop", 4);
    const std::vector<uint8_t> roadFile = FileBytes("road.prop");

    struct Case {
        const char* what;
        std::vector<const char*> additional;
        const char* refusal; // null: restores
    };
    const Case cases[] = {
        {"the preferences", {"prefs.prop"}, "\"prefs.prop\", which is not a runtime property set"},
        {"the preferences in other letters", {"Prefs.PROP"}, "which is not a runtime property set"},
        {"a loaded set read from its file", {"town.prop"}, "\"town.prop\", which is not a runtime property set"},
        {"a set file not read yet", {"road.prop"}, "\"road.prop\", which a file holds"},
        {"a path out of the folders", {"../prefs.prop"}, "which is no resource name"},
        {"a runtime set beside the preferences", {"extra.prop", "prefs.prop"}, "which is not a runtime property set"},
        {"a runtime set", {"extra.prop"}, nullptr},
        {"nothing", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RuntimeSet("extra.prop", "count", 2);
        WriteSave("hostile.save", c.additional);
        const std::map<std::string, std::vector<uint8_t>> before = LoadedSets();
        SaveGame::RequestRestore("hostile");
        mCapture.Clear();
        const bool restored = SaveGame::RestoreFromSave();
        EXPECT_TRUE(SaveGame::GetPendingRestore().empty());
        if (c.refusal) {
            EXPECT_FALSE(restored);
            const std::vector<std::string> lines = FileSystemLines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("cannot be restored"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(c.refusal), std::string::npos) << lines[0];
            // Nothing torn down, nothing loaded, every set as it was.
            EXPECT_EQ(LiveSceneNames(), (std::vector<std::string>{"Street.scene"}));
            EXPECT_TRUE(ScriptManager::GetPendingLoadName().empty());
            EXPECT_EQ(LoadedSets(), before);
            EXPECT_EQ(FileBytes("road.prop"), roadFile);
            continue;
        }
        ASSERT_TRUE(restored);
        EXPECT_TRUE(FileSystemLines().empty());
        EXPECT_EQ(ScriptManager::GetPendingLoadName().ToStdString(), "chapter.lua");
        PropertySet* extra = SaveGame::GetRuntimeProperties("extra.prop").GetObject();
        ASSERT_NE(extra, nullptr);
        // The runtime set went with the game and takes the stored keys, when
        // the save names it.
        EXPECT_EQ(HoldsInjected(*extra), !c.additional.empty());
        EXPECT_FALSE(HoldsInjected(prefs));
        EXPECT_FALSE(HoldsInjected(*town.GetObject()));
        LiveScene("Street.scene", {"Hero"});
    }
    // The refusals read no file.
    HandleObjectInfo* road = Cache().FindObject("road.prop");
    EXPECT_TRUE(!road || !road->mpObject);
}

} // namespace
} // namespace services_test
