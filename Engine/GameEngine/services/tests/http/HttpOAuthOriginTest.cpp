/*
 * Runs a table of service addresses and request URLs through HttpOAuth::RefusalReason and checks
 * that the reason is empty just for the pairs that may be signed; no request is sent.
 */
#include <gtest/gtest.h>

#include "services/http/HttpOAuth.h"

// A request is signed only when it goes by https to the service's own
// origin: its host and its port, the scheme's port standing for a URL that
// names none.
TEST(HttpOAuthOrigin, OnlyTheServicesSchemeHostAndPortAreSigned)
{
    struct Case {
        const char* service;
        const char* url;
        bool signs;
    };
    const Case cases[] = {
        {"https://svc.example", "https://svc.example/data", true},
        {"https://svc.example", "https://svc.example:443/data?x=1", true},
        {"https://svc.example:443/", "https://SVC.Example/data", true},
        {"https://svc.example:8443", "https://svc.example:8443/data", true},
        {"https://svc.example:8443", "https://svc.example:08443/data", true},
        {"https://svc.example", "https://svc.example:8443/data", false},
        {"https://svc.example:8443", "https://svc.example/data", false},
        {"https://svc.example:8443", "https://svc.example:443/data", false},
        {"https://svc.example", "http://svc.example:443/data", false},
        {"https://svc.example", "http://svc.example/data", false},
        {"https://svc.example", "https://other.example/data", false},
        {"https://svc.example", "https://svc.example.other.example/data", false},
        {"https://svc.example", "https://svc.example@other.example/data", false},
        {"https://svc.example", "ftp://svc.example/data", false},
        {"https://svc.example", "", false},
        {"http://svc.example", "http://svc.example/data", false},
        {"http://svc.example", "https://svc.example/data", false},
    };
    for (const Case& c : cases) {
        HttpOAuthSettings settings;
        settings.mServiceAddress = c.service;
        // An empty reason is the permission to sign, so any text at all counts as a refusal.
        EXPECT_EQ(HttpOAuth::RefusalReason(settings, c.url).empty(), c.signs) << c.service << " -> " << c.url;
    }
}
