// What the editor tells about a script while it is edited: the problems the
// declaration scanner finds (IDs shared by two names, include files that are
// not there, constants declared twice) placed at their tokens, where a name
// is declared, and what it is.
#pragma once

#include "logic/analysis/scanner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace live {

// A range of the text, and what is wrong there.
struct Problem {
    int64_t start = 0;
    int64_t length = 0;
    std::string message;
    bool operator==(const Problem& other) const {
        return start == other.start && length == other.length && message == other.message;
    }
};

// Where the token whose normalised form is `name` stands in `line` (text
// before a "#" only): its first byte and length, blanks around it left out.
std::optional<std::pair<int64_t, int64_t>> findNameToken(std::string_view line,
                                                         const std::string& name);

// The problems of a CR LF text, in text order. `files` finds and reads the
// include files; it is never to ask the user, and a name it cannot find is a
// missing include. `scanned`, when given, receives the scanner's lists.
std::vector<Problem> findProblems(std::string_view text, const IncludeSearch& search,
                                  IncludeFileAccess& files, DeclarationLists* scanned = nullptr);

// Where a name is declared: the file (empty for the text itself), the
// 0-based line, and the token's byte range in that line.
struct Declaration {
    std::string path;
    int line = 0;
    int64_t column = 0;
    int64_t length = 0;
};

// The declaration of `name` (normalised) in the text, else in its include
// files in the order the scanner reads them.
std::optional<Declaration> findDeclaration(const std::string& name, std::string_view text,
                                           const IncludeSearch& search, IncludeFileAccess& files);

// The include files the lists name that `files` finds, in scan order, by
// the scanner's search.
std::vector<std::string> includePaths(const DeclarationLists& lists, const IncludeSearch& search,
                                      IncludeFileAccess& files);
// The declaration of `name` in the lines of one file (its includes not followed).
std::optional<Declaration> declarationIn(const std::string& name, const LineViews& lines,
                                         const std::string& path);
// The line of a declaration in the scanned text itself, -1 when it has none.
int declaredLine(const DeclarationLists& lists, const std::string& name);

// What a declared name is, one line for a tooltip: "global variable, ID 1",
// "constant = 10", "script (who, where)", "script ID 7"; empty when the lists
// hold no such name.
std::string describeName(const DeclarationLists& lists, const std::string& name);

} // namespace live
