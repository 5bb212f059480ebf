#pragma once

#include "acting/directions/DFA.h"
#include "core/text/String.h"

class ActingCommand;

// The word automaton of acting directions: its states, the transitions by
// word class and the entry actions that fill an ActingCommand, built on the
// first call and never changed after. A walk's user data is the
// ActingCommand being built.
const DFA<String>& InitActingDirectionKeywords();

// The class of one word (or joined phrase) of a direction for `command`,
// first rule that applies: an actor of the actor-to-agent map ("actor"); an
// agent ("agent"); a keyword in any case ("look", "act", "stop", "silent",
// "natlangmod", "preposition"); a number ("float"); a palette class of the
// actor's style guide ("palclass"); else the word itself, so "pause",
// "immediately", "silent", "alias" and "cam" work in lower case only.
void ParseActingDirection(const String& token, String& wordClass, ActingCommand& command);
