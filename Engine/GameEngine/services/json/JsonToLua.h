#pragma once

#include <cstdint>
#include <vector>

#include "core/text/String.h"

struct lua_State;

// Parses JSON text (comments allowed, UTF-8 checked) into one Lua value on
// the stack, without recursion. A null adds no table entry; object keys made
// of digits become number keys; "#symbol:" strings become Symbols. Main
// thread.
class JsonToLua {
public:
    // Containers nested deeper than this fail the parse.
    static constexpr int kMaxNesting = 256;

    explicit JsonToLua(lua_State* L) : mpL(L) {}

    // True with the value pushed; false with the error text set (the stack
    // may then hold partial values above where it was).
    bool Parse(const String& text);
    const String& GetError() const { return mError; }

    enum State : int32_t { eValueExpected = 1, eInArray = 2, eInMap = 3, eRoot = 4 };

    // The parser's callbacks.
    bool BeforeValue();
    bool AfterValue();
    bool PushSymbolOrText(const unsigned char* text, size_t length);
    bool OpenContainer(State state);
    bool CloseContainer();
    bool PushKey(const unsigned char* text, size_t length);
    bool Fail(const char* text);

    lua_State* mpL;
    std::vector<int32_t> mStates;
    int mDepth = 0;
    String mError;
};
