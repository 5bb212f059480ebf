#pragma once

#include <string>
#include <string_view>

// Resources are named by a plain file name ("hall.scene"), found in whichever
// mounted folder or archive holds it. Names read from files, saves and
// scripts are outside input: one with a folder part, a parent step or a
// control character is no resource name, so the cache never makes a record
// for it (and so never a file path from it).
bool IsResourceName(std::string_view name);

// The name for a console line: control characters shown as '?'.
std::string PrintableResourceName(std::string_view name);
