#include "scene/Scene.h"

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"

Scene::Scene()
{
    if (sRenderHooks.mpCreateShadowManager)
        mpShadowManager = sRenderHooks.mpCreateShadowManager(this);
}

Scene::~Scene()
{
    Shutdown();
    DeleteLightGroups();
    DeleteAllAgentInfos();
    if (mpShadowManager && sRenderHooks.mpDeleteShadowManager)
        sRenderHooks.mpDeleteShadowManager(mpShadowManager);
    mpShadowManager = nullptr;
    mpCacheInfo = nullptr;
    mhWalkBoxes.Clear();
    mAgentsToDelete.Clear();
    mAgentsToDelete.SetCapacity(0);
    mActiveCamera.reset();
    mReferencedScenes.Clear();
    mReferencedScenes.SetCapacity(0);
}

Scene::CameraLayer* Scene::AddCameraLayer(const String& name, int32_t ownerId)
{
    CameraLayer* layer = TypeBlockPool<CameraLayer>::New();
    if (!layer)
        return nullptr;
    layer->mpScene = this;
    layer->mName = name;
    layer->mOwnerId = ownerId;
    mCameraLayers.Insert(mCameraLayers.GetHead(), layer);
    return layer;
}

void Scene::DeleteCameraLayers()
{
    while (CameraLayer* layer = mCameraLayers.GetHead()) {
        mCameraLayers.Remove(layer);
        TypeBlockPool<CameraLayer>::Delete(layer);
    }
}

MetaOpResult Scene::MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                      void* pUserData)
{
    static_cast<Scene*>(pObj)->mpCacheInfo = static_cast<HandleObjectInfo*>(pUserData);
    return eMetaOp_Succeed;
}

MetaOpResult Scene::MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData)
{
    if (pUserData)
        static_cast<Scene*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

MetaOpResult Scene::MetaOperation_GetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData)
{
    *static_cast<String*>(pUserData) = String("Scene: ") + static_cast<Scene*>(pObj)->mName;
    return eMetaOp_Succeed;
}

MetaClassDescription* Scene::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[3];
    d->mExtension = "scene";
    d->mLifecycle = &MetaLifecycle<Scene>::kTable;
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSetHandleObjectInfo, &MetaOperation_SetHandleObjectInfo);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpSetObjectName, &MetaOperation_SetObjectName);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpGetObjectName, &MetaOperation_GetObjectName);
    return d;
}

void RegisterSceneTypes()
{
    GetMetaClassDescription<Scene>();
    GetMetaClassDescription<Handle<Scene>>();
    GetMetaClassDescription<HandleLock<Scene>>();
}
