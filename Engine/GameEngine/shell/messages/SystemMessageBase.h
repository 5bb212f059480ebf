#pragma once

#include "containers/Map.h"

// A notice that interrupts the game, shown in the game window's
// system-message mode. No platform here defines a message type; the base
// keeps the text fields and the settings a platform's type would use.
class SystemMessageBase {
public:
    // The key of the main text, which the message owns a copy of.
    static constexpr int kMainTextKey = 999999;

    SystemMessageBase() = default;
    SystemMessageBase(int id, int value, float seconds, bool flag);
    SystemMessageBase(const SystemMessageBase&) = delete;
    SystemMessageBase& operator=(const SystemMessageBase&) = delete;
    // Frees the main text and empties the texts.
    virtual ~SystemMessageBase();

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Update() = 0;
    // The message was pushed out of the front of its collection's queue.
    virtual void OnDisplaced() = 0;
    virtual bool IsDone() = 0;

    // Stores a copy of `text` (null stores none).
    void SetMainText(const char* text);
    // Null when there is none.
    const char* GetMainText() const { return GetText(kMainTextKey); }
    void FreeMainText();
    // Stores the pointer itself: the caller keeps the text alive.
    void SetText(int key, const char* text) { mTexts[key] = text; }
    bool HasText(int key) const { return mTexts.Find(key) != nullptr; }
    const char* GetText(int key) const;

    Map<int, const char*> mTexts;
    int mValue = 1;
    float mSeconds = 5.0f;
    int mId = -1; // set by the collection that creates the message
    bool mbFlag = true;
};
