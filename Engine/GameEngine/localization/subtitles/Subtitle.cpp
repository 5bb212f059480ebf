// Subtitles: the list and ids, display, display agents and the shared state.

#include "localization/subtitles/Subtitle.h"

#include <climits>

#include "animation/controllers/PlaybackController.h"
#include "containers/Set.h"
#include "core/console/ConsoleBase.h"
#include "dialog/run/DialogRunLinks.h"
#include "meta/MetaLifecycle.h"
#include "propertyset/CountedMethod1.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"

namespace {

using CompletionCallback = Method1<Subtitle, PlaybackController, Ptr<Subtitle>>;

// What all subtitles share: the list that the searches walk, the id counter, the names of the open
// sequences and the script callbacks.
struct Shared {
    LinkedList<Subtitle, 0> mList;
    int mNextID = 1;
    Set<String> mActiveSequences;
    Callbacks mCreate;
    Callbacks mDestroy;
    Callbacks mBeginSequence;
    Callbacks mEndSequence;
};

// Made at first use and never deleted, so a subtitle destroyed late in the program's exit still
// finds its list.
Shared& State()
{
    static auto* state = new Shared();
    return *state;
}

// Wraps from INT_MAX to 1, which avoids signed overflow and keeps 0 and negative numbers out of
// the ids.
int Step(int id)
{
    return id == INT_MAX ? 1 : id + 1;
}

RenderObject_Text* TextObjectOf(Agent* agent)
{
    Node* node = agent ? agent->GetNode() : nullptr;
    return node ? node->GetObjData<RenderObject_Text>(Symbol(), false) : nullptr;
}

} // namespace

Set<String>& SubtitleActiveSequences()
{
    return State().mActiveSequences;
}

LinkedList<Subtitle, 0>& Subtitle::List()
{
    return State().mList;
}

int Subtitle::TakeNextID()
{
    // A reference, so the walk moves the shared counter itself. With 7 in the counter and ids 7
    // and 8 in use, the result is 9 and the counter is left at 10.
    int& next = State().mNextID;
    // Ids in use are skipped; the walk ends since ids are fewer than INT_MAX.
    while (FindByID(next))
        next = Step(next);
    const int id = next;
    next = Step(next);
    return id;
}

void Subtitle::SetNextID(int id)
{
    // Zero and negative ids would break the counter's positive range, so they restart it at 1.
    State().mNextID = id > 0 ? id : 1;
}

Subtitle::Subtitle()
{
    mID = TakeNextID();
    List().Insert(nullptr, this);
}

Subtitle::~Subtitle()
{
    // Set before the release, whose callbacks run script code: FindByID then no longer hands out
    // this subtitle. It leaves the list last, so plain walks with GetFirst and GetNext still meet
    // it during those callbacks.
    mbDestroying = true;
    ReleaseController();
    List().Remove(this);
}

Subtitle* Subtitle::FindByID(int id)
{
    for (Subtitle* s = GetFirst(); s; s = GetNext(s))
        if (s->mID == id && !s->mbDestroying)
            return s;
    return nullptr;
}

Subtitle* Subtitle::FindPlayingByDlgInstanceID(int dlgInstanceId)
{
    for (Subtitle* s = GetFirst(); s; s = GetNext(s))
        if (s->mDlgInstanceID == dlgInstanceId && !s->mbDestroying && s->mpController &&
            s->mpController->mEffectiveContribution > 0.0f)
            return s;
    return nullptr;
}

Agent* Subtitle::GetDisplayAgent() const
{
    return mpDisplayAgent.get();
}

void Subtitle::DisplayCommon(const Ptr<PlaybackController>& controller)
{
    // Releasing the old controller runs hide and end callbacks, which may delete this subtitle;
    // the weak pointer tells whether members may still be touched.
    const WeakPointer<Subtitle> alive(this);
    if (mpController) {
        ReleaseController();
        if (!alive)
            return;
    }
    mpController = controller;
    if (!mpController) {
        mDlgInstanceID = -1;
        return;
    }
    // ReleaseController finds this callback again by comparing it with one built from the same
    // subtitle and method, so the two must be built alike.
    mpController->mCompletionCallbacks.Add(
        new CompletionCallback(Ptr<Subtitle>(this), &Subtitle::OnControllerComplete));
    mDlgInstanceID = DialogRunLinks::Get().GetControllerDialogInstanceId(*mpController);
}

void Subtitle::DisplayLanguageResource(const Ptr<PlaybackController>& controller, const Handle<LanguageResource>& line)
{
    const WeakPointer<Subtitle> alive(this);
    DisplayCommon(controller);
    if (!alive)
        return;
    // Set after DisplayCommon, so the old binding's hide and end events are still judged by the
    // old line. The other kind of line is cleared because IsHidden and HasText look at the classic
    // one first.
    mhLanguageResource.SetLocked(line.GetHandleObjectInfo());
    mhLanguageRes.Clear();
}

void Subtitle::DisplayLanguageRes(const Ptr<PlaybackController>& controller, const Handle<LanguageRes>& line)
{
    const WeakPointer<Subtitle> alive(this);
    DisplayCommon(controller);
    if (!alive)
        return;
    // The same order as for a classic line. Clearing the classic handle matters here: left set, it
    // would win over this line in IsHidden and HasText.
    mhLanguageRes.SetLocked(line.GetHandleObjectInfo());
    mhLanguageResource.Clear();
}

