#pragma once

#include "containers/DArray.h"
#include "core/text/Symbol.h"
#include "dialog/elements/DialogElementKind.h"
#include "dialog/localization/LanguageResourceProxy.h"
#include "meta/EnumBase.h"
#include "render/textures/Z6Texture.h"

// One choice or statement: its exchanges by id, the text shown for it, how
// the run time picks an exchange, its scripts and the flags the run time
// reads.
class DialogItem : public DialogElementKind<DialogItem> {
public:
    struct EnumPlaybackMode : EnumBase {
        enum {
            eSequentialLooping = 0,
            eSequentialRepeatFinal = 1,
            eSequentialDieOff = 2,
            eShuffleRepeatAll = 3,
            eShuffleRepeatFinal = 4,
            eShuffleDieOff = 5,
            eFirstThenShuffleRepeatRemaining = 6,
        };
        int mVal = eSequentialLooping;

        static constexpr const char* kEnumMessageName = "EnumPlaybackMode";
        static const char* GetMetaTypeName() { return "DialogItem::EnumPlaybackMode"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    static constexpr const char* kDefaultProps = "Default_Dialog_Item.prop";

    // An item made for a resource takes the editor's playback mode; one made
    // for loading takes the file's.
    explicit DialogItem(DialogResource* owner = nullptr);

    String GetName(bool) override { return mName; }
    // So far only the dependent branch: the run-time state and the rule are
    // asked once item instances and rules run.
    bool IsVisible() override { return IsDependentVisBranchVisible(); }
    bool ContainsExchangeID(int id) const;
    // Removes each exchange from the resource, the last first.
    void RemoveChildren() override;
    void SetParentLinks() override;
    // Everything but mUserData, and new copies of the source's exchanges.
    void CopyFrom(const DialogItem& source);

    // The members; a playback mode no name stands for fails the read.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DialogItem"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DArray<int> mExchanges;
    String mName;
    LanguageResourceProxy mDispTextProxy;
    EnumPlaybackMode mPlaybackMode;
    String mEnterScript;
    String mExitScript;
    int mExitTrigger = 0;
    String mBranchLink;
    bool mbSpoken = true;
    bool mbFallbackModeOn = false;
    int mFallbackInput = 0;
    bool mbResetCurExchangeOnBranchReEntry = false;
    bool mbAllowAutoActing = true;
    bool mbCutscene = false;
    Handle<Z6Texture> mhTexture;
    Symbol mUserData;
};
