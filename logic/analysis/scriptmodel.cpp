#include "logic/analysis/scriptmodel.h"

#include "logic/analysis/tokenreader.h"
#include "logic/help/helpsections.h"
#include "logic/text/textutil.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace scriptmodel {

namespace {

constexpr std::string_view kGlobalVariable = "globalvariable";
constexpr std::string_view kDefineConstant = "defineconstant";
constexpr std::string_view kDefineScript = "definescript";
constexpr std::string_view kVariable = "variable";
constexpr std::string_view kInclude = "include";
constexpr std::string_view kScript = "script";
constexpr std::string_view kBegin = "begin";
constexpr std::string_view kEnd = "end";

enum class State {
    idle,
    keyword,
    globalid,
    globalname,
    constvalue,
    constname,
    includename,
    defineid,
    definename,
    defineargs,
    defaultskip,
    scriptname,
    scriptparams,
    localnames,
};

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string symbolKey(Symbol::Category category, std::string_view name, int scope) {
    switch (category) {
    case Symbol::Category::script:
        return "s:" + std::string(name);
    case Symbol::Category::global:
        return "g:" + std::string(name);
    case Symbol::Category::constant:
        return "c:" + std::string(name);
    case Symbol::Category::local:
        break;
    }
    return "l:" + std::to_string(scope) + ":" + std::string(name);
}

Symbol::Category categoryOf(DeclarationKind kind) {
    switch (kind) {
    case DeclarationKind::script:
    case DeclarationKind::scriptDefinition:
        return Symbol::Category::script;
    case DeclarationKind::global:
        return Symbol::Category::global;
    case DeclarationKind::constant:
        return Symbol::Category::constant;
    case DeclarationKind::parameter:
    case DeclarationKind::local:
        break;
    }
    return Symbol::Category::local;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isKeyword(std::string_view name) {
    for (const std::string_view word : {kGlobalVariable, kDefineConstant, kDefineScript, kVariable,
                                        kInclude, kScript, kBegin, kEnd})
        if (name == word)
            return true;
    return false;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty())
            out += separator;
        out += part;
    }
    return out;
}

} // namespace

const char* kindName(DeclarationKind kind) {
    switch (kind) {
    case DeclarationKind::script:
        return "script";
    case DeclarationKind::scriptDefinition:
        return "script definition";
    case DeclarationKind::global:
        return "global variable";
    case DeclarationKind::constant:
        return "constant";
    case DeclarationKind::parameter:
        return "parameter";
    case DeclarationKind::local:
        break;
    }
    return "local variable";
}

