#pragma once

#include <cstddef>
#include <cstdint>

#include <boost/intrusive/set.hpp>

#include "core/text/Symbol.h"

class AnimationMixerBase;
class AnimationValueInterfaceBase;
class MetaClassDescription;
class PlaybackController;
class PropertyKeyFunction;
class PropertySet;

// One animated key of an agent's runtime or transient property set: the mixer
// of every contribution to the key (made by the value type's operation 7 and
// named after the key) and the callback that writes the mixed value into the
// key. Entries come from the size-class pool tagged "AnimatedPropertyValue"
// and live in the animation manager's key sets, which own them. Main thread
// only.
class AnimatedPropertyValue
    : public boost::intrusive::set_base_hook<boost::intrusive::link_mode<boost::intrusive::normal_link>> {
public:
    static constexpr const char* kPoolTag = "AnimatedPropertyValue";

    // Ordered by the key's CRC, its high 32 bits first.
    struct KeyLess {
        bool operator()(const AnimatedPropertyValue& a, const AnimatedPropertyValue& b) const
        {
            return a.mKey.mCrc64 < b.mKey.mCrc64;
        }
        bool operator()(uint64_t a, const AnimatedPropertyValue& b) const { return a < b.mKey.mCrc64; }
        bool operator()(const AnimatedPropertyValue& a, uint64_t b) const { return a.mKey.mCrc64 < b; }
    };
    using KeySet = boost::intrusive::set<AnimatedPropertyValue, boost::intrusive::compare<KeyLess>,
                                         boost::intrusive::constant_time_size<false>>;

    // A new entry for `key` of `target` whose mixer takes values of
    // `valueType`; null when the type has no mixer or a pool gives nothing.
    static AnimatedPropertyValue* Create(Symbol key, MetaClassDescription* valueType, PropertySet& target);
    // Deletes the mixer (and the contributions it still holds) and the callback.
    ~AnimatedPropertyValue();
    AnimatedPropertyValue(const AnimatedPropertyValue&) = delete;
    AnimatedPropertyValue& operator=(const AnimatedPropertyValue&) = delete;
    static void operator delete(void* block);

    // The entry of `key` in `keys`, or null.
    static AnimatedPropertyValue* Find(KeySet& keys, Symbol key);
    // Deletes every entry of the set.
    static void DeleteAll(KeySet& keys);

    // Adds the value as a contribution of the controller and forces the next
    // update to write. False, with nothing added, when the value is of
    // another type than the mixer's.
    bool AddValue(PlaybackController* controller, AnimationValueInterfaceBase* value);
    // Drops every contribution of the controller; false when it had none.
    bool RemoveValue(PlaybackController* controller);
    // No contribution left, counting or parked.
    bool IsEmpty() const;

    // Once a frame: the key's value in `base` (parents searched) with the
    // mixed value laid over it is written into the key through the callback,
    // unless it equals the key's value in `target` and no write is forced. A
    // key `base` lacks, or holds as another type, is left alone.
    void Update(PropertySet& base, PropertySet& target);

    Symbol mKey;
    AnimationMixerBase* mpMixer = nullptr;     // owned
    PropertyKeyFunction* mpCallback = nullptr; // owned

private:
    AnimatedPropertyValue() = default;
    static void* operator new(size_t) = delete;
    static void* operator new(size_t, void* where) noexcept { return where; }
};
