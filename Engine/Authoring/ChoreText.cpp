/*
 * Builds a Chore from text, one statement at a time. ChoreDescription remembers whether an agent
 * or a resource was described last and sends each statement there, or to the chore while neither
 * has been. Control curves are passed on to the animation reader, and a resource verb that nothing
 * here takes goes to the hook set by SetChoreTextResourceStatements. Statements meant for the
 * chore must therefore come before the first agent or resource, and a resource before the agent
 * that uses it. The chore's length is set last, once the whole text has been accepted.
 */
#include "Authoring/ChoreText.h"

#include <sstream>

#include "animation/chores/Chore.h"
#include "Authoring/AnimationText.h"
#include "Authoring/TextNumbers.h"
#include "core/text/TextStatements.h"
#include "meta/MetaOperations.h"
#include "resource/HandleObjectInfo.h"

namespace {

using text_numbers::ParseFloat;
using text_numbers::ParseFloats;
using text_numbers::ParseInteger;

// The one word of a statement, nothing after it.
bool OneWord(std::istringstream& words, std::string& out)
{
    std::string extra;
    return static_cast<bool>(words >> out) && !(words >> extra);
}

bool OneFloat(std::istringstream& words, float& out)
{
    return ParseFloats(words, &out, 1);
}

template <class Integer>
bool OneInteger(std::istringstream& words, Integer& out)
{
    std::string word;
    return OneWord(words, word) && ParseInteger(word, out);
}

// The rest of the line, without its outer blanks: names may hold blanks
// ("hero blocking").
bool RestOfLine(std::istringstream& words, std::string& out)
{
    // With nothing left to read, out keeps its value, so callers pass in an empty string. A rest
    // of "  hero blocking " gives "hero blocking".
    std::getline(words >> std::ws, out);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r'))
        out.pop_back();
    return !out.empty();
}

ChoreTextResourceStatement& ExtraStatements()
{
    // Made on the first call, so a tool may set its statements while other static objects are
    // still being constructed.
    static ChoreTextResourceStatement statements;
    return statements;
}

// The resource's object becomes a new object of the named type, stored in
// the chore file: an animation, held as one, or another type that plays on
// agents (an IK resource), held as itself.
bool Embed(ChoreResource& resource, const std::string& typeName)
{
    MetaClassDescription* type = MetaClassDescription::FindByTypeName(String(typeName.c_str()));
    MetaClassDescription* base = GetMetaClassDescription<Animation>();
    // The base is the type the handle will see: Animation for a type derived from it, otherwise
    // the type itself if it can play on an agent. A type that is neither keeps Animation as base
    // and is refused by the next test.
    if (type && !type->IsDerivedFrom(base) && type->GetOperation(eMetaOpPlayOnAgent))
        base = type;
    if (!type || !type->IsDerivedFrom(base))
        return false;
    void* object = type->New();
    if (!object)
        return false;
    // The record gets the pointer as base sees it, since a base part need not start where the full
    // object does.
    HandleObjectInfo* record = HandleObjectInfo::Create(resource.mResName, base, type->CastToBaseClass(object, base));
    if (!record) {
        // Until a record holds the object it belongs to this function, so it must be deleted here.
        type->Delete(object);
        return false;
    }
    record->mFlags |= HandleObjectInfo::eLoaded;
    record->SetNonPurgeable(true);
    // The resource lets go of its old object only now, when no later step can refuse the new one,
    // so a bad type leaves the resource as it was.
    resource.ReleaseObject();
    resource.mhObject.Clear();
    resource.mhObject.SetObjectInfo(record);
    resource.mbEmbedded = true;
    return true;
}

// property TYPE "KEY" VALUE: the value through the type's text form.
bool SetProperty(ChoreResource& resource, std::istringstream& words)
{
    std::string typeName, key, value;
    // The key stands in quotes because it may hold blanks: property float "Fade Time" 0.5 gives
    // type float, key Fade Time and value 0.5. An empty key is refused.
    if (!(words >> typeName) || !(words >> std::ws) || words.get() != '"' || !std::getline(words, key, '"') ||
        key.empty())
        return false;
    std::getline(words >> std::ws, value);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
        value.pop_back();
    MetaClassDescription* type = MetaClassDescription::FindByTypeName(String(typeName.c_str()));
    void* storage = type ? type->New() : nullptr;
    if (!storage)
        return false;
    String text(value.c_str());
    // Not every type need have a text conversion, so that is asked before the call; a type without
    // one makes the statement fail.
    const bool read =
        type->GetOperation(eMetaOpFromString) &&
        PerformMetaOperation(storage, type, nullptr, eMetaOpFromString, nullptr, &text) == eMetaOp_Succeed;
    if (read) {
        PropertySet& props = resource.mResourceProperties;
        PropertySet::KeyInfo* info = nullptr;
        PropertySet* owner = nullptr;
        props.GetKeyInfo(Symbol(key.c_str()), &info, &owner, PropertySet::eLookupCreate);
        if (info)
            props.SetKeyValueInternal(info, owner, storage, type);
    }
    // The storage only carries the parsed value to the property set and is deleted whether or not
    // the parse succeeded.
    type->Delete(storage);
    return read;
}

// Nothing after the verb.
bool NoWords(std::istringstream& words)
{
    std::string extra;
    return !(words >> extra);
}

// At most one of mpAgent and mpResource is set, and that decides what a shared verb means: "length
// 2" sets the resource's length after a resource, the chore's before either is named, and fails
// after an agent.
class ChoreDescription {
public:
    explicit ChoreDescription(Chore& chore) : mChore(chore) {}

