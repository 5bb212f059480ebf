/*
 * Reads a skeleton one statement at a time, adding an entry for each joint and applying the
 * statements after it to that entry. The names of the joints read so far are kept in order, so a
 * parent can be looked up and stored as an index; a joint can therefore only hang from one
 * described earlier. Entries are filled in place, so what was read before a faulty line stays in
 * the skeleton.
 */
#include "Authoring/SkeletonText.h"

#include <sstream>
#include <vector>

#include "Authoring/TextNumbers.h"
#include "core/text/TextStatements.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

using text_numbers::ParseFloats;
using text_numbers::ParseQuaternion;
using text_numbers::ParseVector;

// A new joint; its parent must be named before it.
bool AddJoint(std::istringstream& words, Skeleton& skeleton, std::vector<std::string>& names, Skeleton::Entry*& entry)
{
    std::string name;
    std::string parent;
    std::string extra;
    // The name is required and the parent optional, but a third word is an error. A missing parent
    // leaves the string empty, which marks a root with index -1.
    if (!(words >> name) || (words >> parent && words >> extra))
        return false;
    int32_t parentIndex = -1;
    if (!parent.empty()) {
        // The search stops at the first match, so if two joints share a name, children attach to
        // the earlier one. It runs before the entry is added, so an unknown parent adds nothing.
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
        // The rotation's four numbers come first, then the translation's three: "rest 0 0 0 1 5 0
        // 0" is no rotation and a move of 5 along x.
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
        // The axis is compared as a word, so only a single digit from 0 to 2 gets through, and
        // subtracting '0' below gives an index in that range.
        if (!(words >> axis) || (axis != "0" && axis != "1" && axis != "2") || !ParseFloats(words, r, 2))
            return false;
        entry.mConstraints.SetAxisRange(axis[0] - '0', r[0], r[1]);
        return true;
    }
    if (verb == "flags") {
        std::string word;
        std::string extra;
        uint32_t flags = 0;
        // ParseInteger takes decimal or hexadecimal, so "16" and "0x10" give the same word. A
        // minus sign fails because the target is unsigned. The result replaces the entry's whole
        // flag word.
        if (!(words >> word) || !text_numbers::ParseInteger(word, flags) || words >> extra)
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
    // Points at the latest joint and is null before the first, which makes any other statement
    // there an error. Each joint statement replaces it, so no pointer to an older entry is used
    // after the array has grown.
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
