#pragma once

#include <string>

class Rules;

// The text form of a rule set, one statement a line; blanks separate the
// fields, a double-quoted field is taken whole ("Game Logic"), "#" starts a
// comment:
//     logic NAME                    the set's logic property set
//     rule NAME                     starts a rule; what follows belongs to it
//     flags N                       the rule's flags (3 unless given)
//     runonce                       sets the run-once bit (0x20)
//     category TEXT                 the agent category
//     operator GROUP and|or|N       the operator of if, then or else
//     if TARGET KEY TYPE VALUE [not] [==|<|>|<=|>=|N]
//     then TARGET KEY TYPE VALUE [set|add|subtract|N]
//     else TARGET KEY TYPE VALUE [set|add|subtract|N]
// TARGET is "Game Logic" or an agent's name (the item is stored under it),
// TYPE one of int, float, bool, string. Numbers are decimal or 0x hex. False,
// with the line and the reason in `error`, for anything else.
bool BuildRulesFromText(const std::string& text, Rules& rules, std::string& error);
