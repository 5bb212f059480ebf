#include "scriptfunctions/scene/SceneCallbackText.h"

#include <array>
#include <cstdio>

namespace {

bool IsLuaKeyword(std::string_view word)
{
    static constexpr std::array<std::string_view, 21> kKeywords = {
        "and",   "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "if",   "in",
        "local", "nil",   "not", "or",   "repeat", "return", "then",  "true", "until",    "while"};
    for (std::string_view keyword : kKeywords)
        if (word == keyword)
            return true;
    return false;
}

bool IsLuaName(std::string_view text)
{
    if (text.empty() || IsLuaKeyword(text))
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// Argument 2 with argument 3 as its one text argument, or with an empty
// argument list when it is a bare name.
String CallbackWithArgument(int argCount, const char* callback, const char* argument)
{
    String text(callback);
    if (argCount >= 3 && argument) {
        text += '(';
        text += QuoteLuaString(argument);
        text += ')';
    } else if (text.find('(') == String::npos) {
        text += "()";
    }
    return text;
}

} // namespace

String QuoteLuaString(std::string_view text)
{
    String quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Three digits, so a digit that follows is not read into it.
            char escape[5];
            std::snprintf(escape, sizeof(escape), "\\%03u", static_cast<unsigned>(byte));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

String BuildSceneOpenCallback(const String& sceneFileName, int argCount, const char* callback, const char* argument)
{
    if (argCount < 2) {
        String name = sceneFileName;
        name.RemoveExtension();
        // A scene whose name is no Lua name is still called by that name,
        // never read as Lua text.
        if (IsLuaName(name))
            return name + "()";
        return "_G[" + QuoteLuaString(name) + "]()";
    }
    if (!callback)
        return String();
    return CallbackWithArgument(argCount, callback, argument);
}

String BuildSceneAddCallback(int argCount, const char* callback, const char* argument)
{
    if (argCount < 2 || !callback)
        return String();
    return CallbackWithArgument(argCount, callback, argument);
}
