#include "acting/maps/ActorAgentMapper.h"
#include "animation/chores/Chore.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/lines/SpokenLinePlacement.h"
#include "dlg/localization/DlgLineSearch.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/localization/LanguageRes.h"
#include "dlg/nodes/DlgNodeInstanceExchange.h"
#include "resource/HandleObjectInfo.h"
#include "scene/agents/Agent.h"
#include "scene/Scene.h"

namespace {

// The line ids of an exchange, in storage kept from call to call (main
// thread only, like every dialog run): an exchange that starts takes none
// from the heap once warm.
DCArray<int>& ScratchIds()
{
    static DCArray<int> sIds;
    sIds.Clear();
    return sIds;
}

// The agent that speaks for a speaker: the actor map's, else the agent of
// the speaker's name; a speaker with no agent in the world (the player, a
// narrator) speaks from the bottom scene, so that the line is still heard
// and shown.
String SpeakerAgent(const String& speaker)
{
    String agent = ActorAgentMapper::ActorToAgent(speaker);
    if (agent.empty())
        agent = speaker;
    if (Agent::FindAgent(Symbol(agent)))
        return agent;
    const Ptr<Scene> bottom = Scene::GetBottomScene();
    const Ptr<Agent> sceneAgent = bottom ? bottom->GetSceneAgent() : Ptr<Agent>();
    return sceneAgent ? sceneAgent->GetName() : agent;
}

// The spoken lines of the exchange's line entries `ids` as the placing lays
// them out, their speakers' agents added to the chore.
void CollectSpokenLines(DlgNodeExchange& exchange, const DCArray<int>& ids, const Handle<Dlg>& dlg, Chore& chore,
                        DCArray<SpokenLine>& out)
{
    for (int id : ids) {
        const Ptr<DlgLine> entry = exchange.GetLine(id);
        LanguageDB* db = nullptr;
        LanguageRes* line = entry ? FindDlgLanguageRes(uint32_t(entry->mLangResProxy.mID), dlg, db, false) : nullptr;
        if (!line || !db)
            continue;
        const LocalizeInfo& info = db->GetActiveLocalizeInfo();
        SpokenLine spoken;
        spoken.mPrefix = line->GetPrefix(info);
        // An action actor's line is acted, not spoken.
        if (!spoken.mPrefix.empty() && ActorAgentMapper::IsActionActor(spoken.mPrefix))
            continue;
        spoken.mAgentName = SpeakerAgent(spoken.mPrefix);
        spoken.mResourceName = line->GetResourceName();
        spoken.mText = line->GetText(info);
        spoken.mLength = line->GetLength(info);
        spoken.mbHasLength = true;
        spoken.mbExists = true;
        chore.AddAgent(spoken.mAgentName);
        out.Add(spoken);
    }
}

} // namespace

Handle<Chore> GenerateExchangeChore(DlgNodeExchange& exchange, const Handle<Dlg>& dlg)
{
    DCArray<int>& ids = ScratchIds();
    exchange.GetEntriesOfType(DlgNodeExchange::Entry::eLine, ids);
    if (ids.IsEmpty())
        return Handle<Chore>();
    auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    if (!chore)
        return Handle<Chore>();
    chore->SetLength(100.0f);
    DCArray<SpokenLine> lines;
    CollectSpokenLines(exchange, ids, dlg, *chore, lines);
    PlaceSpokenLines(*chore, lines);
    chore->SetLength(-1.0f);
    HandleObjectInfo* record = HandleObjectInfo::Create(String(), GetMetaClassDescription<Chore>(), chore);
    if (!record) {
        GetMetaClassDescription<Chore>()->Delete(chore);
        return Handle<Chore>();
    }
    chore->mpHandleObjectInfo = Ptr<HandleObjectInfo>(record);
    return Handle<Chore>(record);
}
