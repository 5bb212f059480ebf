#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

class MetaClassDescription;
class Z6Texture;

// A saved game: the script to start after a restore, where each saved agent
// stood, and the names of the runtime property sets stored behind the record
// in the save file. The static operations write and read save files, keep
// the runtime property sets and apply the restored agent records as their
// agents appear. Main thread only.
class SaveGame {
public:
    // Property-set flags of the save system.
    static constexpr uint32_t kRuntimeFlag = 0x10;
    static constexpr uint32_t kNotInSaveGamesFlag = 0x200;
    // The last four bytes of a save that carries an image ("EVAS" on disk).
    static constexpr uint32_t kImageMarker = 0x53415645;
    static constexpr int kReservedBytes = 255;
    static constexpr const char* kImageName = "SaveLoadImage.d3dtx";

    struct AgentInfo {
        String mAgentName;
        Vector3 mPosition{0.0f, 0.0f, 0.0f};
        Quaternion mQuaternion = Quaternion::Identity;
        bool mbAttached = false;
        String mAttachedToAgent;
        Symbol mAttachedToNode;
        // Not stored: set once the record has been applied to its agent.
        bool mbApplied = false;

        static const char* GetMetaTypeName() { return "SaveGame::AgentInfo"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    String mLuaDoFile;
    DCArray<AgentInfo> mAgentInfo;
    Set<String> mRuntimePropNames;
    Set<String> mAdditionalPropNames;

    // ---- saving and restoring (SaveGameWrite.cpp, SaveGameRestore.cpp) ----

    // Writes the save file of that name in the user-data folder: the record,
    // the runtime sets worth keeping and, with `withImage`, the cached save
    // image. The file is replaced only once the whole new file has been
    // written, flushed and read back; any failure keeps the previous save.
    static bool Save(const String& name, bool withImage);
    // The next frame's RestoreFromSave restores that save, or starts that
    // script afresh when the name ends in ".lua". The last request wins.
    static void RequestRestore(const String& name);
    static void RequestNewGame(const String& scriptName);
    static const String& GetPendingRestore();
    // Carries out a pending request. A save is read whole before anything is
    // torn down: a missing, damaged or hostile file gives one console line,
    // false, and the game runs on untouched.
    static bool RestoreFromSave();
    // Places the agents of the restored record that exist now.
    static void ApplyPendingAgentInfo();
    // The record of the last restore.
    static SaveGame& GetRestoredRecord();

    // ---- the save image (SaveGameImage.cpp) ----

    static void CacheImage();
    // The image stored in that save, or the empty handle.
    static Handle<Z6Texture> GetImage(const String& name);

    // ---- runtime property sets (RuntimeProperties.cpp) ----

    static Handle<PropertySet> GetRuntimeProperties(const String& name);
    static void ClearRuntimeProperties(bool releaseAll);
    static void ClearAllRuntimeProperties() { ClearRuntimeProperties(true); }

    // ---- names (SaveGameNames.cpp) ----

    // The file name a save of `name` is written under: its last path
    // component with the extension "save"; empty when nothing is left.
    static String SaveFileName(const String& name);
    // "%s - %02d.save" for the base of `name` and one more than the highest
    // number among `existing` names of that base.
    static String NextIncrementalName(const String& name, const std::set<String>& existing);
    // The same over the save files in the user-data folder.
    static String NextIncrementalName(const String& name);

    static const char* GetMetaTypeName() { return "SaveGame"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
