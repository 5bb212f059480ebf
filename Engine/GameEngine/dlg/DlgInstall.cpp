// The node-graph dialogs' part of the composition root
// (Install/EngineInstall.h): so far the descriptions of the object ids and
// their owners, the conditions, visibility conditions and the rule records
// they hold. Nothing to install yet.
#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/seams/LibraryInstall.h"
#include "dlg/conditions/DlgCondition.h"
#include "dlg/conditions/DlgConditionSet.h"
#include "dlg/conditions/DlgVisibilityConditions.h"
#include "dlg/ids/DlgObjIDAndDlg.h"
#include "dlg/ids/DlgObjIDOwner.h"
#include "dlg/ids/TaskOwner.h"
#include "dlg/rules/LogicGroup.h"
#include "dlg/rules/Rule.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"

namespace {
LibraryInstall sInstalled;
} // namespace

void RegisterDlgTypes()
{
    GetMetaClassDescription<DlgObjID>();
    // The id arrays and sets have no description of their own; their
    // elements' is told to the containers.
    MetaTypeOf<DlgObjID>::Install();
    GetMetaClassDescription<DlgObjIDOwner>();
    GetMetaClassDescription<TaskOwner>();
    GetMetaClassDescription<Dlg>();
    GetMetaClassDescription<Handle<Dlg>>();
    GetMetaClassDescription<DlgObjIDAndDlg>();
    GetMetaClassDescription<LogicGroup::LogicItem>();
    GetMetaClassDescription<LogicGroup>();
    GetMetaClassDescription<Rule>();
    GetMetaClassDescription<DlgCondition>();
    GetMetaClassDescription<DlgConditionRule>();
    GetMetaClassDescription<DlgConditionTime>();
    GetMetaClassDescription<DlgConditionInput>();
    GetMetaClassDescription<DlgConditionSet>();
    GetMetaClassDescription<DlgDownstreamVisibilityConditions>();
    GetMetaClassDescription<DlgVisibilityConditions>();
    GetMetaClassDescription<DlgVisibilityConditionsOwner>();
}

void InstallDlg()
{
    sInstalled.Install();
}

void UninstallDlg()
{
    sInstalled.Uninstall();
}
