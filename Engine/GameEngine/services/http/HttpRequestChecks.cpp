/*
 * Screens the URLs, header texts and file names of a request, and makes URLs fit to print.
 * IsAllowedUrl asks UrlRefusal, which tests the raw text first, then has GetHttpHost parse it with
 * libcurl, and last applies the loopback guard. No state is kept between calls: the guard's
 * environment variable is read anew each time.
 */
#include "services/http/HttpRequestChecks.h"

#include <cstdlib>
#include <cstring>

#include <curl/curl.h>

#include "core/text/AsciiCase.h"

namespace HttpRequestChecks {

bool IsSafeHeaderText(const String& text)
{
    for (char c : text)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

bool IsSafeETag(const String& tag)
{
    return IsSafeHeaderText(tag) && tag.find('"') == String::npos;
}

bool IsPlainRelativeName(const String& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find('\0') != String::npos)
        return false;
    // A drive prefix such as "C:" would lead out of the folder even without a leading slash.
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t start = 0;
    // The "<=" lets a trailing separator yield one last, empty part: "a/" has size 2, its second
    // round starts at 2, and the name is refused.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == String::npos)
            end = name.size();
        const String part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool IsLoopbackOnly()
{
    const char* value = std::getenv("VELMORA_HTTP_LOOPBACK_ONLY");
    return value && std::strcmp(value, "1") == 0;
}

bool GetHttpHost(const String& url, String& host, bool& https)
{
    CURLU* parsed = curl_url();
    if (!parsed)
        return false;
    bool ok = false;
    // Starting from null lets one cleanup path free both strings whichever step failed, as
    // curl_free accepts null.
    char* scheme = nullptr;
    char* name = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &name, 0) == CURLUE_OK) {
        String lowerScheme = scheme;
        for (char& c : lowerScheme)
            c = LowerAscii(c);
        if (lowerScheme == "http" || lowerScheme == "https") {
            // The two outputs are written only once the scheme is accepted, so a false answer
            // leaves the caller's values alone.
            https = lowerScheme == "https";
            host = name;
            for (char& c : host)
                c = LowerAscii(c);
            ok = true;
        }
    }
    curl_free(scheme);
    curl_free(name);
    curl_url_cleanup(parsed);
    return ok;
}

bool IsAllowedUrl(const String& url)
{
    return UrlRefusal(url).empty();
}

String UrlRefusal(const String& url)
{
    if (url.empty())
        return "there is no address";
    // Must come before the parse: libcurl gets c_str(), which ends at the first NUL, so the text
    // behind it would go unjudged.
    if (!IsSafeHeaderText(url))
        return "its address holds a line break";
    String host;
    bool https = false;
    if (!GetHttpHost(url, host, https))
        return "its address is not an http or https one";
    // An exact match on the lower-cased host: "LOCALHOST" passes, while "[::1]" is refused.
    if (IsLoopbackOnly() && host != "127.0.0.1" && host != "localhost")
        return "only the loopback host may be reached here";
    return String();
}

String PrintableUrl(const String& url)
{
    String text;
    CURLU* parsed = curl_url();
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    char* path = nullptr;
    // The flag admits schemes libcurl cannot fetch, so a refused address can still be named in its
    // console line.
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
        text = String(scheme) + "://";
        if (curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK)
            text += host;
        if (curl_url_get(parsed, CURLUPART_PORT, &port, 0) == CURLUE_OK)
            text += String(":") + port;
        if (curl_url_get(parsed, CURLUPART_PATH, &path, 0) == CURLUE_OK)
            text += path;
    } else {
        text = url.empty() ? String("(no address)") : String("(an address that does not parse)");
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_free(path);
    curl_url_cleanup(parsed);
    // 157 bytes and three dots make 160; the replacement below is byte for byte and keeps that
    // length.
    if (text.size() > 160)
        text = text.substr(0, 157) + "...";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return text;
}

} // namespace HttpRequestChecks
