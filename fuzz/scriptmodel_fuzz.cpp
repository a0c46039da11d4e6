// The script model on any bytes, the editor's questions at every name and at
// places anywhere: every place it answers with lies inside its file's line,
// and every use of a name, declarations and rename edits included, is written
// there as that name; a rename never rewrites anything else. Includes, however they nest or loop,
// are read once each.
//
// The input up to its first NUL is the document; the rest is the text of
// every include file.
#include "fuzzcheck.h"
#include "logic/analysis/scriptmodel.h"
#include "logic/analysis/tokenreader.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

namespace {

class SameIncludes : public scriptmodel::SourceAccess {
public:
    explicit SameIncludes(std::string text) : m_text(std::move(text)) {}
    std::string findFile(const std::string& directory, const std::string& name) override {
        return directory.empty() ? "inc/" + name : std::string();
    }
    bool readFile(const std::string& path, std::string& text, std::string&) override {
        check(m_read.insert(path).second);
        text = m_text;
        return true;
    }

private:
    std::string m_text;
    std::set<std::string> m_read;
};

// The text of a place, or nothing when it lies outside its file's line.
bool placeText(const scriptmodel::ScriptModel& model, const scriptmodel::Location& at,
               std::string& text) {
    if (at.file < 0 || at.file >= int(model.files().size()))
        return false;
    const scriptmodel::File& file = model.files()[size_t(at.file)];
    const scriptmodel::TokenRange& r = at.range;
    if (r.line < 0 || r.line >= file.lineCount() || r.column < 0 || r.length < 0)
        return false;
    const std::string_view line = file.line(r.line);
    if (size_t(r.column) + size_t(r.length) > line.size())
        return false;
    text = std::string(line.substr(size_t(r.column), size_t(r.length)));
    return true;
}

void checkUses(const scriptmodel::ScriptModel& model, const std::vector<scriptmodel::Location>& at,
               const std::string& name) {
    for (const scriptmodel::Location& place : at) {
        std::string text;
        check(placeText(model, place, text));
        if (normalisedToken(text) != name)
            std::fprintf(stderr, "\"%s\" at line %d column %d is no use of \"%s\"\n", text.c_str(),
                         place.range.line, place.range.column, name.c_str());
        check(normalisedToken(text) == name);
    }
}

// Every question the editor asks at one place; none may fail.
void askAt(const scriptmodel::ScriptModel& model, int file, int line, int column) {
    std::string text;
    for (const scriptmodel::Location& at : model.definition(file, line, column))
        check(placeText(model, at, text));
    for (const scriptmodel::Location& at : model.references(file, line, column))
        check(placeText(model, at, text));
    const scriptmodel::RenameResult renamed = model.rename(file, line, column, "renamed");
    for (const scriptmodel::Location& at : renamed.edits)
        check(placeText(model, at, text));
    scriptmodel::TokenRange range;
    model.canRename(file, line, column, range);
    model.describe(file, line, column);
    model.tokenAt(file, line, column);
    model.completions(file, line, column, "s");
    scriptmodel::SignatureHelp help;
    model.signatureAt(file, line, column, help);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    SameIncludes includes(nul == std::string::npos ? std::string() : input.substr(nul + 1));
    scriptmodel::ScriptModel model;
    model.build("main.vgs", input.substr(0, nul), IncludeSearch{}, includes);
    check(!model.files().empty());

    for (const scriptmodel::Diagnostic& d : model.diagnostics()) {
        std::string text;
        check(d.at.file >= 0 && d.at.file < int(model.files().size()));
        for (const scriptmodel::RelatedPlace& related : d.related)
            check(related.at.file >= 0 && related.at.file < int(model.files().size()));
    }
    size_t asked = 0;
    for (size_t f = 0; f < model.files().size(); ++f) {
        const scriptmodel::File& file = model.files()[f];
        for (const scriptmodel::Occurrence& o : file.occurrences) {
            check(o.symbol >= 0 && o.symbol < int(model.symbols().size()));
            const std::string& name = model.symbols()[size_t(o.symbol)].name;
            // "begin" and "end" are also read from parentheses, which stay them.
            const bool word = name == "begin" || name == "end";
            if (!word)
                checkUses(model, {{int(f), o.range}}, name);
            if (asked++ > 64)
                continue;
            const int line = o.range.line, column = o.range.column;
            if (!word)
                checkUses(model, model.references(int(f), line, column), name);
            const scriptmodel::RenameResult renamed = model.rename(int(f), line, column, "renamed");
            if (renamed.ok)
                checkUses(model, renamed.edits, name);
            askAt(model, int(f), line, column);
        }
    }
    // Places that may lie anywhere, past the ends included.
    for (size_t i = 0; i + 2 < size && i < 24; i += 3)
        askAt(model, int(data[i] % 3) - 1, int(data[i + 1]) - 2, int(data[i + 2]) - 2);
    return 0;
}
