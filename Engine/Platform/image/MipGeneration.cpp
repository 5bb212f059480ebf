/*
 * Fills the tail of a mip chain with one box-filtered LoadSurface call per level, stopping at the
 * first level that is refused.
 */
#include "Platform/image/MipGeneration.h"

#include "Platform/image/SurfaceLoad.h"

bool FillMipLevels(Image& image, uint32_t firstLevel, const ConstSurfaceView& source)
{
    if (firstLevel >= image.GetLevelCount())
        return false;
    for (uint32_t level = firstLevel; level < image.GetLevelCount(); ++level) {
        if (!LoadSurface(image.GetLevel(level), nullptr, source, nullptr, eImageFilterBox))
            return false;
    }
    return true;
}
