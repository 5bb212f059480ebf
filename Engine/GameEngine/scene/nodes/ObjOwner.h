#pragma once

#include <cstdint>

#include "core/text/Symbol.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"

// Owner of named object data: objects of any reflected type attached under a
// name, found again by (type, name), and deleted with the owner. Agent nodes
// keep their module objects here under the empty name; playback controllers
// keep their sounds and chore instances.
//
// Objects are created and deleted through their type's description (its
// lifecycle New and Delete), so a type T used here needs
// GetMetaClassDescription<T>() with a lifecycle table. Entries come from the
// size-class pool of their size, tagged "ObjData". Main thread only.
class ObjOwner {
public:
    // One attachment. An entry may hold no object.
    struct ObjData {
        static constexpr const char* kPoolTag = "ObjData";

        ObjData* mpPrev = nullptr;
        ObjData* mpNext = nullptr;
        Symbol mName;
        MetaClassDescription* mpObjDescription = nullptr;
        void* mpObj = nullptr;
    };

    ObjOwner() = default;
    ObjOwner(const ObjOwner&) = delete;
    ObjOwner& operator=(const ObjOwner&) = delete;

    // Appends {name, T's description, object} at the end and returns the
    // object; the owner deletes it from then on. Null when no entry can be
    // allocated (a console line; the caller still owns the object).
    template <class T>
    T* AddObjData(Symbol name, T* object)
    {
        return static_cast<T*>(AddObjData(name, GetMetaClassDescription<T>(), object));
    }

    // The same under a name of its own, "anon%08X" with a serial number.
    template <class T>
    T* AddObjDataAnonymous(T* object)
    {
        return AddObjData<T>(MakeAnonymousName(), object);
    }

    // The object of the first entry of type T with this name. When there is
    // none, or that entry holds no object, and `create` is set, a new T made
    // through its description is attached (a second entry when the matching
    // one was empty) and returned. Null otherwise, and when T's description
    // creates nothing.
    template <class T>
    T* GetObjData(Symbol name, bool create)
    {
        return static_cast<T*>(GetObjData(name, GetMetaClassDescription<T>(), create));
    }

    // Unlinks the first entry of type T with this name and deletes its object.
    // False when there is no such entry.
    template <class T>
    bool RemoveObjData(Symbol name)
    {
        return RemoveObjData(name, GetMetaClassDescription<T>());
    }

    // Deletes every object, the last attached first. An object's destructor
    // may add or remove entries of this owner.
    void ClearObjData();

    int GetObjDataCount() const { return mObjDataCount; }
    // First entry, for walks in attachment order.
    const ObjData* GetFirstObjData() const { return mpFirstObjData; }

    // The untyped forms of the operations above.
    void* AddObjData(Symbol name, MetaClassDescription* description, void* object);
    void* GetObjData(Symbol name, MetaClassDescription* description, bool create);
    bool RemoveObjData(Symbol name, MetaClassDescription* description);

    static Symbol MakeAnonymousName();

protected:
    ~ObjOwner() { ClearObjData(); }

private:
    ObjData* FindObjData(Symbol name, const MetaClassDescription* description) const;
    void Unlink(ObjData* entry);

    int mObjDataCount = 0;
    ObjData* mpFirstObjData = nullptr;
    ObjData* mpLastObjData = nullptr;
};