void Subtitle::BindDisplayAgent(Agent* agent)
{
    if (agent == mpDisplayAgent.get())
        return;
    // The previous agent's text object lets go of the controller before the new agent is stored,
    // so two text objects do not follow it through this subtitle.
    if (RenderObject_Text* text = TextObjectOf(mpDisplayAgent.get()))
        text->SetPlaybackController(nullptr);
    mpDisplayAgent = agent;
    if (!agent)
        return;
    // A controller whose root has no scene yet takes the agent's; one already in a scene keeps it.
    if (mpController && !mpController->GetRootController()->GetScene())
        mpController->SetScene(agent->GetScene());
    if (RenderObject_Text* text = TextObjectOf(agent))
        text->SetPlaybackController(mpController.get());
}

void Subtitle::OnControllerComplete(PlaybackController*)
{
    ReleaseController();
}

// Ends the binding in a fixed order: display agent, completion callback, hide event, end of
// sequence, and last the controller itself. Does next to nothing when no controller is bound and
// nothing was shown.
void Subtitle::ReleaseController()
{
    BindDisplayAgent(nullptr);
    // Keeps the controller alive through the callbacks below and serves to tell at the end whether
    // it is still the bound one.
    const Ptr<PlaybackController> controller = mpController;
    if (controller) {
        const CompletionCallback probe(Ptr<Subtitle>(this), &Subtitle::OnControllerComplete);
        Callbacks& completion = controller->mCompletionCallbacks;
        for (FunctionBase* callback = completion.GetHead(); callback; callback = Callbacks::Next(callback)) {
            if (callback->IsEqual(&probe)) {
                // Removed before any script callback runs, so a completion during those cannot
                // come back here through it. The loop stops at once because the deleted entry
                // can't be used to step on.
                completion.Delete(callback);
                break;
            }
        }
    }
    // The controller stays bound through the hide and end events, so that
    // they are judged by the rules that judged the show (a silent line in a
    // dialog chore would otherwise show and never hide).
    const WeakPointer<Subtitle> alive(this);
    // A value above 0 means the line was showing at the last update and its hide is still due. It
    // is zeroed before the event, so a nested release from a callback does not send the hide
    // twice.
    if (mLastContribution > 0.0f) {
        mLastContribution = 0.0f;
        if (HasText() && !NotifyDestroy())
            return;
    }
    // Reached also by a line that never showed, so a skipped last line still closes its sequence.
    // After a normal hide the name is already gone from the set and no second end event follows.
    if (alive && (mFlags & eEndsSequence) && SubtitleActiveSequences().count(mSequenceName) && !EndSequence())
        return;
    // A callback may have bound another controller meanwhile.
    if (mpController == controller)
        mpController = nullptr;
}

void Subtitle::AdvanceSoonestEnding()
{
    Subtitle* soonest = nullptr;
    float least = 0.0f;
    for (Subtitle* s = GetFirst(); s; s = GetNext(s)) {
        PlaybackController* controller = s->mpController.get();
        if (!controller || !(controller->mEffectiveContribution > 0.0f))
            continue;
        // With 5 seconds of length at 3, 2 remain; with 4 at 1, 3 remain, so the first is advanced
        // although it is the longer line.
        const float remaining = controller->mLength - controller->mSampleTime;
        // Strictly less: the older of equals stays chosen.
        if (!soonest || remaining < least) {
            soonest = s;
            least = remaining;
        }
    }
    if (soonest)
        soonest->AdvanceToEnd();
}

void Subtitle::ResetSequences()
{
    Set<String>& active = State().mActiveSequences;
    if (!active.empty())
        ConsolePrintf(0, nullptr, "Warning, subtitle sequence description is active at time of reset\n");
    // Forgets the names without calling the end callbacks.
    active.clear();
}

void Subtitle::ReleaseAll()
{
    // A callback may delete any subtitle: the walk holds each weakly.
    DCArray<WeakPointer<Subtitle>> all;
    // A subtitle that a callback creates during the release is not in this snapshot and keeps its
    // controller.
    for (Subtitle* s = GetFirst(); s; s = GetNext(s))
        all.Add(WeakPointer<Subtitle>(s));
    for (const WeakPointer<Subtitle>& s : all)
        if (Subtitle* subtitle = s.get())
            subtitle->ReleaseController();
}

void Subtitle::ClearCallbacks()
{
    // Once the lists are empty, a later ReleaseAll still frees the controllers but its hide and
    // end events reach no script.
    Shared& state = State();
    state.mBeginSequence.Clear();
    state.mEndSequence.Clear();
    state.mCreate.Clear();
    state.mDestroy.Clear();
}

Callbacks& Subtitle::GetCreateCallbacks()
{
    return State().mCreate;
}

Callbacks& Subtitle::GetDestroyCallbacks()
{
    return State().mDestroy;
}

Callbacks& Subtitle::GetBeginSequenceCallbacks()
{
    return State().mBeginSequence;
}

Callbacks& Subtitle::GetEndSequenceCallbacks()
{
    return State().mEndSequence;
}

int Subtitle::GetActiveSequenceCount()
{
    return int(State().mActiveSequences.size());
}

MetaClassDescription* Subtitle::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<Subtitle>::kTable;
    return description;
}
