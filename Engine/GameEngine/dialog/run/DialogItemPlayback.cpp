// Which exchange an item plays on its next visit, by playback mode, and the
// state keys that carry it between visits.
#include <algorithm>

#include "core/console/ConsoleBase.h"
#include "core/math/RandomNumbers.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/run/DialogItemInstance.h"
#include "dialog/system/DialogDefaults.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"

namespace {

using Mode = DialogItem::EnumPlaybackMode;

const char* const kMissingExchange =
    "Warning, error retrieving exchange ptr in DialogItemInstance::AdvanceToNextExchange\n";

// A typed key of the state, else the kind's default, else `fallback`: a key
// of another type reads as absent.
template <class T>
T Read(PropertySet* state, const Handle<PropertySet>& defaults, const char* key, T fallback)
{
    T value = fallback;
    if (state && state->GetKeyValue(Symbol(key), value, 1))
        return value;
    if (PropertySet* set = defaults.GetObject(); set && set->GetKeyValue(Symbol(key), value, 1))
        return value;
    // Returned instead of `value`, which a failed read may have touched.
    return fallback;
}

} // namespace

bool DialogItemInstance::IsStateVisible()
{
    return Read<bool>(GetRuntimeState(), DefaultProps(), dialog_defaults::kVisible, true);
}

// Without a run-time state the write is dropped silently, as in the other setters here.
void DialogItemInstance::SetVisible(bool visible)
{
    if (PropertySet* state = GetRuntimeState())
        state->SetKeyValue(Symbol(dialog_defaults::kVisible), visible, true);
}

int DialogItemInstance::GetCurrentExchangeIndex()
{
    const int count = mpElement ? mpElement->GetNumExchanges() : 0;
    if (count == 0)
        return -1;
    const int index = Read<int32_t>(GetRuntimeState(), DefaultProps(), dialog_defaults::kCurrentExchangeIndex, 0);
    // With 3 exchanges a stored 3 reads as 0, while the stored key itself stays unchanged.
    return index >= 0 && index < count ? index : 0;
}

void DialogItemInstance::SetCurrentExchangeIndex(int index)
{
    if (PropertySet* state = GetRuntimeState())
        state->SetKeyValue(Symbol(dialog_defaults::kCurrentExchangeIndex), int32_t(index), true);
}

bool DialogItemInstance::IsSpoken(int index)
{
    bool spoken = false;
    PropertySet* state = GetRuntimeState();
    // A missing state or key reads as not spoken.
    return state && state->GetKeyValue(Symbol(dialog_defaults::SpokenKey(index)), spoken, 1) && spoken;
}

void DialogItemInstance::SetSpoken(int index, bool spoken)
{
    if (PropertySet* state = GetRuntimeState())
        state->SetKeyValue(Symbol(dialog_defaults::SpokenKey(index)), spoken, true);
}

bool DialogItemInstance::IsExchangeVisible(int index) const
{
    const Ptr<DialogExchange> exchange = ExchangeAt(index);
    return exchange && exchange->IsVisible();
}

int DialogItemInstance::GetNumVisibleExchanges()
{
    const int count = mpElement ? mpElement->GetNumExchanges() : 0;
    int visible = 0;
    for (int i = 0; i < count; ++i)
        visible += IsExchangeVisible(i) ? 1 : 0;
    return visible;
}

// Keeps a visible current exchange and otherwise advances, which writes the state. Given a state
// to write to, the stored index names a visible exchange after true; in the die-off modes a failed
// search also hides the item.
bool DialogItemInstance::EnsureCurrentExchangeVisible()
{
    const int count = mpElement ? mpElement->GetNumExchanges() : 0;
    const int index = GetCurrentExchangeIndex();
    if (count == 0 || index < 0 || index >= count)
        return false;
    return IsExchangeVisible(index) || AdvanceToNextExchange();
}

int DialogItemInstance::Pick(const DCArray<int>& candidates) const
{
    const int n = candidates.GetSize();
    if (n == 0)
        return -1;
    // The engine's 15-bit draw scaled in single precision, the top clamped.
    const float r = float(RandomNumbers::Draw());
    // With 4 candidates, a draw at half of kMax gives int(0.5 * 4) = 2; a draw of kMax gives 4,
    // which the clamp below brings back to 3.
    const int k = int((r / float(RandomNumbers::kMax)) * float(n));
    return candidates[std::min(k, n - 1)];
}

