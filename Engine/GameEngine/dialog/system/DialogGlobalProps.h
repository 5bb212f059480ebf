#pragma once

#include "core/text/String.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

// The classic dialog system's own property set, made on first request and
// deleted at shutdown; the tools keep their answers to file conflicts in it.
namespace dialog_global_props {

inline constexpr const char* kName = "dialog_global_props.prop";
inline constexpr const char* kApplyConflictToAll = "apply conflict to all";
inline constexpr const char* kConflictAction = "conflict action";

// Null without a resource cache.
Handle<PropertySet> GetGlobalDialogProps();
void DeleteGlobalDialogProps();

// Whether the file exists; when it does and no answer holds for all
// conflicts, the answer is cleared ("conflict action" -1).
bool CheckFileConflict(const String& fileName);

} // namespace dialog_global_props
