/*
 * Runs a whole text through a JsonEventParser and compares events by value.
 */
#include "services/json/JsonEvent.h"

#include "services/json/JsonEventParser.h"

bool JsonEvent::Read(const String& text, Handler& handler, String& error)
{
    JsonEventParser parser(handler);
    // Events found before an error have already reached the handler by the time this is false.
    const bool ok = parser.Feed(text.data(), text.size()) && parser.Finish();
    if (!ok)
        error = parser.GetError();
    return ok;
}

bool JsonEvent::operator==(const JsonEvent& other) const
{
    if (mType != other.mType)
        return false;
    switch (mType) {
    case eBoolean: return mBool == other.mBool;
    // mInt is left out, being only the low half of mInt64.
    case eInteger: return mInt64 == other.mInt64;
    case eDouble: return mDouble == other.mDouble;
    case eString:
    case eMapKey: return mText == other.mText;
    default: return true;
    }
}