void DialogItemInstance::Shuffle(int avoid)
{
    const int mode = mpElement ? mpElement->mPlaybackMode.mVal : Mode::eSequentialLooping;
    const bool shuffles = mode == Mode::eShuffleRepeatAll || mode == Mode::eShuffleRepeatFinal ||
                          mode == Mode::eShuffleDieOff || mode == Mode::eFirstThenShuffleRepeatRemaining;
    // A null element reads as sequential and so leaves here, before mpElement is dereferenced.
    // With every exchange hidden the spoken keys of the old round are kept too.
    if (!shuffles || GetNumVisibleExchanges() == 0)
        return;
    const int count = mpElement->GetNumExchanges();
    for (int i = 0; i < count; ++i)
        SetSpoken(i, false);
    DCArray<int> candidates;
    int chosen = -1;
    if (mode == Mode::eShuffleRepeatFinal) {
        // The last exchange is held back: of 4 exchanges only 0 to 2 are drawn, and 3 is chosen
        // only when all of those are hidden.
        for (int i = 0; i < count - 1; ++i) {
            if (IsExchangeVisible(i))
                candidates.Add(i);
        }
        chosen = candidates.IsEmpty() ? count - 1 : Pick(candidates);
    } else if (mode == Mode::eFirstThenShuffleRepeatRemaining) {
        // A new round starts with the first exchange.
        chosen = 0;
    } else {
        // With two or more visible, one always remains besides `avoid`. With fewer, every index
        // goes in, hidden ones included, so that the list is not empty and callers must check the
        // pick.
        const bool few = GetNumVisibleExchanges() < 2;
        for (int i = 0; i < count; ++i) {
            if (few || (i != avoid && IsExchangeVisible(i)))
                candidates.Add(i);
        }
        chosen = Pick(candidates);
    }
    if (chosen < 0)
        return;
    SetCurrentExchangeIndex(chosen);
    // The pick counts as spoken at once, so AdvanceToNextExchange does not draw it again in the
    // same round.
    SetSpoken(chosen, true);
}

