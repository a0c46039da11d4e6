#include "logic/text/boundedhtml.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace boundedhtml {

namespace {

// Element ids: the known ones first, in this order; other names get ids as
// they are met. kOverflow names the row and cell opened to hold the cells
// beyond the limit: no closing tag of the page matches it.
enum Id : uint32_t {
    kA,
    kTable,
    kTr,
    kTd,
    kTh,
    kThead,
    kTbody,
    kTfoot,
    kCaption,
    kP,
    kLi,
    kDl,
    kDd,
    kDt,
    kBody,
    kHead,
    kStyle,
    kScript,
    kOverflow,
    kKnown
};

const char* const kKnownNames[kKnown] = {
    "a",  "table", "tr", "td", "th",   "thead", "tbody", "tfoot",  "caption",  "p",
    "li", "dl",    "dd", "dt", "body", "head",  "style", "script", "#overflow"};

// How the engine lays an element out: blocks end an inline run and stop the
// search a new paragraph makes for the one it closes.
const char* const kBlocks[] = {"blockquote", "body", "caption", "center", "dd", "div", "dl", "dt",
                               "h1",         "h2",   "h3",      "h4",     "h5", "h6",  "hr", "li",
                               "ol",         "p",    "pre",     "qt",     "td", "th",  "ul"};
const char* const kNotInline[] = {"table", "tbody", "tfoot",  "thead", "tr",    "head",
                                  "link",  "meta",  "script", "style", "title", "html"};
const char* const kVoid[] = {"area",   "base", "br",   "col",   "embed",  "hr",    "img", "input",
                             "keygen", "link", "meta", "param", "source", "track", "wbr"};

constexpr size_t kMaxNameLength = 64;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Characters a name may have to be written out: nothing the engine reads as
// the end of a word, a quote, or an entity.
bool isNameChar(char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
}
bool isSafeName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength &&
           std::all_of(name.begin(), name.end(), isNameChar);
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

template <size_t N> bool among(std::string_view name, const char* const (&list)[N]) {
    return std::find_if(std::begin(list), std::end(list),
                        [&](const char* n) { return name == n; }) != std::end(list);
}

struct Attribute {
    std::string_view name, value;
    char quote = 0; // '"', '\'' or 0 (unquoted)
    bool hasValue = false;
};

struct Tag {
    std::string_view name;
    std::vector<Attribute> attributes;
    bool selfClosing = false;
    size_t end = 0; // just after the '>'
};

// A start tag from s[at] == '<' followed by a letter; false when it does not
// end in a '>' before the next '<' outside a quoted value, or the input ends.
bool readStartTag(std::string_view s, size_t at, Tag& tag) {
    const size_t n = s.size();
    size_t i = at + 1;
    const size_t nameStart = i;
    while (i < n && !isSpace(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '<')
        ++i;
    tag.name = s.substr(nameStart, i - nameStart);
    tag.attributes.clear();
    tag.selfClosing = false;
    for (;;) {
        bool slash = false;
        while (i < n && (isSpace(s[i]) || s[i] == '/')) {
            slash = s[i] == '/' ? true : slash && isSpace(s[i]);
            ++i;
        }
        if (i >= n || s[i] == '<')
            return false;
        if (s[i] == '>') {
            tag.selfClosing = slash;
            tag.end = i + 1;
            return true;
        }
        Attribute a;
        const size_t ns = i++; // a name may start with '=' or a quote
        while (i < n && !isSpace(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=' && s[i] != '<')
            ++i;
        a.name = s.substr(ns, i - ns);
        size_t j = i;
        while (j < n && isSpace(s[j]))
            ++j;
        if (j < n && s[j] == '=') {
            i = j + 1;
            while (i < n && isSpace(s[i]))
                ++i;
            if (i >= n)
                return false;
            a.hasValue = true;
            if (s[i] == '"' || s[i] == '\'') {
                a.quote = s[i];
                const size_t close = s.find(a.quote, i + 1);
                if (close == std::string_view::npos)
                    return false;
                a.value = s.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const size_t vs = i;
                while (i < n && !isSpace(s[i]) && s[i] != '>' && s[i] != '<')
                    ++i;
                a.value = s.substr(vs, i - vs);
            }
        }
        tag.attributes.push_back(a);
    }
}

struct Entry {
    uint32_t id;      // the name closing tags are matched by
    uint32_t shown;   // the element the engine sees (when emitted)
    bool emitted;     // written out, so the engine sees it
    bool plainTable;  // a table whose rows and cells become plain lines
    uint32_t depth;   // emitted entries at or below this one
    uint32_t tables;  // emitted tables at or below
    int32_t block;    // nearest emitted block at or below, -1 when none
    int32_t shownTop; // nearest emitted entry at or below, -1 when none
};

class Bounder {
public:
    Bounder(std::string_view in, const Limits& limits) : m_in(in), m_limits(limits) {
        for (uint32_t id = 0; id < kKnown; ++id)
            intern(kKnownNames[id]);
    }

    std::string run();

private:
    // Names and their properties.
    uint32_t intern(std::string_view lowerName);
    bool isBlock(uint32_t id) const { return m_block[id]; }
    bool isInline(uint32_t id) const { return m_inline[id]; }

    // The open elements.
    const Entry* top() const { return m_stack.empty() ? nullptr : &m_stack.back(); }
    uint32_t depth() const { return top() ? top()->depth : 0; }
    uint32_t tables() const { return top() ? top()->tables : 0; }
    int32_t nearestOpen(uint32_t id) const {
        return m_open[id].empty() ? -1 : int32_t(m_open[id].back());
    }
    int32_t nearestShown(uint32_t id) const {
        return m_shown[id].empty() ? -1 : int32_t(m_shown[id].back());
    }
    int32_t shownTop() const { return top() ? top()->shownTop : -1; }
    void push(uint32_t id, uint32_t shown, bool emitted, bool plainTable = false);
    void popTo(size_t size);

    // Output.
    bool fits(size_t more) const { return m_out.size() + more <= m_limits.maxBytes; }
    void truncate();
    void countTableBytes(size_t bytes);
    void endFullTables();
    bool writeTag(std::string_view text);
    void writeStartTag(const Tag& tag, bool closed);
    void writeText(std::string_view text);

    void startTag(const Tag& tag);
    void plainStructure(uint32_t id, bool isVoid);
    void overflowCells(uint32_t id, bool isVoid);
    void endTag(std::string_view name);
    size_t rawText(size_t from, std::string_view name, bool keep);

    std::string_view m_in;
    const Limits& m_limits;
    std::string m_out;
    bool m_done = false;
    size_t m_elements = 0;
    size_t m_cells = 0;
    size_t m_inlineRun = 0;
    size_t m_tableBytes = 0;

    std::vector<Entry> m_stack;
    std::unordered_map<std::string, uint32_t> m_ids;
    std::vector<std::string> m_names;
    std::vector<bool> m_block, m_inline;
    std::vector<std::vector<uint32_t>> m_open, m_shown; // stack positions by id
};

uint32_t Bounder::intern(std::string_view lowerName) {
    const auto [it, added] = m_ids.emplace(std::string(lowerName), uint32_t(m_names.size()));
    if (added) {
        m_names.emplace_back(lowerName);
        m_block.push_back(among(lowerName, kBlocks));
        m_inline.push_back(!m_block.back() && !among(lowerName, kNotInline));
        m_open.emplace_back();
        m_shown.emplace_back();
    }
    return it->second;
}

void Bounder::push(uint32_t id, uint32_t shown, bool emitted, bool plainTable) {
    const int32_t index = int32_t(m_stack.size());
    Entry e{id,        shown, emitted, plainTable, depth(), tables(), top() ? top()->block : -1,
            shownTop()};
    if (emitted) {
        ++e.depth;
        e.shownTop = index;
        if (shown == kTable)
            ++e.tables;
        if (isBlock(shown)) {
            e.block = index;
            m_inlineRun = 0;
        }
        m_shown[shown].push_back(uint32_t(index));
    }
    m_open[id].push_back(uint32_t(index));
    m_stack.push_back(e);
}

void Bounder::popTo(size_t size) {
    while (m_stack.size() > size) {
        const Entry e = m_stack.back();
        m_stack.pop_back();
        m_open[e.id].pop_back();
        if (e.emitted) {
            m_shown[e.shown].pop_back();
            m_out += "</";
            m_out += m_names[e.shown];
            m_out += '>';
            if (isBlock(e.shown))
                m_inlineRun = 0;
        } else if (e.plainTable && e.id == kTable && !m_done) {
            m_out += "<br/>";
        }
    }
}

void Bounder::truncate() {
    m_done = true;
    popTo(0);
    m_out += kTruncatedNote;
}

void Bounder::countTableBytes(size_t bytes) {
    if (tables() == 0 || m_done)
        return;
    m_tableBytes += bytes;
}

// Once the tables hold their share, they end before the next tag or text.
void Bounder::endFullTables() {
    if (m_tableBytes <= m_limits.maxTableBytes || tables() == 0)
        return;
    popTo(m_shown[kTable].front());
    m_cells = m_limits.maxTableCells; // later tables are plain
}

bool Bounder::writeTag(std::string_view text) {
    if (++m_elements > m_limits.maxElements || !fits(text.size())) {
        truncate();
        return false;
    }
    m_out += text;
    countTableBytes(text.size());
    return true;
}

void Bounder::writeStartTag(const Tag& tag, bool closed) {
    std::string text = "<";
    text += tag.name;
    for (const Attribute& a : tag.attributes) {
        if (!isSafeName(a.name))
            continue;
        text += ' ';
        text += a.name;
        if (!a.hasValue)
            continue;
        text += "=\"";
        // The engine reads entities in double quotes, not in single ones.
        for (char c : a.value) {
            if (c == '"')
                text += "&quot;";
            else if (c == '<')
                text += "&lt;";
            else if (c == '>')
                text += "&gt;";
            else if (c == '&' && a.quote == '\'')
                text += "&amp;";
            else
                text += c;
        }
        text += '"';
    }
    text += closed ? "/>" : ">";
    writeTag(text);
}

void Bounder::writeText(std::string_view text) {
    if (fits(text.size())) {
        m_out += text;
        countTableBytes(text.size());
        return;
    }
    // What fits, cut between characters and before an unfinished entity.
    size_t cut = m_limits.maxBytes > m_out.size() ? m_limits.maxBytes - m_out.size() : 0;
    while (cut > 0 && cut < text.size() && (uint8_t(text[cut]) & 0xC0) == 0x80)
        --cut;
    const size_t amp = text.rfind('&', cut == 0 ? 0 : cut - 1);
    if (amp != std::string_view::npos && cut - amp < 12 && text.find(';', amp) >= cut)
        cut = amp;
    m_out += text.substr(0, cut);
    truncate();
}

// The rows and cells of a table shown as plain lines.
void Bounder::plainStructure(uint32_t id, bool isVoid) {
    if (id == kTd || id == kTh)
        writeText(" ");
    else if (id == kTr || id == kCaption)
        writeTag("<br/>");
    if (!isVoid && !m_done)
        push(id, id, false);
}

// A cell beyond the limit in a table that is shown: a cell of its own (made
// once, closed only with the table) holds the rest of the table as lines.
void Bounder::overflowCells(uint32_t id, bool isVoid) {
    const int32_t table = nearestShown(kTable);
    if (nearestOpen(kOverflow) < table) {
        const int32_t row = nearestShown(kTr);
        if (row > table) {
            popTo(size_t(row) + 1);
        } else {
            popTo(size_t(table) + 1);
            if (depth() < m_limits.maxDepth && writeTag("<tr>"))
                push(kOverflow, kTr, true);
        }
        if (!m_done && shownTop() >= 0 && m_stack[size_t(shownTop())].shown == kTr &&
            depth() < m_limits.maxDepth && writeTag("<td>"))
            push(kOverflow, kTd, true);
    }
    if (m_done)
        return;
    m_stack[size_t(table)].plainTable = true;
    plainStructure(id, isVoid);
}

void Bounder::startTag(const Tag& tag) {
    const std::string name = lowered(tag.name);
    if (!isSafeName(name))
        return;
    const uint32_t id = intern(name);
    if (id == kScript)
        return; // neither shown nor run; its text is skipped by the caller
    const bool isVoid = isVoidElement(name) || tag.selfClosing;
    const bool cell = id == kTd || id == kTh;
    const bool structure = cell || id == kTable || id == kTr || id == kThead || id == kTbody ||
                           id == kTfoot || id == kCaption;

    bool needTable = false, needRow = false;
    if (structure) {
        const int32_t table = nearestOpen(kTable);
        const bool inPlain = table >= 0 && m_stack[size_t(table)].plainTable;
        const bool full = m_cells >= m_limits.maxTableCells;
        // A table is shown only with room for a row and a cell in it.
        const bool noRoom = tables() >= m_limits.maxTableDepth || depth() + 3 > m_limits.maxDepth;
        if (id == kTable) {
            if (inPlain || full || noRoom) {
                if (!isVoid) {
                    writeTag("<br/>");
                    if (!m_done)
                        push(kTable, kTable, false, true);
                }
                return;
            }
        } else if (inPlain) {
            if (m_stack[size_t(table)].emitted)
                return overflowCells(id, isVoid);
            return plainStructure(id, isVoid);
        } else {
            // The engine makes the table or row a cell or row lacks.
            needRow = cell && nearestShown(kTr) < 0;
            needTable = needRow || (id == kTr && nearestShown(kTable) < 0);
            if (needTable && (full || noRoom))
                return plainStructure(id, isVoid);
            if (full && (cell || id == kTr) && !needTable)
                return overflowCells(id, isVoid);
        }
    }

    // The closings the engine infers, written out.
    switch (id) {
    case kTd:
    case kTh:
        if (!needRow)
            popTo(size_t(nearestShown(kTr)) + 1);
        break;
    case kTr:
        if (!needTable)
            popTo(size_t(std::max({nearestShown(kTable), nearestShown(kThead), nearestShown(kTbody),
                                   nearestShown(kTfoot)})) +
                  1);
        break;
    case kThead:
    case kTbody:
    case kTfoot:
    case kCaption:
    case kDd:
    case kDt: {
        const int32_t parent = nearestShown(id == kDd || id == kDt ? kDl : kTable);
        popTo(size_t(parent + 1)); // none: the engine puts it at the top
        break;
    }
    case kBody:
        while (shownTop() >= 0 && m_stack[size_t(shownTop())].shown == kHead)
            popTo(size_t(shownTop()));
        break;
    case kP:
        // A paragraph ends the one it is in, past inline elements only.
        if (top() && top()->block >= 0 && m_stack[size_t(top()->block)].shown == kP)
            popTo(size_t(top()->block));
        [[fallthrough]];
    case kLi:
        if (shownTop() >= 0 && m_stack[size_t(shownTop())].shown == id)
            popTo(size_t(shownTop()));
        break;
    default:
        break;
    }

    // Levels this adds; an element without content adds none of its own.
    const size_t needed = size_t(!isVoid) + needTable + needRow;
    bool show = needed == 0 || depth() + needed <= m_limits.maxDepth ||
                (id == kA && needed == 1 && depth() == m_limits.maxDepth);
    const bool formatting = isInline(id) && !isVoid && id != kA;
    if (show && formatting && m_inlineRun >= m_limits.maxInlineRun)
        show = false;
    if (!show) {
        if (!isVoid)
            push(id, id, false);
        return;
    }
    if (needTable && writeTag("<table>"))
        push(kTable, kTable, true);
    if (needRow && !m_done && writeTag("<tr>"))
        push(kTr, kTr, true);
    if (m_done)
        return;
    if (cell)
        ++m_cells;
    if (formatting)
        ++m_inlineRun;
    writeStartTag(tag, isVoid);
    if (!isVoid && !m_done)
        push(id, id, true);
}

void Bounder::endTag(std::string_view name) {
    const std::string lowerName = lowered(name);
    const auto it = m_ids.find(lowerName);
    if (it == m_ids.end() || isVoidElement(lowerName))
        return;
    const int32_t at = nearestOpen(it->second);
    if (at >= 0)
        popTo(size_t(at));
}

// The text of a style sheet or script, up to its closing tag: kept (with
// every '<' as "&lt;") or dropped. Returns where the closing tag starts.
size_t Bounder::rawText(size_t from, std::string_view name, bool keep) {
    size_t i = from;
    for (;;) {
        const size_t lt = m_in.find("</", i);
        const size_t end = lt == std::string_view::npos ? m_in.size() : lt;
        if (keep && !m_done) {
            for (size_t k = i; k < end && !m_done; ++k) {
                const size_t next = std::min(end, m_in.find('<', k));
                writeText(m_in.substr(k, next - k));
                k = next;
                if (k < end && !m_done)
                    writeText("&lt;");
            }
        }
        if (lt == std::string_view::npos)
            return m_in.size();
        // Only a closing tag that reads as one ends the text.
        const size_t after = lt + 2 + name.size();
        if (after <= m_in.size() && lowered(m_in.substr(lt + 2, name.size())) == name &&
            (after == m_in.size() || isSpace(m_in[after]) || m_in[after] == '/' ||
             m_in[after] == '>')) {
            size_t e = after;
            while (e < m_in.size() && m_in[e] != '>' && m_in[e] != '<')
                ++e;
            if (e < m_in.size() && m_in[e] == '>')
                return lt;
        }
        if (keep && !m_done)
            writeText("&lt;/");
        i = lt + 2;
    }
}

std::string Bounder::run() {
    const size_t n = m_in.size();
    size_t i = 0;
    Tag tag;
    while (i < n && !m_done) {
        endFullTables();
        if (m_in[i] != '<') {
            const size_t next = std::min(n, m_in.find('<', i));
            writeText(m_in.substr(i, next - i));
            i = next;
            continue;
        }
        const char c = i + 1 < n ? m_in[i + 1] : '\0';
        if (isLetter(c)) {
            if (!readStartTag(m_in, i, tag)) {
                writeText("&lt;");
                ++i;
                continue;
            }
            i = tag.end;
            const std::string name = lowered(tag.name);
            const size_t before = m_stack.size();
            startTag(tag);
            if ((name == "style" || name == "script") && !tag.selfClosing && !m_done) {
                const bool kept = name == "style" && m_stack.size() > before &&
                                  m_stack.back().id == kStyle && m_stack.back().emitted;
                i = rawText(i, name, kept);
            }
        } else if (c == '/' && i + 2 < n && isLetter(m_in[i + 2])) {
            size_t e = i + 2;
            while (e < n && !isSpace(m_in[e]) && m_in[e] != '/' && m_in[e] != '>' && m_in[e] != '<')
                ++e;
            const std::string_view name = m_in.substr(i + 2, e - i - 2);
            while (e < n && m_in[e] != '>' && m_in[e] != '<')
                ++e;
            if (e >= n || m_in[e] == '<') {
                writeText("&lt;");
                ++i;
                continue;
            }
            endTag(name);
            i = e + 1;
        } else if (c == '!' || c == '?' || c == '/') {
            // Comments and declarations. The engine skips blanks after
            // "<!...>", so one stays in their place.
            size_t end;
            if (m_in.compare(i, 4, "<!--") == 0) {
                end = m_in.find("-->", i + 2);
                end = end == std::string_view::npos ? n : end + 3;
            } else {
                end = m_in.find('>', i + 2);
                end = end == std::string_view::npos ? n : end + 1;
            }
            if (c == '!')
                writeTag("<!>");
            i = end;
        } else {
            writeText("&lt;");
            ++i;
        }
    }
    return std::move(m_out);
}

} // namespace

bool isVoidElement(std::string_view lowerName) {
    return among(lowerName, kVoid);
}

std::string bound(std::string_view html, const Limits& limits) {
    return Bounder(html, limits).run();
}

} // namespace boundedhtml
