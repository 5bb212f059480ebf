#pragma once

#include "core/text/String.h"

// The default property sets of the element kinds, which every running
// element's state set inherits from, and the state keys of an item.
namespace dialog_defaults {

inline constexpr const char* kDialogProps = "Default_Dialog_Dialog.prop";
inline constexpr const char* kBranchProps = "Default_Dialog_Branch.prop";
inline constexpr const char* kItemProps = "Default_Dialog_Item.prop";
inline constexpr const char* kExchangeProps = "Default_Dialog_Exchange.prop";
inline constexpr const char* kLineProps = "Default_Dialog_Line.prop";

// An item's state: bool, int, bool (no other use), DCArray<unsigned int> of
// the exchanges' mUIDs already played.
inline constexpr const char* kVisible = "dlg visible";
inline constexpr const char* kCurrentExchangeIndex = "dlg current exchange index";
inline constexpr const char* kVisited = "dlg visited";
inline constexpr const char* kUsedExchangeIDs = "dlg used exchange IDs";
// Followed by an exchange index: spoken in the current shuffle pass.
inline constexpr const char* kSpokenPrefix = "sp_";
String SpokenKey(int exchangeIndex);

// Makes the five sets (the item's with its keys), each registered in the
// resource cache under its name and kept from purging; a set already there
// is kept, the item's keys set to their defaults again. Nothing without a
// cache.
void InitializeDialogSystem();
// Lets the sets be purged again.
void ReleaseDefaultProps();

} // namespace dialog_defaults
