/*
 * Text storage for a system message. The map holds bare pointers, and only the entry under
 * kMainTextKey is memory the message allocated, so replacing that text and destroying the message
 * both go through FreeMainText.
 */
#include "shell/messages/SystemMessageBase.h"

#include <cstring>

SystemMessageBase::SystemMessageBase(int id, int value, float seconds, bool flag)
    : mValue(value), mSeconds(seconds), mId(id), mbFlag(flag)
{
}

SystemMessageBase::~SystemMessageBase()
{
    FreeMainText();
    mTexts.clear();
}

void SystemMessageBase::SetMainText(const char* text)
{
    FreeMainText();
    if (!text)
        return;
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    mTexts[kMainTextKey] = copy;
}

void SystemMessageBase::FreeMainText()
{
    auto it = mTexts.find(kMainTextKey);
    if (it == mTexts.end())
        return;
    delete[] it->second;
    // Erased along with its memory, so a second call finds nothing to delete.
    mTexts.erase(it);
}

const char* SystemMessageBase::GetText(int key) const
{
    const char* const* text = mTexts.Find(key);
    return text ? *text : nullptr;
}
