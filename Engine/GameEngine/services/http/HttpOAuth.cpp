/*
 * Signs HTTP requests with OAuth 1.0 through liboauth and sends them with HttpFetch. Settings are
 * read first; RequestToken then trades the consumer credentials for a request token, a verifier
 * and an access token, and SignedRequest uses that access token in an Authorization header. Both
 * check the origin before they sign. The record holds one token pair, overwritten as the exchange
 * advances, and refers to the caller's settings, which must outlive it.
 */
#include "services/http/HttpOAuth.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <curl/curl.h>
#include <oauth.h>

#include "core/console/ConsoleBase.h"
#include "services/http/HttpRequestChecks.h"
#include "services/json/JsonKeyValueSet.h"
#include "shell/platform/SettingsStore.h"

namespace {

// A malloc'd text from liboauth, freed with it.
struct OAuthText {
    // The destructor frees this pointer, so an instance must stay a local that is not copied: a
    // copy would free the same text twice.
    char* mpText = nullptr;
    ~OAuthText() { std::free(mpText); }
    String Get() const { return mpText ? String(mpText) : String(); }
};

// The scheme (lower case), host (lower case) and port (the scheme's own when
// the URL names none) of an http or https URL; false when it has none.
bool GetOrigin(const String& url, String& origin, bool& https)
{
    String host;
    if (!HttpRequestChecks::GetHttpHost(url, host, https))
        return false;
    CURLU* parsed = curl_url();
    if (!parsed)
        return false;
    char* port = nullptr;
    const bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                    curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK && port;
    // As a number: "0443" and "443" are one port.
    if (ok)
        origin = String(https ? "https://" : "http://") + host + ":" + std::to_string(std::strtoul(port, nullptr, 10));
    curl_free(port);
    curl_url_cleanup(parsed);
    return ok;
}

// The secrets travel in clear inside the TLS session: only to the service's
// own origin (scheme, host and port), never to another port of its host.
bool SameHttpsOrigin(const String& a, const String& b)
{
    String originA, originB;
    bool httpsA = false, httpsB = false;
    // Testing httpsA alone is enough, because the scheme is part of the compared origins and equal
    // ones share it.
    return GetOrigin(a, originA, httpsA) && GetOrigin(b, originB, httpsB) && httpsA && originA == originB;
}

} // namespace

bool HttpOAuthSettings::Read(HttpOAuthSettings& out)
{
    SettingsStore* store = SettingsStore::GetProcessStore();
    bool complete = true;
    const struct {
        const char* mpName;
        String* mpValue;
    } values[] = {
        {kServiceAddress, &out.mServiceAddress},
        {kConsumerKey, &out.mConsumerKey},
        {kConsumerSecret, &out.mConsumerSecret},
    };
    for (const auto& value : values) {
        // An absent store or an empty value counts as missing, and the loop goes on so that one
        // run reports all the gaps. After a false return, out may be partly filled.
        if (!store || !store->Read(kKeyPath, value.mpName, *value.mpValue) || value.mpValue->empty()) {
            ConsolePrintf(0, "ScriptError", "Signed HTTP request: the setting \"Online\\%s\" is missing\n",
                          value.mpName);
            complete = false;
        }
    }
    return complete;
}

String HttpOAuth::RefusalReason(const HttpOAuthSettings& settings, const String& url)
{
    String host;
    bool https = false;
    if (!HttpRequestChecks::GetHttpHost(settings.mServiceAddress, host, https) || !https)
        return "the service address is not https";
    if (!SameHttpsOrigin(settings.mServiceAddress, url))
        return "the request is not https to the service's host and port";
    return String();
}

bool HttpOAuth::Fail(const char* step, const String& cause)
{
    // The cause is empty when the transfer itself succeeded but its answer could not be used, so a
    // general text stands in. Returning false lets callers end with this call.
    mFailure = String(step) + ": " + (cause.empty() ? String("its answer is not what it must be") : cause);
    return false;
}

String HttpOAuth::SignAndSend(HttpFetch& fetch, const String& url, bool withToken)
{
    char* postArgs = nullptr;
    OAuthText signedUrl;
    // With a postArgs pointer, liboauth returns the bare URL and moves the query and the oauth_
    // parameters into postArgs, which becomes the POST body. The first step has no token yet and
    // passes null for both token arguments.
    signedUrl.mpText = oauth_sign_url2(url.c_str(), &postArgs, OA_PLAINTEXT, nullptr, mSettings.mConsumerKey.c_str(),
                                       mSettings.mConsumerSecret.c_str(), withToken ? mToken.c_str() : nullptr,
                                       withToken ? mTokenSecret.c_str() : nullptr);
    OAuthText body;
    body.mpText = postArgs;
    if (!signedUrl.mpText || !body.mpText)
        return String();
    const String text = body.Get();
    fetch.SetCancelFlag(mpCancel);
    return fetch.ToString(signedUrl.Get(), eHttpPost, &text);
}