std::string_view File::line(int index) const {
    if (index < 0 || index >= lineCount())
        return {};
    const size_t start = lineStarts[size_t(index)];
    size_t end = index + 1 < lineCount() ? lineStarts[size_t(index) + 1] : text.size();
    while (end > start && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    return std::string_view(text).substr(start, end - start);
}

// Reads the files in two passes over the same reading of the tokens: the
// first collects the declarations, the second, with every declaration of
// every file known, finds the uses of the names.
struct ScriptModel::Builder {
    ScriptModel& model;
    const bool* cancelled;
    const std::atomic<bool>* atomicCancelled;
    // Per file: its first declaration and the parameter counts of its script
    // definitions, so that the second pass reads exactly as the first did.
    std::vector<size_t> firstDeclaration;
    std::vector<std::vector<int32_t>> skipCounts;
    struct Include {
        std::string name;
        Location at;
    };
    std::vector<Include> includes;
    std::unordered_set<std::string> includeNames;
    std::unordered_map<std::string, std::string> firstConstantValue;

    bool stopped() const {
        return (cancelled && *cancelled) ||
               (atomicCancelled && atomicCancelled->load(std::memory_order_relaxed));
    }

    void addFile(std::string path, std::string text, bool definitionsOnly) {
        File file;
        file.path = std::move(path);
        file.text = std::move(text);
        file.lineStarts = scriptmodel::lineStarts(file.text);
        file.definitionsOnly = definitionsOnly;
        model.m_files.push_back(std::move(file));
        firstDeclaration.push_back(model.m_declarations.size());
        skipCounts.emplace_back();
    }

    // For the uses, once the symbols are linked: the script, global and
    // constant of each name (views into the symbols' names), and the locals
    // of the script last looked in.
    struct NameSymbols {
        int script = -1;
        int global = -1;
        int constant = -1;
    };
    std::unordered_map<std::string_view, NameSymbols> names;
    int localsScope = -1;
    std::vector<std::pair<std::string_view, int>> locals;

    void indexNames() {
        for (size_t i = 0; i < model.m_symbols.size(); ++i) {
            const Symbol& symbol = model.m_symbols[i];
            if (symbol.category == Symbol::Category::local)
                continue;
            NameSymbols& entry = names[symbol.name];
            (symbol.category == Symbol::Category::script   ? entry.script
             : symbol.category == Symbol::Category::global ? entry.global
                                                           : entry.constant) = int(i);
        }
    }

    // A script's parameters and locals are declared after its header and
    // before the next one of its file.
    void collectLocals(int scope) {
        localsScope = scope;
        locals.clear();
        const auto& declarations = model.m_declarations;
        const int file = declarations[size_t(scope)].at.file;
        for (size_t j = size_t(scope) + 1;
             j < declarations.size() && declarations[j].at.file == file &&
             declarations[j].kind != DeclarationKind::script;
             ++j)
            if (declarations[j].scope == scope)
                locals.emplace_back(declarations[j].name, declarations[j].symbol);
    }

    int lookUp(std::string_view name, int scope) {
        if (scope >= 0) {
            if (scope != localsScope)
                collectLocals(scope);
            for (const auto& [local, symbol] : locals)
                if (local == name)
                    return symbol;
        }
        const auto it = names.find(name);
        if (it == names.end())
            return -1;
        const NameSymbols& entry = it->second;
        return entry.script >= 0 ? entry.script : entry.global >= 0 ? entry.global : entry.constant;
    }

    void walkFile(int fileIndex, bool resolving);
    void linkSymbols();
    void findProblems();
};

void ScriptModel::Builder::walkFile(int fileIndex, bool resolving) {
    File& file = model.m_files[size_t(fileIndex)];
    const bool definitionsOnly = file.definitionsOnly;
    std::vector<int32_t>& counts = skipCounts[size_t(fileIndex)];
    size_t nextCount = 0;
    size_t nextDeclaration = firstDeclaration[size_t(fileIndex)];
    State state = State::idle;
    std::string pending;
    Location pendingAt;
    int currentScript = -1;
    int64_t skip = 0;
    int lineIndex = 0;
    std::string_view line;

    const auto declare = [&](DeclarationKind kind, std::string_view token, TokenRange range) {
        if (resolving) {
            const Declaration& d = model.m_declarations[nextDeclaration++];
            file.occurrences.push_back({range, d.symbol, true});
            return;
        }
        Declaration d;
        d.kind = kind;
        d.name = std::string(token);
        d.text = std::string(line.substr(size_t(range.column), size_t(range.length)));
        d.at = {fileIndex, range};
        if (kind == DeclarationKind::scriptDefinition || kind == DeclarationKind::global ||
            kind == DeclarationKind::constant) {
            d.idOrValue = pending;
            d.idAt = pendingAt;
        }
        if (kind == DeclarationKind::parameter || kind == DeclarationKind::local) {
            d.scope = currentScript;
            if (kind == DeclarationKind::parameter && currentScript >= 0)
                model.m_declarations[size_t(currentScript)].parameters.push_back(d.name);
        }
        if (kind == DeclarationKind::constant)
            firstConstantValue.emplace(d.name, pending);
        model.m_declarations.push_back(std::move(d));
        if (kind == DeclarationKind::script)
            currentScript = int(model.m_declarations.size()) - 1;
    };
    const auto use = [&](std::string_view token, TokenRange range) {
        if (!resolving || token == kBegin || token == kEnd)
            return;
        const int symbol = lookUp(token, currentScript);
        if (symbol >= 0)
            file.occurrences.push_back({range, symbol, false});
    };
    const auto step = [&](std::string_view token, TokenRange range) {
        const bool isEnd = token == kEnd;
        switch (state) {
        case State::idle:
            if (token == kGlobalVariable || token == kDefineConstant ||
                (!definitionsOnly && (token == kDefineScript || token == kVariable))) {
                pending = token;
                state = State::keyword;
            } else if (token == kInclude) {
                state = State::includename;
            } else if (!definitionsOnly && token == kScript) {
                state = State::scriptname;
            } else {
                use(token, range);
            }
            break;
        case State::keyword:
            if (token != kBegin) {
                state = State::idle;
                use(token, range);
            } else if (pending == kGlobalVariable) {
                state = State::globalid;
            } else if (pending == kDefineConstant) {
                state = State::constvalue;
            } else if (pending == kDefineScript) {
                state = State::defineid;
            } else {
                state = State::localnames;
            }
            break;
        case State::globalid:
        case State::constvalue:
        case State::defineid:
            if (isEnd) {
                state = State::idle;
                break;
            }
            use(token, range);
            pending = token;
            pendingAt = {fileIndex, range};
            state = state == State::globalid     ? State::globalname
                    : state == State::constvalue ? State::constname
                                                 : State::definename;
            break;
        case State::globalname:
            if (isEnd) {
                state = State::idle;
            } else {
                declare(DeclarationKind::global, token, range);
                state = State::globalid;
            }
            break;
        case State::constname:
            if (isEnd) {
                state = State::idle;
            } else {
                declare(DeclarationKind::constant, token, range);
                state = State::constvalue;
            }
            break;
        case State::includename:
            if (!resolving && includeNames.insert(std::string(token)).second)
                includes.push_back({std::string(token), {fileIndex, range}});
            state = State::idle;
            break;
        case State::definename:
            if (isEnd) {
                state = State::idle;
            } else {
                declare(DeclarationKind::scriptDefinition, token, range);
                state = State::defineargs;
            }
            break;
        case State::defineargs:
            if (isEnd) {
                state = State::idle;
                break;
            }
            use(token, range);
            if (resolving) {
                skip = nextCount < counts.size() ? counts[nextCount++] : 0;
            } else {
                int32_t count = 0;
                if (token != "0" && token != "none" && token != "zero") {
                    const auto constant = firstConstantValue.find(std::string(token));
                    count =
                        textutil::numberof(constant == firstConstantValue.end() ? std::string(token)
                                                                                : constant->second);
                }
                counts.push_back(count);
                skip = count;
            }
            state = skip >= 1 ? State::defaultskip : State::defineid;
            break;
        case State::defaultskip:
            if (isEnd) {
                state = State::idle;
            } else {
                use(token, range);
                if (--skip <= 0)
                    state = State::defineid;
            }
            break;
        case State::scriptname:
            if (resolving)
                currentScript = int(nextDeclaration);
            declare(DeclarationKind::script, token, range);
            state = State::scriptparams;
            break;
        case State::scriptparams:
            if (token == kBegin || isEnd)
                state = State::idle;
            else
                declare(DeclarationKind::parameter, token, range);
            break;
        case State::localnames:
            if (isEnd)
                state = State::idle;
            else
                declare(DeclarationKind::local, token, range);
            break;
        }
    };

    std::string scratch;
    for (lineIndex = 0; lineIndex < file.lineCount(); ++lineIndex) {
        if ((lineIndex & 4095) == 0 && stopped())
            return;
        line = file.line(lineIndex);
        tokenreader::walkScriptTokens(
            tokenreader::commentCut(line), scratch,
            [&](std::string_view token, int64_t first, int64_t last) {
                while (last > first && isBlank(line[size_t(last - 1)]))
                    --last;
                step(token, TokenRange{lineIndex, int(first - 1), int(last - first + 1)});
            });
    }
}

void ScriptModel::Builder::linkSymbols() {
    auto& declarations = model.m_declarations;
    for (size_t i = 0; i < declarations.size(); ++i) {
        Declaration& d = declarations[i];
        const Symbol::Category category = categoryOf(d.kind);
        const std::string key = symbolKey(category, d.name, d.scope);
        auto [it, added] = model.m_symbolIndex.emplace(key, int(model.m_symbols.size()));
        if (added) {
            Symbol symbol;
            symbol.category = category;
            symbol.name = d.name;
            symbol.scope = category == Symbol::Category::local ? d.scope : -1;
            model.m_symbols.push_back(std::move(symbol));
        }
        d.symbol = it->second;
        model.m_symbols[size_t(it->second)].declarations.push_back(int(i));
    }
    // A script runs to the line before the next header of its file.
    std::vector<int> lastScript(model.m_files.size(), -1);
    for (size_t i = 0; i < declarations.size(); ++i) {
        Declaration& d = declarations[i];
        if (d.kind != DeclarationKind::script)
            continue;
        const int file = d.at.file;
        d.lastLine = model.m_files[size_t(file)].lineCount() - 1;
        if (lastScript[size_t(file)] >= 0)
            declarations[size_t(lastScript[size_t(file)])].lastLine = std::max(
                declarations[size_t(lastScript[size_t(file)])].at.range.line, d.at.range.line - 1);
        lastScript[size_t(file)] = int(i);
    }
}

void ScriptModel::Builder::findProblems() {
    const auto& declarations = model.m_declarations;
    auto& out = model.m_diagnostics;
    const auto placeText = [&](const Declaration& d) {
        return d.text + " (" + baseName(model.m_files[size_t(d.at.file)].path) + " line " +
               std::to_string(d.at.range.line + 1) + ")";
    };
    // One problem at each declaration of a group, pointing at the others:
    // the first few of them, so that a script where thousands of names share
    // one ID costs what its size does rather than its square.
    const size_t kNamedOthers = 10;
    const auto report = [&](const std::vector<int>& group, Diagnostic::Severity severity,
                            const auto& message) {
        if (group.size() < 2)
            return;
        for (const int i : group) {
            Diagnostic diagnostic;
            diagnostic.at = declarations[size_t(i)].at;
            diagnostic.severity = severity;
            std::vector<std::string> others;
            for (const int j : group) {
                if (others.size() == kNamedOthers)
                    break;
                if (j == i)
                    continue;
                others.push_back(placeText(declarations[size_t(j)]));
                diagnostic.related.push_back(
                    {declarations[size_t(j)].at, message(declarations[size_t(j)], "")});
            }
            std::string list = joined(others, ", ");
            if (group.size() - 1 > others.size())
                list += " and " + std::to_string(group.size() - 1 - others.size()) + " more";
            diagnostic.message = message(declarations[size_t(i)], list);
            out.push_back(std::move(diagnostic));
        }
    };
    std::map<std::string, std::vector<int>> globalIds, definitionIds, constants, headers;
    for (size_t i = 0; i < declarations.size(); ++i) {
        const Declaration& d = declarations[i];
        if (d.kind == DeclarationKind::global)
            globalIds[d.idOrValue].push_back(int(i));
        else if (d.kind == DeclarationKind::scriptDefinition && d.idOrValue != "autonumber" &&
                 d.idOrValue != "-1")
            definitionIds[d.idOrValue].push_back(int(i));
        else if (d.kind == DeclarationKind::constant)
            constants[d.name].push_back(int(i));
        else if (d.kind == DeclarationKind::script)
            headers[d.name].push_back(int(i));
    }
    const auto sharedId = [](const char* what) {
        return [what](const Declaration& d, const std::string& others) {
            if (others.empty())
                return std::string(what) + " " + d.text + " has the ID " + d.idOrValue;
            return std::string(what) + " " + d.text + " shares its ID " + d.idOrValue + " with " +
                   others;
        };
    };
    const auto twice = [](const char* what) {
        return [what](const Declaration& d, const std::string& others) {
            if (others.empty())
                return std::string(what) + " " + d.text + " is declared here too";
            return std::string(what) + " " + d.text + " is declared more than once: also " + others;
        };
    };
    for (const auto& [id, group] : globalIds)
        report(group, Diagnostic::Severity::error, sharedId("Global variable"));
    for (const auto& [id, group] : definitionIds)
        report(group, Diagnostic::Severity::error, sharedId("Script definition"));
    for (const auto& [name, group] : constants)
        report(group, Diagnostic::Severity::warning, twice("Constant"));
    for (const auto& [name, group] : headers)
        report(group, Diagnostic::Severity::warning, twice("Script"));
}

void ScriptModel::build(const std::string& path, std::string text, const IncludeSearch& search,
                        SourceAccess& sources, const bool* cancelled) {
    buildAll(path, std::move(text), search, sources, cancelled, nullptr, {});
}

void ScriptModel::build(const std::string& path, std::string text, const IncludeSearch& search,
                        SourceAccess& sources, const std::atomic<bool>& cancelled,
                        const std::function<void(const ScriptModel&)>& problemsFound) {
    buildAll(path, std::move(text), search, sources, nullptr, &cancelled, problemsFound);
}

void ScriptModel::buildAll(const std::string& path, std::string text, const IncludeSearch& search,
                           SourceAccess& sources, const bool* cancelled,
                           const std::atomic<bool>* atomicCancelled,
                           const std::function<void(const ScriptModel&)>& problemsFound) {
    *this = ScriptModel();
    Builder builder{*this, cancelled, atomicCancelled, {}, {}, {}, {}, {}, {}, -1, {}};
    builder.addFile(path, std::move(text), false);
    builder.walkFile(0, false);
    // Includes found in include files are appended and read after the
    // earlier ones, as the scanner reads them.
    for (size_t i = 0; i < builder.includes.size() && !builder.stopped(); ++i) {
        const Builder::Include include = builder.includes[i];
        std::string found = sources.findFile({}, include.name);
        if (found.empty())
            found = sources.findFile(search.documentDirectory, include.name);
        if (found.empty())
            found = sources.findFile(search.includeDirectory, include.name);
        if (found.empty()) {
            m_diagnostics.push_back({include.at,
                                     Diagnostic::Severity::error,
                                     "Include file not found: " + include.name,
                                     {}});
            continue;
        }
        if (fileIndex(found) >= 0)
            continue;
        std::string content, reason;
        if (!sources.readFile(found, content, reason)) {
            m_diagnostics.push_back({include.at,
                                     Diagnostic::Severity::error,
                                     unreadableIncludeMessage(found, reason),
                                     {}});
            continue;
        }
        const bool definitionsOnly = [&] {
            const std::string lower = textutil::asciiLower(found);
            const std::string_view tail = "stdcmds.vgd";
            return lower.size() >= tail.size() &&
                   lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
        }();
        builder.addFile(found, std::move(content), definitionsOnly);
        m_fileIndex.emplace(found, int(m_files.size()) - 1);
        builder.walkFile(int(m_files.size()) - 1, false);
    }
    m_fileIndex.emplace(path, 0);
    builder.findProblems();
    if (problemsFound && !builder.stopped())
        problemsFound(*this);
    builder.linkSymbols();
    builder.indexNames();
    for (size_t f = 0; f < m_files.size() && !builder.stopped(); ++f)
        builder.walkFile(int(f), true);
}

int ScriptModel::fileIndex(const std::string& path) const {
    const auto it = m_fileIndex.find(path);
    if (it != m_fileIndex.end())
        return it->second;
    return !m_files.empty() && m_files[0].path == path ? 0 : -1;
}

const Occurrence* ScriptModel::occurrenceAt(int file, int line, int column) const {
    if (file < 0 || file >= int(m_files.size()))
        return nullptr;
    const std::vector<Occurrence>& list = m_files[size_t(file)].occurrences;
    // The last occurrence that starts at or before the position.
    auto it = std::upper_bound(list.begin(), list.end(), std::make_pair(line, column),
                               [](const std::pair<int, int>& at, const Occurrence& o) {
                                   return at < std::make_pair(o.range.line, o.range.column);
                               });
    if (it == list.begin())
        return nullptr;
    --it;
    return it->range.contains(line, column) ? &*it : nullptr;
}

int ScriptModel::symbolAt(int file, int line, int column) const {
    const Occurrence* occurrence = occurrenceAt(file, line, column);
    return occurrence ? occurrence->symbol : -1;
}

std::vector<Location> ScriptModel::definition(int file, int line, int column) const {
    std::vector<Location> out;
    const int symbol = symbolAt(file, line, column);
    if (symbol < 0)
        return out;
    const Symbol& s = m_symbols[size_t(symbol)];
    for (const int i : s.declarations)
        if (m_declarations[size_t(i)].kind == DeclarationKind::script)
            out.push_back(m_declarations[size_t(i)].at);
    if (out.empty())
        for (const int i : s.declarations)
            out.push_back(m_declarations[size_t(i)].at);
    return out;
}

std::vector<Location> ScriptModel::references(int file, int line, int column,
                                              bool includeDeclarations) const {
    std::vector<Location> out;
    const int symbol = symbolAt(file, line, column);
    if (symbol < 0)
        return out;
    for (size_t f = 0; f < m_files.size(); ++f)
        for (const Occurrence& o : m_files[f].occurrences)
            if (o.symbol == symbol && (includeDeclarations || !o.declaration))
                out.push_back({int(f), o.range});
    return out;
}

std::vector<Occurrence> ScriptModel::highlights(int file, int line, int column) const {
    std::vector<Occurrence> out;
    const int symbol = symbolAt(file, line, column);
    if (symbol < 0)
        return out;
    for (const Occurrence& o : m_files[size_t(file)].occurrences)
        if (o.symbol == symbol)
            out.push_back(o);
    return out;
}

namespace {

// A name read from a parenthesis ("begin" once a declaration is left open)
// is written as one: renamed, the parentheses would be replaced.
bool isLanguageWord(const std::string& name) {
    return name == kBegin || name == kEnd;
}

} // namespace

bool ScriptModel::canRename(int file, int line, int column, TokenRange& range) const {
    const Occurrence* occurrence = occurrenceAt(file, line, column);
    if (!occurrence || isLanguageWord(m_symbols[size_t(occurrence->symbol)].name))
        return false;
    range = occurrence->range;
    return true;
}

RenameResult ScriptModel::rename(int file, int line, int column, const std::string& newName) const {
    RenameResult result;
    const int symbol = symbolAt(file, line, column);
    if (symbol < 0) {
        result.message = "There is no declared name here to rename.";
        return result;
    }
    if (isLanguageWord(m_symbols[size_t(symbol)].name)) {
        result.message = "\"" + m_symbols[size_t(symbol)].name +
                         "\" is a word of the language, also read from a parenthesis; it "
                         "cannot be renamed.";
        return result;
    }
    if (!isValidName(newName)) {
        result.message = "Cannot rename to \"" + newName +
                         "\": a name is one word without delimiters, \"#\" or line breaks, "
                         "and not one of the declaring words.";
        return result;
    }
    const Symbol& s = m_symbols[size_t(symbol)];
    const std::string name = normalisedToken(newName);
    int clash = -1;
    if (name != s.name) {
        const auto find = [&](const std::string& key) {
            const auto it = m_symbolIndex.find(key);
            return it == m_symbolIndex.end() ? -1 : it->second;
        };
        if (s.category == Symbol::Category::local)
            clash = find(symbolKey(Symbol::Category::local, name, s.scope));
        for (const Symbol::Category category :
             {Symbol::Category::script, Symbol::Category::global, Symbol::Category::constant})
            if (clash < 0)
                clash = find(symbolKey(category, name, -1));
        // A global name would be hidden by a local of the same name.
        for (size_t i = 0;
             clash < 0 && s.category != Symbol::Category::local && i < m_symbols.size(); ++i)
            if (m_symbols[i].category == Symbol::Category::local && m_symbols[i].name == name)
                clash = int(i);
    }
    if (clash >= 0) {
        const Declaration& d =
            m_declarations[size_t(m_symbols[size_t(clash)].declarations.front())];
        result.message = "Cannot rename to \"" + newName + "\": a " + kindName(d.kind) + " " +
                         d.text + " is already declared in " +
                         baseName(m_files[size_t(d.at.file)].path) + " at line " +
                         std::to_string(d.at.range.line + 1) + ".";
        return result;
    }
    for (size_t f = 0; f < m_files.size(); ++f)
        for (const Occurrence& o : m_files[f].occurrences)
            if (o.symbol == symbol)
                result.edits.push_back({int(f), o.range});
    result.ok = true;
    return result;
}

std::string ScriptModel::describe(const Declaration& d) const {
    std::string out = std::string(kindName(d.kind)) + " " + d.text;
    switch (d.kind) {
    case DeclarationKind::script: {
        std::vector<std::string> parameters;
        std::string id;
        const Symbol& s = m_symbols[size_t(d.symbol)];
        for (const int i : s.declarations) {
            const Declaration& other = m_declarations[size_t(i)];
            if (other.kind == DeclarationKind::scriptDefinition && id.empty())
                id = other.idOrValue;
        }
        for (const Declaration& p : m_declarations)
            if (p.kind == DeclarationKind::parameter && p.scope >= 0 &&
                &m_declarations[size_t(p.scope)] == &d)
                parameters.push_back(p.text);
        out += " (" + joined(parameters, ", ") + ")";
        if (!id.empty())
            out += ", ID " + id;
        break;
    }
    case DeclarationKind::scriptDefinition:
    case DeclarationKind::global:
        out += ", ID " + d.idOrValue;
        break;
    case DeclarationKind::constant:
        out += " = " + d.idOrValue;
        break;
    case DeclarationKind::parameter:
    case DeclarationKind::local:
        if (d.scope >= 0)
            out += " of script " + m_declarations[size_t(d.scope)].text;
        break;
    }
    return out;
}

std::string ScriptModel::describe(int file, int line, int column) const {
    const int symbol = symbolAt(file, line, column);
    if (symbol < 0)
        return {};
    const Symbol& s = m_symbols[size_t(symbol)];
    int chosen = s.declarations.front();
    for (const int i : s.declarations)
        if (m_declarations[size_t(i)].kind == DeclarationKind::script) {
            chosen = i;
            break;
        }
    const Declaration& d = m_declarations[size_t(chosen)];
    return describe(d) + " (" + baseName(m_files[size_t(d.at.file)].path) + " line " +
           std::to_string(d.at.range.line + 1) + ")";
}

std::string ScriptModel::tokenAt(int file, int line, int column) const {
    if (file < 0 || file >= int(m_files.size()))
        return {};
    const std::string text(m_files[size_t(file)].line(line));
    // The character under the position, as the caret after it reads it.
    const int at = column < int(text.size()) ? column + 1 : int(text.size());
    return normalisedToken(gettoken(text, at).token);
}

int ScriptModel::scopeAt(int file, int line) const {
    int scope = -1;
    for (size_t i = 0; i < m_declarations.size(); ++i) {
        const Declaration& d = m_declarations[i];
        if (d.kind == DeclarationKind::script && d.at.file == file && d.at.range.line <= line &&
            line <= d.lastLine)
            scope = int(i);
    }
    return scope;
}

std::vector<CompletionItem> ScriptModel::completions(int file, int line, int /*column*/,
                                                     std::string_view prefix) const {
    std::vector<CompletionItem> out;
    const std::string wanted = normalisedToken(std::string(prefix));
    const int scope = scopeAt(file, line);
    for (const Symbol& s : m_symbols) {
        if (s.category == Symbol::Category::local && s.scope != scope)
            continue;
        if (s.name.compare(0, wanted.size(), wanted) != 0)
            continue;
        int chosen = s.declarations.front();
        for (const int i : s.declarations)
            if (m_declarations[size_t(i)].kind == DeclarationKind::script)
                chosen = i;
        const Declaration& d = m_declarations[size_t(chosen)];
        CompletionItem item;
        item.label = d.text;
        item.detail = describe(d);
        switch (s.category) {
        case Symbol::Category::script:
            item.kind = CompletionItem::Kind::script;
            break;
        case Symbol::Category::global:
            item.kind = CompletionItem::Kind::global;
            break;
        case Symbol::Category::constant:
            item.kind = CompletionItem::Kind::constant;
            break;
        case Symbol::Category::local:
            item.kind = CompletionItem::Kind::variable;
            break;
        }
        out.push_back(std::move(item));
    }
    return out;
}

bool ScriptModel::signatureAt(int file, int line, int column, SignatureHelp& help) const {
    if (file < 0 || file >= int(m_files.size()))
        return false;
    const std::string_view text = m_files[size_t(file)].line(line);
    const std::string_view before =
        tokenreader::commentCut(text.substr(0, std::min(size_t(std::max(column, 0)), text.size())));
    if (before.size() < size_t(std::max(column, 0)))
        return false; // inside a comment
    int depth = 0;
    int commas = 0;
    int open = -1;
    for (int p = int(before.size()) - 1; p >= 0 && open < 0; --p) {
        const char c = before[size_t(p)];
        if (c == ')')
            ++depth;
        else if (c == '(' && depth > 0)
            --depth;
        else if (c == '(')
            open = p;
        else if (c == ',' && depth == 0)
            ++commas;
    }
    if (open < 0)
        return false;
    const std::string name = normalisedToken(gettoken(std::string(before), open).token);
    const auto it = m_symbolIndex.find(symbolKey(Symbol::Category::script, name, -1));
    if (it == m_symbolIndex.end())
        return false;
    for (const int i : m_symbols[size_t(it->second)].declarations) {
        const Declaration& d = m_declarations[size_t(i)];
        if (d.kind != DeclarationKind::script)
            continue;
        help = SignatureHelp();
        help.label = d.text + "(";
        bool first = true;
        for (const Declaration& p : m_declarations) {
            if (p.kind != DeclarationKind::parameter || p.scope != i)
                continue;
            if (!first)
                help.label += ", ";
            first = false;
            const int start = int(help.label.size());
            help.label += p.text;
            help.parameterOffsets.emplace_back(start, int(help.label.size()));
        }
        help.label += ")";
        help.activeParameter = commas;
        return true;
    }
    return false;
}

std::vector<size_t> lineStarts(std::string_view text) {
    std::vector<size_t> starts{0};
    const char* const data = text.data();
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c > '\r' || (c != '\r' && c != '\n'))
            continue;
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        starts.push_back(i + 1);
    }
    return starts;
}

