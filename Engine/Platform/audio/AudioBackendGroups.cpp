// AudioBackend: the channel groups, their volume, mute and pause.
#include "Platform/audio/AudioBackend.h"

#include <cmath>
#include <cstring>

// A group handle is its index plus one, without a generation. CreateGroup appends and does not
// refill released slots, so it does not give an old handle to a new group.
AudioBackend::Group* AudioBackend::FindGroup(AudioGroupHandle group)
{
    if (group == 0 || group > mGroups.size() || !mGroups[group - 1].mbLive)
        return nullptr;
    return &mGroups[group - 1];
}

const AudioBackend::Group* AudioBackend::FindGroup(AudioGroupHandle group) const
{
    return const_cast<AudioBackend*>(this)->FindGroup(group);
}

AudioResult AudioBackend::CreateGroup(const char* name, AudioGroupHandle* group)
{
    if (!group)
        return eAudioErrInvalidParam;
    *group = 0;
    if (!mbInitialized)
        return eAudioErrUninitialized;
    Group created;
    created.mbLive = true;
    // Longer names are cut. strncpy leaves the last byte alone here, so the terminator of a cut
    // name has to come from Group's initial state.
    std::strncpy(created.mName, name ? name : "", sizeof(created.mName) - 1);
    mGroups.push_back(created);
    *group = AudioGroupHandle(mGroups.size());
    return eAudioOk;
}

// Moves child, with whatever hangs below it, under parent. The master group cannot be moved, as it
// is the root.
AudioResult AudioBackend::AddGroup(AudioGroupHandle parent, AudioGroupHandle child)
{
    Group* to = FindGroup(parent);
    Group* moved = FindGroup(child);
    if (!to || !moved || child == kMasterGroup)
        return eAudioErrInvalidHandle;
    // Refuses a cycle by climbing from the new parent. If A is under B, putting B under A climbs
    // from A to B, meets the child and stops. Parent and child being the same group fails at the
    // first step.
    for (AudioGroupHandle at = parent; at; at = mGroups[at - 1].mParent)
        if (at == child)
            return eAudioErrInvalidParam;
    moved->mParent = parent;
    ApplyAll();
    return eAudioOk;
}

// Children and channels go to the master group, not to the released group's parent, so their
// volume can jump.
AudioResult AudioBackend::ReleaseGroup(AudioGroupHandle group)
{
    Group* released = FindGroup(group);
    if (!released || group == kMasterGroup)
        return eAudioErrInvalidHandle;
    // Done before the slot is cleared, so that no live group or active channel still refers to it.
    for (Group& other : mGroups)
        if (other.mbLive && other.mParent == group)
            other.mParent = kMasterGroup;
    for (Channel& channel : mChannels)
        if (channel.mbActive && channel.mGroup == group)
            channel.mGroup = kMasterGroup;
    *released = Group();
    // The moved channels now have other groups above them, so their gain and pause are worked out
    // again.
    ApplyAll();
    return eAudioOk;
}

template <class T>
AudioResult AudioBackend::SetGroupField(AudioGroupHandle group, T Group::*field, T value)
{
    Group* found = FindGroup(group);
    if (!found)
        return eAudioErrInvalidHandle;
    // Set every frame; the channels hear only a change.
    if (found->*field == value)
        return eAudioOk;
    found->*field = value;
    ApplyAll();
    return eAudioOk;
}

// Unlike GetChannelField, a null value pointer is an error here, reported as a bad handle.
template <class T>
AudioResult AudioBackend::GetGroupField(AudioGroupHandle group, T Group::*field, T* value) const
{
    const Group* found = FindGroup(group);
    if (!found || !value)
        return eAudioErrInvalidHandle;
    *value = found->*field;
    return eAudioOk;
}

AudioResult AudioBackend::SetGroupVolume(AudioGroupHandle group, float volume)
{
    // Same rule as for a channel's volume: what is not a finite positive number becomes 0.
    return SetGroupField(group, &Group::mVolume, std::isfinite(volume) && volume > 0.0f ? volume : 0.0f);
}

AudioResult AudioBackend::GetGroupVolume(AudioGroupHandle group, float* volume) const
{
    return GetGroupField(group, &Group::mVolume, volume);
}

// Mute is kept apart from the volume, so unmuting brings the old volume back.
AudioResult AudioBackend::SetGroupMute(AudioGroupHandle group, bool mute)
{
    return SetGroupField(group, &Group::mbMute, mute);
}

AudioResult AudioBackend::GetGroupMute(AudioGroupHandle group, bool* mute) const
{
    return GetGroupField(group, &Group::mbMute, mute);
}

// The channels' own pause flags stay as they are: one paused by itself remains silent after its
// group resumes.
AudioResult AudioBackend::SetGroupPaused(AudioGroupHandle group, bool paused)
{
    return SetGroupField(group, &Group::mbPaused, paused);
}

AudioResult AudioBackend::GetGroupPaused(AudioGroupHandle group, bool* paused) const
{
    return GetGroupField(group, &Group::mbPaused, paused);
}

// The name points into the group's slot, which ReleaseGroup overwrites; copy it to keep it longer.
AudioResult AudioBackend::GetGroupName(AudioGroupHandle group, const char** name) const
{
    const Group* found = FindGroup(group);
    if (!found || !name)
        return eAudioErrInvalidHandle;
    *name = found->mName;
    return eAudioOk;
}
