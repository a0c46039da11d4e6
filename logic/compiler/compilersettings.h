// What the settings keep for the compiler: its directory ("exefiles"), the
// option letters ("compileoptions") and the compiler version ("compilerversion").
#pragma once

#include <string>

struct CompilerSettings {
    // Ends in a separator; empty leaves the compiler to the system's search path.
    std::string directory;
    std::string letters;
    // 1 or 2; anything else is asked for again before a compile.
    int version = 2;
};
