#include "acting/directions/ActingCommandSequence.h"
#include "acting/maps/ActorAgentMapper.h"
#include "core/console/ConsoleBase.h"
#include "core/math/RandomNumbers.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/elements/DialogLine.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/seams/DialogLocalizationSeam.h"
#include "dialog/system/DialogDelimiters.h"
#include "dlg/text/LineText.h"
#include "shell/GameEngine.h"

// Chore generation: an exchange's lines laid out on its chore's timeline.

namespace {

constexpr const char* kChannel = "Dialog System";
constexpr const char* kGenerate = "DialogExchange::GenerateChoreContents";
constexpr const char* kPauseDefaultKey = "Acting-Command Pause Default Length";
constexpr float kPauseFallback = 1.0f;
constexpr float kGapMin = 0.25f;
constexpr float kGapMax = 0.35f;
// A line never starts closer than this to the previous line's start.
constexpr float kMinStartSpacing = 0.011f;
constexpr float kAtStart = 0.000001f;

float RandomFloatInRange(float low, float high)
{
    return low + (high - low) * float(RandomNumbers::Draw()) / float(RandomNumbers::kMax);
}

float DefaultPauseLength()
{
    float value = kPauseFallback;
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    if (prefs && prefs->GetKeyValue<float>(Symbol(kPauseDefaultKey), value, 1))
        return value;
    return kPauseFallback;
}

// The pause directions of a line's text, each at its place as a fraction of
// the text's length.
ActingCommandSequence PauseDirections(const LanguageResourceProxy& proxy)
{
    ActingCommandSequence pauses;
    String prefix, text;
    if (!proxy.Exists())
        return pauses;
    text = proxy.GetText();
    prefix = proxy.GetPrefix();
    DCArray<String> sections;
    DCArray<dialog_text::Range> ranges;
    dialog_text::ExtractBracketedText(text, sections, dialog_delimiters::kActingOpen, dialog_delimiters::kActingClose,
                                      &ranges);
    for (int i = 0; i < sections.GetSize(); ++i) {
        String section = sections[i];
        section.Trim();
        ActingCommandSequence::Context context;
        if (!context.Parse(section, prefix) || context.mKind != ActingCommand::ePause)
            continue;
        context.mPosition = text.empty() ? 0.0f : float(ranges[i].first) / float(text.size());
        pauses.Insert(context);
    }
    return pauses;
}

} // namespace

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
                StyleGuideRef& made = cache[actor];
                made.SetStyleGuide(guide);
                ref = &made;
            } else {
                ConsolePrintf(0, kChannel, "%s: Error, Unable to locate style guide for actor %s.\n", kGenerate,
                              actor.c_str());
            }
        }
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
    for (const LineInfo& info : infos)
        placeable = placeable || info.mpLangResProxy->Exists();
    if (!placeable)
        return;
    chore->Clear();
    for (const LineInfo& info : infos) {
        if (info.mpLangResProxy->Exists())
            chore->AddAgent(info.mAgentName);
    }
    PrepChoreAgents(infos);
    const int placed = PlaceLines(infos);
    AutoActChoreAgents(infos);
    if (placed > 0) {
        chore->SetLength(0.0f);
        mhChore.QuickSave();
    }
}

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

int DialogExchange::PlaceLines(DCArray<LineInfo>& infos)
{
    Chore* chore = mhChore.GetObject();
    if (!chore)
        return 0;
    DCArray<ActingCommandSequence> pauses;
    for (const LineInfo& info : infos)
        pauses.Add(info.mpLangResProxy ? PauseDirections(*info.mpLangResProxy) : ActingCommandSequence());
    const float defaultPause = DefaultPauseLength();
    float t = 0.0f, prevStart = 0.0f, carry = 0.0f;
    bool carryPending = false;
    int placed = 0;
    for (int k = 0; k < infos.GetSize(); ++k) {
        const LineInfo& info = infos[k];
        float leading = 0.0f, trailing = 0.0f;
        bool hasLeading = false, hasTrailing = false;
        for (const ActingCommandSequence::Context& pause : pauses[k].mContexts) {
            float length = defaultPause;
            pause.GetFloatParam(ActingParamKeys::kPauseTime, length);
            if (pause.mPosition >= -kAtStart && pause.mPosition <= kAtStart) {
                leading += length;
                hasLeading = true;
            } else {
                trailing += length;
                hasTrailing = true;
            }
        }
        if (!info.mpLangResProxy || !info.mpLangResProxy->Exists())
            continue;
        const int agentIndex = chore->FindAgent(info.mAgentName);
        if (agentIndex < 0)
            continue;
        if (hasLeading)
            carry += leading;
        if (hasLeading || carryPending) {
            t += carry;
            const float minStart = prevStart + (placed == 0 ? 0.0f : kMinStartSpacing);
            if (t < minStart)
                t = minStart;
        } else if (placed > 0) {
            t += RandomFloatInRange(kGapMin, kGapMax);
        }
        prevStart = t;
        carry = 0.0f;
        carryPending = false;
        if (hasTrailing) {
            carry = trailing;
            carryPending = true;
        }
        // One voice resource per placed line, named after its language
        // resource, on the speaker's agent from its start.
        const int id = info.mpLangResProxy->mLangID;
        const int index = chore->CreateResource(String::Format("%d.langres", id), 0);
        ChoreResource& voice = *chore->GetResource(index);
        float length = 0.0f;
        if (DialogLocalizationSeam::Get().GetLanguageResourceLength(id, length))
            voice.mResLength = length;
        voice.mBlocks.Add(ChoreResource::Block{t, t + voice.mResLength});
        chore->GetAgent(agentIndex)->AddResourceIndex(index);
        ++placed;
        t += voice.mResLength;
    }
    return placed;
}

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
