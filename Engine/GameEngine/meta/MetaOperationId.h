#pragma once

class MetaClassDescription;
struct MetaMemberDescription;

// Result of every reflected operation.
enum MetaOpResult : int {
    eMetaOp_Fail = 0,
    eMetaOp_Succeed = 1,
    eMetaOp_NotImplemented = 2,
};

// Numbered operations a type may implement itself. The numbers are part of the
// engine's contract with every type description; never renumber them.
enum MetaOperationId : int {
    eMetaOpSetHandleObjectInfo = 0,
    eMetaOpSetupChoreResource = 2,
    eMetaOpPlayOnAgent = 3,
    eMetaOpFour = 4,
    eMetaOpConvertFrom = 6,
    eMetaOpCreateAnimationMixer = 7,
    eMetaOpEquivalence = 9,
    eMetaOpFromString = 10,
    eMetaOpGetLength = 11,
    eMetaOpInterpolate = 12,
    eMetaOpLoadDependentResources = 13,
    eMetaOpFourteen = 14,
    eMetaOpObjectState = 15,
    eMetaOpSixteen = 16,
    eMetaOpSeventeen = 17,
    eMetaOpScriptLock = 18,
    eMetaOpScriptUnlock = 19,
    eMetaOpSerialize = 20,
    eMetaOpSerializedVersionInfo = 21,
    eMetaOpSetObjectName = 22,
    eMetaOpToString = 23,
    eMetaOpGetObjectName = 24,
    eMetaOpLoad = 25,
    eMetaOpUnlock = 26,
    eMetaOpLock = 27,
    eMetaOpCollectTyped = 28,
    eMetaOpTwentyNine = 29,
    eMetaOpThirty = 30,
    eMetaOpResetDlgObjIDs = 31,
    eMetaOpThirtyTwo = 32,
    eMetaOpThirtyFour = 34,
    eMetaOpThirtySix = 36,
    eMetaOpThirtySeven = 37,
    eMetaOpThirtyNine = 39,
    eMetaOpComparison = 41,
    eMetaOpArithmetic = 42,
    eMetaOpExistsResource = 44,
    eMetaOpFortySix = 46,
    eMetaOpCreateComputedValue = 48,
    eMetaOpFiftyThree = 53,
    eMetaOpPreloadAtTime = 54,
};

// Every operation has this one shape: the object, its type, the member through
// which it was reached (null for a top-level object) and the operation's data.
using MetaOperation = MetaOpResult (*)(void* pObj, MetaClassDescription* pClassDescription,
                                       MetaMemberDescription* pContextDescription, void* pUserData);
