#pragma once

#include <cstdint>
#include <map>

#include "core/text/String.h"
#include "services/json/JsonEvent.h"

// A stored JSON value of a flat object.
struct JsonValue {
    enum Kind : int32_t { eNone = 0, eNull = 1, eString = 2, eInteger = 3, eDouble = 4, eBoolean = 5 };
    int32_t mKind = eNone;
    bool mBool = false;
    int32_t mInt = 0;
    double mDouble = 0.0;
    String mText;
};

// A JSON object of simple values, read at construction. Anything else (a
// nested container, a text that is not one object, trailing data) leaves it
// empty in the error state; a parse error is printed on the console.
class JsonKeyValueSet : public JsonEvent::Handler {
public:
    enum State : int32_t { eStart = 0, eInObject = 1, eComplete = 2, eError = 3 };

    explicit JsonKeyValueSet(const String& text);

    // True with the text when `name` holds a string.
    bool GetString(const String& name, String& out) const;

    void OnJsonEvent(const JsonEvent& event) override;

    std::map<String, JsonValue> mValues;
    int32_t mState = eStart;
    String mCurrentKey;
    bool mbKeyPending = false;
};
