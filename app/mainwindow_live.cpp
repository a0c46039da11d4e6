// The live script features in the main window: the problem count on the
// status line, the problem, definition and history commands, and the
// compile errors at their lines.
#include "app/mainwindow.h"

#include "document/document.h"
#include "features/analysis/livescript.h"
#include "features/compiler/compilerintegration.h"
#include "features/help/contexthelp.h"
#include "logic/text/lines.h"
#include "platform/editorcontrol.h"
#include "platform/filesystem.h"

#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

void MainWindow::createLive() {
    m_problemLabel = new QLabel(statusBar());
    m_problemLabel->setObjectName(QStringLiteral("problemlabel"));
    m_problemLabel->setTextFormat(Qt::PlainText);
    m_problemLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_problemLabel->setContentsMargins(4, 0, 4, 0);
    m_problemLabel->setFixedHeight(21);
    statusBar()->addWidget(m_problemLabel, 0);

    LiveScriptHost host;
    host.documentPath = [this] {
        return m_document->name().empty() ? std::string() : m_document->path();
    };
    host.documentDirectory = [this] { return m_document->directory(); };
    host.includeDirectory = [this] { return m_includeDirectory; };
    host.openDocument = [this](const std::string& path) {
        if (isModified() &&
            !unsavedChangesSettled(
                "Do you want to save the changes you have made to the current file before you "
                "open a different one?"))
            return false;
        return openPath(path);
    };
    host.referenceLines = [this] {
        std::string bytes;
        const std::string path = fsys::findFixedName(m_helpDirectory, "cmdreference.html");
        if (path.empty() || !fsys::readWholeFile(path, bytes))
            return std::vector<std::string>();
        return splitLines(bytes);
    };
    host.askNewName = [this](const std::string& name) {
        bool ok = false;
        const QString chosen = QInputDialog::getText(
            this, QStringLiteral("rename symbol"), QStringLiteral("new name:"), QLineEdit::Normal,
            QString::fromLocal8Bit(name.data(), qsizetype(name.size())), &ok);
        const QByteArray bytes = chosen.toLocal8Bit();
        return ok ? std::string(bytes.constData(), size_t(bytes.size())) : std::string();
    };
    host.confirm = [this](const std::string& question) { return confirm(question); };
    host.alert = [this](const std::string& message) { alert(message); };
    m_live = new LiveScript(*editor(), m_problemLabel, std::move(host), this);
    LiveScript* live = m_live;
    connectAction(Command::NextProblem, [live] { live->nextProblem(); });
    connectAction(Command::PreviousProblem, [live] { live->previousProblem(); });
    connectAction(Command::GoToDefinition, [live] { live->goToDefinition(); });
    connectAction(Command::NavigateBack, [live] { live->back(); });
    connectAction(Command::NavigateForward, [live] { live->forward(); });
    connectAction(Command::RenameSymbol, [live] { live->renameSymbol(); });
    m_hooks.beforeJump = [live] { live->recordJump(); };
    m_compiler->reportLoaded = [live](const std::vector<std::string>& lines,
                                      const std::string& directory) {
        live->showReport(lines, directory);
    };
}

void MainWindow::applyLive() {
    m_live->setDiagnosticsOn(settings().featureOn("livediagnostics"));
    m_live->setCompileMarksOn(settings().featureOn("compilemarks"));
    m_live->setHoverOn(settings().featureOn("hover"));
    const bool definition = settings().featureOn("gotodefinition");
    m_live->setDefinitionOn(definition);
    action(Command::GoToDefinition)->setEnabled(definition);
    const bool rename = settings().featureOn("rename");
    m_live->setRenameOn(rename);
    action(Command::RenameSymbol)->setEnabled(rename);
}
