// The script model: one script and every file it includes, read with the
// declaration scanner's rules, with the place of every declaration and of
// every use of a declared name. It answers what an editor asks of a script:
// the problems its declarations prove, where a name is declared and used,
// renaming, completion, signature help and hover texts.
//
// Places are 0-based lines and 0-based byte columns of a file's text, with a
// length in bytes; a line ends at CR LF, a lone CR or a lone LF. Names are
// compared as the scanner compares them: A to Z lower-cased, blanks and tabs
// dropped.
#pragma once

#include "logic/analysis/scanner.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scriptmodel {

// A token's place in one file.
struct TokenRange {
    int line = 0;
    int column = 0; // byte offset in the line
    int length = 0; // bytes
    bool contains(int atLine, int atColumn) const {
        return atLine == line && atColumn >= column && atColumn <= column + length;
    }
    bool operator==(const TokenRange& o) const {
        return line == o.line && column == o.column && length == o.length;
    }
};

// A place in one of the model's files (an index into ScriptModel::files()).
struct Location {
    int file = 0;
    TokenRange range;
};

enum class DeclarationKind {
    script,           // script, name, params..., begin
    scriptDefinition, // define script (ID, name, count, defaults...)
    global,           // global variable (ID, name)
    constant,         // define constant (value, name)
    parameter,        // a parameter of a script header
    local,            // variable (name, ...) inside a script
};

// "script", "script definition", "global variable", "constant", "parameter",
// "local variable".
const char* kindName(DeclarationKind kind);

struct Declaration {
    DeclarationKind kind = DeclarationKind::script;
    std::string name; // normalised
    std::string text; // as written, without blanks around it
    Location at;      // the name token
    // The ID of a script definition or a global, the value of a constant.
    std::string idOrValue;
    Location idAt; // the ID's or value's token
    // A script's parameters (normalised).
    std::vector<std::string> parameters;
    // A parameter's or local's script (an index into declarations()), -1
    // outside every script.
    int scope = -1;
    // A script's last line: the line before the next script header of its
    // file, or the file's last line.
    int lastLine = 0;
    // The symbol it declares (an index into symbols()).
    int symbol = -1;
};

// What a name means: all declarations of one script name (headers and
// definitions), of one global, of one constant, or of one local or
// parameter of one script.
struct Symbol {
    enum class Category { script, global, constant, local };
    Category category = Category::script;
    std::string name;
    int scope = -1;                // a local's script declaration
    std::vector<int> declarations; // indexes into declarations(), in scan order
};

// A token that names a symbol, a declaration included.
struct Occurrence {
    TokenRange range;
    int symbol = -1;
    bool declaration = false;
};

struct File {
    std::string path;
    std::string text;
    std::vector<size_t> lineStarts;      // byte offset of every line
    std::vector<Occurrence> occurrences; // in text order
    bool definitionsOnly = false;        // stdcmds.vgd: globals and constants only
    int lineCount() const { return int(lineStarts.size()); }
    std::string_view line(int index) const; // without its line break
};

struct RelatedPlace {
    Location at;
    std::string message;
};

struct Diagnostic {
    enum class Severity { error = 1, warning = 2 };
    Location at;
    Severity severity = Severity::error;
    std::string message;
    std::vector<RelatedPlace> related;
};

// Where the model gets the text of include files: open documents or the disk.
class SourceAccess {
public:
    virtual ~SourceAccess() = default;
    // As IncludeFileAccess::findFile: the path of `name` in `directory` by
    // FixedNameSearch's rule, empty when there is none.
    virtual std::string findFile(const std::string& directory, const std::string& name) = 0;
    // The whole text of a file found; false with the reason.
    virtual bool readFile(const std::string& path, std::string& text, std::string& reason) = 0;
};

struct CompletionItem {
    enum class Kind { command, script, global, constant, variable };
    std::string label;
    Kind kind = Kind::command;
    std::string detail;
};

struct SignatureHelp {
    std::string label;                                 // "name(a, b)"
    std::vector<std::pair<int, int>> parameterOffsets; // byte offsets in label, [start, end)
    int activeParameter = 0;
};

struct RenameResult {
    bool ok = false;
    std::string message;         // why it was refused
    std::vector<Location> edits; // every token to replace with the new name
};

class ScriptModel {
public:
    ScriptModel() = default;

