/*
 * Rebuilds an exchange's chore from its spoken lines. GenerateChoreContents has CollectLineInfos
 * turn the line elements into LineInfo records, then clears the chore, adds the agents, resets
 * them, places the lines and binds actors to agents. Those records hold pointers into the style
 * maps and the DialogLine objects, so both must stay alive and in place until the last step is
 * done. The steps share the chore through mhChore, which each fetches again, and the chore is
 * saved only when a line was placed.
 */
#include "acting/maps/ActorAgentMapper.h"
#include "core/console/ConsoleBase.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/elements/DialogLine.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/seams/DialogLocalizationSeam.h"
#include "dialog/system/DialogDelimiters.h"
#include "dlg/lines/SpokenLinePlacement.h"

// Chore generation: an exchange's lines laid out on its chore's timeline.

namespace {

constexpr const char* kChannel = "Dialog System";
constexpr const char* kGenerate = "DialogExchange::GenerateChoreContents";

} // namespace

// Looks for the style guide under the lower-cased actor name, first in the overrides, then in the
// cache, and last as a resource: a prefix "Bob" is looked up as "bob" and then loaded as
// "bob.style". Elements that are not lines, lines the owner cannot find and lines of action actors
// leave no record, so infos can be shorter than mElems.
void DialogExchange::CollectLineInfos(Map<String, StyleGuideRef>& overrides, Map<String, StyleGuideRef>& cache,
                                      DCArray<LineInfo>& infos)
{
    DialogResource* owner = GetOwner();
    for (const ExchangeElem& elem : mElems) {
        if (elem.mType != ExchangeElem::eLine)
            continue;
        DialogLine* line = owner ? owner->GetResLine(elem.mID).get() : nullptr;
        if (!line)
            continue;
        String actor = line->mLangResProxy.GetPrefix();
        actor.ToLower();
        if (ActorAgentMapper::IsActionActor(actor))
            continue;
        String agent = ActorAgentMapper::ActorToAgent(actor);
        // An unmapped actor stands in as its own agent, so the agent name stays empty only when
        // the line has no prefix.
        if (agent.empty()) {
            ConsolePrintf(0, kChannel, "Warning: no actor to agent map set up for agent \"%s\"\n", actor.c_str());
            agent = actor;
        }
        StyleGuideRef* ref = nullptr;
        if (StyleGuideRef* given = overrides.Find(actor))
            ref = given;
        else if (StyleGuideRef* cached = cache.Find(actor))
            ref = cached;
        else {
            const Handle<StyleGuide> guide(actor + ".style");
            if (guide.GetObject()) {
                // Only a guide that loads enters the cache. An actor without one is tried again,
                // and reported again, for each of its lines.
                StyleGuideRef& made = cache[actor];
                made.SetStyleGuide(guide);
                ref = &made;
            } else {
                ConsolePrintf(0, kChannel, "%s: Error, Unable to locate style guide for actor %s.\n", kGenerate,
                              actor.c_str());
            }
        }
        // The record is added before the guide is checked, so the messages below only report: a
        // line with no usable guide is still placed, with a null reference when none was found.
        infos.Add(LineInfo{agent, ref, &line->mLangResProxy});
        if (!ref)
            continue;
        ref->Refresh();
        if (ref->mhStyleGuide.GetObject()) {
            if (agent.empty())
                ConsolePrintf(0, kChannel,
                              "%s: Error, Style guide for actor %s unknown due to lack of actor/agent map entry.  "
                              "Cannot process line b/c agent is unknown.\n",
                              kGenerate, actor.c_str());
        } else {
            ConsolePrintf(0, kChannel,
                          "%s: Error, Style guide handle is not set for actor %s.  Cannot process line b/c agent is "
                          "unknown.\n",
                          kGenerate, actor.c_str());
        }
    }
}

// Null overrides mean the exchange's own mActorStyleMap is used.
void DialogExchange::GenerateChoreContents(const Map<String, StyleGuideRef>* overrides)
{
    Chore* chore = mhChore.GetObject();
    if (!chore) {
        ConsolePrintf(0, kChannel, "%sError, GenerateChore called with invalid chore handle\n", kGenerate);
        return;
    }
    // The overrides are refreshed as they are used: a working copy.
    Map<String, StyleGuideRef> working = overrides ? *overrides : mActorStyleMap;
    Map<String, StyleGuideRef> cache;
    DCArray<LineInfo> infos;
    CollectLineInfos(working, cache, infos);
    // Clearing and saving a chore none of whose lines can be placed would
    // empty the file: it is left as it was.
    bool placeable = false;
    // The proxy pointer needs no null test here, because CollectLineInfos points it at a member of
    // a line it has found.
    for (const LineInfo& info : infos)
        placeable = placeable || info.mpLangResProxy->Exists();
    if (!placeable)
        return;
    chore->Clear();
    for (const LineInfo& info : infos) {
        if (info.mpLangResProxy->Exists())
            chore->AddAgent(info.mAgentName);
    }
    // This has to come before AutoActChoreAgents, which takes an empty actor name to mean that the
    // agent is still unbound.
    PrepChoreAgents(infos);
    const int placed = PlaceLines(infos);
    AutoActChoreAgents(infos);
    if (placed > 0) {
        chore->SetLength(0.0f);
        mhChore.QuickSave();
    }
}

