#pragma once

#include "dlg/nodes/DlgNodeInstanceChorePlayer.h"

// Plays the chore of a block of spoken lines: the exchange's own chore
// through the exchanges' agent remap, or, without one, a chore generated
// for its lines.
class DlgNodeInstanceExchange : public DlgNodeInstanceChorePlayer {
public:
    // The generated chore hangs on its controller under this name.
    static constexpr const char* kGeneratedChoreName = "Exchange-generated chore";
    static constexpr int32_t kGeneratedChorePriority = 9900;

    using DlgNodeInstanceChorePlayer::DlgNodeInstanceChorePlayer;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int Update() override;
    // Also lets the cache drop a generated chore.
    void Finish() override;
    Handle<Chore> GetChoreHandle() override;

    // The exchange's priority as a playback priority: toward zero, within
    // the range of an int.
    static int32_t PlaybackPriority(float priority);

private:
    // Plays the chore generated for the node's lines; false when there is
    // none to play.
    bool PlayGeneratedChore();
};

class DlgNodeExchange;

// A chore made for an exchange without one of its own, in the cache under
// the empty name and owned by whoever it is attached to; an empty handle
// when the exchange has no line. Its spoken lines (an action actor's line is
// acted, not spoken) are placed back to back, each on its speaker's agent
// (the actor map's, else the agent named as the speaker, else, for a speaker
// not in the world such as the player, the bottom scene's agent), so that
// each plays its voice and lip sync and shows its subtitle in turn.
Handle<Chore> GenerateExchangeChore(DlgNodeExchange& exchange, const Handle<Dlg>& dlg);
