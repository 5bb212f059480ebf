/*
 * Asks the dialog's own database first; a hit there skips the wider search, so no alias is
 * followed and the global list keeps its order.
 */
#include "dlg/localization/DlgLineSearch.h"

#include "dlg/localization/LanguageDB.h"
#include "dlg/resource/Dlg.h"

LanguageRes* FindDlgLanguageRes(uint32_t id, const Handle<Dlg>& dlg, LanguageDB*& db, bool followAlias)
{
    db = nullptr;
    LanguageRes* line = nullptr;
    if (Dlg* owner = dlg.GetObject(); owner && (db = owner->GetLangDB()))
        line = db->GetLanguageRes(id);
    if (!line)
        line = LanguageDB::FindLanguageRes(id, &db, followAlias);
    if (!line)
        db = nullptr;
    return line;
}
