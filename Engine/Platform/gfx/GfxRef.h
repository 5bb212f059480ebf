#pragma once

#include <utility>

// Holds one counted reference on a GfxObject (or a class derived from it) and
// releases it when it goes. Adopt takes over a reference the caller already
// owns (what a Create call hands out); Share takes a new one.
template <class T>
class GfxRef {
public:
    GfxRef() = default;
    GfxRef(const GfxRef& other) : mpObject(other.mpObject)
    {
        if (mpObject)
            mpObject->AddRef();
    }
    GfxRef(GfxRef&& other) noexcept : mpObject(std::exchange(other.mpObject, nullptr)) {}
    ~GfxRef() { Reset(); }

    GfxRef& operator=(GfxRef other) noexcept
    {
        std::swap(mpObject, other.mpObject);
        return *this;
    }

    static GfxRef Adopt(T* object)
    {
        GfxRef ref;
        ref.mpObject = object;
        return ref;
    }
    static GfxRef Share(T* object)
    {
        if (object)
            object->AddRef();
        return Adopt(object);
    }

    T* Get() const { return mpObject; }
    T* operator->() const { return mpObject; }
    T& operator*() const { return *mpObject; }
    explicit operator bool() const { return mpObject != nullptr; }

    void Reset()
    {
        if (T* object = std::exchange(mpObject, nullptr))
            object->Release();
    }
    // Gives the reference to the caller.
    T* Detach() { return std::exchange(mpObject, nullptr); }
    // Releases what is held and gives the slot to a call that hands out a
    // reference through a T** argument.
    T** ReleaseAndGetAddressOf()
    {
        Reset();
        return &mpObject;
    }

private:
    T* mpObject = nullptr;
};
