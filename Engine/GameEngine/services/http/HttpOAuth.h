#pragma once

#include <atomic>

#include "core/text/String.h"
#include "services/http/HttpFetch.h"

// The online service's address and consumer credentials, read from the
// settings file on the main thread and handed to the worker with the request.
// Neither secret is ever printed or logged.
struct HttpOAuthSettings {
    // The key path below the settings root, and the three value names.
    static constexpr const char* kKeyPath = "Software\\Corvane Games\\Online";
    static constexpr const char* kServiceAddress = "OAuthServiceAddress";
    static constexpr const char* kConsumerKey = "OAuthConsumerKey";
    static constexpr const char* kConsumerSecret = "OAuthConsumerSecret";

    // Main thread. False, with one console line for each missing value, when
    // any of the three is missing.
    static bool Read(HttpOAuthSettings& out);

    String mServiceAddress;
    String mConsumerKey;
    String mConsumerSecret;
};

// One signed request's token record and its OAuth 1.0 exchange (PLAINTEXT
// signatures, which carry the secrets in clear): so nothing is signed unless
// the service address is https and the request goes by https to the
// service's own host and port (the scheme's port when none is named).
// Worker threads.
class HttpOAuth {
public:
    static constexpr const char* kRequestTokenPath = "/1/auth/request_token";
    static constexpr const char* kAuthorizePath = "/1/auth/authorize_admin";
    static constexpr const char* kAccessTokenPath = "/1/auth/access_token";

    explicit HttpOAuth(const HttpOAuthSettings& settings) : mSettings(settings) {}

    // Why the request may not be signed ("" when it may): the service is not
    // https, or the URL is not https on the service's host and port.
    static String RefusalReason(const HttpOAuthSettings& settings, const String& url);

    // The three-step exchange; true with the access token and its secret.
    bool RequestToken();
    // The response of the request sent with the Authorization header; "" on
    // failure. Needs a record filled by RequestToken.
    String SignedRequest(const String& url, HttpMethod method, const String& body);
    // Reads oauth_token and oauth_token_secret from a form-encoded response.
    bool ParseTokens(const String& text);

    // The flag that ends this record's transfers (HttpFetch::SetCancelFlag).
    void SetCancelFlag(const std::atomic<bool>* flag) { mpCancel = flag; }
    // Why the last exchange or request failed; "" after a success.
    const String& GetFailure() const { return mFailure; }

    String mToken;
    String mTokenSecret;

private:
    String SignAndSend(HttpFetch& fetch, const String& url, bool withToken);
    // False, with the cause, when `step` did not bring what it must.
    bool Fail(const char* step, const String& cause);

    const HttpOAuthSettings& mSettings;
    const std::atomic<bool>* mpCancel = nullptr;
    String mFailure;
};
