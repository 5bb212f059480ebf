// The controller's type description and its script lock operations.

#include "animation/controllers/PlaybackController.h"
#include "core/console/ConsoleBase.h"
#include "core/text/String.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationId.h"

// The lock is one bit, not a count: locking twice still needs only one unlock, and the result is
// success even when the bit was already set.
MetaOpResult PlaybackController::MetaOperation_ScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                          void*)
{
    static_cast<PlaybackController*>(pObj)->mFlags |= eScriptLocked;
    return eMetaOp_Succeed;
}

// Clears the lock, then ends a controller that would otherwise stay around for good. A playing,
// looping controller without eDrift is stopped here, while one that plays once and is not paused
// is left to reach its end.
MetaOpResult PlaybackController::MetaOperation_ScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                            void*)
{
    auto* controller = static_cast<PlaybackController*>(pObj);
    controller->mFlags &= ~eScriptLocked;
    // Read after the lock bit is cleared, so the whole test below judges one state of the
    // controller.
    const uint32_t flags = controller->mFlags;
    // Nothing else would ever stop it: a fade-out ends by itself, and scripts
    // mark a controller left to run on with eDrift.
    if (!(flags & eDone) && (flags & ePlaying) && (flags & (ePaused | eLooping)) && !(flags & (eFadingOut | eDrift))) {
        ConsolePrintf(2, nullptr, "Possibly leaked playback controller\n");
        // The same pair of calls with which FadeOut ends a controller that has nothing left to
        // fade.
        controller->Stop();
        controller->Complete();
    }
    return eMetaOp_Succeed;
}

// Ignores the object, so every controller reports the same name. The caller must pass a
// constructed String in pUserData, because it is assigned to.
MetaOpResult PlaybackController::MetaOperation_GetObjectName(void*, MetaClassDescription*, MetaMemberDescription*,
                                                             void* pUserData)
{
    *static_cast<String*>(pUserData) = "Controller";
    return eMetaOp_Succeed;
}

MetaClassDescription* PlaybackController::DescribeMetaClass(MetaClassDescription* d)
{
    // Static because the description is handed these slots and outlives the call. The sizes must
    // keep up with the ten rows and three operations below.
    static MetaMemberDescription sMembers[10];
    static MetaOperationDescription sOperations[3];
    d->mLifecycle = &MetaLifecyclePooled<PlaybackController>::kTable;
    // Fields missing here cannot be reached through these member rows: mSampleTime,
    // mEffectiveContribution and the figures of a running fade are left out.
    const MetaMemberRow rows[] = {
        {"mName", MetaMemberOffset(&PlaybackController::mName), 0, &GetMetaClassDescription<Symbol>},
        {"mRefCount", MetaMemberOffset(&PlaybackController::mRefCount), 0, &GetMetaClassDescription<int>},
        {"mLength", MetaMemberOffset(&PlaybackController::mLength), 0, &GetMetaClassDescription<float>},
        {"mTime", MetaMemberOffset(&PlaybackController::mTime), 0, &GetMetaClassDescription<float>},
        {"mTimeScale", MetaMemberOffset(&PlaybackController::mTimeScale), 0, &GetMetaClassDescription<float>},
        {"mContribution", MetaMemberOffset(&PlaybackController::mContribution), 0, &GetMetaClassDescription<float>},
        {"mAdditiveMix", MetaMemberOffset(&PlaybackController::mAdditiveMix), 0, &GetMetaClassDescription<float>},
        {"mFlags", MetaMemberOffset(&PlaybackController::mFlags), 0, &GetMetaClassDescription<Flags>},
        {"mLoops", MetaMemberOffset(&PlaybackController::mLoops), 0, &GetMetaClassDescription<int>},
        {"mPriority", MetaMemberOffset(&PlaybackController::mPriority), 0, &GetMetaClassDescription<int>},
    };
    d->AddMembers(sMembers, rows);
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpScriptLock, &MetaOperation_ScriptLock);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpScriptUnlock, &MetaOperation_ScriptUnlock);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpGetObjectName, &MetaOperation_GetObjectName);
    return d;
}