bool HttpOAuth::RequestToken()
{
    mFailure.clear();
    // Comparing the address with itself still refuses one that is not https or that cannot be
    // parsed, before any secret is put in a request.
    if (const String reason = RefusalReason(mSettings, mSettings.mServiceAddress); !reason.empty())
        return Fail("not signed", reason);
    HttpFetch fetch;
    const String requestToken = SignAndSend(fetch, mSettings.mServiceAddress + kRequestTokenPath, false);
    // On success the record holds the temporary request token, which signs the next two steps.
    if (requestToken.empty() || !ParseTokens(requestToken))
        return Fail("the request token", fetch.GetFailure());
    const String authorization = SignAndSend(fetch, mSettings.mServiceAddress + kAuthorizePath, true);
    if (authorization.empty())
        return Fail("the authorization", fetch.GetFailure());
    String verifier;
    if (!JsonKeyValueSet(authorization).GetString("oauth_verifier", verifier))
        return Fail("the authorization", String());
    OAuthText escaped;
    // Escaped because it is joined to a query string, where a raw "&" or "=" would split it into
    // other parameters.
    escaped.mpText = oauth_url_escape(verifier.c_str());
    const String access =
        SignAndSend(fetch, mSettings.mServiceAddress + kAccessTokenPath + "?oauth_verifier=" + escaped.Get(), true);
    // Overwrites the request token with the access token that SignedRequest needs.
    if (access.empty() || !ParseTokens(access))
        return Fail("the access token", fetch.GetFailure());
    return true;
}

bool HttpOAuth::ParseTokens(const String& text)
{
    std::map<String, String> items;
    size_t start = 0;
    // For "oauth_token=a&oauth_token_secret=b" the first item ends at 13 and the next starts at
    // 14; its end is the text's size, 34, so start becomes 35 and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == String::npos)
            end = text.size();
        const String item = text.substr(start, end - start);
        // Splitting comes before unescaping, so an escaped "&" or "=" stays inside its value. Only
        // the first "=" divides an item, and a repeated name keeps its last value.
        const size_t equals = item.find('=');
        const String name = equals == String::npos ? item : item.substr(0, equals);
        const String value = equals == String::npos ? String() : item.substr(equals + 1);
        OAuthText decodedName, decodedValue;
        decodedName.mpText = oauth_url_unescape(name.c_str(), nullptr);
        decodedValue.mpText = oauth_url_unescape(value.c_str(), nullptr);
        items[decodedName.Get()] = decodedValue.Get();
        start = end + 1;
    }
    const auto token = items.find("oauth_token");
    const auto secret = items.find("oauth_token_secret");
    // Both names must be present before either member changes, so a failed parse leaves the
    // previous pair whole.
    if (token == items.end() || secret == items.end())
        return false;
    mToken = token->second;
    mTokenSecret = secret->second;
    return true;
}

String HttpOAuth::SignedRequest(const String& url, HttpMethod method, const String& body)
{
    mFailure.clear();
    if (const String reason = RefusalReason(mSettings, url); !reason.empty()) {
        Fail("not signed", reason);
        return String();
    }
    const char* methodName = HttpFetch::GetMethodName(method);
    int argc = 1;
    char** argv = static_cast<char**>(std::malloc(sizeof(char*)));
    if (!argv) {
        Fail("not signed", "out of memory");
        return String();
    }
    // Allocated on the heap because oauth_free_array frees each entry along with the array. This
    // entry takes the place of a URL and becomes the start of the header value.
    argv[0] = strdup("OAuth realm=");
    oauth_sign_array2_process(&argc, &argv, nullptr, OA_PLAINTEXT, methodName, mSettings.mConsumerKey.c_str(),
                              mSettings.mConsumerSecret.c_str(), mToken.c_str(), mTokenSecret.c_str());
    char separator[] = ", ";
    OAuthText header;
    // The 6 combines two liboauth flags: 2 keeps the oauth_ parameters and 4 puts their values in
    // double quotes, as the Authorization header requires.
    header.mpText = oauth_serialize_url_sep(argc, 0, argv, separator, 6);
    oauth_free_array(&argc, &argv);
    if (!header.mpText) {
        Fail("not signed", "the signature cannot be made");
        return String();
    }
    const std::vector<String> extra = {String("Authorization: ") + header.Get()};
    HttpFetch fetch;
    fetch.SetCancelFlag(mpCancel);
    String response = fetch.ToString(url, method, &body, &extra);
    // An empty response can also be a 2xx answer without a body; an empty mFailure tells that
    // apart from an error.
    mFailure = fetch.GetFailure();
    return response;
}
