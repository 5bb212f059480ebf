#pragma once

#include "core/text/String.h"

// What a manifest or a script may name. Entry names and MD5s become file
// names in the file system's folder and in the temporary folder, so only
// plain names pass: nothing a server or a script writes can reach a file
// outside those folders.
namespace SyncFs {

// One path component: not empty, not "." or "..", no '/' or '\', no
// control character, no drive prefix.
bool IsPlainName(const String& name);
// 32 lower-case hex digits.
bool IsMd5Text(const String& md5);
// An https URL with a host.
bool IsHttpsUrl(const String& url);
// A plain name as one URL path segment: every byte but letters, digits and
// "-._~" percent-encoded.
String EscapeUrlSegment(const String& name);
// A name for a console line: at most 80 bytes, control bytes as '?'.
String Printable(const String& text);

} // namespace SyncFs
