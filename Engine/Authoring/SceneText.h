#pragma once

#include <string>

#include "core/text/String.h"

class Scene;

// Scenes described in a few lines of text, for the scene tool, tests and
// sample content. One statement per line, '#' starts a comment:
//   name NAME                  the scene's name (its resource name)
//   hidden 0|1                 aftereffects 0|1
//   reference NAME             a referenced scene, by resource name
//   agent NAME                 starts a record; the lines below fill it
//   transient                  marks the record "Scene: Transient"
//   parent NAME                a property set the record's set inherits from
//   key TYPE VALUE KEY NAME    a value of a described type (its text form;
//                              sets, maps and DCArrays as lists, see
//                              NameListText.h); "VALUE" in double quotes may
//                              hold spaces
// Fills an empty scene; false with `error` naming the line otherwise.
bool BuildSceneFromText(const std::string& text, Scene& scene, std::string& error);

// Writes the scene through the engine's meta stream to `path` (an engine
// path through the file system). False when the file cannot be written.
bool WriteSceneFile(Scene& scene, const String& path);
