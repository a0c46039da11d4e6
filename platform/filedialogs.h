// The editor's file dialogs over Qt's own (non-native) QFileDialog, with the
// filter strings written "description|pattern;pattern|..." as the editor keeps them.
#pragma once

#include <QFileDialog>
#include <QStringList>

#include <string>

// "Text|*.txt;*.log|All|*.*" gives {"Text (*.txt *.log)", "All (*)"}.
QStringList qtFilters(const std::string& filter);

class EditorFileDialog : public QFileDialog {
    Q_OBJECT
public:
    enum Kind { Open, Save };
    EditorFileDialog(QWidget* parent, Kind kind);

    void setEditorFilter(const std::string& filter);
    // 1-based, as the settings keep it; out of range picks the first.
    void setFilterIndex(int index);
    int filterIndex() const;
    void setStartDirectory(const std::string& directory);
    // The file name held by the dialog: what the next open or save works on.
    void setFileName(const std::string& path) { m_fileName = path; }
    const std::string& fileName() const { return m_fileName; }
    // Shows the dialog; true and fileName() set when the user chose a file.
    bool run();

private:
    QStringList m_filters;
    std::string m_fileName;
    int m_index = 1;
};
