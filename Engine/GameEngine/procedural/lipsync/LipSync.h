#pragma once

#include <cstdint>

#include "animation/resource/Animation.h"
#include "animvalues/PhonemeKey.h"
#include "containers/Map.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "shell/Periodic.h"

class Agent;
class PlaybackController;

// Moves a character's mouth from phoneme keys. Each key given to the agent's
// "Phoneme" (or "Phoneme Override") starts the mouth shape the agent's
// current phoneme table ("Phoneme Table") has for that phoneme, weighted over
// time by the key's fade-in, hold and fade-out; "Phoneme Enable" switches
// the whole mouth on or off. All shapes of one table are mixed by priority
// into one composite animation applied to the agent's skeleton and mesh, the
// newest key on top.
//
// Object data of the agent's root node under the empty name, made for agents
// whose property set has "module_lipsync.prop" among its parents; a periodic
// object, updated once a frame after the controllers have advanced. Nothing
// is reported: a table that does not load clears the current table, a
// phoneme without a shape (or whose chore has no fitting agent) is ignored.
// Main thread only.
class LipSync : public KeyCallbackTarget, public Periodic {
public:
    // One playing or reusable mouth shape: idle (stopped, contribution 0,
    // the master's priority) or active (playing under its key's envelope).
    // Its values stay in the composite's mixers for its whole life.
    struct PhonemePlayback : ListNode<PhonemePlayback, 0> {
        Ptr<PlaybackController> mpController;
        Symbol mPhoneme;
        float mTime = 0.0f; // since the key started
        float mFadeInTime = 0.0f;
        float mHoldTime = 0.0f;
        float mFadeOutTime = 0.0f;
        float mTargetContribution = 0.0f;
    };
    using PlaybackList = LinkedList<PhonemePlayback, 0>;

    // Everything one phoneme table plays. Holds one lock on the table for its
    // whole life.
    struct TableEntry {
        TableEntry() = default;
        // Ends the controllers, frees the playbacks and the composite, lets
        // go of the table.
        ~TableEntry();
        TableEntry(const TableEntry&) = delete;
        TableEntry& operator=(const TableEntry&) = delete;

        Handle<PhonemeTable> mhTable;
        bool mbLocked = false;
        // Its values are the mixers of every value any shape animates.
        Animation mComposite;
        // Named after the table, looping, priority 11000.
        Ptr<PlaybackController> mpController;
        // Not in use: the first one of a phoneme is taken first. A list, not
        // a map, so that starting and retiring keys allocate nothing.
        PlaybackList mIdle;
        // In use, in start order.
        PlaybackList mActive;
    };

    static constexpr int32_t kMasterPriority = 11000;
    static constexpr int32_t kFirstPriority = 11100;
    static constexpr int32_t kPriorityStep = 100;

    LipSync() = default;
    ~LipSync() override;

    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_lipsync.prop" with its keys and their defaults.
    static void CreateModuleProps();
    static LipSync* Find(const Agent& agent);

    // Leaves the previous agent's keys, follows the new agent's and takes
    // their current values.
    void SetAgent(const Ptr<Agent>& agent);
    void SetPhoneme(PhonemeKey key);
    void SetPhonemeTable(Handle<PhonemeTable> table);
    void SetEnabled(bool enabled);
    void Update() override;

    // The weight of a key's envelope `time` seconds after it started: one
    // Catmull-Rom curve through 0, c, c and 0 with doubled end points.
    static float EnvelopeWeight(const PhonemePlayback& playback, float time);

    const Ptr<Agent>& GetAgent() const { return mAgent; }
    TableEntry* GetCurrentTable() const { return mCurrentTable; }
    const Map<String, TableEntry*>& GetTables() const { return mTables; }
    int32_t GetNextPriority() const { return mNextPriority; }
    const PhonemeKey& GetCurrentKey() const { return mCurrentKey; }
    bool IsEnabled() const { return mbEnabled; }

    static const char* GetMetaTypeName() { return "LipSync"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    TableEntry* CreateTableEntry(const Handle<PhonemeTable>& handle);
    PhonemePlayback* CreatePlayback(TableEntry& entry, Symbol phoneme);
    // Adds the shape's values to the composite's mixers with the controller.
    void AddToComposite(TableEntry& entry, Animation& shape, PlaybackController* controller);
    void StepEnvelopes(TableEntry& entry, float delta);
    static void Retire(TableEntry& entry, PhonemePlayback* playback);
    void DestroyTables();

    Ptr<Agent> mAgent;
    TableEntry* mCurrentTable = nullptr;
    PhonemeKey mCurrentKey;
    // By the table's resource name; owned.
    Map<String, TableEntry*> mTables;
    int32_t mNextPriority = kFirstPriority;
    bool mbEnabled = true;
};
