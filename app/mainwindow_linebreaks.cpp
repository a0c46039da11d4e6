// The document's line breaks in the status line and the menu, their
// conversion, and the guard against lines too long to edit.
#include "app/mainwindow.h"

#include "document/document.h"
#include "document/recoverystore.h"
#include "logic/text/linebreaks.h"
#include "platform/editorcontrol.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>

namespace {

const struct {
    LineBreakStyle style;
    Command command;
    const char* name;
    const char* caption;
} kBreakItems[] = {
    {LineBreakStyle::CrLf, Command::LineBreaksCrLf, "breakscrlf", "&Windows (CR LF)"},
    {LineBreakStyle::Lf, Command::LineBreaksLf, "breakslf", "&Unix (LF)"},
    {LineBreakStyle::Cr, Command::LineBreaksCr, "breakscr", "classic &Mac (CR)"},
};

} // namespace

void MainWindow::buildLineBreakMenu(QMenu* parent, const char* caption) {
    QMenu* menu = parent->addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QStringLiteral("linebreaksmenu"));
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const auto& entry : kBreakItems) {
        QAction* item = menu->addAction(QString::fromLatin1(entry.caption));
        item->setObjectName(QString::fromLatin1(entry.name));
        item->setCheckable(true);
        group->addAction(item);
        const LineBreakStyle style = entry.style;
        connect(item, &QAction::triggered, this, [this, style] { convertLineBreaks(style); });
        m_actions[entry.command] = item;
    }
    showLineBreaks();
}

void MainWindow::showLineBreaks() {
    const LineBreakStyle style = m_document->lineBreakStyle();
    if (m_lineBreakLabel)
        m_lineBreakLabel->setText(QString::fromLatin1(lineBreakName(style)));
    for (const auto& entry : kBreakItems)
        if (QAction* item = action(entry.command))
            item->setChecked(entry.style == style);
}

void MainWindow::convertLineBreaks(LineBreakStyle style) {
    showLineBreaks(); // the check mark stays where it was when nothing changes
    if (style == m_document->lineBreakStyle())
        return;
    // The text in the editor keeps its CR LF breaks; only the save converts.
    m_document->setLineBreakStyle(style);
    setModified(true);
    showLineBreaks();
    if (m_recoveryWriter)
        m_recoveryWriter->documentChanged();
}

void MainWindow::textLoaded() {
    showLineBreaks();
    const bool tooLong = m_editor->longestLoadedLine() > kReadOnlyLineLength;
    m_editor->setReadOnly(tooLong);
    if (!tooLong)
        return;
    // Not modal: the window stays usable. One notice, however many such files.
    auto* notice = findChild<QMessageBox*>(QStringLiteral("longlinenotice"));
    if (!notice) {
        notice = new QMessageBox(
            QMessageBox::Information, QApplication::applicationName(),
            QStringLiteral("This file has a line longer than %1 MB, which takes the editor "
                           "too long to lay out after each key: it is shown read-only.")
                .arg(kReadOnlyLineLength >> 20),
            QMessageBox::Ok, this);
        notice->setObjectName(QStringLiteral("longlinenotice"));
        notice->setWindowModality(Qt::NonModal);
    }
    notice->show();
}
