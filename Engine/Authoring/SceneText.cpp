/*
 * Builds a scene from text statements and writes scenes out through the meta system. Reading keeps
 * one current agent record: an agent statement creates it and adds it to the scene, and the
 * transient, parent and key statements then change that record's property set. Key values are
 * typed by name, so the text is turned into a value through the type's own meta description.
 * Statements apply to the scene as they are read, so those before a faulty line have already taken
 * effect.
 */
#include "Authoring/SceneText.h"

#include <sstream>

#include "core/text/TextStatements.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "propertyset/NameListText.h"
#include "propertyset/PropertyValue.h"
#include "scene/agents/AgentKeys.h"
#include "scene/Scene.h"

namespace {

// Only the exact words "0" and "1" are taken; anything else, a missing word included, fails and
// leaves out unchanged.
bool ParseBool(const std::string& word, bool& out)
{
    if (word != "0" && word != "1")
        return false;
    out = word == "1";
    return true;
}

// The text is converted into a temporary value first, and the key is looked up or created only
// after that succeeds, so a bad value adds no key to the record.
bool SetKey(Scene::AgentInfo& record, const std::string& typeName, const std::string& valueText,
            const std::string& keyName)
{
    MetaClassDescription* type = NameListText::FindType(typeName.c_str());
    if (!type || !type->mLifecycle || !type->mLifecycle->Construct)
        return false;
    PropertyValue value;
    value.Set(nullptr, type);
    String text(valueText.c_str());
    // List types go through their own parser, which reports failure as false. Other types use the
    // FromString operation, where only eMetaOp_Fail counts as failure.
    if (NameListText::IsNameListType(type)) {
        if (!NameListText::Parse(type, valueText, value.GetValue()))
            return false;
    } else if (PerformMetaOperation(value.GetValue(), type, nullptr, eMetaOpFromString, &MetaOperation_FromString,
                                    &text) == eMetaOp_Fail) {
        return false;
    }
    PropertySet& props = record.mAgentSceneProps;
    PropertySet::KeyInfo* key = nullptr;
    PropertySet* owner = nullptr;
    props.GetKeyInfo(Symbol(keyName.c_str()), &key, &owner, PropertySet::eLookupCreate);
    return key && props.SetKeyValueInternal(key, owner, value.GetValue(), type);
}

// "VALUE KEY NAME": the value is one word, or a text in double quotes that
// may hold spaces (texts, and names such as a light type's).
bool SplitKeyValue(const std::string& rest, std::string& valueText, std::string& keyName)
{
    // The rest must not be empty, as its first character is read at once; the caller checks that.
    // For "big lamp" in quotes followed by Light Type, the closing quote is at 9, so the value is
    // the 8 characters from 1 and the key name is read from 10 on. There is no escape for a quote
    // inside the value.
    std::istringstream tail(rest);
    if (rest[0] == '"') {
        const size_t close = rest.find('"', 1);
        if (close == std::string::npos)
            return false;
        valueText = rest.substr(1, close - 1);
        tail.seekg(std::streamoff(close + 1));
    } else {
        tail >> valueText;
    }
    // The key name is the remainder of the line, so it may contain spaces. If nothing is left it
    // stays empty, and the caller refuses the statement.
    std::getline(tail >> std::ws, keyName);
    return true;
}

} // namespace

bool BuildSceneFromText(const std::string& text, Scene& scene, std::string& error)
{
    // Null until the first agent statement, so a transient, parent or key line before it falls
    // through to the final return false.
    Scene::AgentInfo* record = nullptr;
    return ReadTextStatements(
        text,
        [&](const std::string& verb, std::istringstream& words) {
            std::string argument;
            words >> argument;
            std::string rest;
            std::getline(words >> std::ws, rest);
            if (verb == "name" && !argument.empty()) {
                scene.mName = String(argument.c_str());
                return true;
            }
            if (verb == "hidden")
                return ParseBool(argument, scene.mbHidden);
            if (verb == "aftereffects")
                return ParseBool(argument, scene.mLook.mbAfterEffectEnabled);
            if (verb == "reference" && !argument.empty())
                return scene.mReferencedScenes.Add(HandleLock<Scene>(Handle<Scene>(String(argument.c_str()))));
            if (verb == "agent" && !argument.empty()) {
                // The name was split at its first space, so it is joined again here: "agent Big
                // Lamp" gives "Big" and "Lamp", then "Big Lamp".
                const std::string name = rest.empty() ? argument : argument + " " + rest;
                record = Scene::AgentInfo::Create();
                if (!record)
                    return false;
                // The name is set first because the symbol is made from it, and both are in place
                // before the record enters the list and the set.
                record->mAgentName = String(name.c_str());
                record->mAgentNameSymbol = Symbol(record->mAgentName);
                scene.mAgentList.PushBack(record);
                scene.mAgentInfoSet.insert_unique(*record);
                return true;
            }
            if (verb == "transient" && record) {
                record->mAgentSceneProps.SetKeyValue<bool>(AgentKeys::kSceneTransient, true, true);
                return true;
            }
            if (verb == "parent" && record && !argument.empty())
                return record->mAgentSceneProps.AddParent(Handle<PropertySet>(String(argument.c_str())), false);
            if (verb == "key" && record && !rest.empty()) {
                std::string valueText;
                std::string keyName;
                if (!SplitKeyValue(rest, valueText, keyName))
                    return false;
                return !keyName.empty() && SetKey(*record, argument, valueText, keyName);
            }
            return false;
        },
        error);
}

bool WriteSceneFile(Scene& scene, const String& path)
{
    MetaStream stream;
    if (!stream.Open(path, MetaStream::eMetaStream_Write, 0))
        return false;
    const MetaOpResult result = PerformMetaOperation(&scene, GetMetaClassDescription<Scene>(), nullptr,
                                                     eMetaOpSerialize, &MetaOperation_Serialize, &stream);
    // Close comes first in the condition so that it runs even when serializing failed; the other
    // way round, the short circuit would skip it.
    return stream.Close() && result != eMetaOp_Fail;
}
