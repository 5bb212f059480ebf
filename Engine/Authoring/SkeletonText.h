#pragma once

#include <string>

#include "core/text/String.h"

class Skeleton;

// Skeletons described in a few lines of text, for the skeleton tool, tests
// and fuzz seeds. One statement per line, '#' starts a comment; numbers are
// written the C way ("0.5", "-1e-3"), whatever the locale:
//   joint NAME [PARENT]        starts an entry; PARENT names an earlier joint
//                              (none: a root)
//   pos X Y Z                  rot X Y Z W          the local position and rotation
//   rest QX QY QZ QW TX TY TZ  the rest transform
//   globalscale X Y Z          localscale X Y Z     animscale X Y Z
//   group NAME WEIGHT          the joint's weight in a resource group
//   hinge X Y Z                a hinge about the axis (joints are ball joints
//                              otherwise)
//   range AXIS MIN MAX         the angle range of axis 0, 1 or 2
//   flags N                    the entry's flag word
// Appends to the skeleton; false with `error` naming the line otherwise.
bool BuildSkeletonFromText(const std::string& text, Skeleton& skeleton, std::string& error);
