#include "logic/analysis/liveproblems.h"

#include "logic/analysis/tokenreader.h"
#include "logic/text/lines.h"
#include "logic/text/textutil.h"

#include <algorithm>
#include <map>

namespace live {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Includes found by the scan that the files could not find.
class QuietFiles : public IncludeFileAccess {
public:
    explicit QuietFiles(IncludeFileAccess& files) : m_files(files) {}
    std::string findFile(const std::string& directory, const std::string& name) override {
        return m_files.findFile(directory, name);
    }
    bool readLines(const std::string& path, LineViews& lines, std::string& reason) override {
        return m_files.readLines(path, lines, reason);
    }
    std::string askDirectory(const std::string& name) override {
        missing.push_back(name);
        return {};
    }
    void reportReadFailure(const std::string& path, const std::string& reason) override {
        unreadable = unreadableIncludeMessage(path, reason);
    }
    void includesDone() override { m_files.includesDone(); }

    std::vector<std::string> missing;
    std::string unreadable;

private:
    IncludeFileAccess& m_files;
};

// Reads only the file it is given: its includes are not followed.
class NoIncludes : public IncludeFileAccess {
public:
    std::string findFile(const std::string&, const std::string&) override { return {}; }
    bool readLines(const std::string&, LineViews&, std::string&) override { return false; }
    std::string askDirectory(const std::string&) override { return {}; }
    void reportReadFailure(const std::string&, const std::string&) override {}
};

std::vector<std::string> splitNames(const std::string& names) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from <= names.size()) {
        size_t comma = names.find(',', from);
        if (comma == std::string::npos)
            comma = names.size();
        if (comma > from)
            out.push_back(names.substr(from, comma - from));
        from = comma + 1;
    }
    return out;
}

} // namespace

int declaredLine(const DeclarationLists& lists, const std::string& name) {
    const int index = lists.atline.indexOf(name);
    if (index < 0)
        return -1;
    const std::string& line = lists.atline.at(index);
    return textutil::numberof(line.substr(line.find('=') + 1));
}

namespace {

// The first token of a line, normalised.
std::string firstToken(std::string_view line) {
    return normalisedToken(gettoken(std::string(tokenreader::commentCut(line)), 0).token);
}

} // namespace

std::optional<std::pair<int64_t, int64_t>> findNameToken(std::string_view line,
                                                         const std::string& name) {
    const std::string_view cut = tokenreader::commentCut(line);
    const int64_t length = int64_t(cut.size());
    for (int64_t column = 1; column <= length; ++column) {
        int64_t start = 0, end = 0;
        tokenreader::tokenSpan(cut, column, start, end);
        if (start < 1 || end < start)
            continue;
        int64_t first = start - 1, last = end; // [first, last)
        while (first < last && isBlank(cut[size_t(first)]))
            ++first;
        while (last > first && isBlank(cut[size_t(last - 1)]))
            --last;
        if (last > first &&
            normalisedToken(std::string(cut.substr(size_t(first), size_t(last - first)))) == name)
            return std::make_pair(first, last - first);
        column = std::max(column, end);
    }
    return std::nullopt;
}

std::vector<Problem> findProblems(std::string_view text, const IncludeSearch& search,
                                  IncludeFileAccess& files, DeclarationLists* scanned) {
    const LineViews lines = splitLineViews(text);
    DeclarationLists lists;
    QuietFiles quiet(files);
    DeclarationScanner scanner(lists, search, quiet);
    scanner.setReadAhead(0, 1024);
    scanner.parseall(lines, false, false);

    std::vector<Problem> problems;
    auto lineStart = [&](int line) { return int64_t(lines[size_t(line)].data() - text.data()); };
    // A problem at the token `name` on `line`; nothing when the token is not there.
    auto at = [&](int line, const std::string& name, std::string message) {
        if (line < 0 || size_t(line) >= lines.size())
            return;
        if (const auto token = findNameToken(lines[size_t(line)], name))
            problems.push_back({lineStart(line) + token->first, token->second, std::move(message)});
    };

    for (const std::string& shared : sharedIdLines(lists)) {
        // "global ID=a,b" or "script ID=a,b".
        const size_t space = shared.find(' ');
        const size_t equals = shared.find('=');
        const std::string kind = shared.substr(0, space);
        const std::string id = shared.substr(space + 1, equals - space - 1);
        const std::vector<std::string> names = splitNames(shared.substr(equals + 1));
        for (const std::string& name : names) {
            std::string others;
            for (const std::string& other : names)
                if (other != name)
                    others += (others.empty() ? "" : ", ") + other;
            at(declaredLine(lists, name), name,
               (kind == "global" ? "global ID " : "script ID ") + id + " is shared with " + others);
        }
    }

    // Constants: one line per declaration, so a name seen twice was declared twice.
    std::map<std::string, int> constantCount;
    for (const std::string& line : lists.constants.lines())
        ++constantCount[line.substr(0, line.find('='))];
    for (const auto& [name, count] : constantCount)
        if (count > 1)
            at(declaredLine(lists, name), name, "constant " + name + " is declared more than once");

    // Includes that are not there, at their include lines.
    for (const std::string& name : quiet.missing)
        for (size_t line = 0; line < lines.size(); ++line)
            if (firstToken(lines[line]) == "include") {
                const size_t before = problems.size();
                at(int(line), name, "include file " + name + " not found");
                if (problems.size() > before)
                    break;
            }
    if (!quiet.unreadable.empty())
        for (size_t line = 0; line < lines.size(); ++line)
            if (firstToken(lines[line]) == "include") {
                const int64_t start = lineStart(int(line));
                problems.push_back({start, int64_t(tokenreader::commentCut(lines[line]).size()),
                                    quiet.unreadable});
                break;
            }

    std::sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
        return a.start < b.start || (a.start == b.start && a.message < b.message);
    });
    if (scanned)
        *scanned = std::move(lists);
    return problems;
}

