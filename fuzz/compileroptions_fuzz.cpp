// The compiler's option letters and command line on any letters, version and
// path: the letter string the dialog writes follows its version's order and
// holds only checked letters of that version; the command line and the
// argument list carry the path unchanged.
#include "fuzzcheck.h"
#include "logic/compiler/commandline.h"
#include "logic/compiler/optionletters.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool holds(const std::string& text, char c) {
    return text.find(c) != std::string::npos;
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int version = int(data[0] % 5) - 1; // -1 to 3
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= rest.size() && parts.size() < 2; ++i)
        if (i == rest.size() || rest[i] == '\0') {
            parts.push_back(rest.substr(start, i - start));
            start = i + 1;
        }
    const std::string letters = parts[0];
    const std::string path = parts.size() > 1 ? parts[1] : std::string();
    const std::string shortPath = start < rest.size() ? rest.substr(start) : std::string();

    // The letters offered: y for both versions, k v for version 1, c d w f
    // for any other.
    const std::string offered = optionletters::lettersOfVersion(version);
    check(offered == (version == 1 ? "kvy" : "cdwfy"));
    for (char c : std::string(optionletters::allLetters))
        check(optionletters::offeredFor(c, version) == holds(offered, c));

    for (char c : std::string(optionletters::allLetters))
        check(optionletters::occursIn(c, letters) ==
              (holds(letters, c) || holds(letters, upper(c))));

    // The dialog's letter string: in the version's order, each checked and
    // offered letter once, lower case, and y last.
    const std::string built = optionletters::buildLetters(version, letters);
    size_t last = 0;
    for (char c : built) {
        const size_t at = offered.find(c);
        check(at != std::string::npos);
        check(at >= last);
        last = at + 1;
        check(optionletters::occursIn(c, letters));
    }
    for (char c : offered)
        check(holds(built, c) == optionletters::occursIn(c, letters));
    check(optionletters::buildLetters(version, built) == built);
    // Accepting the dialog again with what it wrote changes nothing, for the
    // other version too only the shared y survives.
    const int other = version == 1 ? 2 : 1;
    check(optionletters::buildLetters(other, built) == (holds(built, 'y') ? "y" : ""));

    const std::string caption = optionletters::optionsCaption(letters);
    check(caption == (letters.empty() ? std::string("&options") : "&options " + letters));

    // The file argument and the parameters, exactly as shown to the user.
    const std::string argument = commandline::fileArgument(version, path, shortPath);
    check(commandline::validCompilerVersion(version) == (version == 1 || version == 2));
    if (version == 1)
        check(argument == shortPath);
    else if (version == 2)
        check(argument == '"' + path + '"');
    else
        check(argument.empty());
    const std::string parameters = commandline::compilerParameters(letters, argument);
    check(parameters == "-z" + letters + " " + argument);
    if (!holds(letters, ' ')) {
        const size_t blank = parameters.find(' ');
        check(parameters.substr(2, blank - 2) == letters);
        check(parameters.substr(blank + 1) == argument);
    }

    // The argument list: the letters and the path itself, no quotes added,
    // whatever the path holds.
    const std::vector<std::string> arguments =
        commandline::compilerArguments(version, letters, path, shortPath);
    if (!commandline::validCompilerVersion(version)) {
        check(arguments.empty());
    } else {
        check(arguments.size() == 2);
        check(arguments[0] == "-z" + letters);
        check(arguments[1] == (version == 1 ? shortPath : path));
        if (version == 2)
            check(arguments[0] + " \"" + arguments[1] + "\"" == parameters);
    }
    return 0;
}
