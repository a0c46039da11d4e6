// The main window's part in the desktop: the light or dark look, printing,
// files dropped on the window, and completion's names from the start (the
// command reference read at once, the document's words gathered while idle).
#pragma once

#include "logic/edit/theme.h"

#include <QObject>
#include <QPalette>

#include <memory>
#include <string>
#include <vector>

class MainWindow;
class EditorPrinter;
class FileDropFilter;
class DocumentWords;
class ProcessLauncher;
class QWidget;

class DesktopFeatures : public QObject {
public:
    explicit DesktopFeatures(MainWindow& main);
    ~DesktopFeatures() override;

    // After every reading of the settings.
    void applySettings();

    // The look in use: the "theme" line, or the desktop's palette for "auto".
    bool darkLook() const { return m_dark; }
    // The palette the windows get with "theme=dark".
    static QPalette darkPalette();

    // Printing: the printer keeps the user's choices between prints. It is
    // made at its first use: making one loads the system's printing support.
    EditorPrinter& printer();
    // Prints at once to the printer as it is set up; false, after telling
    // the user, when that failed.
    bool printNow();
    void print();
    void preview();

    // Opens dropped files as the command line's files are opened: the first
    // here (after the save question), each further one in an editor of its own.
    void openDropped(const std::vector<std::string>& files);
    // The program started for those further files (this one's own).
    void setEditorProgram(const std::string& program) { m_editorProgram = program; }
    ProcessLauncher& editorLauncher() { return *m_launcher; }
    FileDropFilter* dropFilter() const { return m_drop; }
    DocumentWords* documentWords() const { return m_words; }
    // The reference is being read for completion and highlighting.
    bool readingReference() const { return m_readingReference; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme();
    void readReference();

    MainWindow& m_main;
    std::unique_ptr<EditorPrinter> m_printer;
    FileDropFilter* m_drop = nullptr;
    ProcessLauncher* m_launcher = nullptr;
    std::string m_editorProgram;
    size_t m_editorsStarted = 0;
    DocumentWords* m_words = nullptr;
    theme::Choice m_choice = theme::Choice::Auto;
    bool m_dark = false;
    // The desktop's palette, kept while the "theme" line sets one of its own.
    std::unique_ptr<QPalette> m_desktopPalette;
    bool m_settingPalette = false;
    bool m_referenceAsked = false;
    bool m_readingReference = false;
};
