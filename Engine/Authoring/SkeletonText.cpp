#include "Authoring/SkeletonText.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "core/text/TextStatements.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

bool ParseFloat(const std::string& word, float& out)
{
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, out);
    return error == std::errc() && stop == end;
}

bool ParseFlags(const std::string& word, uint32_t& out)
{
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const char* begin = word.data() + (hex ? 2 : 0);
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(begin, end, out, hex ? 16 : 10);
    return error == std::errc() && stop == end && begin != end;
}

// Exactly `count` numbers, nothing after them.
bool ParseFloats(std::istringstream& words, float* out, int count)
{
    std::string word;
    for (int i = 0; i < count; ++i)
        if (!(words >> word) || !ParseFloat(word, out[i]))
            return false;
    return !(words >> word);
}

bool ParseVector(std::istringstream& words, Vector3& out)
{
    float v[3];
    if (!ParseFloats(words, v, 3))
        return false;
    out = Vector3(v[0], v[1], v[2]);
    return true;
}

bool ParseQuaternion(std::istringstream& words, Quaternion& out)
{
    float q[4];
    if (!ParseFloats(words, q, 4))
        return false;
    out = Quaternion(q[0], q[1], q[2], q[3]);
    return true;
}

// A new joint; its parent must be named before it.
bool AddJoint(std::istringstream& words, Skeleton& skeleton, std::vector<std::string>& names, Skeleton::Entry*& entry)
{
    std::string name;
    std::string parent;
    std::string extra;
    if (!(words >> name) || (words >> parent && words >> extra))
        return false;
    int32_t parentIndex = -1;
    if (!parent.empty()) {
        for (size_t i = 0; i < names.size() && parentIndex < 0; ++i)
            if (names[i] == parent)
                parentIndex = int32_t(i);
        if (parentIndex < 0)
            return false;
    }
    entry = skeleton.mEntries.AddDefault();
    if (!entry)
        return false;
    names.push_back(name);
    entry->mJointName = Symbol(name.c_str());
    entry->mParentName = parent.empty() ? Symbol() : Symbol(parent.c_str());
    entry->mParentIndex = parentIndex;
    return true;
}

// One statement about the joint described last.
bool SetJointValue(const std::string& verb, std::istringstream& words, Skeleton::Entry& entry)
{
    if (verb == "pos")
        return ParseVector(words, entry.mLocalPos);
    if (verb == "rot")
        return ParseQuaternion(words, entry.mLocalQuat);
    if (verb == "rest") {
        float r[7];
        if (!ParseFloats(words, r, 7))
            return false;
        entry.mRestXform = Transform(Quaternion(r[0], r[1], r[2], r[3]), Vector3(r[4], r[5], r[6]));
        return true;
    }
    if (verb == "globalscale")
        return ParseVector(words, entry.mGlobalTranslationScale);
    if (verb == "localscale")
        return ParseVector(words, entry.mLocalTranslationScale);
    if (verb == "animscale")
        return ParseVector(words, entry.mAnimTranslationScale);
    if (verb == "group") {
        std::string group;
        float weight = 0.0f;
        if (!(words >> group) || !ParseFloats(words, &weight, 1))
            return false;
        entry.mResourceGroupMembership[String(group.c_str())] = weight;
        return true;
    }
    if (verb == "hinge") {
        entry.mConstraints.mBoneType = BoneContraints::eBoneType_Hinge;
        return ParseVector(words, entry.mConstraints.mHingeAxis);
    }
    if (verb == "range") {
        std::string axis;
        float r[2];
        if (!(words >> axis) || (axis != "0" && axis != "1" && axis != "2") || !ParseFloats(words, r, 2))
            return false;
        entry.mConstraints.SetAxisRange(axis[0] - '0', r[0], r[1]);
        return true;
    }
    if (verb == "flags") {
        std::string word;
        std::string extra;
        uint32_t flags = 0;
        if (!(words >> word) || !ParseFlags(word, flags) || words >> extra)
            return false;
        entry.mFlags.mFlags = flags;
        return true;
    }
    return false;
}

} // namespace

bool BuildSkeletonFromText(const std::string& text, Skeleton& skeleton, std::string& error)
{
    std::vector<std::string> names; // of the joints described so far
    Skeleton::Entry* entry = nullptr;
    return ReadTextStatements(
        text,
        [&](const std::string& verb, std::istringstream& words) {
            if (verb == "joint")
                return AddJoint(words, skeleton, names, entry);
            return entry && SetJointValue(verb, words, *entry);
        },
        error);
}
