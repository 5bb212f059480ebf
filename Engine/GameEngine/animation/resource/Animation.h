#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/Flags.h"
#include "meta/MetaClassDescription.h"
#include "meta/ToolProps.h"
#include "resource/Ptr.h"

class AnimationValueInterfaceBase;
class HandleObjectInfo;
class MetaStream;

// The resource of ".anm" files: named animated values with a length. It never
// plays by itself; animation managers and chores bind its values to agents
// and controllers sample them. Once loaded it is only read, by any number of
// bindings at once, on the main thread.
//
// A version-4 load keeps every value in one block (built in place, destroyed
// in place) and their keys in a second one; values added otherwise are on the
// heap. A value flagged eValue_NotOwnedByAnimation belongs to someone else.
class Animation {
public:
    // The layout every written file has.
    static constexpr int32_t kCurrentVersion = 4;

    Animation() = default;
    // Takes over the other's name, length, values and both blocks; the other
    // keeps its flags, version and additive mask but owns nothing any more.
    Animation(Animation&& other) noexcept;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    virtual ~Animation();

    // The first value of that name, skipping values of another value type
    // (when one is given) and of another kind (when kind is not 0).
    Ptr<AnimationValueInterfaceBase> FindValue(const Symbol& name, MetaClassDescription* valueType = nullptr,
                                               int kind = 0) const;
    // Takes the first occurrence out of mValues and destroys it unless
    // someone else owns it. Nothing when absent.
    void RemoveValue(const Ptr<AnimationValueInterfaceBase>& value);
    // Destroys every owned value, frees both blocks and sets the length to 0.
    void ClearValues();

    // Whether the value lives inside this animation's value block.
    bool IsInValueBlock(const AnimationValueInterfaceBase* value) const;
    int32_t GetValueBlockSize() const { return mValueBlockSize; }
    const uint8_t* GetValueBlock() const { return mpValueBlock; }
    int32_t GetKeyDataSize() const { return mKeyDataSize; }
    HandleObjectInfo* GetHandleObjectInfo() const { return mpHandleObjectInfo.get(); }

    virtual MetaClassDescription* GetMetaClassDescription();
    virtual void* GetObjectAddress() { return this; }

    static const char* GetMetaTypeName() { return "Animation"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    static MetaOpResult MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                          void* pUserData);
    static MetaOpResult MetaOperation_GetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData);
    static MetaOpResult MetaOperation_ObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    // PlayOnAgent (3): binds the values into the chore agent instance given as
    // user data, on the sub-controller of the resource it binds now.
    static MetaOpResult MetaOperation_PlayOnAgent(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData);
    static MetaOpResult MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData);

    Flags mFlags;
    int32_t mVersion = 0;
    Symbol mName;
    float mLength = 0.0f;
    float mAdditiveMask = 0.0f;
    DCArray<Ptr<AnimationValueInterfaceBase>> mValues;
    ToolProps mToolProps;

private:
    friend class AnimationReader;

    // Destroys one value the animation owns (in place inside the block).
    void DestroyValue(AnimationValueInterfaceBase* value);

    uint8_t* mpValueBlock = nullptr;
    int32_t mValueBlockSize = 0;
    uint8_t* mpKeyDataBlock = nullptr;
    int32_t mKeyDataSize = 0;
    Ptr<HandleObjectInfo> mpHandleObjectInfo;
};
