#pragma once

#include <cstdint>

#include "dialog/elements/DialogElementKind.h"
#include "dialog/localization/LanguageResourceProxy.h"

// One spoken line: its text in the game language database.
class DialogLine : public DialogElementKind<DialogLine> {
public:
    static constexpr const char* kDefaultProps = "Default_Dialog_Line.prop";

    explicit DialogLine(DialogResource* owner = nullptr) : DialogElementKind(owner, eLine) {}
    DialogLine(const DialogLine& other) = default;

    void CopyFrom(const DialogLine& source)
    {
        DialogBase::CopyFrom(source);
        mLangResProxy = source.mLangResProxy;
    }

    // The line's text from the game language database, refreshed; empty
    // when there is none.
    String GetLangResText() const;
    // The line's id when the database holds it, whatever the flags say.
    void CollectLanguageResourceIDs(DCArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLanguageResourceRefs(Map<int, int>& counts, bool skipOwn, bool recurse) override;

    // ExportRow's options, by flag number.
    enum ExportOption : uint32_t {
        eExportRemoveAct = 1u << 0,
        eExportListAct = 1u << 1,
        eExportRemoveLook = 1u << 2,
        eExportListLook = 1u << 3,
        eExportRemoveComments = 1u << 4,
        eExportListComments = 1u << 5,
        eExportVoiceExists = 1u << 6,
        eExportOnlyActors = 1u << 8,
    };
    // True when every acting direction of the line parses; else `errors`
    // lists the ones that do not under a header.
    bool ParseActingCommands(String& errors) const;
    // One tab-separated row: id, resource, speaker, text, the number padded
    // with zeros to `width`, the shared flag, then the optional columns the
    // options ask for (null: none). Empty when only actors are asked for and
    // the speaker is none.
    void ExportRow(String& out, int number, int width, const uint32_t* options) const;
    // Writes "Swap"; the id becomes newId when it was oldId. The id it had.
    int SwapLanguageID(int oldId, int newId);

    static const char* GetMetaTypeName() { return "DialogLine"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    LanguageResourceProxy mLangResProxy;
};
