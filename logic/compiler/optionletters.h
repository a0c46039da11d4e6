// The compiler's option letters: which letters each compiler version takes,
// the letter string the options dialog writes, and the menu caption that
// shows it.
#pragma once

#include <string>

namespace optionletters {

// Every letter the dialog offers, in the order its boxes are laid out.
inline constexpr char allLetters[] = "cdwfkvy";

// The letters offered for one version, in the order they are written out;
// "y" belongs to both versions.
std::string lettersOfVersion(int version);
bool offeredFor(char letter, int version);

// True when the letter occurs anywhere in the letters, letter case ignored.
bool occursIn(char letter, const std::string& letters);

// The letter string written for a version from the checked letters (any
// order, any case, repetitions and strangers ignored): version 1 writes k and
// v, any other version c, d, w and f, and both end with y.
std::string buildLetters(int version, const std::string& checked);

// The caption of the options menu item: "&options", and the letters after a
// blank when there are any.
std::string optionsCaption(const std::string& letters);

} // namespace optionletters
