#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>

#include "script/tests/ScriptObjectTestSupport.h"

namespace script_test {

// Numbers as "%g" separated by blanks: "1 0 0 0".
inline std::string Floats(std::initializer_list<float> values)
{
    std::string text;
    char buffer[32];
    for (float value : values) {
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
        if (!text.empty())
            text += ' ';
        text += buffer;
    }
    return text;
}

inline std::string Text(const Color& c)
{
    return Floats({c.r, c.g, c.b, c.a});
}
inline std::string Text(const Vector2& v)
{
    return Floats({v.x, v.y});
}
inline std::string Text(const Vector3& v)
{
    return Floats({v.x, v.y, v.z});
}
inline std::string Text(const Quaternion& q)
{
    return Floats({q.x, q.y, q.z, q.w});
}
inline std::string Text(const Polar& p)
{
    return Floats({p.mR, p.mTheta, p.mPhi});
}
inline std::string Text(const TRange<float>& r)
{
    return Floats({r.min, r.max});
}

// A value type whose text form is fixed, as an agent's name or a localized
// proxy's text is: WithTextForm<"TypeName", "its text">.
template <size_t N>
struct Literal {
    char mText[N];
    constexpr Literal(const char (&text)[N]) { std::copy_n(text, N, mText); }
};

template <Literal TypeName, Literal TextForm>
struct WithTextForm {
    static const char* GetMetaTypeName() { return TypeName.mText; }
    static MetaOpResult ToText(void*, MetaClassDescription*, MetaMemberDescription*, void* out)
    {
        *static_cast<String*>(out) = TextForm.mText;
        return eMetaOp_Succeed;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaOperationDescription sToString;
        d->InstallSpecializedOperation(&sToString, eMetaOpToString, &ToText);
        return d;
    }
};

// Script objects, fake agents, controllers and dialogs, plus a cache set
// "test.prop" and Lua values pushed from expressions.
class ValueBridgeTest : public ScriptObjectTest {
protected:
    // Pushes the value of a Lua expression onto the main state; its stack index.
    int PushValue(const std::string& expression)
    {
        const int top = lua_gettop(L());
        const std::string chunk = "return " + expression;
        if (luaL_loadstring(L(), chunk.c_str()) != 0 || lua_pcall(L(), 0, 1, 0) != 0) {
            ADD_FAILURE() << expression << ": " << lua_tostring(L(), -1);
            lua_settop(L(), top);
            lua_pushnil(L());
        }
        return lua_gettop(L());
    }

    // Pushes a value onto the main state and makes it the global `name`.
    void SetGlobalValue(const char* name, int index)
    {
        lua_pushvalue(L(), index);
        SetGlobal(name);
    }

    // A property set in the cache under its name; the cache owns it.
    PropertySet& NewSet(const char* name)
    {
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        mpEngine->mObjCache.AddObject<PropertySet>(name, set);
        return *set;
    }
};

} // namespace script_test
