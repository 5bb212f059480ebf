/*
 * Reads keyframed values and their keys from text into an Animation. StartValue adds an empty
 * typed curve to the animation and leaves in an AnimationTextValue both a pointer to it and the
 * AddKey instance for its type. Later "key" lines go through that function pointer, so key
 * handling needs no type switch, and the ParseKeyValue overload for the type reads the value's
 * words. The caller holds the AnimationTextValue between lines, which lets other descriptions use
 * ReadAnimationValueStatement for animations they contain.
 */
#include "Authoring/AnimationText.h"

#include <istream>
#include <sstream>
#include <string>

#include "animation/resource/Animation.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/PhonemeKey.h"
#include "animvalues/sampling/PhonemeSampling.h"
#include "Authoring/TextNumbers.h"
#include "core/math/Color.h"
#include "core/math/Transform.h"
#include "core/text/TextStatements.h"
#include "meta/MathTypeDescriptions.h"

namespace {

using text_numbers::ParseFloats;

bool ParseKeyValue(std::istringstream& words, float& out)
{
    return ParseFloats(words, &out, 1);
}

bool ParseKeyValue(std::istringstream& words, int& out)
{
    std::string word;
    std::string extra;
    return words >> word && text_numbers::ParseInteger(word, out) && !(words >> extra);
}

bool ParseKeyValue(std::istringstream& words, bool& out)
{
    std::string word;
    std::string extra;
    if (!(words >> word) || (word != "true" && word != "false") || words >> extra)
        return false;
    out = word == "true";
    return true;
}

bool ParseKeyValue(std::istringstream& words, Vector3& out)
{
    return text_numbers::ParseVector(words, out);
}

bool ParseKeyValue(std::istringstream& words, Quaternion& out)
{
    return text_numbers::ParseQuaternion(words, out);
}

bool ParseKeyValue(std::istringstream& words, Transform& out)
{
    float r[7];
    if (!ParseFloats(words, r, 7))
        return false;
    // For "0 0 0 1 5 0 2" the rotation is (0, 0, 0, 1) and the position (5, 0, 2).
    out = Transform(Quaternion(r[0], r[1], r[2], r[3]), Vector3(r[4], r[5], r[6]));
    return true;
}

bool ParseKeyValue(std::istringstream& words, Color& out)
{
    float c[4];
    if (!ParseFloats(words, c, 4))
        return false;
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}

bool ParseKeyValue(std::istringstream& words, String& out)
{
    std::string word;
    std::string extra;
    if (!(words >> word) || words >> extra)
        return false;
    out = String(word.c_str());
    return true;
}

// The phoneme's name, then its fade-in, hold, fade-out and contribution.
bool ParseKeyValue(std::istringstream& words, PhonemeKey& out)
{
    std::string name;
    float times[4];
    if (!(words >> name) || !ParseFloats(words, times, 4))
        return false;
    out = PhonemeKey{Symbol(name.c_str()), times[0], times[1], times[2], times[3]};
    return true;
}

bool ParseTangent(const std::string& word, int& out)
{
    static const char* const kModes[] = {"unknown", "stepped", "knot", "smooth", "flat"};
    // The mode's value is the index into kModes, so the names must stay in the order of the
    // enumerators and run up to eTangentFlat.
    for (int mode = eTangentUnknown; mode <= eTangentFlat; ++mode) {
        if (word == kModes[mode]) {
            out = mode;
            return true;
        }
    }
    return false;
}

using ValueUnderConstruction = AnimationTextValue;

template <class T>
bool AddKey(AnimationValueInterfaceBase* value, float time, int tangent, std::istringstream& words)
{
    // The value must really be a curve of T. MakeValue ensures it by pairing the new curve with
    // the AddKey of the same type.
    KeyframedValue<T>* curve = KeyframedValue<T>::FromValue(value);
    const int count = curve->mSamples.GetSize();
    // Times may repeat but not go back: after a key at 0.5, another at 0.5 is accepted and one at
    // 0.25 refused.
    if (count > 0 && curve->mSamples[count - 1].mTime > time)
        return false;
    typename KeyframedValue<T>::Sample key;
    key.mTime = time;
    key.mTangentMode = tangent;
    key.mbInterpolateToNextKey = tangent != eTangentStepped;
    // The value is parsed before the add, so a bad one leaves the curve unchanged.
    if (!ParseKeyValue(words, key.mValue) || !curve->mSamples.Add(key))
        return false;
    // Done after each key, because nothing tells this function which key is the last.
    curve->RecomputeRecipTimes();
    return true;
}

template <class T>
ValueUnderConstruction MakeValue()
{
    return {new KeyframedValue<T>, &AddKey<T>};
}

bool StartValue(std::istringstream& words, Animation& animation, ValueUnderConstruction& current)
{
    struct Type {
        const char* mName;
        ValueUnderConstruction (*mMake)();
    };
    // A new type needs a row here and a ParseKeyValue overload; without the overload its AddKey
    // doesn't compile. Names are matched with their case, so "vector3" is unknown.
    static const Type kTypes[] = {
        {"float", &MakeValue<float>},
        {"int", &MakeValue<int>},
        {"bool", &MakeValue<bool>},
        {"Vector3", &MakeValue<Vector3>},
        {"Quaternion", &MakeValue<Quaternion>},
        {"Transform", &MakeValue<Transform>},
        {"Color", &MakeValue<Color>},
        {"String", &MakeValue<String>},
        {"PhonemeKey", &MakeValue<PhonemeKey>},
    };
    std::string name;
    std::string kindWord;
    std::string typeWord;
    std::string option;
    std::string extra;
    int kind = 0;
    // A name with spaces is written in double quotes.
    words >> std::ws;
    // Peeking leaves an unquoted name its first letter. For value "left arm" 2 float, the name is
    // left arm, the kind 2 and the type float.
    if (words.peek() == '"') {
        words.get();
        if (!std::getline(words, name, '"') || name.empty())
            return false;
    } else if (!(words >> name)) {
        return false;
    }
    if (!(words >> kindWord >> typeWord) || !text_numbers::ParseInteger(kindWord, kind) || kind < 0 || kind > 255)
        return false;
    // Without an option, the failed read leaves the stream in its fail state, so the read of extra
    // below fails as well and the line passes.
    const bool additive = static_cast<bool>(words >> option);
    if ((additive && option != "additive") || words >> extra)
        return false;
    for (const Type& type : kTypes) {
        if (typeWord != type.mName)
            continue;
        current = type.mMake();
        current.mpValue->mName = Symbol(name.c_str());
        current.mpValue->SetValueKind(kind);
        if (additive)
            current.mpValue->mFlags |= AnimationValueInterfaceBase::eValue_Additive;
        if (!animation.mValues.Add(Ptr<AnimationValueInterfaceBase>(current.mpValue))) {
            delete current.mpValue;
            current = {};
            return false;
        }
        return true;
    }
    return false;
}

bool AddKeyStatement(std::istringstream& words, const ValueUnderConstruction& current)
{
    std::string timeWord;
    std::string tangentWord;
    float time = 0.0f;
    int tangent = eTangentUnknown;
    // The parts are taken in order from one stream, so the words left for mAddKey are the value's
    // alone. A key before any value stops at the null mpValue.
    return current.mpValue && words >> timeWord >> tangentWord && text_numbers::ParseFloat(timeWord, time) &&
           ParseTangent(tangentWord, tangent) && current.mAddKey(current.mpValue, time, tangent, words);
}

bool SetAnimationValue(const std::string& verb, std::istringstream& words, Animation& animation)
{
    std::string word;
    std::string extra;
    // The one argument is read before the verb is looked at, so an animation name with a blank in
    // it fails here.
    if (!(words >> word) || words >> extra)
        return false;
    if (verb == "name") {
        animation.mName = Symbol(word.c_str());
        return true;
    }
    if (verb == "length")
        return text_numbers::ParseFloat(word, animation.mLength);
    if (verb == "flags")
        return text_numbers::ParseInteger(word, animation.mFlags.mFlags);
    return false;
}

} // namespace

bool ReadAnimationValueStatement(const std::string& verb, std::istringstream& words, Animation& animation,
                                 AnimationTextValue& current)
{
    if (verb == "value")
        return StartValue(words, animation, current);
    if (verb == "key")
        return AddKeyStatement(words, current);
    return false;
}

bool BuildAnimationFromText(const std::string& text, Animation& animation, std::string& error)
{
    // Lives outside the callback so that it lasts from a "value" line to its keys. A "length" or
    // "flags" line between them doesn't end the value.
    ValueUnderConstruction current;
    return ReadTextStatements(
        text,
        [&](const std::string& verb, std::istringstream& words) {
            if (verb == "value" || verb == "key")
                return ReadAnimationValueStatement(verb, words, animation, current);
            return SetAnimationValue(verb, words, animation);
        },
        error);
}
