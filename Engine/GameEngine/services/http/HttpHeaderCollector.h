#pragma once

#include <cstddef>
#include <map>

#include "core/text/String.h"

// libcurl's header callback: the status line, then each header's value parts
// appended under its name as received (continuation lines included). A new
// status line (an interim 100, a redirect) starts the header map again, so
// the map holds the final response's headers and no status line becomes a
// header.
class HttpHeaderCollector {
public:
    explicit HttpHeaderCollector(std::map<String, String>& headers) : mpHeaders(&headers) {}

    static size_t OnHeaderLine(char* data, size_t size, size_t count, void* collector);
    void AddLine(const char* data, size_t length);

    std::map<String, String>* mpHeaders;
    String mStatusLine;
    String mCurrentName;
};

// The map's value for `name`, names compared ignoring ASCII case; null when
// absent.
const String* FindHeaderIgnoringCase(const std::map<String, String>& headers, const String& name);
