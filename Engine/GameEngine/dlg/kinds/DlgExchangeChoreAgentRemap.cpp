/*
 * Keeps one map in a function-local static, built on first use; clearing and setting both reach it
 * through the getter.
 */
#include "dlg/kinds/DlgExchangeChoreAgentRemap.h"

Map<String, String>* GetDlgExchangeChoreAgentRemap()
{
    static Map<String, String> sRemap;
    return &sRemap;
}

void ClearExchangeChoreAgentRemap()
{
    GetDlgExchangeChoreAgentRemap()->clear();
}

void SetDlgExchangeChoreAgentRemap(const Map<String, String>& map)
{
    *GetDlgExchangeChoreAgentRemap() = map;
}
