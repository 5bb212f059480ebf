/*
 * Reads and writes walk boxes through the meta stream and turns away data whose indices or
 * positions cannot be used. The member pass runs first, then the checks; only what passes has its
 * quads converted and its topology rebuilt, when writing as well as when reading. A second
 * operation sets the name from a string.
 */
#include <cmath>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "navigation/walkboxes/WalkBoxes.h"

namespace {

bool HasFinitePositions(const WalkBoxes& boxes)
{
    for (const WalkBoxes::Vert& vert : boxes.mVerts)
        if (!std::isfinite(vert.mPos.x) || !std::isfinite(vert.mPos.y) || !std::isfinite(vert.mPos.z))
            return false;
    return true;
}

// Why the walk boxes cannot be used as they came from (or go to) the stream;
// null when they can.
const char* Refusal(const WalkBoxes& boxes, MetaStream& stream, MetaOpResult members)
{
    // Tested first, because a broken stream can leave partial arrays that would otherwise be
    // blamed on a bad vertex.
    if (members == eMetaOp_Fail || stream.HasFailed())
        return stream.IsReading() ? "the file is damaged or ends early" : "the walk boxes could not be written";
    if (!boxes.HasValidCorners())
        return "a triangle or quad names a vertex that does not exist";
    if (!HasFinitePositions(boxes))
        return "a vertex position is not a finite number";
    return nullptr;
}

} // namespace

MetaOpResult WalkBoxes::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* boxes = static_cast<WalkBoxes*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!boxes || !stream)
        return eMetaOp_Fail;
    const MetaOpResult members = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, stream);
    if (const char* why = Refusal(*boxes, *stream, members)) {
        ConsolePrintf(0, nullptr, "Walk boxes \"%s\": %s\n", stream->GetFileName().c_str(), why);
        stream->SetFailed();
        // Only a failed read empties the arrays; after a failed write the walk boxes in memory
        // keep their contents.
        if (stream->IsReading()) {
            boxes->mTris.Clear();
            boxes->mVerts.Clear();
            boxes->mNormals.Clear();
            boxes->mQuads.Clear();
        }
        return eMetaOp_Fail;
    }

    // Must be taken before ConvertQuads, which can change the triangle count.
    const int stored = boxes->mTris.GetSize();
    const int added = boxes->ConvertQuads();
    if (stream->IsReading())
        boxes->mName = stream->GetFileName();
    // One build stands for the build after each added triangle and the last
    // one: only the console shows them apart, one line per degenerate
    // triangle per build.
    boxes->BuildTopology();
    // Reads the bits BuildTopology has just set, so it has to follow the build.
    const std::vector<int32_t> degenerate = boxes->DegenerateTris();
    if (!degenerate.empty())
        for (int i = 1; i <= added; ++i)
            ReportDegenerate(degenerate, stored + i);
    ReportDegenerate(degenerate, boxes->mTris.GetSize());
    return eMetaOp_Succeed;
}

MetaOpResult WalkBoxes::MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData)
{
    // With either pointer null the name stays as it is, and the operation still reports success.
    if (pObj && pUserData)
        static_cast<WalkBoxes*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}
