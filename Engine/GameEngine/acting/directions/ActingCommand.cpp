#include "acting/directions/ActingCommand.h"

#include <string_view>
#include <vector>

#include "acting/ActingConsole.h"
#include "acting/directions/ActingDirectionKeywords.h"
#include "acting/directions/DirectionWords.h"
#include "core/console/ConsoleBase.h"

ActingCommand::ActingCommand(const String& text, const String& actor)
{
    Parse(text, actor);
}

bool ActingCommand::Parse(const String& text, const String& actor)
{
    // A command parsed again keeps nothing of its last direction.
    *this = ActingCommand();
    mActor = actor;
    if (text.size() > size_t(kMaxDirectionLength)) {
        if (ConsoleBase* console = ActingConsole())
            *console << "ActingCommand::Parse: a direction of " << int64_t(text.size()) << " characters is longer than "
                     << kMaxDirectionLength << " and is not parsed\n";
        return false;
    }
    DFA<String>::Walk walk(InitActingDirectionKeywords(), this);
    std::vector<std::string_view> words;
    DirectionWords::Split(std::string_view(text.data(), text.size()), words);
    // Words that fit nowhere wait as phrases; each later word is tried on its
    // own, then joined to each waiting phrase in turn. A name is a few words:
    // a phrase of kMaxPhraseWords is let go, so that a direction of unknown
    // words is not tried word by phrase by phrase.
    struct Phrase {
        String mText;
        int mWords = 1;
    };
    std::vector<Phrase> phrases;
    for (const std::string_view view : words) {
        const String word(view.data(), view.size());
        if (walk.Step(word)) {
            phrases.clear();
            continue;
        }
        bool joined = false;
        for (Phrase& phrase : phrases) {
            phrase.mText += " ";
            phrase.mText += word;
            ++phrase.mWords;
            if (walk.Step(phrase.mText)) {
                joined = true;
                break;
            }
        }
        if (joined) {
            phrases.clear();
            continue;
        }
        std::erase_if(phrases, [](const Phrase& phrase) { return phrase.mWords >= kMaxPhraseWords; });
        phrases.push_back(Phrase{word});
    }
    mbAccepted = walk.IsAccepting();
    return mbAccepted;
}

bool ActingCommand::GetFloatParam(const String& key, float& out) const
{
    const String* value = mParams.Find(key);
    if (value)
        out = float(DirectionWords::LeadingNumber(value->c_str()));
    return value != nullptr;
}

bool ActingCommand::GetIntParam(const String& key, int32_t& out) const
{
    const String* value = mParams.Find(key);
    if (value)
        out = DirectionWords::LeadingInt(value->c_str());
    return value != nullptr;
}

bool ActingCommand::GetUIntParam(const String& key, uint32_t& out) const
{
    const String* value = mParams.Find(key);
    if (value)
        out = DirectionWords::LeadingUInt(value->c_str());
    return value != nullptr;
}

bool ActingCommand::GetStringParam(const String& key, String& out) const
{
    const String* value = mParams.Find(key);
    if (value)
        out = *value;
    return value != nullptr;
}

namespace {

// Every value of `part` is in `whole` under the same key.
bool ParamsWithin(const Map<String, String>& part, const Map<String, String>& whole)
{
    for (const auto& [key, value] : part) {
        const String* found = whole.Find(key);
        if (!found || *found != value)
            return false;
    }
    return true;
}

bool StopEndsStart(const ActingCommand& stop, const ActingCommand& start)
{
    return stop.mKind == ActingCommand::eStop && start.mKind == ActingCommand::eStart &&
           (stop.mTarget == ActingCommand::eTargetUnstated || stop.mTarget == start.mTarget) &&
           ParamsWithin(stop.mParams, start.mParams);
}

} // namespace

bool ActingCommand::Matches(const ActingCommand& other) const
{
    if (!mActor.IsEqualNoCase(other.mActor))
        return false;
    switch (mKind) {
    case eStart: return StopEndsStart(other, *this);
    case eStop: return StopEndsStart(*this, other);
    default: return true;
    }
}
