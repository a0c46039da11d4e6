// The compiler's command line, built from the document path, the compiler
// version and the option letters as they are stored.
#pragma once

#include <string>
#include <vector>

namespace commandline {

inline constexpr char compilerName[] = "VGCOMP.EXE";
inline constexpr char reportName[] = "vg_error.htm";

bool validCompilerVersion(int version);

// The file argument as written on a command line: for version 1 the short
// form of the path, unquoted; for version 2 the path between double quotes.
// Empty for any other version.
std::string fileArgument(int version, const std::string& path, const std::string& shortPath);

// "-z", the letters, one blank, the file argument.
std::string compilerParameters(const std::string& letters, const std::string& fileArgument);

// The same as an argument list for systems that start programs with one:
// "-z" with the letters, then the path itself (short form for version 1),
// without the command line's quotes. Empty for an invalid version.
std::vector<std::string> compilerArguments(int version, const std::string& letters,
                                           const std::string& path, const std::string& shortPath);

} // namespace commandline
