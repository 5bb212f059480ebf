#pragma once

#include <sstream>
#include <string>

class Animation;
class AnimationValueInterfaceBase;

// Animations described in a few lines of text, for the animation tool, tests
// and fuzz seeds. One statement per line, '#' starts a comment; numbers are
// written the C way ("0.5", "-1e-3"), whatever the locale:
//   name NAME                  the animation's name (none: empty, so a load
//                              names it after its file)
//   length SECONDS             flags N        the length and the flag word
//   value NAME KIND TYPE [additive]
//                              starts a keyframed value driving NAME (in
//                              double quotes when it has spaces), of kind
//                              KIND (0 to 255) and value type TYPE: float,
//                              int, bool, Vector3, Quaternion, Transform,
//                              Color, String or PhonemeKey
//   key TIME TANGENT VALUE...  a key of the value described last, in time
//                              order; TANGENT is unknown, stepped, knot,
//                              smooth or flat; VALUE is as many words as the
//                              type has parts (bool: true or false; Transform:
//                              the rotation's four, then the position's three;
//                              PhonemeKey: the phoneme, then its fade-in,
//                              hold, fade-out and contribution)
// Appends to the animation; false with `error` naming the line otherwise.
bool BuildAnimationFromText(const std::string& text, Animation& animation, std::string& error);

// The value a description is adding keys to: what "value" starts and "key"
// continues.
struct AnimationTextValue {
    AnimationValueInterfaceBase* mpValue = nullptr;
    bool (*mAddKey)(AnimationValueInterfaceBase* value, float time, int tangent, std::istringstream& words) = nullptr;
};

// One "value" or "key" statement (as above) into `animation`, for the
// descriptions of resources that hold animations (a chore's control curves);
// false for a bad statement or another verb.
bool ReadAnimationValueStatement(const std::string& verb, std::istringstream& words, Animation& animation,
                                 AnimationTextValue& current);