    bool Statement(const std::string& verb, std::istringstream& words)
    {
        if (verb == "agent") {
            std::string name;
            if (!RestOfLine(words, name))
                return false;
            mpAgent = mChore.GetAgent(mChore.AddAgent(String(name.c_str()))).get();
            mpResource = nullptr;
            return true;
        }
        if (verb == "resource") {
            std::string name;
            if (!RestOfLine(words, name))
                return false;
            mpResource = mChore.GetResource(mChore.CreateResource(String(name.c_str()), 0)).get();
            mpAgent = nullptr;
            // Without this reset, a "key" before the new resource's first "value" would go into
            // the previous resource's curve.
            mCurve = {};
            return true;
        }
        if (mpResource)
            return ResourceStatement(verb, words, *mpResource);
        if (mpAgent)
            return AgentStatement(verb, words, *mpAgent);
        return ChoreStatement(verb, words);
    }

    // Here 0 stands for no length given. ChoreStatement refuses a length of 0 or less, so the two
    // can't be confused.
    void Finish() { mChore.SetLength(mbLengthGiven ? mLength : 0.0f); }

private:
    bool ChoreStatement(const std::string& verb, std::istringstream& words)
    {
        std::string word;
        if (verb == "flags")
            return OneInteger(words, mChore.mFlags.mFlags);
        if (verb == "length") {
            mbLengthGiven = true;
            return OneFloat(words, mLength) && mLength > 0.0f;
        }
        if (verb == "renderdelay")
            return OneInteger(words, mChore.mRenderDelay);
        if (verb == "scene" && OneWord(words, word)) {
            mChore.mChoreSceneFile = String(word.c_str());
            return true;
        }
        if (verb == "depends" && OneWord(words, word)) {
            DCArray<String>* list = mChore.mDependencies.GetOrCreateList();
            return list && list->Add(String(word.c_str()));
        }
        return false;
    }

    bool AgentStatement(const std::string& verb, std::istringstream& words, ChoreAgent& agent)
    {
        std::string word;
        if (verb == "flags")
            return OneInteger(words, agent.mFlags.mFlags);
        if (verb == "uses" && RestOfLine(words, word)) {
            DCArray<int> found;
            // Searches the resources created so far, which is why the name must come earlier. When
            // several share it, the first index found is used.
            if (!mChore.FindResources(String(word.c_str()), found))
                return false;
            agent.AddResourceIndex(found[0]);
            return true;
        }
        if (verb == "blocking" && NoWords(words))
            return static_cast<bool>(agent.GetBlockingResource(true));
        if (verb == "actor" && OneWord(words, word)) {
            agent.mAABinding.mActorName = Symbol(word.c_str());
            agent.mAABinding.mAgentName = Symbol(agent.mAgentName);
            return true;
        }
        if (verb == "attach") {
            std::string target, node, extra;
            // The node is optional: "attach table" leaves it empty, "attach table top" sets it to
            // top, and a third word fails.
            if (!(words >> target) || (words >> node && words >> extra))
                return false;
            agent.mAttachment.mbDoAttach = true;
            agent.mAttachment.mAttachTo = String(target.c_str());
            agent.mAttachment.mAttachToNode = String(node.c_str());
            return true;
        }
        return false;
    }