    // Reads the document `text` (kept by `path`, whose directory is
    // `search.documentDirectory`) and, as the scanner does, every include
    // in turn: the name as written, then the document's directory, then the
    // include directory. `cancelled`, when given, is polled now and then; a
    // build that sees it true stops and leaves the model partial.
    void build(const std::string& path, std::string text, const IncludeSearch& search,
               SourceAccess& sources, const bool* cancelled = nullptr);
    // The same, for a build in a thread of its own that another thread may
    // cancel. `problemsFound`, when given, is called as soon as the files,
    // declarations and diagnostics are complete, before the uses are
    // resolved: the problems need only the declarations.
    void build(const std::string& path, std::string text, const IncludeSearch& search,
               SourceAccess& sources, const std::atomic<bool>& cancelled,
               const std::function<void(const ScriptModel&)>& problemsFound = {});

    const std::vector<File>& files() const { return m_files; }
    const std::vector<Declaration>& declarations() const { return m_declarations; }
    const std::vector<Symbol>& symbols() const { return m_symbols; }
    const std::vector<Diagnostic>& diagnostics() const { return m_diagnostics; }
    // The file index of a path, -1 when the model does not hold it.
    int fileIndex(const std::string& path) const;

    // The occurrence at (line, column) of a file; a column just after a
    // token still counts. Null when there is none.
    const Occurrence* occurrenceAt(int file, int line, int column) const;
    // The declarations of the symbol under the position: script headers
    // before definitions (a script with a header gives only its headers).
    std::vector<Location> definition(int file, int line, int column) const;
    // Every occurrence of the symbol under the position, in all files;
    // without its declarations unless `includeDeclarations`.
    std::vector<Location> references(int file, int line, int column,
                                     bool includeDeclarations = true) const;
    // The occurrences in the same file, for highlighting.
    std::vector<Occurrence> highlights(int file, int line, int column) const;
    // Renames the symbol under the position to `newName`; refused with a
    // message when the position names no symbol, when the name is no single
    // token, or when it would collide with a name already declared.
    RenameResult rename(int file, int line, int column, const std::string& newName) const;
    // Whether the position names a symbol that can be renamed; its range.
    bool canRename(int file, int line, int column, TokenRange& range) const;

    // What a hover over the declared name shows ("global variable score, ID 1"),
    // empty when the position names none.
    std::string describe(int file, int line, int column) const;
    std::string describe(const Declaration& declaration) const;
    // The token at the position, normalised as F1 looks it up.
    std::string tokenAt(int file, int line, int column) const;

    // The declared names starting with `prefix` (letter case ignored): the
    // locals and parameters of the script around the position, and every
    // script, global and constant; each name once.
    std::vector<CompletionItem> completions(int file, int line, int column,
                                            std::string_view prefix) const;
    // The script whose arguments the position is in, on its line: "name(".
    bool signatureAt(int file, int line, int column, SignatureHelp& help) const;

private:
    struct Builder;
    void buildAll(const std::string& path, std::string text, const IncludeSearch& search,
                  SourceAccess& sources, const bool* cancelled,
                  const std::atomic<bool>* atomicCancelled,
                  const std::function<void(const ScriptModel&)>& problemsFound);
    int symbolAt(int file, int line, int column) const;
    int scopeAt(int file, int line) const;

    std::vector<File> m_files;
    std::vector<Declaration> m_declarations;
    std::vector<Symbol> m_symbols;
    std::vector<Diagnostic> m_diagnostics;
    // Symbols by "s:name", "g:name", "c:name" and "l:script:name".
    std::unordered_map<std::string, int> m_symbolIndex;
    std::unordered_map<std::string, int> m_fileIndex;
};

// The byte offset of every line of a text: a line ends at CR LF, a lone CR or
// a lone LF.
std::vector<size_t> lineStarts(std::string_view text);

// The token before byte `column` of a line up to the column, blanks inside
// it kept: the text completion matches names against. Empty in a comment.
std::string completionPrefix(std::string_view line, int column);

// The command reference's items for completion: every anchor's name.
std::vector<CompletionItem> referenceCompletions(const std::vector<std::string>& referenceLines);

// The reference's item for `token` (as F1 looks it up), as Markdown: empty
// when there is none.
std::string referenceMarkdown(const std::vector<std::string>& referenceLines,
                              const std::string& token);

// Whether `name` is one token that declares the same name when written
// back: not empty once normalised, no delimiter, no "#", no line break.
bool isValidName(const std::string& name);

} // namespace scriptmodel