std::string completionPrefix(std::string_view line, int column) {
    const std::string_view before =
        line.substr(0, std::min(line.size(), size_t(std::max(column, 0))));
    if (before.find('#') != std::string_view::npos)
        return {};
    // Back to the delimiter before the token; blanks inside it belong to it.
    size_t start = before.size();
    while (start > 0 && !tokenreader::isSingleDelimiter(before[start - 1]) &&
           !(before[start - 1] == '-' && start >= 2 && before[start - 2] == '-'))
        --start;
    while (start < before.size() && isBlank(before[start]))
        ++start;
    return std::string(before.substr(start));
}

std::vector<CompletionItem> referenceCompletions(const std::vector<std::string>& referenceLines) {
    std::vector<CompletionItem> out;
    std::unordered_set<std::string> seen;
    for (const std::string& name : helpsections::indexNames(referenceLines))
        if (!name.empty() && seen.insert(name).second)
            out.push_back({name, CompletionItem::Kind::command, "command"});
    return out;
}

std::string referenceMarkdown(const std::vector<std::string>& referenceLines,
                              const std::string& token) {
    if (token.empty())
        return {};
    const std::vector<std::string> lines = helpsections::itemLines(referenceLines, token);
    std::string out;
    bool inPre = false;
    for (const std::string& line : lines) {
        std::string text;
        for (size_t i = 0; i < line.size();) {
            if (line[i] == '<') {
                const size_t close = line.find('>', i);
                if (close == std::string::npos) {
                    text += line.substr(i);
                    break;
                }
                const std::string tag = textutil::asciiLower(line.substr(i + 1, close - i - 1));
                const std::string head = tag.substr(0, tag.find(' '));
                if (head == "pre") {
                    text += "\n```\n";
                    inPre = true;
                } else if (head == "/pre") {
                    text += "\n```\n";
                    inPre = false;
                } else if (head.size() == 2 && head[0] == 'h' && head[1] >= '1' && head[1] <= '6') {
                    text += "\n### ";
                } else if (head == "p" || head == "/p" || head == "br" || head == "li" ||
                           (head.size() == 3 && head[0] == '/' && head[1] == 'h')) {
                    text += "\n\n";
                } else if (head == "tt" || head == "/tt" || head == "code" || head == "/code") {
                    text += "`";
                }
                i = close + 1;
                continue;
            }
            if (line[i] == '&') {
                const size_t semi = line.find(';', i);
                const std::string entity =
                    semi == std::string::npos ? std::string() : line.substr(i, semi - i + 1);
                const char* plain = entity == "&lt;"     ? "<"
                                    : entity == "&gt;"   ? ">"
                                    : entity == "&amp;"  ? "&"
                                    : entity == "&quot;" ? "\""
                                    : entity == "&nbsp;" ? " "
                                                         : nullptr;
                if (plain) {
                    text += plain;
                    i = semi + 1;
                    continue;
                }
            }
            text += line[i++];
        }
        out += text;
        out += inPre ? "\n" : " ";
    }
    // Tidy the blank lines the tags left.
    std::string tidy;
    int newlines = 0;
    for (const char c : out) {
        if (c == '\n') {
            if (++newlines > 2)
                continue;
            while (!tidy.empty() && tidy.back() == ' ')
                tidy.pop_back();
        } else if (c == ' ' && newlines > 0) {
            continue;
        } else {
            newlines = 0;
        }
        tidy += c;
    }
    const size_t start = tidy.find_first_not_of("\n ");
    const size_t end = tidy.find_last_not_of("\n ");
    return start == std::string::npos ? std::string() : tidy.substr(start, end - start + 1);
}

bool isValidName(const std::string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (tokenreader::isSingleDelimiter(c) || c == '#' || c == '\r' || c == '\n' || c == '\0')
            return false;
        if (c == '-' && i + 1 < name.size() && name[i + 1] == '-')
            return false;
    }
    const std::string normalised = normalisedToken(name);
    return !normalised.empty() && !isKeyword(normalised);
}

} // namespace scriptmodel