    bool ResourceStatement(const std::string& verb, std::istringstream& words, ChoreResource& resource)
    {
        std::string word;
        if (verb == "value") {
            // The description's curve takes the place of a default one.
            std::istringstream peek(words.str());
            std::string skip, name;
            peek >> skip >> name;
            if (Ptr<AnimationValueInterfaceBase> old = resource.mControlAnimation.FindValue(Symbol(name.c_str())))
                resource.mControlAnimation.RemoveValue(old);
            return ReadAnimationValueStatement(verb, words, resource.mControlAnimation, mCurve);
        }
        if (verb == "key")
            return ReadAnimationValueStatement(verb, words, resource.mControlAnimation, mCurve);
        if (verb == "flags")
            return OneInteger(words, resource.mFlags.mFlags);
        if (verb == "priority")
            return OneInteger(words, resource.mPriority);
        if (verb == "length")
            return OneFloat(words, resource.mResLength);
        if (verb == "group" && OneWord(words, word)) {
            resource.mResourceGroup = String(word.c_str());
            return true;
        }
        if (verb == "weight") {
            std::string group;
            float weight = 0.0f;
            if (!(words >> group) || !OneFloat(words, weight))
                return false;
            // A second weight for the same group replaces the first.
            resource.mResourceGroupInclude[String(group.c_str())] = weight;
            return true;
        }
        if (verb == "block")
            return AddBlock(words, resource);
        if (verb == "disabled" && NoWords(words)) {
            resource.SetEnabled(false);
            return true;
        }
        if (verb == "nopose" && NoWords(words)) {
            resource.mbNoPose = true;
            return true;
        }
        if (verb == "agentresource" && NoWords(words)) {
            resource.ReleaseObject();
            resource.SetIsAgentResource(true);
            return true;
        }
        if (verb == "embed" && OneWord(words, word))
            return Embed(resource, word);
        if (verb == "property")
            return SetProperty(resource, words);
        if (verb == "parent" && OneWord(words, word))
            return resource.mResourceProperties.AddParent(Handle<PropertySet>(String(word.c_str())), false);
        // An unset hook is an empty std::function, and calling one throws, so it is tested first.
        if (const ChoreTextResourceStatement& extra = ExtraStatements())
            return extra(verb, words, resource);
        return false;
    }

    static bool AddBlock(std::istringstream& words, ChoreResource& resource)
    {
        ChoreResource::Block block;
        std::string start, end, option;
        if (!(words >> start >> end) || !ParseFloat(start, block.mStartTime) || !ParseFloat(end, block.mEndTime) ||
            block.mEndTime < block.mStartTime)
            return false;
        // Options come in any order: "0 2 scale 0.5 loop" gives a looping block from 0 to 2 at
        // scale 0.5. A repeated scale keeps the last, and an unknown word refuses the whole block.
        while (words >> option) {
            if (option == "loop") {
                block.mbLoopingBlock = true;
            } else if (option == "scale") {
                std::string scale;
                if (!(words >> scale) || !ParseFloat(scale, block.mScale))
                    return false;
            } else {
                return false;
            }
        }
        return resource.mBlocks.Add(block);
    }

    Chore& mChore;
    ChoreAgent* mpAgent = nullptr;
    ChoreResource* mpResource = nullptr;
    AnimationTextValue mCurve;
    bool mbLengthGiven = false;
    float mLength = 0.0f;
};

} // namespace

// Replaces the hook set before, for descriptions read from now on; an empty function removes it.
void SetChoreTextResourceStatements(ChoreTextResourceStatement statements)
{
    ExtraStatements() = std::move(statements);
}

bool BuildChoreFromText(const std::string& text, Chore& chore, std::string& error)
{
    ChoreDescription description(chore);
    // On failure Finish is skipped, so the chore's length isn't set, although earlier statements
    // have already been applied.
    if (!ReadTextStatements(
            text,
            [&](const std::string& verb, std::istringstream& words) { return description.Statement(verb, words); },
            error))
        return false;
    description.Finish();
    return true;
}
