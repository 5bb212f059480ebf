/*
 * Turns yajl's C callbacks into JsonEvent objects for one handler. Feed pushes bytes through yajl,
 * which calls the functions below with the handler as context; each builds an event and passes it
 * to Deliver. Finish then settles whether the text was complete. Any failure sets mbFailed, after
 * which Feed and Finish return before touching the parser.
 */
#include "services/json/JsonEventParser.h"

#include <yajl/yajl_parse.h>

namespace {

int Deliver(void* context, JsonEvent& event)
{
    // The constructor passed a Handler pointer as the context, so this cast must name exactly that
    // type, not a derived one.
    static_cast<JsonEvent::Handler*>(context)->OnJsonEvent(event);
    // Nonzero tells yajl to go on; a handler therefore has no way to stop the parse.
    return 1;
}

int OnNull(void* context)
{
    JsonEvent event;
    return Deliver(context, event);
}

int OnBoolean(void* context, int value)
{
    JsonEvent event;
    event.mType = JsonEvent::eBoolean;
    event.mBool = value != 0;
    return Deliver(context, event);
}

int OnInteger(void* context, long long value)
{
    JsonEvent event;
    event.mType = JsonEvent::eInteger;
    // Keeps the low 32 bits: 4294967297 gives mInt 1, while mInt64 has the whole value.
    event.mInt = int32_t(value);
    event.mInt64 = value;
    return Deliver(context, event);
}

int OnDouble(void* context, double value)
{
    JsonEvent event;
    event.mType = JsonEvent::eDouble;
    event.mDouble = value;
    return Deliver(context, event);
}

int OnText(void* context, JsonEvent::Type type, const unsigned char* text, size_t length)
{
    JsonEvent event;
    event.mType = type;
    // yajl's text has no terminating NUL, so the length must be given.
    event.mText.assign(reinterpret_cast<const char*>(text), length);
    return Deliver(context, event);
}

int OnString(void* context, const unsigned char* text, size_t length)
{
    return OnText(context, JsonEvent::eString, text, length);
}

int OnMapKey(void* context, const unsigned char* text, size_t length)
{
    return OnText(context, JsonEvent::eMapKey, text, length);
}

int OnMarker(void* context, JsonEvent::Type type)
{
    JsonEvent event;
    event.mType = type;
    return Deliver(context, event);
}

int OnStartMap(void* context)
{
    return OnMarker(context, JsonEvent::eStartMap);
}
int OnEndMap(void* context)
{
    return OnMarker(context, JsonEvent::eEndMap);
}
int OnStartArray(void* context)
{
    return OnMarker(context, JsonEvent::eStartArray);
}
int OnEndArray(void* context)
{
    return OnMarker(context, JsonEvent::eEndArray);
}

// The order is that of yajl's struct. The null entry is the raw number callback; if set, yajl
// would call it instead of OnInteger and OnDouble.
const yajl_callbacks kCallbacks = {
    &OnNull,     &OnBoolean, &OnInteger, &OnDouble,     nullptr,     &OnString,
    &OnStartMap, &OnMapKey,  &OnEndMap,  &OnStartArray, &OnEndArray,
};

} // namespace

JsonEventParser::JsonEventParser(JsonEvent::Handler& handler)
{
    yajl_handle parser = yajl_alloc(&kCallbacks, nullptr, &handler);
    if (!parser) {
        // Marks the object failed so that no later call hands yajl a null parser.
        mbFailed = true;
        mError = "Out of memory for the JSON parser\n";
        return;
    }
    yajl_config(parser, yajl_allow_comments, 1);
    mpParser = parser;
}

JsonEventParser::~JsonEventParser()
{
    if (mpParser)
        yajl_free(static_cast<yajl_handle>(mpParser));
}

void JsonEventParser::Fail(const unsigned char* bytes, size_t size)
{
    mbFailed = true;
    auto parser = static_cast<yajl_handle>(mpParser);
    unsigned char* message = yajl_get_error(parser, 1, bytes, size);
    // The text is copied into mError before yajl's own buffer is freed.
    mError = message ? reinterpret_cast<const char*>(message) : "JSON parse error\n";
    yajl_free_error(parser, message);
}

bool JsonEventParser::Feed(const void* bytes, size_t size)
{
    if (mbFailed)
        return false;
    // Remembered before parsing because Finish has no bytes of its own to quote in an error.
    mpLastBytes = static_cast<const unsigned char*>(bytes);
    mLastSize = size;
    if (yajl_parse(static_cast<yajl_handle>(mpParser), mpLastBytes, size) != yajl_status_ok)
        Fail(mpLastBytes, size);
    return !mbFailed;
}

bool JsonEventParser::Finish()
{
    if (mbFailed)
        return false;
    // Can still deliver an event: a bare "12" might go on in a next piece, so yajl reports it only
    // here.
    if (yajl_complete_parse(static_cast<yajl_handle>(mpParser)) != yajl_status_ok)
        Fail(mpLastBytes, mLastSize);
    return !mbFailed;
}
