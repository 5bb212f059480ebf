#pragma once

#include <cstddef>

#include "core/text/String.h"
#include "services/json/JsonEvent.h"

// A JSON text fed in pieces (comments allowed, UTF-8 checked), each event
// handed to the handler as soon as it is complete. After the first failure
// the rest is not parsed; the error keeps the parser's verbose text.
class JsonEventParser {
public:
    explicit JsonEventParser(JsonEvent::Handler& handler);
    ~JsonEventParser();
    JsonEventParser(const JsonEventParser&) = delete;
    JsonEventParser& operator=(const JsonEventParser&) = delete;

    // False once the text is known to be bad. The bytes of the last call
    // must stay as they are until Finish: an error found there quotes them.
    bool Feed(const void* bytes, size_t size);
    // The end of the text: false when it is bad or incomplete.
    bool Finish();

    bool HasFailed() const { return mbFailed; }
    const String& GetError() const { return mError; }

private:
    void Fail(const unsigned char* bytes, size_t size);

    void* mpParser = nullptr;
    const unsigned char* mpLastBytes = nullptr;
    size_t mLastSize = 0;
    bool mbFailed = false;
    String mError;
};
