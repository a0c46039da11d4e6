// The declaration scanner on any bytes: it finishes, every include is read at
// most once, the names it files are normalised, reading tokens ahead on a
// worker changes nothing, and its quick token walk reads the same tokens as
// the token reader does step by step.
#include "logic/analysis/scanner.h"
#include "logic/analysis/tokenreader.h"
#include "logic/text/lines.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Every include file exists and holds the fuzz input itself.
class SelfIncludes : public IncludeFileAccess {
public:
    explicit SelfIncludes(const LineViews& lines) : m_lines(lines) {}
    std::string findFile(const std::string& directory, const std::string& name) override {
        return directory.empty() ? name : std::string();
    }
    bool readLines(const std::string& path, LineViews& lines, std::string&) override {
        if (!m_read.insert(path).second)
            std::abort();
        lines = m_lines;
        return true;
    }
    std::string askDirectory(const std::string&) override { return {}; }
    void reportReadFailure(const std::string&, const std::string&) override { std::abort(); }

private:
    const LineViews& m_lines;
    std::set<std::string> m_read;
};

std::vector<std::string> walkWithGettoken(const std::string& line) {
    std::vector<std::string> slow;
    int column = 0;
    while (column <= int(line.size())) {
        const TokenAt at = gettoken(line, column);
        const std::string token = normalisedToken(at.token);
        if (at.tokenend + 1 > column)
            column = at.tokenend + 1;
        if (token.empty())
            ++column;
        else
            slow.push_back(token);
    }
    return slow;
}

void checkWalk(const std::string& text) {
    const std::string line(tokenreader::commentCut(text));
    std::vector<std::string> fast;
    std::string buffer;
    tokenreader::walkTokens(line, buffer,
                            [&](std::string_view token) { fast.emplace_back(token); });
    if (fast != walkWithGettoken(line))
        std::abort();
    // Parentheses read as words: the same as walking the line with them written out.
    std::string written;
    for (const char c : line)
        written += c == '('   ? std::string(",begin,")
                   : c == ')' ? std::string(",end,")
                              : std::string(1, c);
    std::vector<std::string> script;
    tokenreader::walkScriptTokens(line, buffer,
                                  [&](std::string_view token) { script.emplace_back(token); });
    if (script != walkWithGettoken(written))
        std::abort();
}

void checkNames(const NameValueList& list) {
    for (const std::string& line : list.lines()) {
        const std::string name = line.substr(0, line.find('='));
        if (line.find('=') == std::string::npos ||
            name.find_first_of(" \t,()ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const LineViews lines = splitLineViews(text);
    for (const std::string_view line : lines)
        if (line.size() < 256)
            checkWalk(std::string(line));
    DeclarationLists lists;
    const IncludeSearch search;
    SelfIncludes files(lines);
    DeclarationScanner scanner(lists, search, files);
    scanner.setReadAhead(0, 1);
    scanner.parseall(lines, false, false);
    // Tokens read ahead by a worker, two lines at a time, give the same lists.
    DeclarationLists ahead;
    SelfIncludes aheadFiles(lines);
    DeclarationScanner aheadScanner(ahead, search, aheadFiles);
    aheadScanner.setReadAhead(1, 2);
    aheadScanner.parseall(lines, false, false);
    for (const auto member :
         {&DeclarationLists::scripts, &DeclarationLists::defines, &DeclarationLists::globals,
          &DeclarationLists::constants, &DeclarationLists::variables, &DeclarationLists::includes,
          &DeclarationLists::atline})
        if (!(lists.*member == ahead.*member))
            std::abort();
    for (const NameValueList* list : {&lists.scripts, &lists.defines, &lists.globals,
                                      &lists.constants, &lists.includes, &lists.atline})
        checkNames(*list);
    return 0;
}
