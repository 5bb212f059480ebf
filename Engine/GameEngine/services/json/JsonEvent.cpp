#include "services/json/JsonEvent.h"

#include <yajl/yajl_parse.h>

namespace {

int Deliver(void* context, JsonEvent& event)
{
    static_cast<JsonEvent::Handler*>(context)->OnJsonEvent(event);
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
    event.mInt = int32_t(value);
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

const yajl_callbacks kCallbacks = {
    &OnNull,     &OnBoolean, &OnInteger, &OnDouble,     nullptr,     &OnString,
    &OnStartMap, &OnMapKey,  &OnEndMap,  &OnStartArray, &OnEndArray,
};

} // namespace

bool JsonEvent::Read(const String& text, Handler& handler, String& error)
{
    yajl_handle parser = yajl_alloc(&kCallbacks, nullptr, &handler);
    if (!parser) {
        error = "Out of memory for the JSON parser\n";
        return false;
    }
    yajl_config(parser, yajl_allow_comments, 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    yajl_status status = yajl_parse(parser, bytes, text.size());
    if (status == yajl_status_ok)
        status = yajl_complete_parse(parser);
    const bool ok = status == yajl_status_ok;
    if (!ok) {
        unsigned char* message = yajl_get_error(parser, 1, bytes, text.size());
        error = message ? reinterpret_cast<const char*>(message) : "JSON parse error\n";
        yajl_free_error(parser, message);
    }
    yajl_free(parser);
    return ok;
}

bool JsonEvent::operator==(const JsonEvent& other) const
{
    if (mType != other.mType)
        return false;
    switch (mType) {
    case eBoolean: return mBool == other.mBool;
    case eInteger: return mInt == other.mInt;
    case eDouble: return mDouble == other.mDouble;
    case eString:
    case eMapKey: return mText == other.mText;
    default: return true;
    }
}
