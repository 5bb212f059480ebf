#pragma once

#include <cstdint>

#include "containers/Map.h"
#include "core/text/String.h"

// One acting direction of a line ("very angry", "look at guard", "pause 1.5"),
// parsed: who it is for, what it is about, whether it starts, stops, pauses,
// silences or aliases, and its named values. Parsing is for the main thread.
class ActingCommand {
public:
    // What the command is about.
    enum Target : int32_t { eTargetAct = 0, eTargetLook = 1, eTargetUnstated = 3 };
    enum Kind : int32_t { eStart = 0, eStop = 1, ePause = 2, eSilent = 3, eAlias = 4 };

    // Directions longer than this many bytes are refused with one line.
    static constexpr int kMaxDirectionLength = 511;
    // The most words a name (an actor, an agent, a palette class) may have.
    static constexpr int kMaxPhraseWords = 4;

    ActingCommand() = default;
    // Parses `text` for `actor` (see Parse).
    ActingCommand(const String& text, const String& actor);

    // Starts the command afresh for `actor` and parses one direction into
    // it; returns whether the words end in an accepting state. Words that
    // fit nowhere are skipped; a word that fits only with the words after it
    // (a name of up to kMaxPhraseWords words) is tried again joined to them.
    // A direction longer than kMaxDirectionLength gives false after one
    // console line.
    bool Parse(const String& text, const String& actor);

    // The value under `key` read as strtod, strtol and strtoul (base 10, 32
    // bits) read it in the "C" locale whatever the process's locale; 0 when
    // it does not begin with a number. False, with `out` unchanged, when the
    // key is absent.
    bool GetFloatParam(const String& key, float& out) const;
    bool GetIntParam(const String& key, int32_t& out) const;
    bool GetUIntParam(const String& key, uint32_t& out) const;
    bool GetStringParam(const String& key, String& out) const;

    // Whether a stop and a start go together: same actor (ignoring case), the
    // stop's target unstated or the start's, and every value of the stop
    // present in the start. A pause, silent or alias command matches every
    // command of its actor.
    bool Matches(const ActingCommand& other) const;

    Map<String, String> mParams;
    String mActor;
    int32_t mTarget = eTargetUnstated;
    int32_t mKind = eStart;
    bool mbAccepted = false;
};

// The parameter keys.
namespace ActingParamKeys {
inline constexpr const char* kLookTarget = "looktarget";
inline constexpr const char* kNatLangMod = "natlangmod";
inline constexpr const char* kPalClass = "palclass";
inline constexpr const char* kPauseTime = "pausetime";
inline constexpr const char* kLineLength = "linelength";
inline constexpr const char* kAliasId = "aliasid";
} // namespace ActingParamKeys
