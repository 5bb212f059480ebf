/*
 * Copies, destroys and names input mappers, and supplies the operations the resource cache runs on
 * them. A load goes to the general file loader when there is data or a file, and otherwise creates
 * an empty mapper under the requested name. The cache record stored here is the one SetActive
 * later locks and unlocks. Destruction deactivates the mapper first, which takes it off its list,
 * and then gives back the script references.
 */
#include "media/input/InputMapper.h"

#include "filesys/FileSysBase.h"
#include "media/input/InputNames.h"
#include "media/input/PlatformInputMapper.h"
#include "meta/MetaSerialize.h"
#include "script/ScriptManager.h"

InputMapper::InputMapper(const InputMapper& other) : mName(other.mName), mMappedEvents(other.mMappedEvents)
{
    // Each reference has one owner; the copy resolves its own.
    for (EventMapping& mapping : mMappedEvents)
        mapping.mScriptFunctionRef = 0;
}

InputMapper::~InputMapper()
{
    // SetActive returns at once for an inactive mapper, so references given to one by
    // SetMappingCallbackRef are released only by the second call.
    SetActive(false);
    ReleaseFunctionRefs();
}

String InputMapper::GetKeyName(int code)
{
    String name = GetInputCodeBaseName(code);
    // Several platform codes can give one input code. With none, the bare name is returned without
    // brackets.
    const DArray<int> pads = PlatformInputMapper::FindPlatformCodes(code);
    if (pads.GetSize() == 0)
        return name;
    name += " (";
    for (int i = 0; i < pads.GetSize(); ++i) {
        if (i > 0)
            name += ", ";
        name += GetPlatformInputName(pads[i]);
    }
    name += ")";
    return name;
}

MetaOpResult InputMapper::MetaOperation_Load(void* pObj, MetaClassDescription* pClassDescription,
                                             MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* request = static_cast<LoadRequest*>(pUserData);
    if (!request || !pClassDescription)
        return eMetaOp_Fail;
    // Scripts build mappers by name: one that is no file starts empty, named
    // as the cache names it. A file keeps the name it stores.
    const bool exists =
        request->mpData || (FileSysBase::GetRoot() && FileSysBase::GetRoot()->ExistFile(request->mName));
    if (exists)
        return ::MetaOperation_Load(pObj, pClassDescription, pContextDescription, request);
    auto* mapper = static_cast<InputMapper*>(pClassDescription->New());
    // The result travels in the request. If New fails, the object is null and mbLoaded false
    // before the failure is returned.
    request->mpObject = mapper;
    request->mBytesRead = 0;
    request->mbLoaded = mapper != nullptr;
    if (!mapper)
        return eMetaOp_Fail;
    mapper->mName = request->mName;
    return eMetaOp_Succeed;
}

MetaOpResult InputMapper::MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                      void* pUserData)
{
    if (pObj && pUserData)
        static_cast<InputMapper*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

MetaOpResult InputMapper::MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                            void* pUserData)
{
    if (pObj)
        static_cast<InputMapper*>(pObj)->mpObjectInfo = static_cast<HandleObjectInfo*>(pUserData);
    return eMetaOp_Succeed;
}
