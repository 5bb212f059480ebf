#pragma once

#include <functional>
#include <sstream>
#include <string>

class Chore;
class ChoreResource;

// Chores described in a few lines of text, for the chore tool, tests and fuzz
// seeds. One statement per line, '#' starts a comment; numbers are written
// the C way ("0.5", "0x8"), whatever the locale; the names of agents and
// resources are the rest of their line. A statement applies to the chore,
// or to the agent or resource described last:
//   agent NAME                 a chore agent (Chore::AddAgent)
//   resource NAME              a new resource (Chore::CreateResource), with
//                              the default "time" and "contribution" curves
//                              unless NAME is a loadable resource
//   flags N                    the flag word (of the chore, agent or resource)
//   length SECONDS             the chore's length (none: computed from its
//                              resources); a resource's own length
//   renderdelay N   scene NAME   depends NAME     chore only
//   uses RESOURCE              the agent acts with the first resource of that
//                              name (named before)
//   attach TARGET [NODE]       the agent is attached to TARGET's NODE
//   blocking                   the agent's blocking resource
//   actor NAME                 the agent's actor
//   priority N   group NAME    resource only; group: its resource group
//   block START END [loop] [scale S]
//                              a block of the resource's, in order
//   weight GROUP WEIGHT        the resource acts on GROUP's bones by WEIGHT
//   disabled   nopose   agentresource
//   embed TYPE                 the resource's object is a new TYPE (a type
//                              derived from Animation, or one that plays on
//                              agents, by its reflected name), stored inside
//                              the chore
//   property TYPE "KEY" VALUE  a key of the resource's property set: VALUE
//                              read by TYPE's text form (the rest of the line)
//   parent FILE                a parent of the resource's property set
//   value NAME KIND TYPE [additive]   key TIME TANGENT VALUE...
//                              a control curve of the resource and its keys,
//                              as in animation descriptions (AnimationText.h);
//                              a curve replaces the resource's one of that name
// Fills the chore through its editing interface; false with `error` naming
// the line otherwise.
bool BuildChoreFromText(const std::string& text, Chore& chore, std::string& error);

// A tool's own resource statements, tried for a verb the description does
// not know; true when it took the statement. Empty by default.
using ChoreTextResourceStatement =
    std::function<bool(const std::string& verb, std::istringstream& words, ChoreResource& resource)>;
void SetChoreTextResourceStatements(ChoreTextResourceStatement statements);
