#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "procedural/footsteps/FootStepMonitor.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/HandleBase.h"
#include "resource/Ptr.h"
#include "shell/Periodic.h"

class Agent;

// Plays a footstep sound each time one of the agent's feet comes down: the
// next sound of its list, in list order, once a frame at most, through a new
// controller that plays it once and takes it along. Every setting is a key of
// the agent's property set ("module_footsteps.prop"), followed through
// callbacks. Object data of the agent's root node under the empty name;
// updated by the periodic pass. Main thread only.
class FootSteps : public Periodic, public KeyCallbackTarget {
public:
    using FootStepMonitor = ::FootStepMonitor;

    FootSteps() = default;
    // A copy watches the same feet and plays the same sounds.
    FootSteps(const FootSteps& other);
    ~FootSteps() override;
    FootSteps& operator=(const FootSteps&) = delete;

    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    static void CreateModuleProps();
    static FootSteps* Find(const Agent& agent);
    // Footsteps in the periodic list.
    static int GetCount();

    void SetAgent(const Ptr<Agent>& agent);
    void Update() override;
    // The next sound of the list that loads, on a controller of its own.
    void PlayStep();

    // Key handlers.
    void SetFootNodes(const DCArray<String>& names);
    void SetSoundFiles(const DCArray<HandleBase>& sounds);
    void SetVolumeAdjust(float volume) { mVolumeAdjust = volume; }
    void SetMinHeight(float height);
    void SetMaxHeight(float height);
    void SetUseWalkAnimator(bool use) { mbUseWalkAnimator = use; }
    void SetPreload(bool on);

    static const char* GetMetaTypeName() { return "FootSteps"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
    bool mbUseWalkAnimator = true;
    bool mbPreload = false;
    int32_t mNextPosition = 0;
    float mVolumeAdjust = 0.5f;
    float mMinHeight = 0.05f;
    float mMaxHeight = 0.075f;
    DCArray<int32_t> mPlayOrder;
    DCArray<String> mFootNodeNames;
    DCArray<HandleBase> mSounds;
    DCArray<FootStepMonitor> mMonitors;

private:
    void RebuildPlayOrder();
};
