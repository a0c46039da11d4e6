#include "features/compiler/compilerintegration.h"

#include "features/compiler/compileroptionsdialog.h"
#include "features/dialogs/locatedialog.h"
#include "logic/compiler/commandline.h"
#include "logic/compiler/optionletters.h"
#include "logic/settings/namevaluelist.h"
#include "logic/text/lines.h"
#include "platform/errorreport.h"
#include "platform/filesystem.h"
#include "platform/htmlview.h"
#include "platform/processlauncher.h"

#include <QAction>
#include <QComboBox>
#include <QMessageBox>

namespace {

const char compilerFilter[] = "Verdigan Compiler|vgcomp.exe";

} // namespace

CompilerIntegration::CompilerIntegration(QWidget* mainWindow, EditorControl& text,
                                         NameValueList& cur, std::string& exedir,
                                         std::string& compileoptions, int& compilerversion,
                                         LocateDialog& findloc, QAction* optionsMenuItem,
                                         std::function<void()> saveDocument,
                                         std::function<void()> saveDocumentAs,
                                         std::function<bool()> documentModified,
                                         JumpToLine jumptoline)
    : m_mainWindow(mainWindow), m_text(text), m_cur(cur), m_exedir(exedir),
      m_compileoptions(compileoptions), m_compilerversion(compilerversion), m_findloc(findloc),
      m_optionsMenuItem(optionsMenuItem), m_saveDocument(std::move(saveDocument)),
      m_saveDocumentAs(std::move(saveDocumentAs)), m_documentModified(std::move(documentModified)),
      m_jumptoline(std::move(jumptoline)), m_exe(new ProcessLauncher) {
    connect(m_exe.get(), &ProcessLauncher::launchFailed, this,
            [this](const std::string&, const std::string&, int, const std::string&) {
                exeLaunchFailed();
            });
    connect(m_exe.get(), &ProcessLauncher::procCompleted, this,
            [this](const std::string&, const std::string&, int, bool) { exeProcCompleted(); });
}

CompilerIntegration::~CompilerIntegration() = default;

CompilerOptionsDialog* CompilerIntegration::optform() {
    if (!m_optform)
        m_optform = new CompilerOptionsDialog(m_mainWindow);
    return m_optform;
}

ErrorConsole* CompilerIntegration::errorform() {
    if (!m_errorform) {
        m_errorform = new ErrorConsole(m_mainWindow, m_jumptoline);
        if (errorformCreated)
            errorformCreated(m_errorform);
    }
    return m_errorform;
}

void CompilerIntegration::menucloptionsClick() {
    CompilerOptionsDialog* form = optform();
    if (form->alteropts(m_compileoptions, m_compilerversion)) {
        m_compileoptions = form->optletters;
        m_compilerversion = form->version->currentIndex() + 1;
    }
    setcloptmenu();
}

void CompilerIntegration::setcloptmenu() {
    if (!m_optionsMenuItem)
        return;
    const std::string caption = optionletters::optionsCaption(m_compileoptions);
    m_optionsMenuItem->setText(QString::fromLocal8Bit(caption.data(), qsizetype(caption.size())));
}

void CompilerIntegration::notice(const char* objectName, const char* text, const char* caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(caption), QString::fromLatin1(text),
                    QMessageBox::Ok, m_mainWindow);
    box.setObjectName(QString::fromLatin1(objectName));
    box.exec();
}

std::string CompilerIntegration::compilerProgram() const {
    // With no directory the bare name is left to the system's search path.
    if (m_exedir.empty())
        return commandline::compilerName;
    const std::string found = fsys::findFixedName(m_exedir, commandline::compilerName);
    return found.empty() ? m_exedir + commandline::compilerName : found;
}

void CompilerIntegration::compilemenuClick() {
    if (!fsys::fileExists(m_cur.value("localdir") + m_cur.value("filename"))) {
        notice("unsavedfile", "Must save file before compiling", "unsaved file");
        if (m_saveDocumentAs)
            m_saveDocumentAs();
        return;
    }
    if (m_saveDocument)
        m_saveDocument();
    // A save that failed has been reported; the file on disk is not what
    // the user sees, so it is not compiled.
    if (m_documentModified && m_documentModified())
        return;

    const std::string localdir = m_cur.value("localdir");
    const std::string path = localdir + m_cur.value("filename");
    if (!commandline::validCompilerVersion(m_compilerversion)) {
        notice("invalidversion", "Must choose compiler version", "invalid compiler version");
        menucloptionsClick();
        if (!commandline::validCompilerVersion(m_compilerversion))
            return;
    }
    const std::string shortPath = m_compilerversion == 1 ? dosnameof(path) : std::string();

    m_exe->procCurrentDir = localdir;
    m_exe->procFileName = compilerProgram();
    m_exe->procParameters = commandline::compilerParameters(
        m_compileoptions, commandline::fileArgument(m_compilerversion, path, shortPath));
    m_exe->procArguments =
        commandline::compilerArguments(m_compilerversion, m_compileoptions, path, shortPath);
    if (m_errorform)
        m_errorform->hide();
    m_exe->start();
}

std::string CompilerIntegration::dosnameof(const std::string& path) const {
    return fsys::shortPathOf(path);
}

void CompilerIntegration::exeLaunchFailed() {
    std::string result;
    m_findloc.findthing(m_exedir, compilerFilter, "Cant find the Compiler! Where is it?", result);
    m_exedir = result;
}

void CompilerIntegration::locatecompiler1Click() {
    std::string result;
    m_findloc.findthing(m_exedir, compilerFilter, "Where is the Compiler?", result);
    m_exedir = result;
}

void CompilerIntegration::exeProcCompleted() {
    if (m_errorform)
        m_errorform->errorlist->clearView();
    const std::string report = fsys::findFixedName(m_exedir, commandline::reportName);
    if (report.empty())
        return;
    ErrorConsole* form = errorform();
    form->docdir = m_cur.value("localdir");
    std::string bytes;
    if (!fsys::readWholeFile(report, bytes)) {
        showErrorReport(m_mainWindow, "Cannot open file " + report);
        return;
    }
    form->holder = splitLines(bytes);
    form->showReport(form->holder);
    form->show();
    fsys::deleteFile(report);
}

void CompilerIntegration::errorconsolemenuitemClick() {
    ErrorConsole* form = errorform();
    form->setVisible(!form->isVisible());
}
