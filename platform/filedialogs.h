// The editor's file dialogs over Qt's own (non-native) QFileDialog, with the
// filter strings written "description|pattern;pattern|..." as the editor keeps them.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>

class QWidget;

// "Text|*.txt;*.log|All|*.*" gives {"Text (*.txt *.log)", "All (*)"}.
QStringList qtFilters(const std::string& filter);

// Holds what a file dialog shows and what it chose; the window itself is
// made only while it is shown, so keeping several costs nothing at start-up.
class EditorFileDialog : public QObject {
    Q_OBJECT
public:
    enum Kind { Open, Save };
    EditorFileDialog(QWidget* parent, Kind kind);

    void setTitle(const QString& title) { m_title = title; }
    void setEditorFilter(const std::string& filter);
    // 1-based, as the settings keep it.
    void setFilterIndex(int index) { m_index = index; }
    int filterIndex() const { return m_index; }
    void setStartDirectory(const std::string& directory) { m_directory = directory; }
    // The file name held by the dialog: what the next open or save works on.
    void setFileName(const std::string& path) { m_fileName = path; }
    const std::string& fileName() const { return m_fileName; }
    // Shows the dialog modally; true and fileName() set when the user chose a
    // file. Qt's dialog works in QString: a start directory whose name is not
    // valid UTF-8 cannot be entered, and a chosen name that is not comes back
    // by fsys::fromShown.
    bool run();

private:
    QWidget* m_parent;
    Kind m_kind;
    QString m_title;
    QStringList m_filters;
    std::string m_directory;
    std::string m_fileName;
    int m_index = 1;
};
