#pragma once

#include "meta/MetaOperationId.h"

// The built-in fallbacks that generic code runs when a type installs no
// implementation of an operation (Serialize and Load live with the meta
// stream; SerializedVersionInfo with SerializedVersionInfo).

// Does nothing; 2. The fallback of the operations only some types support
// (SetHandleObjectInfo, LoadDependentResources, ScriptLock/Unlock,
// SetObjectName, Lock, Unlock, preload at a time).
MetaOpResult MetaOperation_NotImplemented(void* pObj, MetaClassDescription* pClassDescription,
                                          MetaMemberDescription* pContextDescription, void* pUserData);

// Does nothing; 0 (PlayOnAgent, CreateAnimationMixer, CreateComputedValue).
MetaOpResult MetaOperation_Fail(void* pObj, MetaClassDescription* pClassDescription,
                                MetaMemberDescription* pContextDescription, void* pUserData);

// No text is produced / nothing is parsed: 0, userData untouched.
MetaOpResult MetaOperation_ToString(void* pObj, MetaClassDescription* pClassDescription,
                                    MetaMemberDescription* pContextDescription, void* pUserData);
MetaOpResult MetaOperation_FromString(void* pObj, MetaClassDescription* pClassDescription,
                                      MetaMemberDescription* pContextDescription, void* pUserData);

// userData float*: writes 0.0; 0.
MetaOpResult MetaOperation_GetLength(void* pObj, MetaClassDescription* pClassDescription,
                                     MetaMemberDescription* pContextDescription, void* pUserData);

// userData EquivalenceRequest*: byte comparison over the described size.
// Returns 0; callers read only mbEqual.
MetaOpResult MetaOperation_Equivalence(void* pObj, MetaClassDescription* pClassDescription,
                                       MetaMemberDescription* pContextDescription, void* pUserData);

// userData CollectTypedInfo*: records the object when it is of the wanted type
// (or derived, with eCollectDerived), otherwise searches its members.
MetaOpResult MetaOperation_CollectTyped(void* pObj, MetaClassDescription* pClassDescription,
                                        MetaMemberDescription* pContextDescription, void* pUserData);

// Prints "Need to implement MetaOperation_Comparison for "<type>"" once per
// type and run; 0, request untouched.
MetaOpResult MetaOperation_Comparison(void* pObj, MetaClassDescription* pClassDescription,
                                      MetaMemberDescription* pContextDescription, void* pUserData);

// The same for Arithmetic (42).
MetaOpResult MetaOperation_Arithmetic(void* pObj, MetaClassDescription* pClassDescription,
                                      MetaMemberDescription* pContextDescription, void* pUserData);

// userData String*: "Z6 Object"; 0.
MetaOpResult MetaOperation_GetObjectName(void* pObj, MetaClassDescription* pClassDescription,
                                         MetaMemberDescription* pContextDescription, void* pUserData);

// userData ObjectStateAccumulator*: folds every member through its type's
// ObjectState; 1 when none failed (a type without members adds nothing).
MetaOpResult MetaOperation_ObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                       MetaMemberDescription* pContextDescription, void* pUserData);

// Does nothing; 2.
MetaOpResult MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
