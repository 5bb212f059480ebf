#pragma once

#include "containers/DArray.h"
#include "core/text/Symbol.h"
#include "dialog/elements/DialogElementKind.h"
#include "dialog/elements/DialogExchange.h"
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

    // ---- exchanges (null or -1 when there is no such one) ----
    Ptr<DialogExchange> GetExchange(int index) const;
    int GetNumExchanges() const { return mExchanges.GetSize(); }
    bool ContainsExchangeID(int id) const;
    int IndexOfExchange(const Ptr<DialogExchange>& exchange) const;
    // A new exchange of the resource at the end; null without a resource.
    Ptr<DialogExchange> AddExchange();
    Ptr<DialogExchange> CopyExchangeIn(const Ptr<DialogExchange>& source);
    // The exchange leaves the list and the resource; false when absent.
    bool RemoveExchange(const Ptr<DialogExchange>& exchange);
    void RemoveExchangeAt(int index);
    bool RemoveLastExchange();
    // One place towards the front (earlier) or the back; false when absent
    // or at that end.
    bool MoveExchange(const Ptr<DialogExchange>& exchange, bool earlier);

    // ---- the element ----
    // The name, unless it is empty or automatic ("item 3": "item " and a
    // digit 1 to 9); then the display text, else the first exchange's
    // display text or first line's text, else the name.
    String GetName(bool refresh) override;
    // Whether a name is one the editor made up ("Item 3").
    static bool IsAutomaticName(const String& name);
    // Through a temporary item instance: the run-time state ("dlg visible"
    // and a visible current exchange), the dependent branch, then the rule.
    bool IsVisible() override;
    // The display text's id (unless skipOwn) when the database holds it,
    // then (when recurse) each exchange's.
    void CollectLanguageResourceIDs(DCArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLanguageResourceRefs(Map<int, int>& counts, bool skipOwn, bool recurse) override;
    void RefreshStyleGuides(void*, int, bool) override {}
    // Own references over the inherited ones, passed to every exchange.
    void ApplyStyleOverrides(const Map<String, StyleGuideRef>& inherited) override;
    bool HasUIDs() override;
    // True (moved or not) when the exchange is this item's.
    bool MoveChild(int id, bool earlier) override;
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
