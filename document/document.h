// The open document: its name and directory, kept as the file system's bytes,
// whether it has changes not yet saved, its line breaks, and the open and save
// steps that move its text between the editor and the disk. Errors come back
// as the message to show; showing them is the caller's part.
#pragma once

#include "logic/text/progress.h"

#include <QObject>

#include <functional>
#include <string>

class EditorControl;
enum class LineBreakStyle;

class Document : public QObject {
    Q_OBJECT
public:
    // The name of a document that has no file yet.
    static const char* const kUntitled;

    // `editor` holds the document's text and must outlive it.
    explicit Document(EditorControl& editor, QObject* parent = nullptr);

    // The directory, ending in a separator (empty for none), and the name.
    const std::string& directory() const { return m_directory; }
    const std::string& name() const { return m_name; }
    // The directory followed by the name.
    std::string path() const { return m_directory + m_name; }
    // True when a save can write to path() without asking for a name.
    bool hasFile() const;

    void setName(const std::string& name);
    void setDirectory(const std::string& directory);
    // Both, as a settings list keeps them.
    void setIdentity(const std::string& directory, const std::string& name);
    // Named after a full path: the part after the last separator, and the
    // directory before it.
    void setPath(const std::string& path);

    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // The breaks the file has and a save writes; the editor always holds CR LF.
    LineBreakStyle lineBreakStyle() const;
    void setLineBreakStyle(LineBreakStyle style);

    // A new, empty, unmodified document named kUntitled in the same directory.
    void clear();
    // Names the document after `path` and loads the file into the editor.
    // `named` runs once the document carries the new name, before the file is
    // read. Returns the error to show, empty when the file was loaded: a file
    // that is not there keeps the new name (a save creates it); one that could
    // not be read gives the previous name back, so that a save cannot write
    // this text over it. When `progress` stops the load, the document is
    // left as it was (name, text, undo and modified flag), `cancelled` is set
    // and the error is empty.
    std::string open(const std::string& path, const std::function<void()>& named = {},
                     const ProgressCallback& progress = {}, bool* cancelled = nullptr);
    // Writes the text to path() with the document's line breaks. Returns the
    // error to show, empty when written; the document is unmodified then.
    // `run` runs the writing, which reads the text and touches nothing
    // else, and gives back its result (a caller that keeps the window
    // painting runs it on another thread); without it, it runs here.
    std::string save(const std::function<bool(const std::function<bool()>& write)>& run = {});

signals:
    // The directory or the name changed.
    void identityChanged();
    void modifiedChanged(bool modified);

private:
    EditorControl& m_editor;
    std::string m_directory;
    std::string m_name;
    bool m_modified = false;
};
