#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "core/text/DebugString.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/Long32.h"

// Reflection type names. Every reflected type has an explicit name literal;
// template instances compose theirs from their arguments' names with
// MetaTemplateTypeName, so one spelling rule serves every instance. Names are
// never taken from the compiler's type information.
//
// A class names itself with a static function:
//     static const char* GetMetaTypeName() { return "PropertySet"; }
// a class template composes:
//     static const char* GetMetaTypeName()
//     {
//         static const char* const name = MetaTemplateTypeName<K, V, Less>("Map");
//         return name;
//     }

// Keeps a copy of `name` for the life of the process and returns it; equal
// texts give the same pointer. Safe from any thread.
const char* MetaInternTypeName(std::string_view name);

// "Template<arg1,arg2,...>": arguments separated by commas without blanks.
const char* MetaComposeTemplateTypeName(const char* templateName, std::initializer_list<const char*> arguments);

// "Outer::Inner", for classes nested in templates ("KeyframedValue<float>::Sample").
const char* MetaComposeNestedTypeName(const char* outerName, const char* innerName);

// "Pointee*".
const char* MetaComposePointerTypeName(const char* pointeeName);

template <class T>
struct MetaTypeName {
    static const char* Get() { return T::GetMetaTypeName(); }
};

// Raw pointers: the pointee's name and "*".
template <class T>
struct MetaTypeName<T*> {
    static const char* Get()
    {
        static const char* const name = MetaComposePointerTypeName(MetaTypeName<T>::Get());
        return name;
    }
};

template <class... Args>
const char* MetaTemplateTypeName(const char* templateName)
{
    return MetaComposeTemplateTypeName(templateName, {MetaTypeName<Args>::Get()...});
}

// The standard ordering used as the third argument of maps and sets.
template <class T>
struct MetaTypeName<std::less<T>> {
    static const char* Get()
    {
        static const char* const name = MetaTemplateTypeName<T>("less");
        return name;
    }
};

#define VELMORA_META_TYPE_NAME(TYPE, NAME) \
    template <> \
    struct MetaTypeName<TYPE> { \
        static const char* Get() { return NAME; } \
    }

// Built-in types by their keywords, as the stored type keys were made.
VELMORA_META_TYPE_NAME(void, "void");
VELMORA_META_TYPE_NAME(bool, "bool");
VELMORA_META_TYPE_NAME(char, "char");
VELMORA_META_TYPE_NAME(unsigned char, "unsigned char");
VELMORA_META_TYPE_NAME(short, "short");
VELMORA_META_TYPE_NAME(unsigned short, "unsigned short");
VELMORA_META_TYPE_NAME(int, "int");
VELMORA_META_TYPE_NAME(unsigned int, "unsigned int");
VELMORA_META_TYPE_NAME(Long32, "long");
VELMORA_META_TYPE_NAME(ULong32, "unsigned long");
VELMORA_META_TYPE_NAME(int64_t, "__int64");
VELMORA_META_TYPE_NAME(uint64_t, "unsigned __int64");
VELMORA_META_TYPE_NAME(float, "float");
VELMORA_META_TYPE_NAME(double, "double");
VELMORA_META_TYPE_NAME(String, "String");
VELMORA_META_TYPE_NAME(DebugString, "DebugString");
VELMORA_META_TYPE_NAME(Symbol, "Symbol");
