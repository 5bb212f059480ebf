// Lip sync as the agent count grows: 10, 100, 1 000 and 10 000 agents, each
// with a lip-sync module on one phoneme table of five mouth shapes, and
// always five phonemes playing: a key that retires is given again in the
// next frame, so keys start and retire all the time (staggered over the
// agents). A frame is what the engine's frame does for them: the
// controllers, then every module (its keys' envelopes, retirements, the
// tables that are done). Counters: µs per frame, ns per agent, heap
// allocations per frame after a warm-up (0 wanted: starting and retiring keys
// reuse idle playbacks; -1 where the sanitizers keep the allocator). After
// the table: the cost per agent of each decade over the one below (1 is
// linear).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/resource/Animation.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "BenchAgents.h"
#include "core/thread/Thread.h"
#include "FixedFrames.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "procedural/lipsync/LipSync.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr float kDelta = 1.0f / 30.0f;
constexpr int kPhonemes = 5;
const Symbol kShaped[kPhonemes] = {Symbol("AA"), Symbol("EE"), Symbol("O"), Symbol("MM"), Symbol("FV")};

struct World {
    World()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eProcedural> sEngine;
        auto* table = static_cast<PhonemeTable*>(GetMetaClassDescription<PhonemeTable>()->New());
        for (int p = 0; p < kPhonemes; ++p) {
            const std::string name = "mouth" + std::to_string(p) + ".anm";
            auto* shape = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
            shape->mLength = 0.5f;
            auto* jaw = new KeyframedValue<float>();
            KeyframedValue<float>::Sample sample;
            sample.mValue = float(p);
            jaw->mSamples.Add(sample);
            jaw->RecomputeRecipTimes();
            jaw->mName = Symbol("jaw");
            shape->mValues.Add(Ptr<AnimationValueInterfaceBase>(jaw));
            mCache.AddObject<Animation>(String(name.c_str()), shape);
            table->SetAnimation(kShaped[p], Handle<Animation>(String(name.c_str())));
        }
        mCache.AddObject<PhonemeTable>(String("mouth.ptable"), table);
        mpScene = std::make_unique<Scene>();
        mpScene->SetName("LipSync.scene");
        mpScene->Initialize();
    }

    static World& Get()
    {
        static World* sWorld = new World();
        return *sWorld;
    }

    void GrowTo(int agents)
    {
        const int first = GrowBenchAgents(mAgents, agents, mCache, *mpScene, "Talker", "BenchWeight");
        for (int a = first; a < agents; ++a) {
            // Object data is deleted through its description.
            auto* lip = static_cast<LipSync*>(GetMetaClassDescription<LipSync>()->New());
            lip->SetAgent(mAgents[size_t(a)]);
            mAgents[size_t(a)]->GetNode()->AddObjData<LipSync>(Symbol(), lip);
            lip->SetPhonemeTable(Handle<PhonemeTable>(String("mouth.ptable")));
            mLips.push_back(lip);
            TopUp(*lip, a);
        }
    }

    // Gives every phoneme that plays no key a new one, its hold staggered by
    // the agent and the phoneme.
    static void TopUp(LipSync& lip, int agent)
    {
        LipSync::TableEntry* entry = lip.GetCurrentTable();
        if (!entry || entry->mActive.GetCount() >= kPhonemes)
            return;
        unsigned playing = 0;
        for (LipSync::PhonemePlayback* p = entry->mActive.GetHead(); p; p = LipSync::PlaybackList::Next(p))
            for (int i = 0; i < kPhonemes; ++i)
                if (p->mPhoneme == kShaped[i])
                    playing |= 1u << i;
        for (int i = 0; i < kPhonemes; ++i)
            if (!(playing & (1u << i)))
                lip.SetPhoneme(PhonemeKey{kShaped[i], 0.1f, 0.1f + 0.05f * float((agent + i) % 7), 0.1f, 1.0f});
    }

    void Frame()
    {
        mFrames.Step();
        PlaybackController::UpdateAll(kDelta, kDelta);
        for (size_t a = 0; a < mLips.size(); ++a) {
            TopUp(*mLips[a], int(a));
            mLips[a]->Update();
        }
    }

    FixedFrames mFrames;
    ObjCacheMgr mCache;
    std::unique_ptr<Scene> mpScene;
    std::vector<Ptr<Agent>> mAgents;
    std::vector<LipSync*> mLips; // the agents' object data
};

void BM_LipSync(benchmark::State& state)
{
    if (!MeasureAgentFrames(state, World::Get()))
        return;
    int active = 0;
    for (LipSync* lip : World::Get().mLips)
        active += lip->GetCurrentTable()->mActive.GetCount();
    state.counters["active_per_agent"] = double(active) / double(World::Get().mLips.size());
}

} // namespace

BENCHMARK(BM_LipSync)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintDecadeCosts(argc, argv, "BM_LipSync");
}
