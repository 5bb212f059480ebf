#pragma once

#include <vector>

#include "core/text/String.h"

// What a request must pass before libcurl sees it: text that goes into a
// header line carries no line break or NUL, a file name from a manifest or a
// script stays inside its folder, and under the test guard no host but the
// loopback one is contacted.
namespace HttpRequestChecks {

// No CR, LF or NUL; a tag also no double quote.
bool IsSafeHeaderText(const String& text);
bool IsSafeETag(const String& tag);
// Relative, with no "..", "." or empty part ('/' and '\' both separate).
bool IsPlainRelativeName(const String& name);
// VELMORA_HTTP_LOOPBACK_ONLY=1 is set.
bool IsLoopbackOnly();
// The host of an http or https URL, lower-cased; false when the URL does not
// parse or has another scheme.
bool GetHttpHost(const String& url, String& host, bool& https);
// The URL may be fetched: http or https, and under the test guard its host
// is 127.0.0.1 or localhost.
bool IsAllowedUrl(const String& url);
// Why the URL may not be fetched, in a few words; "" when it may.
String UrlRefusal(const String& url);
// The URL for a console line: scheme, host, port and path only (no user,
// password, query or fragment, which may carry secrets), control bytes as
// '?', at most 160 bytes.
String PrintableUrl(const String& url);

} // namespace HttpRequestChecks
