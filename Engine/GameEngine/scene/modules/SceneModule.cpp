/*
 * Connects a scene to the property set of its agent. SceneInstData registers one callback per
 * entry of the scene key table, runs them all to take the present values, and removes them when it
 * is destroyed. A later key change reaches SceneKeyCallback::Call, which checks the value's type
 * before the entry applies it. The scene pointer serves as the target by which the callbacks are
 * both called and removed. The time scale and walk boxes setters that table entries call are here
 * as well.
 */
#include "meta/MetaLifecycle.h"
#include "propertyset/KeyCallbackTarget.h"
#include "scene/modules/AgentModules.h"
#include "scene/modules/SceneInstData.h"
#include "scene/modules/SceneKeys.h"
#include "scene/Scene.h"
#include "shell/seams/AnimationSeam.h"

namespace {

// One scene key's callback: its target is the scene (so that a set's
// callbacks can be called or removed by scene), its guard the module object
// that registered it.
class SceneKeyCallback : public GuardedKeyCallback {
public:
    SceneKeyCallback(const SceneInstData* guard, Scene* scene, const SceneKey& key)
        : GuardedKeyCallback(static_cast<const KeyCallbackTarget*>(guard)), mpScene(scene), mKey(key)
    {
        mCallForm = 7; // the value by address
    }

    void* GetTarget() const override { return mpScene; }
    bool IsEqual(const FunctionBase* other) const override
    {
        auto* same = dynamic_cast<const SceneKeyCallback*>(other);
        // The apply function tells the keys of one scene apart: the master and voice levels share
        // a type and a target but not a function.
        return same && same->mpScene == mpScene && same->mKey.mpApply == mKey.mpApply;
    }
    MetaClassDescription* GetArgumentDescription() const override { return mKey.mpGetType(); }
    void SetTarget(void* target) override { mpScene = static_cast<Scene*>(target); }
    void DropTarget() override { mpScene = nullptr; }
    void Call(void* value, MetaClassDescription* valueDescription) override
    {
        if (mpScene && value && mKey.Accepts(valueDescription))
            mKey.mpApply(*mpScene, value);
    }

private:
    Scene* mpScene;
    const SceneKey& mKey;
};

} // namespace

void SceneInstData::SetAgent(const Ptr<Agent>& agent)
{
    // mpAgent is set before the scene and the set are checked, so an agent lacking either still
    // counts as bound.
    if (mpAgent || !agent)
        return;
    mpAgent = agent;
    mpScene = agent->GetScene();
    mhProps = agent->GetAgentProps();
    PropertySet* props = mhProps.GetObject();
    if (!mpScene || !props)
        return;
    const SceneKey* keys = SceneKeys::GetTable();
    for (int i = 0; i < SceneKeys::GetCount(); ++i)
        props->AddKeyCallback(Symbol(keys[i].mpName), new SceneKeyCallback(this, mpScene, keys[i]));
    props->CallAllCallbacks(mpScene, PropertySet::eWithRunTimeValues);
}

SceneInstData::~SceneInstData()
{
    // Removal goes by scene, so mpScene may only be cleared afterwards.
    if (PropertySet* props = mhProps.GetObject(); props && mpScene)
        props->RemoveAllCallbacks(mpScene);
    mpAgent = nullptr;
    mpScene = nullptr;
}

SceneInstData* SceneInstData::Create()
{
    void* memory = Heap::Alloc(sizeof(SceneInstData));
    return memory ? new (memory) SceneInstData : nullptr;
}

MetaClassDescription* SceneInstData::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycleAbstract<SceneInstData>::kTable;
    return description;
}

void Scene::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    // A borrowed agent's values belong to the scene it is borrowed from.
    if (agent && !agent->mbReferenced)
        AgentModules::AttachModuleObject<SceneInstData>(agent, module, &SceneInstData::Create);
}

void Scene::SetTimeScale(float scale)
{
    if (scale == mTimeScale)
        return;
    // Stored before the seam is called, so a reader of the scene's scale during that call gets the
    // new one.
    mTimeScale = scale;
    AnimationSeam::Get().PlaybackControllerSetFlagsOfScene(*this, kTimeScaleControllerFlag);
}

void Scene::SetWalkBoxes(const HandleBase& walkBoxes)
{
    mhWalkBoxes.Clear();
    mhWalkBoxes.SetLocked(walkBoxes.GetHandleObjectInfo());
    mhWalkBoxes.GetObject();
}
