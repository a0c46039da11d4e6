#include "logic/settings/namevaluelist.h"

#include "logic/text/textutil.h"

namespace {
// The name of a line is the text before its first "="; a line without "=" has none.
bool lineHasName(const std::string& line, const std::string& name) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq != name.size())
        return false;
    return textutil::equalsIgnoringAsciiCase(line.substr(0, eq), name);
}
} // namespace

int NameValueList::indexOf(const std::string& name) const {
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (lineHasName(m_lines[i], name))
            return int(i);
    return -1;
}

std::string NameValueList::value(const std::string& name) const {
    const int i = indexOf(name);
    if (i < 0)
        return {};
    const std::string& line = m_lines[size_t(i)];
    return line.substr(line.find('=') + 1);
}

void NameValueList::setValue(const std::string& name, const std::string& value) {
    const int i = indexOf(name);
    if (value.empty()) {
        if (i >= 0)
            removeAt(i);
        return;
    }
    if (i >= 0)
        m_lines[size_t(i)] = name + "=" + value;
    else
        m_lines.push_back(name + "=" + value);
}

std::string NameValueList::valueOr(const std::string& name, const std::string& fallback) const {
    std::string v = value(name);
    return v.empty() ? fallback : v;
}
