/*
 * Builds a skeleton from a line-based text in which a "joint" line starts an entry and the lines
 * after it fill that entry in. The first word of a line picks the case, and small parsers read the
 * rest and refuse missing or surplus words. The first line that cannot be used ends the work with
 * its number and text in the error. Entries built before that line stay in the skeleton, so a
 * caller should discard it on failure.
 */
#include "typedesc/skeleton/SkeletonText.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "typedesc/skeleton/Skeleton.h"

namespace {

// The number must fill the whole word: "1.5x" stops at the x and is refused. Parsing with
// from_chars does not depend on the locale, and a leading plus sign is refused.
bool ParseFloat(const std::string& word, float& out)
{
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, out);
    return error == std::errc() && stop == end;
}

bool ParseFlags(const std::string& word, uint32_t& out)
{
    // The prefix is stripped here because from_chars does not accept it: "0x1F" is read from "1F"
    // as 31. A bare "0x" is too short to count as hex, is tried as decimal, stops at the x and
    // fails.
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
    // One more read must fail, or the line has a surplus word.
    return !(words >> word);
}

bool ParseVector(std::istringstream& words, Vector3& out)
{
    // Read into a local array first, so a bad line leaves out unchanged.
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

} // namespace

bool BuildSkeletonFromText(const std::string& text, Skeleton& skeleton, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    // A position in this list is used as an entry index, which holds only if the skeleton is empty
    // on entry.
    std::vector<std::string> names; // of the joints described so far
    Skeleton::Entry* entry = nullptr;
    // Blank and comment lines are counted too, so the number in an error matches the text.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb) || verb[0] == '#')
            continue;
        bool ok = true;
        if (verb == "joint") {
            std::string name;
            std::string parent;
            std::string extra;
            // The parent is optional, but a third word is not allowed: "joint a" and "joint a b"
            // pass, "joint a b c" fails. When no parent is given the string stays empty and the
            // entry becomes a root.
            ok = bool(words >> name) && !(words >> parent && words >> extra);
            int32_t parentIndex = -1;
            if (ok && !parent.empty()) {
                for (size_t i = 0; i < names.size() && parentIndex < 0; ++i)
                    if (names[i] == parent)
                        parentIndex = int32_t(i);
                // Only joints already described can be found, so a parent's index is lower than
                // its child's and the text cannot make a loop. An unknown parent or the joint's
                // own new name fails here.
                ok = parentIndex >= 0;
            }
            if (ok)
                entry = skeleton.mEntries.AddDefault();
            ok = ok && entry;
            if (ok) {
                names.push_back(name);
                entry->mJointName = Symbol(name.c_str());
                entry->mParentName = parent.empty() ? Symbol() : Symbol(parent.c_str());
                entry->mParentIndex = parentIndex;
            }
        } else if (!entry) {
            // A property line before the first joint has no entry to fill.
            ok = false;
        } else if (verb == "pos") {
            ok = ParseVector(words, entry->mLocalPos);
        } else if (verb == "rot") {
            ok = ParseQuaternion(words, entry->mLocalQuat);
        } else if (verb == "rest") {
            float r[7];
            ok = ParseFloats(words, r, 7);
            if (ok)
                entry->mRestXform = Transform(Quaternion(r[0], r[1], r[2], r[3]), Vector3(r[4], r[5], r[6]));
        } else if (verb == "globalscale") {
            ok = ParseVector(words, entry->mGlobalTranslationScale);
        } else if (verb == "localscale") {
            ok = ParseVector(words, entry->mLocalTranslationScale);
        } else if (verb == "animscale") {
            ok = ParseVector(words, entry->mAnimTranslationScale);
        } else if (verb == "group") {
            std::string group;
            float weight = 0.0f;
            ok = bool(words >> group) && ParseFloats(words, &weight, 1);
            if (ok)
                entry->mResourceGroupMembership[String(group.c_str())] = weight;
        } else if (verb == "hinge") {
            ok = ParseVector(words, entry->mConstraints.mHingeAxis);
            entry->mConstraints.mBoneType = BoneContraints::eBoneType_Hinge;
        } else if (verb == "range") {
            std::string axis;
            float r[2];
            // Comparing the axis as text keeps the digit subtraction within 0 to 2. The bounds may
            // come in either order: "range 1 0.5 -0.5" stores -0.5 to 0.5 for axis 1.
            ok = bool(words >> axis) && (axis == "0" || axis == "1" || axis == "2") && ParseFloats(words, r, 2);
            if (ok)
                entry->mConstraints.SetAxisRange(axis[0] - '0', r[0], r[1]);
        } else if (verb == "flags") {
            std::string word;
            std::string extra;
            uint32_t flags = 0;
            ok = bool(words >> word) && ParseFlags(word, flags) && !(words >> extra);
            if (ok)
                entry->mFlags.mFlags = flags;
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": cannot use \"" + line + "\"";
            return false;
        }
    }
    return true;
}
