/*
 * Defines the language of acting directions as an automaton over words. Classify gives a word its
 * class, the class selects a transition, and the entry action of the state reached writes into the
 * ActingCommand that travels along as user data. Classification also reads that command, since
 * palette classes are sought in the guide of its current actor. The states and transitions come
 * from two constant tables and are built once; what belongs to a single direction lives in its
 * command and walk.
 */
#include "acting/directions/ActingDirectionKeywords.h"

#include "acting/directions/ActingCommand.h"
#include "acting/directions/DirectionWords.h"
#include "acting/guides/StyleGuide.h"
#include "acting/maps/ActorAgentMapper.h"
#include "acting/maps/StyleGuideMapper.h"
#include "meta/MetaClassDescription.h"
#include "resource/Handle.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "resource/ResourceOperations.h"
#include "scene/agents/Agent.h"

namespace {

// Word classes.
constexpr const char* kClassAgent = "agent";
constexpr const char* kClassActor = "actor";
// The text of "cam", "pause", "silent", "immediately" and "alias" is also the word a direction
// writes, because ParseActingDirection returns a word it cannot place as its own class. Changing
// one of these strings changes the language.
constexpr const char* kClassCam = "cam";
constexpr const char* kClassLook = "look";
constexpr const char* kClassAct = "act";
constexpr const char* kClassPalClass = "palclass";
constexpr const char* kClassStop = "stop";
constexpr const char* kClassPause = "pause";
constexpr const char* kClassSilent = "silent";
constexpr const char* kClassFloat = "float";
constexpr const char* kClassNatLangMod = "natlangmod";
constexpr const char* kClassPreposition = "preposition";
constexpr const char* kClassImmediately = "immediately";
constexpr const char* kClassAlias = "alias";

// States.
constexpr const char* kStart = "START";
constexpr const char* kActor = "ACTOR";
constexpr const char* kLook = "LOOK";
constexpr const char* kAct = "ACT";
constexpr const char* kStop = "STOP";
constexpr const char* kPause = "PAUSE";
constexpr const char* kSilent = "SILENT";
constexpr const char* kStopLook = "STOPLOOK";
constexpr const char* kStopAct = "STOPACT";
constexpr const char* kLookPreposition = "LOOKPREPOSITION";
constexpr const char* kNatLangMod = "NATLANGMOD";
constexpr const char* kPalClass = "PALCLASS";
constexpr const char* kLookTarget = "LOOKTARGET";
constexpr const char* kModPalClass = "MODPALCLASS";
constexpr const char* kPauseTime = "PAUSETIME";
constexpr const char* kImmediately = "IMMEDIATELY";
constexpr const char* kLineLength = "LINELENGTH";
constexpr const char* kAlias = "ALIAS";
constexpr const char* kAliasId = "ALIASID";

ActingCommand& CommandOf(void* userData)
{
    // The cast holds because ActingCommand::Parse starts its walk with the command itself as user
    // data; a walk with another type there would break every entry action.
    return *static_cast<ActingCommand*>(userData);
}

// Whether a guide of the name is to be had: one the cache holds loaded, or a
// file. Most words of a direction are tried as palette classes, so a guide
// that is not there is not tried as a load (with its console lines) each time.
bool CanLoad(const String& guideName)
{
    // A loaded record settles the question without asking for the resource. With no cache, no
    // record, or a record that is not loaded, the exists request below decides.
    const ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    const HandleObjectInfo* record = cache ? cache->FindObject(guideName) : nullptr;
    if (record && record->HasFlag(HandleObjectInfo::eLoaded))
        return true;
    ExistsRequest request;
    request.mName = guideName;
    PerformMetaOperation(nullptr, GetMetaClassDescription<StyleGuide>(), nullptr, eMetaOpExistsResource,
                         &MetaOperation_ExistsResource, &request);
    return request.mbExists;
}

// The class `className` of the style guide `guideName`, or of the guide the
// override map puts in its place when that one loads; null when neither
// loads or the guide has no such class.
ActingPaletteClass* FindGuidePaletteClass(const String& guideName, const String& className)
{
    // Asked before the handle below makes a cache record of the name.
    const bool canLoad = CanLoad(guideName);
    const Handle<StyleGuide> named(guideName);
    // The override has precedence, whether or not the named guide can be had. The named guide is
    // asked for its object only when the replacement yields none and canLoad was true.
    const Handle<StyleGuide> replacement = StyleGuideMapper::GetOverride(named);
    StyleGuide* guide = replacement.GetObject();
    if (!guide && canLoad)
        guide = named.GetObject();
    return guide ? guide->FindPaletteClass(className) : nullptr;
}

String GuideOf(const String& actor)
{
    // IsActorPaletteClass also passes an actor joined to a part, so "BOB-sad" gives
    // "BOB-sad.style".
    return actor + ".style";
}

// ---- entry actions ----

void EnterActor(const String& token, void* userData)
{
    // An actor named in the direction replaces the one Parse was given, so the words after it are
    // looked up in the new actor's guide.
    CommandOf(userData).mActor = String(token).ToUpper();
}

// Sets one field of the command to a fixed value.
template <int32_t ActingCommand::*kField, int32_t kValue>
void EnterSetting(const String&, void* userData)
{
    CommandOf(userData).*kField = kValue;
}

// Stores the token as written under one key.
template <const char* const* kKey>
void EnterValue(const String& token, void* userData)
{
    // A number stays text here and is converted only when GetFloatParam or one of its siblings
    // reads it.
    CommandOf(userData).mParams[*kKey] = token;
}

void EnterNatLangMod(const String& token, void* userData)
{
    // Lower case makes "Very" and "very" the same value, which ActingCommand::Matches needs when
    // it compares a stop's values with those of a start.
    CommandOf(userData).mParams[ActingParamKeys::kNatLangMod] = String(token).ToLower();
}

// The class's own name when the actor's guide has it, else the word as
// written (a class found through "guide-class" is kept as written).
void EnterPalClass(const String& token, void* userData)
{
    ActingCommand& command = CommandOf(userData);
    // Set here because a class may come without "act" before it: START and ACTOR both lead
    // straight to PALCLASS.
    command.mTarget = ActingCommand::eTargetAct;
    const ActingPaletteClass* found = FindGuidePaletteClass(GuideOf(command.mActor), token);
    command.mParams[ActingParamKeys::kPalClass] = found ? found->mName : token;
}

void EnterLookTarget(const String& token, void* userData)
{
    // An actor is stored in upper case, as EnterActor stores mActor; an agent or "cam" keeps its
    // spelling.
    CommandOf(userData).mParams[ActingParamKeys::kLookTarget] =
        ActorAgentMapper::IsActor(token) ? String(token).ToUpper() : token;
}

void EnterImmediately(const String&, void* userData)
{
    // Leaves the same kind and pause time as "pause 0", so users of the command need no separate
    // case for it.
    ActingCommand& command = CommandOf(userData);
    command.mKind = ActingCommand::ePause;
    command.mParams[ActingParamKeys::kPauseTime] = "0";
}

String Classify(const String& token, void* userData)
{
    String wordClass;
    ParseActingDirection(token, wordClass, CommandOf(userData));
    return wordClass;
}

// mbAccepting tells whether a direction may end in the state. mpAction receives the word that led
// there; null means that entering changes nothing in the command.
struct StateRow {
    const char* mName;
    bool mbAccepting;
    DFA<String>::EntryAction mpAction;
};

// mFrom and mTo must be names from kStates; mClass is matched against what Classify returns.
struct TransitionRow {
    const char* mFrom;
    const char* mClass;
    const char* mTo;
};

// No state sets eStart: it is the command's default, and only STOP, PAUSE, SILENT, ALIAS and
// IMMEDIATELY change it. "stop looking at guard", with guard an agent, passes STOP (kind),
// STOPLOOK (target), LOOKPREPOSITION and LOOKTARGET (value). "stop" alone is accepted with its
// target unstated, which ActingCommandSequence::ResolveStopTargets can fill in later, while "look
// at" alone ends in a state that does not accept.
constexpr StateRow kStates[] = {
    {kStart, false, nullptr},
    {kActor, false, &EnterActor},
    {kLook, false, &EnterSetting<&ActingCommand::mTarget, ActingCommand::eTargetLook>},
    {kAct, false, &EnterSetting<&ActingCommand::mTarget, ActingCommand::eTargetAct>},
    {kStop, true, &EnterSetting<&ActingCommand::mKind, ActingCommand::eStop>},
    {kPause, true, &EnterSetting<&ActingCommand::mKind, ActingCommand::ePause>},
    {kSilent, true, &EnterSetting<&ActingCommand::mKind, ActingCommand::eSilent>},
    {kStopLook, true, &EnterSetting<&ActingCommand::mTarget, ActingCommand::eTargetLook>},
    {kStopAct, true, &EnterSetting<&ActingCommand::mTarget, ActingCommand::eTargetAct>},
    {kLookPreposition, false, nullptr},
    {kNatLangMod, false, &EnterNatLangMod},
    {kPalClass, true, &EnterPalClass},
    {kLookTarget, true, &EnterLookTarget},
    {kModPalClass, true, &EnterPalClass},
    {kPauseTime, true, &EnterValue<&ActingParamKeys::kPauseTime>},
    {kImmediately, true, &EnterImmediately},
    {kLineLength, true, &EnterValue<&ActingParamKeys::kLineLength>},
    {kAlias, false, &EnterSetting<&ActingCommand::mKind, ActingCommand::eAlias>},
    {kAliasId, true, &EnterValue<&ActingParamKeys::kAliasId>},
};

// PALCLASS, MODPALCLASS and LOOKTARGET have no way out, so words after them change nothing and the
// direction stays accepted. NATLANGMOD leads only to a class: in "very very angry" the second
// "very" fits nowhere and is skipped. Pause, immediately, silent and alias leave START only, so
// they cannot follow an actor's name.
constexpr TransitionRow kTransitions[] = {
    {kStart, kClassActor, kActor},
    {kStart, kClassLook, kLook},
    {kStart, kClassAct, kAct},
    {kStart, kClassPalClass, kPalClass},
    {kStart, kClassStop, kStop},
    {kStart, kClassNatLangMod, kNatLangMod},
    {kStart, kClassPause, kPause},
    {kStart, kClassImmediately, kImmediately},
    {kStart, kClassSilent, kSilent},
    {kStart, kClassAlias, kAlias},
    {kActor, kClassLook, kLook},
    {kActor, kClassAct, kAct},
    {kActor, kClassPalClass, kPalClass},
    {kActor, kClassStop, kStop},
    {kActor, kClassNatLangMod, kNatLangMod},
    {kLook, kClassPreposition, kLookPreposition},
    {kLook, kClassAgent, kLookTarget},
    {kLook, kClassActor, kLookTarget},
    {kLook, kClassCam, kLookTarget},
    {kAct, kClassNatLangMod, kNatLangMod},
    {kAct, kClassPalClass, kPalClass},
    {kStop, kClassLook, kStopLook},
    {kStop, kClassAct, kStopAct},
    {kStop, kClassPalClass, kPalClass},
    {kStop, kClassNatLangMod, kNatLangMod},
    {kStopLook, kClassPreposition, kLookPreposition},
    {kStopLook, kClassAgent, kLookTarget},
    {kStopLook, kClassActor, kLookTarget},
    {kStopLook, kClassCam, kLookTarget},
    {kStopAct, kClassNatLangMod, kNatLangMod},
    {kStopAct, kClassPalClass, kPalClass},
    {kLookPreposition, kClassAgent, kLookTarget},
    {kLookPreposition, kClassActor, kLookTarget},
    {kLookPreposition, kClassCam, kLookTarget},
    {kNatLangMod, kClassPalClass, kModPalClass},
    {kPause, kClassFloat, kPauseTime},
    {kSilent, kClassFloat, kLineLength},
    {kAlias, kClassFloat, kAliasId},
};

DFA<String> BuildKeywords()
{
    DFA<String> automaton;
    automaton.SetClassifier(&Classify);
    // States go in first, so that the start state and both ends of each transition name a state
    // already added.
    for (const StateRow& row : kStates)
        automaton.AddState(row.mName, row.mbAccepting, row.mpAction);
    automaton.SetStartState(kStart);
    for (const TransitionRow& row : kTransitions)
        automaton.AddTransition(row.mFrom, row.mClass, row.mTo);
    return automaton;
}

// The keyword of rule 3 the word is, ignoring case; null when none.
const char* KeywordClass(const String& token)
{
    struct Keyword {
        const char* mWord;
        const char* mClass;
    };
    // These words match in any case. Several share a class, so the automaton sees no difference
    // between "look" and "looking", or between "at" and "towards".
    static constexpr Keyword kKeywords[] = {
        {"look", kClassLook},           {"looking", kClassLook},    {"act", kClassAct},
        {"acting", kClassAct},          {"stop", kClassStop},       {"s", kClassSilent},
        {"slightly", kClassNatLangMod}, {"very", kClassNatLangMod}, {"at", kClassPreposition},
        {"towards", kClassPreposition}, {"in", kClassPreposition},  {"on", kClassPreposition},
    };
    for (const Keyword& keyword : kKeywords)
        if (token.IsEqualNoCase(keyword.mWord))
            return keyword.mClass;
    return nullptr;
}

// Whether the word names a class of the actor's guide: "class" in the
// actor's own guide, "part-class" in the guide "actor-part".
bool IsActorPaletteClass(const String& token, const String& actor)
{
    // Only the first dash splits: for BOB, "sad-half-smile" is the class "half-smile" in
    // "BOB-sad.style". A word with a dash is not tried in the actor's own guide.
    const size_t dash = token.find('-');
    if (dash == String::npos)
        return FindGuidePaletteClass(GuideOf(actor), token) != nullptr;
    return FindGuidePaletteClass(GuideOf(actor + "-" + token.substr(0, dash)), token.substr(dash + 1)) != nullptr;
}

} // namespace

const DFA<String>& InitActingDirectionKeywords()
{
    // Built on the first call and then shared by every parse; the reference stays good until the
    // program's statics are destroyed.
    static const DFA<String> sKeywords = BuildKeywords();
    return sKeywords;
}

void ParseActingDirection(const String& token, String& wordClass, ActingCommand& command)
{
    // The order settles words with two meanings: an actor or agent called "look" is not taken for
    // the keyword, and a keyword is not taken for a palette class. The class test comes last and
    // needs an actor, without whom there is no guide to search. The token may be several words
    // joined by spaces, since ActingCommand::Parse retries waiting phrases that way.
    if (ActorAgentMapper::IsActor(token))
        wordClass = kClassActor;
    else if (Agent::FindAgent(Symbol(token)))
        wordClass = kClassAgent;
    else if (const char* keyword = KeywordClass(token))
        wordClass = keyword;
    else if (DirectionWords::IsNumberWord(token))
        wordClass = kClassFloat;
    else if (!command.mActor.empty() && IsActorPaletteClass(token, command.mActor))
        wordClass = kClassPalClass;
    else
        wordClass = token;
}