std::vector<std::string> includePaths(const DeclarationLists& lists, const IncludeSearch& search,
                                      IncludeFileAccess& files) {
    std::vector<std::string> paths;
    for (const std::string& include : lists.includes.lines()) {
        const std::string file = include.substr(0, include.find('='));
        std::string path = files.findFile({}, file);
        if (path.empty())
            path = files.findFile(search.documentDirectory, file);
        if (path.empty())
            path = files.findFile(search.includeDirectory, file);
        if (!path.empty())
            paths.push_back(path);
    }
    return paths;
}

std::optional<Declaration> declarationIn(const std::string& name, const LineViews& lines,
                                         const std::string& path) {
    DeclarationLists own;
    NoIncludes none;
    DeclarationScanner scanner(own, {}, none);
    scanner.setReadAhead(0, 1024);
    const std::string lower = textutil::asciiLower(path);
    const std::string stdcmds = "stdcmds.vgd";
    const bool definitionsOnly =
        lower.size() >= stdcmds.size() &&
        lower.compare(lower.size() - stdcmds.size(), stdcmds.size(), stdcmds) == 0;
    scanner.parseall(lines, false, definitionsOnly);
    const int line = declaredLine(own, name);
    if (line < 0 || size_t(line) >= lines.size())
        return std::nullopt;
    const auto token = findNameToken(lines[size_t(line)], name);
    if (!token)
        return std::nullopt;
    return Declaration{path, line, token->first, token->second};
}

std::optional<Declaration> findDeclaration(const std::string& name, std::string_view text,
                                           const IncludeSearch& search, IncludeFileAccess& files) {
    if (name.empty())
        return std::nullopt;
    const LineViews lines = splitLineViews(text);
    if (auto here = declarationIn(name, lines, {}))
        return here;
    DeclarationLists lists;
    QuietFiles quiet(files);
    {
        DeclarationScanner scanner(lists, search, quiet);
        scanner.setReadAhead(0, 1024);
        scanner.parseall(lines, false, false);
    }
    for (const std::string& path : includePaths(lists, search, files)) {
        LineViews included;
        std::string reason;
        if (!files.readLines(path, included, reason))
            continue;
        if (auto there = declarationIn(name, included, path)) {
            files.includesDone();
            return there;
        }
    }
    files.includesDone();
    return std::nullopt;
}

std::string describeName(const DeclarationLists& lists, const std::string& name) {
    if (name.empty())
        return {};
    auto strip = [](std::string value) {
        return textutil::stripchar(textutil::stripchar(value, '('), ')');
    };
    const std::string wrapped = "(" + name + ")";
    auto idOf = [&](const NameValueList& list) -> std::string {
        for (const std::string& line : list.lines()) {
            const size_t equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            for (const std::string& entry : splitNames(line.substr(equals + 1)))
                if (entry == wrapped)
                    return line.substr(0, equals);
        }
        return {};
    };
    for (const std::string& line : lists.constants.lines())
        if (line.compare(0, name.size() + 1, name + "=") == 0)
            return "constant " + name + " = " + line.substr(name.size() + 1);
    const std::string global = idOf(lists.globals);
    if (!global.empty())
        return "global variable " + name + ", ID " + global;
    const int script = lists.scripts.indexOf(name);
    const std::string defined = idOf(lists.defines);
    if (script >= 0 || !defined.empty()) {
        std::string text = "script " + name;
        if (!defined.empty())
            text += ", ID " + defined;
        if (script >= 0) {
            const std::string& line = lists.scripts.at(script);
            std::string params;
            for (const std::string& param : splitNames(strip(line.substr(line.find('=') + 1))))
                params += (params.empty() ? "" : ", ") + param;
            if (!params.empty())
                text += " (" + params + ")";
        }
        return text;
    }
    return {};
}

} // namespace live
