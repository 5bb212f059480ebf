#pragma once

#include <string>

class ActorAgentMapper;
class StyleGuide;
class StyleGuideMapper;

// Acting files described in text, for the acting tool, tests and fuzz seeds:
// one statement a line ('#' starts a comment), names are one word, numbers are
// written the C way whatever the locale. Each returns false with `error`
// naming the problem and its line.
//
// A style guide (".style"):
//   lookats on|off        whether the actor makes look-ats (on by default)
//   class NAME            a new palette class; the first is the default
//   default               the class above becomes the default
//   alt NAME              an alternate name of the class above
//   group NAME            a new idle group in the class above
//   idle ANIM             the idle of the group above (else the class's
//                         default group)
//   palette NAME [GROUP]  a new palette in the class above, in the group of
//                         that name (else the default group)
//   resource ANIM         a new acting resource in the palette above
// and, for the level above (the guide before any class; the class, palette or
// resource last named), its overrides:
//   priority N | fade T | predelay T | postdelay T | blending N
//   scale MIN MAX | contribution MIN MAX
bool BuildStyleGuideFromText(const std::string& text, StyleGuide& guide, std::string& error);

// An actor-to-agent map (".aam"):
//   actor NAME AGENT      the actor NAME is played by the agent AGENT
//   action NAME           NAME is an action actor
bool BuildActorAgentMapFromText(const std::string& text, ActorAgentMapper& map, std::string& error);

// A style-guide override map (".sgm"):
//   override GUIDE OTHER  the guide named GUIDE is replaced by OTHER
bool BuildStyleGuideMapFromText(const std::string& text, StyleGuideMapper& map, std::string& error);
