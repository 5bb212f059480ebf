/*
 * Collects a flat JSON object into a map through a small state machine driven by parser events.
 * The constructor does the whole read: JsonEvent::Read calls OnJsonEvent for each event, which
 * moves from eStart to eInObject to eComplete, and any misplaced event leads to eError. GetString
 * then only looks up the result.
 */
#include "services/json/JsonKeyValueSet.h"

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"

JsonKeyValueSet::JsonKeyValueSet(const String& text)
{
    String error;
    // The handler is this object, still under construction; its members are already initialised,
    // which OnJsonEvent relies on.
    const bool parsed = JsonEvent::Read(text, *this, error);
    // The console takes the main thread's lines only (the OAuth exchange
    // reads on a worker).
    if (!parsed && Thread::IsMainThread())
        ConsolePrintf(0, nullptr, "%s", error.c_str());
    // Valid JSON of the wrong shape, such as "[1]", parses but ends in eError, so both conditions
    // are needed.
    if (!parsed || mState != eComplete) {
        mValues.clear();
        mState = eError;
    }
}

bool JsonKeyValueSet::GetString(const String& name, String& out) const
{
    const auto it = mValues.find(name);
    if (it == mValues.end() || it->second.mKind != JsonValue::eString)
        return false;
    out = it->second.mText;
    return true;
}

void JsonKeyValueSet::OnJsonEvent(const JsonEvent& event)
{
    switch (mState) {
    case eStart: mState = event.mType == JsonEvent::eStartMap ? eInObject : eError; return;
    case eInObject: break;
    // Makes the error lasting, since events keep arriving after it, and also rejects any event
    // after the closing brace.
    default: mState = eError; return;
    }
    JsonValue value;
    switch (event.mType) {
    case JsonEvent::eMapKey:
        if (mbKeyPending) {
            mState = eError;
        } else {
            mCurrentKey = event.mText;
            mbKeyPending = true;
        }
        return;
    case JsonEvent::eEndMap: mState = eComplete; return;
    case JsonEvent::eNull: value.mKind = JsonValue::eNull; break;
    case JsonEvent::eBoolean:
        value.mKind = JsonValue::eBoolean;
        value.mBool = event.mBool;
        break;
    case JsonEvent::eInteger:
        value.mKind = JsonValue::eInteger;
        value.mInt = event.mInt;
        break;
    case JsonEvent::eDouble:
        value.mKind = JsonValue::eDouble;
        value.mDouble = event.mDouble;
        break;
    case JsonEvent::eString:
        value.mKind = JsonValue::eString;
        value.mText = event.mText;
        break;
    default: mState = eError; return;
    }
    // A repeated key overwrites the earlier value.
    mValues[mCurrentKey] = value;
    mCurrentKey.clear();
    mbKeyPending = false;
}
