#include "features/compiler/compilerintegration.h"

#include "features/compiler/compileroptionsdialog.h"
#include "features/dialogs/locatedialog.h"
#include "logic/compiler/commandline.h"
#include "logic/compiler/optionletters.h"
#include "logic/text/lines.h"
#include "platform/errorreport.h"
#include "platform/filesystem.h"
#include "platform/processlauncher.h"

#include <QAction>
#include <QComboBox>
#include <QMessageBox>

namespace {

const char compilerFilter[] = "Verdigan Compiler|vgcomp.exe";

} // namespace

CompilerIntegration::CompilerIntegration(QWidget* mainWindow, CompiledDocument document,
                                         CompilerSettingsAccess settings,
                                         LocateDialog& locateDialog, QAction* optionsMenuItem)
    : m_mainWindow(mainWindow), m_document(std::move(document)), m_settings(std::move(settings)),
      m_locateDialog(locateDialog), m_optionsMenuItem(optionsMenuItem),
      m_launcher(new ProcessLauncher) {
    connect(m_launcher.get(), &ProcessLauncher::launchFailed, this,
            [this](const std::string&, const std::string&, int, const std::string&) {
                compilerLaunchFailed();
            });
    connect(m_launcher.get(), &ProcessLauncher::procCompleted, this,
            [this](const std::string&, const std::string&, int, bool) { compilerFinished(); });
}

CompilerIntegration::~CompilerIntegration() = default;

CompilerOptionsDialog* CompilerIntegration::optionsDialog() {
    if (!m_optionsDialog)
        m_optionsDialog = new CompilerOptionsDialog(m_mainWindow);
    return m_optionsDialog;
}

ErrorConsole* CompilerIntegration::errorConsole() {
    if (!m_errorConsole) {
        m_errorConsole = new ErrorConsole(m_mainWindow, m_document.jumpToLine);
        if (errorConsoleCreated)
            errorConsoleCreated(m_errorConsole);
    }
    return m_errorConsole;
}

void CompilerIntegration::editOptions() {
    CompilerOptionsDialog* form = optionsDialog();
    CompilerSettings settings = m_settings.read();
    if (form->editLetters(settings.letters, settings.version)) {
        settings.letters = form->chosenLetters;
        settings.version = form->versionBox->currentIndex() + 1;
        m_settings.write(settings);
    }
    showOptionsInMenu();
}

void CompilerIntegration::showOptionsInMenu() {
    if (!m_optionsMenuItem)
        return;
    const std::string caption = optionletters::optionsCaption(m_settings.read().letters);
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
    const std::string directory = m_settings.read().directory;
    if (directory.empty())
        return commandline::compilerName;
    const std::string found = fsys::findFixedName(directory, commandline::compilerName);
    return found.empty() ? directory + commandline::compilerName : found;
}

void CompilerIntegration::setCompilerDirectory(const std::string& directory) {
    CompilerSettings settings = m_settings.read();
    settings.directory = directory;
    m_settings.write(settings);
}

void CompilerIntegration::compile() {
    if (!fsys::fileExists(m_document.path())) {
        notice("unsavedfile", "Must save file before compiling", "unsaved file");
        if (m_document.saveAs)
            m_document.saveAs();
        return;
    }
    if (m_document.save)
        m_document.save();
    // A save that failed has been reported; the file on disk is not what
    // the user sees, so it is not compiled.
    if (m_document.modified && m_document.modified())
        return;

    const std::string directory = m_document.directory();
    const std::string path = m_document.path();
    if (!commandline::validCompilerVersion(m_settings.read().version)) {
        notice("invalidversion", "Must choose compiler version", "invalid compiler version");
        editOptions();
        if (!commandline::validCompilerVersion(m_settings.read().version))
            return;
    }
    const CompilerSettings settings = m_settings.read();
    const std::string shortPath = settings.version == 1 ? shortPathOf(path) : std::string();

    m_launcher->procCurrentDir = directory;
    m_launcher->procFileName = compilerProgram();
    m_launcher->procParameters = commandline::compilerParameters(
        settings.letters, commandline::fileArgument(settings.version, path, shortPath));
    m_launcher->procArguments =
        commandline::compilerArguments(settings.version, settings.letters, path, shortPath);
    if (m_errorConsole)
        m_errorConsole->hide();
    m_launcher->start();
}

std::string CompilerIntegration::shortPathOf(const std::string& path) const {
    return fsys::shortPathOf(path);
}

void CompilerIntegration::compilerLaunchFailed() {
    std::string result;
    m_locateDialog.askForDirectory(m_settings.read().directory, compilerFilter,
                                   "Cant find the Compiler! Where is it?", result);
    setCompilerDirectory(result);
}

void CompilerIntegration::locateCompiler() {
    std::string result;
    m_locateDialog.askForDirectory(m_settings.read().directory, compilerFilter,
                                   "Where is the Compiler?", result);
    setCompilerDirectory(result);
}

void CompilerIntegration::compilerFinished() {
    if (m_errorConsole)
        m_errorConsole->clearReport();
    if (reportLoaded)
        reportLoaded({}, m_document.directory());
    const std::string report =
        fsys::findFixedName(m_settings.read().directory, commandline::reportName);
    if (report.empty())
        return;
    ErrorConsole* form = errorConsole();
    std::string bytes;
    if (!fsys::readWholeFile(report, bytes)) {
        form->documentDirectory = m_document.directory();
        showErrorReport(m_mainWindow, "Cannot open file " + report);
        return;
    }
    std::vector<std::string> lines = splitLines(bytes);
    std::string().swap(bytes);
    // A cancelled report leaves the console, and the report file, as they were.
    if (!form->showReport(std::move(lines)))
        return;
    form->documentDirectory = m_document.directory();
    form->show();
    fsys::deleteFile(report);
    if (reportLoaded)
        reportLoaded(form->reportLines, form->documentDirectory);
}

void CompilerIntegration::toggleErrorConsole() {
    ErrorConsole* form = errorConsole();
    form->setVisible(!form->isVisible());
}
