#pragma once

#include "core/text/String.h"

// True when `name` passes `list`: items separated by ";", each matched
// anywhere in the name (wildcards allowed, ASCII case ignored). An item
// starting with "-" excludes; a matching exclusion rejects at once, a matching
// inclusion accepts unless a later exclusion rejects. The empty list passes
// everything; an empty item ends the scan.
bool MatchesFilterList(const String& name, const String& list);
