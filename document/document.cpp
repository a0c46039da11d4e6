#include "document/document.h"

#include "logic/text/linebreaks.h"
#include "logic/text/textutil.h"
#include "platform/editorcontrol.h"
#include "platform/filesystem.h"

const char* const Document::kUntitled = "untitled.vgs";

Document::Document(EditorControl& editor, QObject* parent)
    : QObject(parent), m_editor(editor), m_name(kUntitled) {}

bool Document::hasFile() const {
    return !m_name.empty() && m_name != kUntitled && !m_directory.empty();
}

void Document::setName(const std::string& name) {
    setIdentity(m_directory, name);
}

void Document::setDirectory(const std::string& directory) {
    setIdentity(directory, m_name);
}

void Document::setIdentity(const std::string& directory, const std::string& name) {
    m_directory = directory;
    m_name = name;
    emit identityChanged();
}

void Document::setPath(const std::string& path) {
    const std::string name = textutil::rightafter(path, fsys::separator());
    setIdentity(textutil::leftpart(path, int32_t(path.size() - name.size())), name);
}

void Document::setModified(bool modified) {
    const bool changed = modified != m_modified;
    m_modified = modified;
    if (changed)
        emit modifiedChanged(modified);
}

LineBreakStyle Document::lineBreakStyle() const {
    return m_editor.lineBreakStyle();
}

void Document::setLineBreakStyle(LineBreakStyle style) {
    m_editor.setLineBreakStyle(style);
}

void Document::clear() {
    setName(kUntitled);
    m_editor.clearText();
    setModified(false);
}

std::string Document::open(const std::string& path, const std::function<void()>& named,
                           const ProgressCallback& progress, bool* cancelled) {
    const std::string previousDirectory = m_directory;
    const std::string previousName = m_name;
    setPath(path);
    if (named)
        named();
    if (!fsys::pathExists(path))
        return "Cannot open file " + path;
    QString reason;
    bool stopped = false;
    const bool loaded = m_editor.loadFile(path, &reason, [&](uint64_t done, uint64_t total) {
        stopped = !reportProgress(progress, done, total);
        return !stopped;
    });
    if (stopped) {
        setIdentity(previousDirectory, previousName);
        if (cancelled)
            *cancelled = true;
        return {};
    }
    if (!loaded) {
        // Keeping the new name would let a save write this text over that
        // file, or over the device or FIFO that the name is.
        setIdentity(previousDirectory, previousName);
        return "Cannot open file " + path + ". " + fsys::fromQt(reason);
    }
    setModified(false);
    return {};
}

std::string Document::save(const std::function<bool(const std::function<bool()>&)>& run) {
    const std::string path = this->path();
    const auto [before, after] = m_editor.textPieces();
    // The editor holds CR LF: a file with other breaks gets its own back,
    // converted around the gap into pieces of a megabyte, so that neither the
    // gap moves nor one block the size of the text is allocated.
    const LineBreakStyle style = m_editor.lineBreakStyle();
    const auto write = [&, before = before, after = after] {
        if (style == LineBreakStyle::CrLf)
            return fsys::writeWholeFile(path, {before, after});
        const std::vector<std::string> converted = withLineBreaks({before, after}, style);
        return fsys::writeWholeFile(
            path, std::vector<std::string_view>(converted.begin(), converted.end()));
    };
    if (!(run ? run(write) : write()))
        return "Cannot create file " + path;
    setModified(false);
    return {};
}
