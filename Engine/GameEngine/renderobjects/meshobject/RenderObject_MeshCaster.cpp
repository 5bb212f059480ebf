/*
 * Looks up a light group's mapped name by position in map order, with an empty Symbol for an index
 * out of range.
 */
#include <iterator>

#include "renderobjects/meshobject/RenderObject_Mesh.h"

Symbol RenderObject_Mesh::GetLightGroupName(int index) const
{
    if (index < 0 || index >= int(mLightGroups.size()))
        return Symbol();
    return std::next(mLightGroups.begin(), index)->second;
}
