#include "logic/compiler/optionletters.h"

#include "logic/text/textutil.h"

namespace optionletters {

std::string lettersOfVersion(int version) {
    return version == 1 ? "kvy" : "cdwfy";
}

bool offeredFor(char letter, int version) {
    return lettersOfVersion(version).find(letter) != std::string::npos;
}

bool occursIn(char letter, const std::string& letters) {
    return textutil::asciiLower(letters).find(letter) != std::string::npos;
}

std::string buildLetters(int version, const std::string& checked) {
    std::string letters;
    for (char letter : lettersOfVersion(version))
        if (occursIn(letter, checked))
            letters += letter;
    return letters;
}

std::string optionsCaption(const std::string& letters) {
    return letters.empty() ? std::string("&options") : "&options " + letters;
}

} // namespace optionletters