// Resets the binding and drops the voice resources of agents that have a line in infos; other
// agents keep theirs.
void DialogExchange::PrepChoreAgents(DCArray<LineInfo>& infos)
{
    Chore* chore = mhChore.GetObject();
    if (!chore) {
        ConsolePrintf(0, kChannel,
                      "DialogExchange::PrepChoreAgents Error - PrepChoreAgents called with a bad chore "
                      "handle\n");
        return;
    }
    for (int a = 0; a < chore->GetAgentCount(); ++a) {
        Ptr<ChoreAgent> agent = chore->GetAgent(a);
        if (!agent || !ContainsAgent(agent->mAgentName, infos))
            continue;
        agent->mAABinding.mActorName = Symbol();
        agent->mAABinding.mAgentName = Symbol();
        // The position advances only past a resource that is kept. With voice, animation, voice,
        // position 0 is removed, the animation now at 0 is passed, and the second voice is removed
        // at 1.
        for (int i = 0; i < agent->GetResourceCount();) {
            const int index = agent->GetResourceIndex(i);
            const bool voice = index >= 0 && index < chore->GetResourceCount() &&
                               chore->GetResource(index)->mResName.Extension().IsEqualNoCase(
                                   dialog_delimiters::kLanguageResourceExtension);
            if (!voice) {
                ++i;
                continue;
            }
            // Every agent's list is renumbered; this position now holds the
            // next index.
            chore->RemoveResource(index);
        }
    }
}

// Lines whose resource does not exist are handed on too, marked by mbExists, so the list keeps one
// entry for each record in the same order. The result is the count PlaceSpokenLines returns.
int DialogExchange::PlaceLines(DCArray<LineInfo>& infos)
{
    Chore* chore = mhChore.GetObject();
    if (!chore)
        return 0;
    DCArray<SpokenLine> lines;
    for (const LineInfo& info : infos) {
        SpokenLine line;
        line.mAgentName = info.mAgentName;
        const LanguageResourceProxy* proxy = info.mpLangResProxy;
        line.mbExists = proxy && proxy->Exists();
        if (line.mbExists) {
            line.mText = proxy->GetText();
            line.mPrefix = proxy->GetPrefix();
            const int id = proxy->mLangID;
            // Id 1234 gives "1234." and the language resource extension, the same extension by
            // which PrepChoreAgents recognises voice resources.
            line.mResourceName = String::Format("%d.%s", id, dialog_delimiters::kLanguageResourceExtension);
            line.mbHasLength = DialogLocalizationSeam::Get().GetLanguageResourceLength(id, line.mLength);
        }
        lines.Add(line);
    }
    return PlaceSpokenLines(*chore, lines);
}

// The first line of an agent decides its actor. If an agent's lines come from "Ann" and then
// "Bob", Ann is bound and the second line only prints the warning.
void DialogExchange::AutoActChoreAgents(DCArray<LineInfo>& infos)
{
    Chore* chore = mhChore.GetObject();
    if (!chore) {
        ConsolePrintf(0, kChannel, "DialogExchange::AutoActChoreAgents: Error, called with invalid chore handle\n");
        return;
    }
    // A Symbol keeps no text: the actors bound in this run, by agent.
    Map<int, String> bound;
    for (const LineInfo& info : infos) {
        const int agentIndex = chore->FindAgent(info.mAgentName);
        if (agentIndex < 0 || !info.mpLangResProxy)
            continue;
        ChoreAgent& agent = *chore->GetAgent(agentIndex);
        const String actor = info.mpLangResProxy->GetPrefix();
        if (ActorAgentMapper::IsActionActor(actor))
            continue;
        if (agent.mAABinding.mActorName == Symbol()) {
            agent.mAABinding.mActorName = Symbol(actor);
            agent.mAABinding.mAgentName = Symbol(chore->mName);
            bound[agentIndex] = actor;
        } else if (!(agent.mAABinding.mActorName == Symbol(actor))) {
            // Nothing is found here when the agent was bound before this call; the warning then
            // shows an empty name for the bound actor.
            const String* first = bound.Find(agentIndex);
            const String boundActor = first ? *first : String();
            ConsolePrintf(0, nullptr,
                          "Warning - In Chore \"%s\", Chore agent \"%s\" is associated with more than one actor: "
                          "\"%s\" and \"%s\".  Chore will use \"%s\".\n",
                          mhChore.GetObjectName().c_str(), info.mAgentName.c_str(), boundActor.c_str(), actor.c_str(),
                          boundActor.c_str());
        }
    }
}
