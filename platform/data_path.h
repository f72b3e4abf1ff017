// Where the program finds the files it ships with (the help file, the syntax folder): beside
// the program in a build folder, or in the data folder of the prefix it is installed under.
// No Qt; the only I/O is the existence check.
#pragma once

#include <string>
#include <string_view>

// programFolder/name when that exists (a build folder), else programFolder/dataFromProgram/name
// (dataFromProgram is the installed data folder relative to the program's, such as
// "../share/ramulix"), lexically normalised. The installed place is returned even when it does
// not exist either, so that a missing file is reported where it was expected.
std::string FindDataPath(std::string_view programFolder, std::string_view dataFromProgram,
                         std::string_view name);
