#pragma once

#include "containers/DArray.h"
#include "dialog/elements/DialogElementKind.h"
#include "dialog/localization/LanguageResourceProxy.h"
#include "dlg/notes/NoteCollection.h"
#include "render/textures/Z6Texture.h"

// What an item plays: its lines and notes in order, its chore, its scripts
// and its notes.
class DialogExchange : public DialogElementKind<DialogExchange> {
public:
    // A line (by its id in the resource) or a note (by its id in mNotes).
    struct ExchangeElem {
        enum : int { eLine = 1, eNote = 2 };

        static const char* GetMetaTypeName() { return "DialogExchange::ExchangeElem"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

        int mID = 0;
        int mType = 0;
    };

    static constexpr const char* kDefaultProps = "Default_Dialog_Exchange.prop";

    explicit DialogExchange(DialogResource* owner = nullptr) : DialogElementKind(owner, eExchange) {}

    // Whether a line entry has that id.
    bool ContainsElementID(int id) const;
    bool ContainsLineID(int id) const { return ContainsElementID(id); }
    // Removes the line entries' lines from the resource, the last first,
    // then drops every entry and note.
    void RemoveChildren() override;
    void SetParentLinks() override;
    // Everything but the texture; the lines are new copies, the notes copies
    // under the same ids.
    void CopyFrom(const DialogExchange& source);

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
