#include <cstdint>
#include <vector>

#include "renderobjects/mesh/D3DMesh.h"
#include "renderobjects/seams/TypeDescSeam.h"

void D3DMesh::BindBonePalettes(HandleBase skeleton)
{
    if (mbPalettesBound)
        return;
    std::vector<Symbol> names;
    for (const DCArray<PaletteEntry>& palette : mBonePalettes)
        for (const PaletteEntry& entry : palette)
            names.push_back(entry.mBoneName);
    std::vector<int32_t> indices(names.size(), -1);
    // Without a skeleton yet, binding now would fix every entry to nothing
    // for good; the next submit tries again.
    if (!TypeDescSeam::Get().SkeletonFindEntries(skeleton, names, indices))
        return;
    size_t next = 0;
    for (DCArray<PaletteEntry>& palette : mBonePalettes)
        for (PaletteEntry& entry : palette)
            entry.mSkeletonIndex = indices[next++];

    if (mFlags.Test(eFlagRigidSkinning)) {
        // The file's indices were checked on reading, but a mesh built in
        // code was not: an entry outside its palette binds to no bone.
        for (TriangleSet& set : mTriangleSets) {
            const int paletteIndex = set.mBonePaletteIndex;
            const int entryIndex = set.mBoneMatrixIndex;
            const bool inRange = paletteIndex >= 0 && paletteIndex < mBonePalettes.GetSize() && entryIndex >= 0 &&
                                 entryIndex < mBonePalettes[paletteIndex].GetSize();
            set.mBoneMatrixIndex = inRange ? mBonePalettes[paletteIndex][entryIndex].mSkeletonIndex : -1;
        }
    }
    mbPalettesBound = true;
}

void D3DMesh::BindBonePalettes(SkinningSkeleton& skeleton)
{
    if (!mbPalettesBound)
        BindBonePalettes(skeleton.GetSkeletonHandle());
}

int D3DMesh::GetPaletteEntryCount(int palette) const
{
    return palette >= 0 && palette < mBonePalettes.GetSize() ? mBonePalettes[palette].GetSize() : 0;
}

int D3DMesh::GetPaletteBone(int palette, int entry) const
{
    if (entry < 0 || entry >= GetPaletteEntryCount(palette))
        return -1;
    return mBonePalettes[palette][entry].mSkeletonIndex;
}
