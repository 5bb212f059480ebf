/*
 * Builds a map of response headers from the lines libcurl delivers one at a time, and looks names
 * up in it. The current name carries over between calls, so lines must arrive in order, and the
 * map given at construction must outlive the transfer.
 */
#include "services/http/HttpHeaderCollector.h"

#include "core/text/AsciiCase.h"

size_t HttpHeaderCollector::OnHeaderLine(char* data, size_t size, size_t count, void* collector)
{
    const size_t n = size * count;
    static_cast<HttpHeaderCollector*>(collector)->AddLine(data, n);
    // libcurl ends the transfer with an error when this differs from the byte count it passed in.
    return n;
}

void HttpHeaderCollector::AddLine(const char* data, size_t length)
{
    const String line(data, length);
    if (mStatusLine.empty() || line.compare(0, 5, "HTTP/") == 0) {
        mStatusLine = line;
        mCurrentName.clear();
        mpHeaders->clear();
        return;
    }
    String value;
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t' || line[0] == '\r' || line[0] == '\n')) {
        value = line;
    } else {
        const size_t colon = line.find(':');
        if (colon == String::npos) {
            // A line without a colon names a header with an empty value.
            mCurrentName = line;
            while (!mCurrentName.empty() && (mCurrentName.back() == '\n' || mCurrentName.back() == '\r'))
                mCurrentName.pop_back();
        } else {
            mCurrentName = line.substr(0, colon);
            value = line.substr(colon + 1);
        }
    }
    // Appending joins repeats: "X-A: 1" and "X-A: 2" end up under one key, each part with its
    // leading space and line ending kept.
    if (!mCurrentName.empty())
        (*mpHeaders)[mCurrentName] += value;
}

const String* FindHeaderIgnoringCase(const std::map<String, String>& headers, const String& name)
{
    for (const auto& [key, value] : headers) {
        if (key.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i)
            same = LowerAscii(key[i]) == LowerAscii(name[i]);
        if (same)
            return &value;
    }
    return nullptr;
}
