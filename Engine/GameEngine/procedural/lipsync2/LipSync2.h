#pragma once

#include <cstdint>
#include <map>

#include "animation/resource/Animation.h"
#include "core/text/String.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "shell/Periodic.h"

class Agent;
class Chore;
class PlaybackController;

// LipSync 2.0: the mouth of a spoken line played as one chore. The whole
// "Phoneme" track of the line's lip-sync animation becomes a chore with one
// resource per key (its weight curve built from the key's fade-in, hold and
// fade-out) over the shapes of the agent's phoneme table; the chore is built
// once per (animation, table) and kept in the resource cache, and plays as a
// child of the line's controller, following its time. A table change while
// the line plays cross-fades to the new table's chore.
//
// Made beside LipSync for every agent with "module_lipsync.prop"; it plays
// only what the voice-line builder hands it while the switch ("Enable
// LipSync 2.0" in the preferences) is on. A periodic object; main thread only.
class LipSync2 : public KeyCallbackTarget, public Periodic {
public:
    // One voice line playing on the agent.
    struct PhonemeAnimationData {
        PhonemeAnimationData() = default;
        ~PhonemeAnimationData() { Release(); }
        PhonemeAnimationData(const PhonemeAnimationData&) = delete;
        PhonemeAnimationData& operator=(const PhonemeAnimationData&) = delete;

        // Holds the line's controller and ends with it; the agent and the
        // animation are taken the first time only.
        void SetController(const Ptr<Agent>& agent, const Handle<Animation>& lipSync,
                           const Ptr<PlaybackController>& voice);
        // Ends the phoneme chores and lets go of the line's controller.
        void Release();
        void OnLineCompleted(PlaybackController*) { Release(); }
        // Fades `from`'s chore out and `to`'s in (made when missing).
        void SwitchTable(const Handle<PhonemeTable>& from, const Handle<PhonemeTable>& to);
        void PlayPhonemeChore(const Handle<PhonemeTable>& table);
        Handle<Chore> BuildPhonemeChore(const Handle<PhonemeTable>& table);

        struct TableChore {
            Handle<PhonemeTable> mhTable;
            Ptr<PlaybackController> mpController;
        };

        Ptr<Agent> mpAgent;
        Ptr<PlaybackController> mpVoiceController;
        Handle<Animation> mhLipSyncAnimation;
        // By the table's resource name.
        std::map<String, TableChore> mPhonemeChores;
    };

    static constexpr int32_t kChorePriority = 11000;
    static constexpr float kTableFadeTime = 0.25f;
    static constexpr float kDefaultEdge = 0.25f;
    static constexpr const char* kPrefsFile = "prefs_lipsync2.prop";

    LipSync2() = default;
    ~LipSync2() override;

    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "prefs_lipsync2.prop" under "Properties\Preferences\" with the
    // switch off; false when the write did not happen.
    static bool CreatePrefs();
    static void CreateModuleProps() { CreatePrefs(); }
    // Follows "Enable LipSync 2.0" of the preferences (and takes its value now).
    static void InstallPrefsCallbacks();
    static LipSync2* Find(const Agent& agent);

    static bool IsEnabled() { return sbEnabled; }
    static void SetEnabled(bool enabled) { sbEnabled = enabled; }

    void SetAgent(const Ptr<Agent>& agent);
    void SetPhonemeTable(Handle<PhonemeTable> table);
    void AddVoiceLine(const Handle<Animation>& lipSync, const Ptr<PlaybackController>& voice);
    // Hands a spoken line's animation and controller to the agent's module,
    // when it has one (the voice lines' builder, while the switch is on).
    static void AddVoiceLineToAgent(const Agent& agent, const Handle<Animation>& lipSync,
                                    const Ptr<PlaybackController>& voice);
    void Update() override;

    // The cache name of the chore of one (animation, table) pair: the two
    // resource names run together, then ".chore".
    static String GetPhonemeChoreName(const Handle<Animation>& lipSync, const Handle<PhonemeTable>& table);

    const Ptr<Agent>& GetAgent() const { return mpAgent; }
    const Handle<PhonemeTable>& GetPhonemeTable() const { return mhPhonemeTable; }
    const std::map<PlaybackController*, PhonemeAnimationData>& GetAnimationData() const { return mAnimationData; }

    static const char* GetMetaTypeName() { return "LipSync2"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    Ptr<Agent> mpAgent;
    Handle<PhonemeTable> mhPhonemeTable;
    // One record per voice line, by its controller.
    std::map<PlaybackController*, PhonemeAnimationData> mAnimationData;

    static inline bool sbEnabled = false;
};
