#pragma once

// The acting directions in a line's text stand in braces, in both dialog
// systems.
namespace line_delimiters {

inline constexpr const char* kActingOpen = "{";
inline constexpr const char* kActingClose = "}";

} // namespace line_delimiters
