#include "app/furthereditors.h"

#include "platform/errorreport.h"
#include "platform/processlauncher.h"

#include <QCoreApplication>
#include <QFile>

void startFurtherEditors(ProcessLauncher& launcher, const std::string& program,
                         const std::vector<std::string>& files, QWidget* window, size_t& started) {
    launcher.procFileName = program;
    for (const std::string& file : files) {
        launcher.procArguments = {"--", file};
        launcher.procIdentifier = std::to_string(started++);
        if (!launcher.start())
            showErrorReport(window, "Cannot start an editor for " + file);
    }
}

std::string editorProgram() {
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}
