#pragma once

#include "dlg/text/LineDelimiters.h"

// The delimiters of line texts: acting directions stand in braces, remarks
// in square brackets; hidden ids are "<<id:N>>" sections. The exchanges drop
// chore resources of the language-resource extension.
namespace dialog_delimiters {

inline constexpr const char* kActingOpen = line_delimiters::kActingOpen;
inline constexpr const char* kActingClose = line_delimiters::kActingClose;
inline constexpr const char* kCommentOpen = "[";
inline constexpr const char* kCommentClose = "]";
inline constexpr const char* kHiddenIDOpen = "<<";
inline constexpr const char* kHiddenIDClose = ">>";
inline constexpr const char* kHiddenIDKey = "id";
inline constexpr const char* kLanguageResourceExtension = "langres";

} // namespace dialog_delimiters
