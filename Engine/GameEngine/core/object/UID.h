#pragma once

class MetaClassDescription;

// Small integer ids that identify objects inside their container. Ids are
// positive; -1 means none. A generator wraps back to 1 (with a console line)
// when it reaches 0x7FFFFFFF.
namespace UID {

constexpr int InvalidID()
{
    return -1;
}

class Generator {
public:
    static constexpr int kWrapAt = 0x7FFFFFFF;

    Generator() = default;
    virtual ~Generator() = default;
    // The description reflection gives (MetaTypeSeam), null before it does.
    virtual MetaClassDescription* GetMetaClassDescription() const;
    virtual void* GetObjectAddress() { return this; }

    void Reset() { miNextUniqueID = 1; }
    // The next id; the generator moves on only when advance is true.
    int NextUniqueID(bool advance);

    int miNextUniqueID = 1;
};

class Owner {
public:
    Owner() = default;
    // Takes the generator's next id and advances it.
    explicit Owner(Generator& generator) : miUniqueID(generator.NextUniqueID(true)) {}
    virtual ~Owner() = default;
    virtual MetaClassDescription* GetMetaClassDescription() const;
    virtual void* GetObjectAddress() { return this; }

    int miUniqueID = InvalidID();
};

} // namespace UID
