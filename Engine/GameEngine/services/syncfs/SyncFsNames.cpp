/*
 * Decides which names, MD5 texts and URLs are acceptable, and rewrites names for a URL path or a
 * console line. The functions share no state and, the URL check aside, go byte by byte, so a UTF-8
 * character is judged and escaped as its single bytes.
 */
#include "services/syncfs/SyncFsNames.h"

#include "services/http/HttpRequestChecks.h"

namespace SyncFs {

bool IsPlainName(const String& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        // Where char is signed, a byte from 0x80 up is negative; without the cast it would count
        // as a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

bool IsMd5Text(const String& md5)
{
    if (md5.size() != 32)
        return false;
    for (const char c : md5)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool IsHttpsUrl(const String& url)
{
    String host;
    bool https = false;
    return HttpRequestChecks::GetHttpHost(url, host, https) && https && !host.empty();
}

String EscapeUrlSegment(const String& name)
{
    static const char kHex[] = "0123456789ABCDEF";
    String escaped;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            // The high four bits come first: a space, 0x20, becomes "%20".
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
    }
    return escaped;
}

String Printable(const String& text)
{
    constexpr size_t kShown = 80;
    String shown = text.substr(0, kShown);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    // A cut text is 83 bytes long with its dots.
    if (text.size() > kShown)
        shown += "...";
    return shown;
}

} // namespace SyncFs
