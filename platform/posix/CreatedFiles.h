#pragma once

#include <sys/stat.h>

#include <string>

namespace posixfs {

// The files this process created. Widening a file's access for the other users of a shared
// directory is for files we made: a file someone else made, or one whose owner narrowed its
// mode on purpose, keeps the mode it has.
void NoteCreatedFile(const std::string& path);
bool IsCreatedFile(const struct stat& info);

}  // namespace posixfs