bool DialogItemInstance::AdvanceToNextExchange()
{
    const int mode = mpElement ? mpElement->mPlaybackMode.mVal : -1;
    const int count = mpElement ? mpElement->GetNumExchanges() : 0;
    if (count == 0 || mode < Mode::eSequentialLooping || mode > Mode::eFirstThenShuffleRepeatRemaining)
        return false;
    // One missing exchange stops the advance for the whole item, before any state is written.
    for (int i = 0; i < count; ++i) {
        if (!ExchangeAt(i)) {
            ConsolePrintf(0, "Dialog System", "%s", kMissingExchange);
            return false;
        }
    }
    const int current = GetCurrentExchangeIndex();
    const int next = current + 1;
    // Covers `from` up to but not including `to`, and lists hidden exchanges as well; takeAndTell
    // reports whether the one taken is visible.
    auto unspoken = [this](int from, int to) {
        DCArray<int> indexes;
        for (int i = from; i < to; ++i) {
            if (!IsSpoken(i))
                indexes.Add(i);
        }
        return indexes;
    };
    // Marking even a hidden exchange as spoken is what shrinks the unspoken list and lets the
    // open-ended loops below finish.
    auto takeAndTell = [this](int index) {
        SetCurrentExchangeIndex(index);
        SetSpoken(index, true);
        return IsExchangeVisible(index);
    };

    switch (mode) {
    case Mode::eSequentialLooping:
        // With 4 exchanges and current 2 the order tried is 3, 0, 1, 2. The current one comes
        // last, so a sole visible exchange repeats.
        for (int tried = 0; tried < count; ++tried) {
            const int index = (next + tried) % count;
            if (IsExchangeVisible(index)) {
                SetCurrentExchangeIndex(index);
                return true;
            }
        }
        return false;
    case Mode::eSequentialRepeatFinal:
    case Mode::eSequentialDieOff:
        // The index is stored even for hidden exchanges, so a failed search leaves it on the last
        // one. When the current exchange is already the last, the loop does not run and the index
        // stays, which is how the final exchange repeats.
        for (int index = next; index < count; ++index) {
            SetCurrentExchangeIndex(index);
            if (IsExchangeVisible(index))
                return true;
        }
        // From here on IsStateVisible answers false until something sets the item visible again,
        // as ResetCurrentExchange does.
        if (mode == Mode::eSequentialDieOff)
            SetVisible(false);
        return false;
    case Mode::eShuffleRepeatAll: {
        if (GetNumVisibleExchanges() == 0)
            return false;
        // Each pass marks one more exchange spoken; a round that runs out
        // starts a new one, whose pick is visible when any other is.
        for (int pass = 0; pass <= 2 * count + 1; ++pass) {
            // With 3 exchanges there are up to 8 passes, while 6 are enough: 3 to use up this
            // round, 1 for Shuffle and 2 for the rest of the new round.
            const DCArray<int> left = unspoken(0, count);
            // The current exchange is passed as the one to avoid, so a new round does not open
            // with what was just played if another is visible.
            if (left.IsEmpty())
                Shuffle(GetCurrentExchangeIndex());
            else
                takeAndTell(Pick(left));
            if (IsExchangeVisible(GetCurrentExchangeIndex()))
                return true;
        }
        return false;
    }
    case Mode::eShuffleRepeatFinal: {
        // Once reached, the last exchange is taken again at every advance. The draw below stops
        // short of it, so it comes up only when all the others are spoken.
        if (current == count - 1 || count == 1)
            return takeAndTell(count - 1);
        if (GetNumVisibleExchanges() == 0)
            return false;
        for (;;) {
            const DCArray<int> left = unspoken(0, count - 1);
            if (left.IsEmpty())
                return takeAndTell(count - 1);
            if (takeAndTell(Pick(left)))
                return true;
        }
    }
    // No new round is started here. With 3 visible exchanges the shuffle of a new state takes one,
    // two advances take the others, and the third advance hides the item.
    case Mode::eShuffleDieOff:
        for (;;) {
            const DCArray<int> left = unspoken(0, count);
            if (left.IsEmpty())
                break;
            if (takeAndTell(Pick(left)))
                return true;
        }
        SetVisible(false);
        return false;
    default: return AdvanceFirstThenShuffle(current, count);
    }
}

// First then shuffle, repeat remaining: the first exchange once (a new
// state and a reset start with it), then the others in shuffled rounds, each
// once a round, for ever; a round does not begin with the exchange that
// ended the last one when another is visible. With none of the others
// visible the first plays again.
bool DialogItemInstance::AdvanceFirstThenShuffle(int current, int count)
{
    DCArray<int> visibleRest;
    for (int i = 1; i < count; ++i) {
        if (IsExchangeVisible(i))
            visibleRest.Add(i);
    }
    if (visibleRest.IsEmpty()) {
        SetCurrentExchangeIndex(0);
        return IsExchangeVisible(0);
    }
    // Hidden exchanges drawn here are used up for this round as well. At most count - 1 indexes
    // can be unspoken, so the passes suffice.
    for (int pass = 0; pass < count; ++pass) {
        DCArray<int> left;
        for (int i = 1; i < count; ++i) {
            if (!IsSpoken(i))
                left.Add(i);
        }
        if (left.IsEmpty())
            break;
        const int index = Pick(left);
        SetCurrentExchangeIndex(index);
        SetSpoken(index, true);
        if (IsExchangeVisible(index))
            return true;
    }
    // A new round of the others.
    for (int i = 1; i < count; ++i)
        SetSpoken(i, false);
    DCArray<int> candidates;
    for (int index : visibleRest) {
        // The exchange that ended the last round stays in when it is the only visible one, so the
        // list is not empty and Pick cannot return -1.
        if (index != current || visibleRest.GetSize() < 2)
            candidates.Add(index);
    }
    const int index = Pick(candidates);
    SetCurrentExchangeIndex(index);
    SetSpoken(index, true);
    return true;
}

void DialogItemInstance::ResetCurrentExchange()
{
    if (!mpElement || mpElement->GetNumExchanges() == 0)
        return;
    // Written before Shuffle: sequential modes keep this 0, while shuffling modes replace it with
    // their pick if any exchange is visible. The used exchange IDs are not cleared, so a replay
    // after a reset still counts as a repeat.
    SetCurrentExchangeIndex(0);
    Shuffle(-1);
    SetVisible(true);
}
