/*
 * Reads the state of a sound already in the object cache and hands it to the script as three
 * values.
 */
#include "TestProbes.h"

#include "media/sound/SoundData.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"

namespace test_functions {

int SoundData(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    HandleObjectInfo* record = name && cache ? cache->FindObject(name) : nullptr;
    // The description is compared before the cast, since a name may belong to another type. The
    // leading :: picks the class, which this function's name hides here.
    auto* data = record && record->mpObjectDescription == GetMetaClassDescription<::SoundData>()
                     ? static_cast<::SoundData*>(record->mpObject)
                     : nullptr;
    lua_settop(L, 0);
    if (!data)
        return 0;
    lua_pushboolean(L, (data->mFlags & ::SoundData::ePending) != 0);
    lua_pushboolean(L, data->GetImpl() && data->GetImpl()->GetSound());
    lua_pushnumber(L, double(data->mOpenCount));
    return 3;
}

} // namespace test_functions
