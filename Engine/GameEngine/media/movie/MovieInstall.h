#pragma once

class LibraryInstall;

// The movie player's part of the media library's install: the module row
// and the movies behind the cache's and the shell's MovieSeam.
void RegisterMovieTypes();
void InstallMovies(LibraryInstall& install);
