#pragma once

#include "containers/DArray.h"
#include "dialog/elements/DialogBase.h"
#include "dialog/localization/LanguageResourceProxy.h"
#include "dlg/notes/NoteCollection.h"
#include "render/textures/Z6Texture.h"

// What an item plays: its lines and notes in order, its chore, its scripts
// and its notes.
class DialogExchange : public DialogBase {
public:
    // A line (by its id in the resource) or a note (by its id in mNotes).
    struct ExchangeElem {
        enum : int { eLine = 1, eNote = 2 };

        static const char* GetMetaTypeName() { return "DialogExchange::ExchangeElem"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

        int mID = 0;
        int mType = 0;
    };

    explicit DialogExchange(DialogResource* owner = nullptr);

    Handle<PropertySet> GetDefaultProps() override;
    int GetID() override;
    MetaClassDescription* GetMetaClassDescription() const override;

    static const char* GetMetaTypeName() { return "DialogExchange"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DArray<ExchangeElem> mElems;
    String mBranchLink;
    String mEnterScript;
    String mExitScript;
    LanguageResourceProxy mDispTextProxy;
    int mExitTrigger = 0;
    Handle<Chore> mhChore;
    Handle<Z6Texture> mhTexture;
    NoteCollection mNotes;
};
