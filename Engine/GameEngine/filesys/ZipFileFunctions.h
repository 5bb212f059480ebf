#pragma once

#include <ioapi.h>

class FileSys_Directory;

// The file callbacks minizip reads zips through: every zip is an engine file,
// so a zip may lie in any mounted directory. With a holder the zip is opened
// by its bare name in that directory only, so two zips of the same name in
// different folders stay apart; without one, through the whole file system.
void FillZipFileFunctions(zlib_filefunc64_def* functions, FileSys_Directory* holder);
