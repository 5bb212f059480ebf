/*
 * Turns a text into vertices, triangles and quads, one statement at a time, in either of two
 * syntaxes. Each public function gives ReadTextStatements a callback that sends the verb and its
 * remaining words to Statement or ObjStatement, and these append to the caller's WalkBoxes.
 * Corners are checked against the vertices present at that moment, so a vertex must stand before
 * the faces that use it. The topology is built once, after a full read; when a statement fails,
 * the boxes keep what was appended before it.
 */
#include "Authoring/WalkBoxesText.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "Authoring/TextNumbers.h"
#include "core/text/TextStatements.h"
#include "navigation/walkboxes/WalkBoxes.h"

namespace {

using text_numbers::ParseInteger;
using text_numbers::ParseVector;

// Exactly `count` vertex indices, each naming an existing vertex.
bool ParseCorners(std::istringstream& words, const WalkBoxes& boxes, int32_t* out, int count)
{
    std::string word;
    // The bound is the vertex count at this statement: with three vertices present, 0 to 2 pass
    // and 3 fails.
    for (int i = 0; i < count; ++i)
        if (!(words >> word) || !ParseInteger(word, out[i]) || out[i] < 0 || out[i] >= boxes.mVerts.GetSize())
            return false;
    // A word left over fails the statement, so "tri 0 1 2 3" is refused instead of being cut to
    // three corners.
    return !(words >> word);
}

bool ParseWord(std::istringstream& words, uint32_t& out)
{
    std::string word;
    std::string extra;
    return words >> word && ParseInteger(word, out) && !(words >> extra);
}

bool AddVert(WalkBoxes& boxes, const Vector3& pos)
{
    // A load refuses positions that are not finite; so does the description.
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z))
        return false;
    WalkBoxes::Vert* vert = boxes.mVerts.AddDefault();
    if (!vert)
        return false;
    vert->mPos = pos;
    return true;
}

// A triangle or a quad with the given corners, appended to its list.
template <class Record>
bool AddCorners(DCArray<Record>& list, const int32_t* corners)
{
    Record* record = list.AddDefault();
    if (!record)
        return false;
    // The record's own size decides how many corners are read, so the array passed in must hold
    // that many; callers give three for mTris and four for mQuads.
    for (int k = 0; k < record->mVerts.GetSize(); ++k)
        record->mVerts[k] = corners[k];
    return true;
}

bool Statement(const std::string& verb, std::istringstream& words, WalkBoxes& boxes)
{
    // Looked up anew for each statement, because adding a triangle can move the earlier ones. It
    // stays null until the first "tri", which makes "flags" and "buddy" fail before that.
    WalkBoxes::Tri* lastTri = boxes.mTris.IsEmpty() ? nullptr : &boxes.mTris[boxes.mTris.GetSize() - 1];
    if (verb == "name") {
        std::string name;
        std::string extra;
        // The name is a single word; a second one lands in extra and fails the statement.
        if (!(words >> name) || words >> extra)
            return false;
        boxes.mName = String(name.c_str());
        return true;
    }
    if (verb == "v") {
        Vector3 pos;
        return ParseVector(words, pos) && AddVert(boxes, pos);
    }
    if (verb == "vflags")
        return !boxes.mVerts.IsEmpty() && ParseWord(words, boxes.mVerts[boxes.mVerts.GetSize() - 1].mFlags.mFlags);
    if (verb == "tri") {
        int32_t corners[3];
        return ParseCorners(words, boxes, corners, 3) && AddCorners(boxes.mTris, corners);
    }
    if (verb == "flags")
        return lastTri && ParseWord(words, lastTri->mFlags.mFlags);
    if (verb == "buddy") {
        std::string word;
        std::string extra;
        return lastTri && words >> word && ParseInteger(word, lastTri->mQuadBuddy) && !(words >> extra);
    }
    if (verb == "quad") {
        int32_t corners[4];
        return ParseCorners(words, boxes, corners, 4) && AddCorners(boxes.mQuads, corners);
    }
    return false;
}

// An OBJ corner ("v", "v/t", "v//n", "v/t/n"): the vertex, from 1 or from the end.
bool ObjCorner(const std::string& word, int vertices, int32_t& out)
{
    long index = 0;
    // Without a slash, find gives npos and substr keeps the whole word; "7/2/5" gives 7. Index 0
    // names nothing in either direction of counting.
    if (!ParseInteger(word.substr(0, word.find('/')), index) || index == 0)
        return false;
    // With 8 vertices, 1 becomes 0 and -1 becomes 7, while -9 becomes -1 and is refused below.
    const long resolved = index > 0 ? index - 1 : long(vertices) + index;
    if (resolved < 0 || resolved >= vertices)
        return false;
    out = int32_t(resolved);
    return true;
}

bool ObjStatement(const std::string& verb, std::istringstream& words, WalkBoxes& boxes)
{
    if (verb == "v") {
        // An optional w (or vertex colour) after x, y, z is ignored.
        float xyz[3];
        std::string word;
        for (float& f : xyz)
            if (!(words >> word) || !text_numbers::ParseFloat(word, f))
                return false;
        return AddVert(boxes, Vector3(xyz[0], xyz[1], xyz[2]));
    }
    if (verb != "f")
        return true;
    std::vector<int32_t> loop;
    std::string word;
    while (words >> word) {
        int32_t corner;
        if (!ObjCorner(word, boxes.mVerts.GetSize(), corner))
            return false;
        loop.push_back(corner);
    }
    if (loop.size() < 3)
        return false;
    if (loop.size() == 4) {
        // A load splits a quad A B C D into (A, B, C) and (D, C, B). The loop 0 1 2 3 stored as 0
        // 1 3 2 therefore gives (0, 1, 3) and (2, 3, 1), both wound like the loop.
        const int32_t quad[4] = {loop[0], loop[1], loop[3], loop[2]};
        return AddCorners(boxes.mQuads, quad);
    }
    // Every triangle shares the first corner: five corners give (0, 1, 2), (0, 2, 3) and (0, 3,
    // 4), and three corners give just one.
    for (size_t i = 1; i + 1 < loop.size(); ++i) {
        const int32_t tri[3] = {loop[0], loop[i], loop[i + 1]};
        if (!AddCorners(boxes.mTris, tri))
            return false;
    }
    return true;
}

} // namespace

bool BuildWalkBoxesFromText(const std::string& text, WalkBoxes& boxes, std::string& error)
{
    const bool read = ReadTextStatements(
        text, [&](const std::string& verb, std::istringstream& words) { return Statement(verb, words, boxes); }, error);
    if (read)
        boxes.UpdateTopology();
    return read;
}

bool BuildWalkBoxesFromObj(const std::string& text, WalkBoxes& boxes, std::string& error)
{
    const bool read = ReadTextStatements(
        text, [&](const std::string& verb, std::istringstream& words) { return ObjStatement(verb, words, boxes); },
        error);
    if (read)
        boxes.UpdateTopology();
    return read;
}
