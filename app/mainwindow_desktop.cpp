// The main window's part in the desktop: the look, printing, dropped files
// and completion's names from the start.
#include "app/desktopfeatures.h"
#include "app/furthereditors.h"
#include "app/mainwindow.h"

#include "document/document.h"
#include "features/edit/completionpopup.h"
#include "features/edit/documentwords.h"
#include "features/edit/verdiganlexer.h"
#include "features/help/contexthelp.h"
#include "logic/edit/completion.h"
#include "logic/help/helpsections.h"
#include "logic/text/lines.h"
#include "platform/editorcontrol.h"
#include "platform/editorfont.h"
#include "platform/editorprinter.h"
#include "platform/errorreport.h"
#include "platform/filedialogs.h"
#include "platform/filedrop.h"
#include "platform/filesystem.h"
#include "platform/processlauncher.h"

#include <QAction>
#include <QApplication>
#include <QFutureWatcher>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QStyle>
#include <QtConcurrent>

void MainWindow::createDesktop() {
    m_desktop = new DesktopFeatures(*this);
    DesktopFeatures* desktop = m_desktop;
    connectAction(Command::Print, [desktop] { desktop->print(); });
    connectAction(Command::PrintPreview, [desktop] { desktop->preview(); });
    const auto settingsRead = m_hooks.afterSettingsRead;
    m_hooks.afterSettingsRead = [settingsRead, desktop] {
        if (settingsRead)
            settingsRead();
        desktop->applySettings();
    };
}

DesktopFeatures::DesktopFeatures(MainWindow& main) : QObject(&main), m_main(main) {
    m_launcher = new ProcessLauncher(this);
    m_editorProgram = editorProgram();
    m_drop = new FileDropFilter(
        [this](const std::vector<std::string>& files) { openDropped(files); }, this);
    // Drops anywhere on the window; the text area takes text drops itself.
    m_main.setAcceptDrops(true);
    m_main.installEventFilter(m_drop);
    m_main.editor()->viewport()->installEventFilter(m_drop);
    m_words = new DocumentWords(*m_main.editor(), *m_main.completionSource(), this);
    m_main.installEventFilter(this);
}

DesktopFeatures::~DesktopFeatures() {
    // The desktop's palette again for whatever outlives the window.
    if (m_desktopPalette) {
        m_settingPalette = true;
        QApplication::setPalette(*m_desktopPalette);
    }
}

void DesktopFeatures::applySettings() {
    const Settings& settings = m_main.settings();
    m_choice = theme::parseChoice(settings.value("theme"));
    applyTheme();

    m_drop->setEnabled(settings.featureOn("dragdrop"));

    const bool printing = settings.featureOn("printing");
    for (Command command : {Command::Print, Command::PrintPreview})
        if (QAction* item = m_main.action(command)) {
            item->setVisible(printing);
            item->setEnabled(printing);
        }

    const bool words = settings.featureOn("documentwords");
    m_words->setEnabled(words);
    m_main.completionPopup()->setNearbyWords(words);
    if (settings.featureOn("startreference"))
        readReference();
}

// Look ------------------------------------------------------------------------

QPalette DesktopFeatures::darkPalette() {
    QPalette p;
    const QColor window(45, 45, 45), text(220, 220, 220), base(30, 30, 30), off(128, 128, 128);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(38, 38, 38));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 90, 90));
    p.setColor(QPalette::Light, QColor(75, 75, 75));
    p.setColor(QPalette::Midlight, QColor(62, 62, 62));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(48, 100, 160));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(110, 170, 255));
    p.setColor(QPalette::LinkVisited, QColor(190, 140, 255));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, off);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, off);
    return p;
}

void DesktopFeatures::applyTheme() {
    m_settingPalette = true;
    if (m_choice == theme::Choice::Auto) {
        // Back to the desktop's own, if a line chose another before.
        if (m_desktopPalette) {
            QApplication::setPalette(*m_desktopPalette);
            m_desktopPalette.reset();
        }
    } else {
        if (!m_desktopPalette)
            m_desktopPalette = std::make_unique<QPalette>(QApplication::palette());
        QApplication::setPalette(m_choice == theme::Choice::Dark
                                     ? darkPalette()
                                     : QApplication::style()->standardPalette());
    }
    m_settingPalette = false;
    m_dark =
        theme::darkWanted(m_choice, colourValue(QApplication::palette().color(QPalette::Window)));
    m_main.editor()->setDarkLook(m_dark);
}

bool DesktopFeatures::eventFilter(QObject* watched, QEvent* event) {
    // The desktop's palette changed (a new colour scheme): with "auto" the
    // editor follows it.
    if (watched == &m_main && !m_settingPalette && m_choice == theme::Choice::Auto &&
        (event->type() == QEvent::ApplicationPaletteChange ||
         event->type() == QEvent::PaletteChange)) {
        const bool dark = theme::darkWanted(
            m_choice, colourValue(QApplication::palette().color(QPalette::Window)));
        if (dark != m_dark) {
            m_dark = dark;
            m_main.editor()->setDarkLook(dark);
        }
    }
    return QObject::eventFilter(watched, event);
}

// Printing --------------------------------------------------------------------

EditorPrinter& DesktopFeatures::printer() {
    if (!m_printer)
        m_printer = std::make_unique<EditorPrinter>();
    return *m_printer;
}

bool DesktopFeatures::printNow() {
    printer().setTitle(fsys::toQt(m_main.document()->name()));
    if (m_main.editor()->print(printer()))
        return true;
    showErrorReport(&m_main, "The document could not be printed");
    return false;
}

void DesktopFeatures::print() {
    QPrintDialog dialog(&printer(), &m_main);
    dialog.setObjectName(QStringLiteral("printdialog"));
    if (dialog.exec() == QDialog::Accepted)
        printNow();
}

void DesktopFeatures::preview() {
    printer().setTitle(fsys::toQt(m_main.document()->name()));
    QPrintPreviewDialog dialog(&printer(), &m_main);
    dialog.setObjectName(QStringLiteral("printpreview"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter*) { m_main.editor()->print(printer()); });
    dialog.exec();
}

// Dropped files ---------------------------------------------------------------

void DesktopFeatures::openDropped(const std::vector<std::string>& files) {
    if (files.empty())
        return;
    if (m_main.isModified() &&
        !m_main.unsavedChangesSettled(
            "Do you want to save the changes you have made to the current file before you open "
            "a different one?"))
        return;
    m_main.openDialog()->setFileName(files.front());
    m_main.openPath(files.front());
    startFurtherEditors(*m_launcher, m_editorProgram, {files.begin() + 1, files.end()}, &m_main,
                        m_editorsStarted);
}

// Completion from the start ---------------------------------------------------

void DesktopFeatures::readReference() {
    // Once a start: F1 reads it again when the user asks for help.
    if (m_referenceAsked)
        return;
    m_referenceAsked = true;
    const std::string path = fsys::findFixedName(m_main.helpDirectory(), "cmdreference.html");
    if (path.empty())
        return;
    m_readingReference = true;
    auto* watcher = new QFutureWatcher<std::vector<std::string>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        m_readingReference = false;
        const std::vector<std::string> names = watcher->result();
        watcher->deleteLater();
        if (names.empty())
            return;
        m_main.lexer()->setItemNames(names);
        m_main.completionSource()->setItemNames(names);
    });
    watcher->setFuture(QtConcurrent::run([path] {
        std::string bytes;
        if (!fsys::readWholeFile(path, bytes))
            return std::vector<std::string>();
        return helpsections::indexNames(splitLines(bytes));
    }));
}
