#include "logic/analysis/scanner.h"

#include "logic/analysis/tokenbatches.h"
#include "logic/analysis/tokenreader.h"
#include "logic/text/textutil.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string_view>
#include <utility>

namespace {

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

// A to Z lowered through a table: names are hashed and compared a character
// at a time, and a load is cheaper there than two comparisons.
struct LowerTable {
    unsigned char to[256] = {};
    constexpr LowerTable() {
        for (int c = 0; c < 256; ++c)
            to[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
};
constexpr LowerTable kLower;

// Appends the pieces with one resize, so that the line grows at most once.
void appendAll(std::string& line, std::initializer_list<std::string_view> pieces) {
    size_t at = line.size();
    size_t total = at;
    for (const std::string_view piece : pieces)
        total += piece.size();
    line.resize(total);
    for (const std::string_view piece : pieces) {
        if (piece.empty())
            continue; // its data may be null, which memcpy must not see
        std::memcpy(&line[at], piece.data(), piece.size());
        at += piece.size();
    }
}

// The slots of a table of names, every one empty as it is made: a large
// table comes from calloc as pages the system clears when they are first
// touched, so that a doubled table costs nothing until its slots are used
// (filling one of millions of slots in one go held the window for tens of
// milliseconds, and the first scan of a large script doubles it often).
class SlotTable {
public:
    struct Slot {
        uint32_t hash;
        int stored; // 0 for none, kMoved once moved on, else the line's index + 1
    };
    static constexpr int kMoved = -1;

    SlotTable() = default;
    explicit SlotTable(size_t size)
        : m_slots(static_cast<Slot*>(std::calloc(size, sizeof(Slot)))), m_size(size) {
        if (!m_slots)
            throw std::bad_alloc();
    }
    SlotTable(SlotTable&& other) noexcept
        : m_slots(std::exchange(other.m_slots, nullptr)), m_size(std::exchange(other.m_size, 0)) {}
    SlotTable& operator=(SlotTable&& other) noexcept {
        std::free(m_slots);
        m_slots = std::exchange(other.m_slots, nullptr);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;
    ~SlotTable() { std::free(m_slots); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Slot& operator[](size_t at) { return m_slots[at]; }
    const Slot& operator[](size_t at) const { return m_slots[at]; }

private:
    Slot* m_slots = nullptr;
    size_t m_size = 0;
};

// A name=value list together with a hash table from each name to its first
// line, so that lookups stay cheap in lists of tens of thousands of lines. The
// table holds line indexes with their names' hashes and compares against the
// lines themselves only when the hashes agree, so it costs no allocation per
// name and seldom touches a line. Every write of a scan goes through here, and
// the scanner never writes an empty value, so no line is ever removed and the
// table stays true.
//
// Names are tokens, and a token never holds "=", so the line of a name is the
// one that starts with the name and then "=".
class IndexedList {
public:
    // With `afresh` the list is emptied, and the lines written from then on
    // reuse the storage of the old ones in turn: scanning the same script
    // again then allocates next to nothing, where freeing and making tens of
    // thousands of lines took as long as the scan itself.
    IndexedList(NameValueList& list, bool afresh) : m_list(list) {
        if (afresh) {
            m_spare = list.takeLines();
            if (m_spare.empty()) {
                // Keeps the room the list was given.
                list.setLines(std::move(m_spare));
                m_spare = {};
            } else {
                std::vector<std::string> lines;
                lines.reserve(m_spare.size());
                list.setLines(std::move(lines));
            }
        }
        // Room for as many names as the list held before: scanning the same
        // script again never doubles the table (a table of millions of slots
        // is made and filled in one go when it doubles).
        size_t slots = 64;
        while (slots < 2 * (std::max(m_spare.size(), size_t(list.count())) + 1))
            slots *= 2;
        m_slots = SlotTable(slots);
        for (int i = 0; i < list.count(); ++i) {
            const std::string& line = list.at(i);
            if (line.find('=') == std::string::npos)
                continue;
            const std::string_view name = nameOf(i);
            const uint32_t hash = hashOf(name);
            if (find(name, hash) < 0)
                insert(i, hash);
        }
    }

    int find(std::string_view name) const { return find(name, hashOf(name)); }

    std::string_view value(std::string_view name) const { return valueAt(find(name), name); }

    // The index of the name's line after giving it the value; a line
    // 'name=value' is appended when there is none.
    int setValue(std::string_view name, std::string_view value) {
        const uint32_t hash = hashOf(name);
        const int i = find(name, hash);
        if (i < 0)
            return appendNew(name, value, hash);
        writeLine(m_list[i], name, value);
        return i;
    }

    std::string& lineOf(int index) { return m_list[index]; }

    // Appends 'name=value' for a name known to have no line yet; its index.
    int appendAbsent(std::string_view name, std::string_view value) {
        return appendNew(name, value, hashOf(name));
    }

    // Appends 'name=value'; a name that has a line already keeps that one as its first.
    void append(std::string_view name, std::string_view value) {
        const uint32_t hash = hashOf(name);
        if (find(name, hash) >= 0)
            appendLine(name, value);
        else
            appendNew(name, value, hash);
    }

    // "(" item ")" as the value, or appended after a "," when there is one.
    void addItem(std::string_view name, std::string_view item) {
        const uint32_t hash = hashOf(name);
        const int i = find(name, hash);
        if (i >= 0 && !valueAt(i, name).empty()) {
            appendAll(m_list[i], {",(", item, ")"});
            return;
        }
        if (i >= 0)
            writeLine(m_list[i], name, item, true);
        else
            appendNew(name, item, hash, true);
    }

private:
    using Slot = SlotTable::Slot;

    std::string_view nameOf(int index) const {
        const std::string& line = m_list.at(index);
        return std::string_view(line).substr(0, line.find('='));
    }

    std::string_view valueAt(int index, std::string_view name) const {
        if (index < 0)
            return {};
        return std::string_view(m_list.at(index)).substr(name.size() + 1);
    }

    static unsigned char lower(char c) { return kLower.to[static_cast<unsigned char>(c)]; }

    static uint32_t hashOf(std::string_view name) {
        uint64_t h = 14695981039346656037ull;
        for (const char c : name)
            h = (h ^ lower(c)) * 1099511628211ull;
        return uint32_t(h ^ (h >> 32));
    }

    static bool isLineOf(std::string_view line, std::string_view name) {
        if (line.size() <= name.size() || line[name.size()] != '=')
            return false;
        for (size_t i = 0; i < name.size(); ++i)
            if (lower(line[i]) != lower(name[i]))
                return false;
        return true;
    }

    int find(std::string_view name, uint32_t hash) const {
        const int found = findIn(m_slots, name, hash);
        return found >= 0 || m_old.empty() ? found : findIn(m_old, name, hash);
    }

    int findIn(const SlotTable& slots, std::string_view name, uint32_t hash) const {
        const size_t mask = slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots[at];
            if (slot.stored == 0)
                return -1;
            if (slot.stored > 0 && slot.hash == hash && isLineOf(m_list.at(slot.stored - 1), name))
                return slot.stored - 1;
        }
    }

    // 'name=value', or 'name=(value)'.
    static void writeLine(std::string& line, std::string_view name, std::string_view value,
                          bool parenthesised = false) {
        line.clear();
        if (parenthesised)
            appendAll(line, {name, "=(", value, ")"});
        else
            appendAll(line, {name, "=", value});
    }

    int appendLine(std::string_view name, std::string_view value, bool parenthesised = false) {
        std::string line;
        if (m_nextSpare < m_spare.size())
            line = std::move(m_spare[m_nextSpare++]);
        writeLine(line, name, value, parenthesised);
        m_list.append(std::move(line));
        return m_list.count() - 1;
    }

    int appendNew(std::string_view name, std::string_view value, uint32_t hash,
                  bool parenthesised = false) {
        const int index = appendLine(name, value, parenthesised);
        insert(index, hash);
        return index;
    }

    // The table doubles when half full, and its names move to the new one a
    // few at each insert after that, the old table still searched meanwhile:
    // moved at once, a million names held the window for tens of milliseconds.
    // The new table is a quarter full at most when it takes over, and every
    // name has moved by the time it is half full.
    void insert(int index, uint32_t hash) {
        if ((m_names + 1) * 2 > m_slots.size()) {
            moveOldNames(m_old.size());
            m_old = std::move(m_slots);
            m_slots = SlotTable(m_old.size() * 2);
            m_moved = 0;
        }
        place(Slot{hash, index + 1});
        ++m_names;
        moveOldNames(kMovesPerInsert);
    }

    void moveOldNames(size_t slots) {
        if (m_old.empty())
            return;
        const size_t end = std::min(m_old.size(), m_moved + slots);
        for (; m_moved < end; ++m_moved) {
            Slot& slot = m_old[m_moved];
            if (slot.stored > 0) {
                place(slot);
                // Searches of the old table go on past it.
                slot.stored = SlotTable::kMoved;
            }
        }
        if (m_moved == m_old.size())
            m_old = SlotTable();
    }

    void place(Slot slot) {
        const size_t mask = m_slots.size() - 1;
        size_t at = slot.hash & mask;
        while (m_slots[at].stored != 0)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }

    static constexpr size_t kMovesPerInsert = 4;

    NameValueList& m_list;
    SlotTable m_slots;
    SlotTable m_old;    // the table before the last doubling, until its names have moved
    size_t m_moved = 0; // the old table's slots looked at so far
    size_t m_names = 0; // in both tables
    std::vector<std::string> m_spare; // the old lines, whose storage is reused
    size_t m_nextSpare = 0;
};

// The words the scanner reacts to, as they read after normalisation.
constexpr std::string_view kGlobalVariable = "globalvariable";
constexpr std::string_view kDefineConstant = "defineconstant";
constexpr std::string_view kDefineScript = "definescript";
constexpr std::string_view kVariable = "variable";
constexpr std::string_view kInclude = "include";
constexpr std::string_view kScript = "script";
constexpr std::string_view kBegin = "begin";
constexpr std::string_view kEnd = "end";

// False for a token that is surely none of the words the scanner waits for
// between declarations: it has the length and first letter of none of them.
bool mayBeDeclaringWord(std::string_view token) {
    for (const std::string_view word :
         {kGlobalVariable, kDefineConstant, kDefineScript, kVariable, kInclude, kScript})
        if (token.size() == word.size() && token[0] == word[0])
            return true;
    return false;
}

bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

struct DeclarationScanner::Index {
    Index(DeclarationLists& lists, bool afresh)
        : scripts(lists.scripts, afresh), defines(lists.defines, afresh),
          globals(lists.globals, afresh), constants(lists.constants, afresh),
          variables(lists.variables, afresh), includes(lists.includes, afresh),
          atline(lists.atline, afresh) {}
    IndexedList scripts, defines, globals, constants, variables, includes, atline;
};

DeclarationScanner::DeclarationScanner(DeclarationLists& lists, IncludeSearch search,
                                       IncludeFileAccess& files)
    : m_lists(lists), m_search(std::move(search)), m_files(files),
      m_readAheadWorkers(TokenReaders::defaultCount()) {}

DeclarationScanner::~DeclarationScanner() = default;

bool DeclarationScanner::parseall(const LineViews& lines, bool included, bool definitionsonly) {
    m_files.scanStarted();
    // The document scan starts from empty lists.
    m_index = std::make_unique<Index>(m_lists, !included);
    m_stopped = false;
    scanLines(lines, included, definitionsonly);
    bool ok = !m_stopped;
    if (ok && !included)
        ok = scanIncludes();
    m_index.reset();
    m_readers.reset();
    m_files.scanFinished();
    return ok;
}

bool DeclarationScanner::scanIncludes() {
    bool ok = true;
    // The count is read again at every step: includes found in include files
    // are appended to the list and processed after those found earlier.
    for (int i = 0; i < m_lists.includes.count(); ++i) {
        m_include = i;
        m_includeCount = m_lists.includes.count();
        if (!keepGoing(0, 0)) {
            ok = false;
            break;
        }
        const std::string& line = m_lists.includes.at(i);
        const std::string name = line.substr(0, line.find('='));
        std::string path = m_files.findFile({}, name);
        if (path.empty())
            path = m_files.findFile(m_search.documentDirectory, name);
        if (path.empty())
            path = m_files.findFile(m_search.includeDirectory, name);
        if (path.empty())
            path = m_files.findFile(m_files.askDirectory(name), name);
        if (path.empty())
            continue;
        LineViews lines;
        std::string reason;
        if (!m_files.readLines(path, lines, reason)) {
            m_files.reportReadFailure(path, reason);
            ok = false;
            break;
        }
        m_files.scanStarted();
        scanLines(lines, true, endsWith(textutil::asciiLower(path), "stdcmds.vgd"));
        m_files.scanFinished();
        if (m_stopped) {
            ok = false;
            break;
        }
    }
    m_include = -1;
    m_files.includesDone();
    return ok;
}

bool DeclarationScanner::keepGoing(uint64_t done, uint64_t total) {
    if (m_include >= 0) {
        done = uint64_t(m_include);
        total = uint64_t(m_includeCount);
    }
    if (!m_stopped && !reportProgress(m_progress, done, total))
        m_stopped = true;
    return !m_stopped;
}

void DeclarationScanner::scanLines(const LineViews& lines, bool included, bool definitionsonly) {
    Index& ix = *m_index;
    State state = State::idle;
    std::string pending;
    std::string curscript;
    int64_t skipcount = 0;
    // The lines of `curscript` in `scripts` and `variables`; lines are never
    // removed during a scan, so their indexes stay true.
    int scriptLine = -1;
    int variablesLine = -1;

    size_t lineIndex = 0;
    std::string lineNumber; // of `lineIndex`, made when first needed
    // One step of the reading for each token; it is called only for tokens
    // that may matter, so that the many skipped cost no call.
    const auto step = [&](std::string_view token) {
        auto recordLine = [&](std::string_view name) {
            if (included)
                return;
            if (lineNumber.empty())
                lineNumber = std::to_string(lineIndex);
            ix.atline.setValue(name, lineNumber);
        };
        const bool isEnd = token == kEnd;
        switch (state) {
        case State::idle:
            if (token == kGlobalVariable || token == kDefineConstant ||
                (!definitionsonly && (token == kDefineScript || token == kVariable))) {
                pending = token;
                state = State::keyword;
            } else if (token == kInclude) {
                state = State::includename;
            } else if (!definitionsonly && token == kScript) {
                state = State::scriptname;
            }
            break;
        case State::keyword:
            if (token != kBegin) {
                state = State::idle;
            } else if (pending == kGlobalVariable) {
                pending.clear();
                state = State::globalid;
            } else if (pending == kDefineConstant) {
                pending.clear();
                state = State::constvalue;
            } else if (pending == kDefineScript) {
                pending.clear();
                state = State::defineid;
            } else if (pending == kVariable) {
                state = State::localnames;
            }
            break;
        case State::globalid:
            if (isEnd) {
                state = State::idle;
            } else {
                pending = token;
                state = State::globalname;
            }
            break;
        case State::globalname:
            if (isEnd) {
                state = State::idle;
            } else {
                ix.globals.addItem(pending, token);
                recordLine(token);
                state = State::globalid;
            }
            break;
        case State::constvalue:
            if (isEnd) {
                state = State::idle;
            } else {
                pending = token;
                state = State::constname;
            }
            break;
        case State::constname:
            if (isEnd) {
                state = State::idle;
            } else {
                ix.constants.append(token, pending);
                recordLine(token);
                state = State::constvalue;
            }
            break;
        case State::includename:
            if (ix.includes.value(token).empty())
                ix.includes.setValue(token, "include");
            state = State::idle;
            break;
        case State::defineid:
            if (isEnd) {
                state = State::idle;
            } else {
                pending = token;
                state = State::definename;
            }
            break;
        case State::definename:
            if (isEnd) {
                state = State::idle;
            } else {
                ix.defines.addItem(pending, token);
                state = State::defineargs;
            }
            break;
        case State::defineargs:
            if (isEnd) {
                state = State::idle;
            } else {
                int32_t count = 0;
                if (token != "0" && token != "none" && token != "zero") {
                    const std::string_view constant = ix.constants.value(token);
                    count = textutil::numberof(std::string(constant.empty() ? token : constant));
                }
                skipcount = count;
                state = count >= 1 ? State::defaultskip : State::defineid;
            }
            break;
        case State::defaultskip:
            if (isEnd) {
                state = State::idle;
            } else {
                --skipcount;
                if (skipcount <= 0)
                    state = State::defineid;
            }
            break;
        case State::scriptname:
            curscript = token;
            scriptLine = ix.scripts.setValue(token, "(");
            variablesLine = -1;
            recordLine(token);
            state = State::scriptparams;
            break;
        case State::scriptparams: {
            std::string& line = ix.scripts.lineOf(scriptLine);
            if (token == kBegin || isEnd) {
                if (line.back() == ',')
                    line.pop_back();
                line += ')';
                state = State::idle;
            } else {
                appendAll(line, {token, ","});
            }
            break;
        }
        case State::localnames:
            if (isEnd) {
                state = State::idle;
            } else {
                // A line found has a value: none is ever written empty.
                if (variablesLine < 0)
                    variablesLine = ix.variables.find(curscript);
                if (variablesLine < 0)
                    variablesLine = ix.variables.appendAbsent(curscript, token);
                else
                    appendAll(ix.variables.lineOf(variablesLine), {",", token});
            }
            break;
        }
    };
    const auto startLine = [&](size_t index) {
        lineIndex = index;
        lineNumber.clear();
    };
    const auto consider = [&](std::string_view token) {
        // Most tokens are read between declarations, where only the
        // declaring words count.
        if (state != State::idle || mayBeDeclaringWord(token))
            step(token);
    };

    if (m_readAheadWorkers == 0 || lines.size() < 2 * m_linesPerBatch) {
        std::string scratch;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0 && i % m_linesPerBatch == 0 && !keepGoing(i, lines.size()))
                return;
            startLine(i);
            tokenreader::walkScriptTokens(tokenreader::commentCut(lines[i]), scratch, consider);
        }
        return;
    }
    if (!m_readers)
        m_readers = std::make_unique<TokenReaders>(m_readAheadWorkers);
    TokenBatches batches(lines, m_readers.get(), m_linesPerBatch);
    for (size_t b = 0; b < batches.count(); ++b) {
        if (b > 0 && !keepGoing(b * m_linesPerBatch, lines.size()))
            return;
        const TokenBatches::Batch& batch = batches.take(b);
        size_t t = 0;
        for (size_t k = 0; k < batch.lineCount; ++k) {
            startLine(batch.firstLine + k);
            for (const size_t end = batch.lineEnds[k]; t < end; ++t)
                consider(batch.tokens[t]);
        }
    }
}

void reserveAsIn(DeclarationLists& lists, const DeclarationLists& like) {
    lists.scripts.reserve(size_t(like.scripts.count()));
    lists.defines.reserve(size_t(like.defines.count()));
    lists.globals.reserve(size_t(like.globals.count()));
    lists.constants.reserve(size_t(like.constants.count()));
    lists.variables.reserve(size_t(like.variables.count()));
    lists.includes.reserve(size_t(like.includes.count()));
    lists.atline.reserve(size_t(like.atline.count()));
}

std::vector<std::string> sharedIdLines(const DeclarationLists& lists) {
    std::vector<std::string> out;
    auto plain = [](const std::string& line) {
        return textutil::stripchar(textutil::stripchar(line, '('), ')');
    };
    for (const std::string& line : lists.globals.lines())
        if (line.find(',') != std::string::npos)
            out.push_back("global " + plain(line));
    for (const std::string& line : lists.defines.lines()) {
        const std::string names = plain(line);
        const std::string id = names.substr(0, names.find('='));
        if (names.find(',') != std::string::npos && id != "autonumber" && id != "-1")
            out.push_back("script " + names);
    }
    return out;
}

std::string unreadableIncludeMessage(const std::string& path, const std::string& reason) {
    return "Cannot open file " + path + ". " + reason;
}
