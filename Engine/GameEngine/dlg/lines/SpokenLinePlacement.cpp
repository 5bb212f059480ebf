/*
 * Lays spoken lines one after another on a chore's timeline. PlaceSpokenLines first gathers the
 * pause directions from each line's text, then walks the lines in order with a running time,
 * putting either the pauses or a short random gap between them. Each line whose agent is found in
 * the chore gets a resource with one block, and KeyBlock keys the resource's clock and
 * contribution to that block.
 */
#include "dlg/lines/SpokenLinePlacement.h"

#include "acting/directions/ActingCommand.h"
#include "acting/directions/ActingCommandSequence.h"
#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "core/math/RandomNumbers.h"
#include "dlg/text/LineDelimiters.h"
#include "dlg/text/LineText.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"

namespace {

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
    // Returns the constant and not value, so it does not matter what a failed lookup left there.
    return kPauseFallback;
}

// The pause directions of a line's text, each at its place as a fraction of
// the text's length.
ActingCommandSequence PauseDirections(const SpokenLine& line)
{
    ActingCommandSequence pauses;
    // Still yields a sequence, though an empty one, because the caller pairs pauses[k] with
    // lines[k].
    if (!line.mbExists)
        return pauses;
    const String& text = line.mText;
    DCArray<String> sections;
    DCArray<dialog_text::Range> ranges;
    dialog_text::ExtractBracketedText(text, sections, line_delimiters::kActingOpen, line_delimiters::kActingClose,
                                      &ranges);
    for (int i = 0; i < sections.GetSize(); ++i) {
        String section = sections[i];
        section.Trim();
        ActingCommandSequence::Context context;
        if (!context.Parse(section, line.mPrefix) || context.mKind != ActingCommand::ePause)
            continue;
        // A section at offset 50 of a 200-character text gets 0.25. The empty case avoids a
        // division by zero.
        context.mPosition = text.empty() ? 0.0f : float(ranges[i].first) / float(text.size());
        pauses.Insert(context);
    }
    return pauses;
}

KeyframedValue<float>* ControlCurve(ChoreResource& resource, const char* name)
{
    // Comes before the lookup so that both curves are there to be found; KeyBlock still checks for
    // null.
    resource.EnsureTimeAndContributionValues();
    return KeyframedValue<float>::FromValue(resource.GetControlAnimation().FindValue(Symbol(name)).get());
}

void AddKey(KeyframedValue<float>& curve, float time, float value, int tangent)
{
    KeyframedValue<float>::Sample key;
    key.mTime = time;
    key.mValue = value;
    key.mTangentMode = tangent;
    curve.mSamples.Add(key);
}

// The line plays in its block only: its clock runs from 0 there, and it
// contributes (is heard and its subtitle shown) from its start to its end.
void KeyBlock(ChoreResource& resource, float start, float end)
{
    if (KeyframedValue<float>* time = ControlCurve(resource, "time")) {
        time->mSamples.Clear();
        // For a block from 4 to 6.5 the clock goes from 0 to 2.5, so the line runs at the chore's
        // own pace.
        AddKey(*time, start, 0.0f, eTangentKnot);
        AddKey(*time, end, end - start, eTangentKnot);
        time->UpdateRecipTimes();
    }
    if (KeyframedValue<float>* contribution = ControlCurve(resource, "contribution")) {
        contribution->mSamples.Clear();
        // Keeps the line silent before its start. With a start of 0 this key would fall at the
        // same time as the 1.0 key below, so it is left out.
        if (start > 0.0f)
            AddKey(*contribution, 0.0f, 0.0f, eTangentStepped);
        AddKey(*contribution, start, 1.0f, eTangentStepped);
        AddKey(*contribution, end, 0.0f, eTangentStepped);
        contribution->UpdateRecipTimes();
    }
}

} // namespace

// Returns how many lines were placed. A line that does not exist or whose agent is not found takes
// no time, and its own pauses are dropped with it.
int PlaceSpokenLines(Chore& chore, const DCArray<SpokenLine>& lines)
{
    DCArray<ActingCommandSequence> pauses;
    for (const SpokenLine& line : lines)
        pauses.Add(PauseDirections(line));
    const float defaultPause = DefaultPauseLength();
    // t is the end of the last placed line, prevStart its start, and carry the pause time owed to
    // the next one.
    float t = 0.0f, prevStart = 0.0f, carry = 0.0f;
    bool carryPending = false;
    int placed = 0;
    for (int k = 0; k < lines.GetSize(); ++k) {
        const SpokenLine& line = lines[k];
        float leading = 0.0f, trailing = 0.0f;
        bool hasLeading = false, hasTrailing = false;
        for (const ActingCommandSequence::Context& pause : pauses[k].mContexts) {
            // Preset because the result of GetFloatParam is not checked; a pause that gives no
            // time of its own relies on this.
            float length = defaultPause;
            pause.GetFloatParam(ActingParamKeys::kPauseTime, length);
            // Whatever is not at the very start counts as trailing. A pause at fraction 0.5 does
            // not split its line but delays the next.
            if (pause.mPosition >= -kAtStart && pause.mPosition <= kAtStart) {
                leading += length;
                hasLeading = true;
            } else {
                trailing += length;
                hasTrailing = true;
            }
        }
        if (!line.mbExists)
            continue;
        const int agentIndex = chore.FindAgent(line.mAgentName);
        if (agentIndex < 0)
            continue;
        if (hasLeading)
            carry += leading;
        // Tests flags and not carry > 0, so an explicit pause of length 0 still replaces the
        // random gap. A trailing 1.0 followed by a leading 0.5 moves t by 1.5.
        if (hasLeading || carryPending) {
            t += carry;
            // For the first line the bound is 0, so a negative pause cannot start it before the
            // chore. Later, a previous start of 2.0 puts it at 2.011.
            const float minStart = prevStart + (placed == 0 ? 0.0f : kMinStartSpacing);
            if (t < minStart)
                t = minStart;
        } else if (placed > 0) {
            // Applies between lines only: without a leading pause the first one starts at 0.
            t += RandomFloatInRange(kGapMin, kGapMax);
        }
        prevStart = t;
        carry = 0.0f;
        carryPending = false;
        // After the last placed line this is never used, so a closing pause adds no time to the
        // chore.
        if (hasTrailing) {
            carry = trailing;
            carryPending = true;
        }
        const int index = chore.CreateResource(line.mResourceName, 0);
        ChoreResource& voice = *chore.GetResource(index);
        // Without a length of its own, the line takes the one its new resource already has.
        if (line.mbHasLength)
            voice.mResLength = line.mLength;
        voice.mBlocks.Add(ChoreResource::Block{t, t + voice.mResLength});
        KeyBlock(voice, t, t + voice.mResLength);
        chore.GetAgent(agentIndex)->AddResourceIndex(index);
        ++placed;
        t += voice.mResLength;
    }
    return placed;
}
