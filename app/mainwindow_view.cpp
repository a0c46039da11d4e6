// The view menu (folding, bookmarks, zoom, what the editor shows) and the
// edit menu's line commands. Each convenience can be turned off by a line of
// the settings file; what the view menu chooses is kept in the settings.
#include "app/mainwindow.h"

#include "features/edit/linecommands.h"
#include "features/edit/verdiganlexer.h"
#include "platform/editorcontrol.h"

#include <QAction>
#include <QActionGroup>

namespace {

struct TabWidthItem {
    Command command;
    int width;
};
constexpr TabWidthItem kTabWidths[] = {
    {Command::TabWidth2, 2}, {Command::TabWidth4, 4}, {Command::TabWidth8, 8}};

} // namespace

void MainWindow::createView() {
    EditorControl* ed = m_editor;
    const auto editing = [ed](bool (*command)(EditorControl&)) {
        return [ed, command] {
            if (!ed->isReadOnly())
                command(*ed);
        };
    };
    connectAction(Command::ToggleComment, editing(linecommands::toggleComment));
    connectAction(Command::DuplicateLine, editing(linecommands::duplicateLines));
    connectAction(Command::MoveLineUp,
                  editing([](EditorControl& e) { return linecommands::moveLines(e, true); }));
    connectAction(Command::MoveLineDown,
                  editing([](EditorControl& e) { return linecommands::moveLines(e, false); }));

    connectAction(Command::FoldAll, [ed] { ed->foldAll(true); });
    connectAction(Command::UnfoldAll, [ed] { ed->foldAll(false); });

    connectAction(Command::ToggleBookmark, [ed] { ed->toggleBookmark(ed->caretLine()); });
    const auto goToBookmark = [ed](bool forward) {
        return [ed, forward] {
            const int line = ed->nextBookmark(ed->caretLine(), forward);
            if (line < 0)
                return;
            ed->setSelStart(ed->lineStart(line));
            ed->ensureCursorVisible();
        };
    };
    connectAction(Command::NextBookmark, goToBookmark(true));
    connectAction(Command::PreviousBookmark, goToBookmark(false));

    connectAction(Command::ZoomIn, [ed] { ed->zoomIn(); });
    connectAction(Command::ZoomOut, [ed] { ed->zoomOut(); });
    connectAction(Command::ZoomReset, [ed] { ed->setZoom(0); });
    if (QAction* zoomIn = action(Command::ZoomIn)) {
        // Ctrl+= as well, for keyboards where + needs Shift.
        const QList<QKeySequence> keys = {zoomIn->shortcut(),
                                          QKeySequence(QStringLiteral("Ctrl+="))};
        zoomIn->setShortcuts(keys);
        ed->releaseShortcuts(keys);
    }

    const auto checkable = [this](Command command, std::function<void(bool)> apply) {
        QAction* item = action(command);
        if (!item)
            return;
        item->setCheckable(true);
        connectAction(command, [item, apply = std::move(apply)] { apply(item->isChecked()); });
    };
    checkable(Command::ShowWhitespace, [ed](bool on) { ed->setShowWhitespace(on); });
    checkable(Command::ShowLineEnds, [ed](bool on) { ed->setShowLineEnds(on); });
    checkable(Command::IndentWithTabs, [ed](bool on) { ed->setIndentWithTabs(on); });
    auto* widths = new QActionGroup(this);
    widths->setExclusive(true);
    for (const TabWidthItem& entry : kTabWidths) {
        const int width = entry.width;
        checkable(entry.command, [ed, width](bool) { ed->setTabWidth(width); });
        if (QAction* item = action(entry.command))
            widths->addAction(item);
    }
}

void MainWindow::applyView() {
    const Settings& s = m_settings;
    const auto enable = [this](std::initializer_list<Command> commands, bool on) {
        for (const Command command : commands)
            if (QAction* item = action(command))
                item->setEnabled(on);
    };

    // Folding comes from the highlighter's levels: without it there is none.
    const bool folding = s.featureOn("folding") && m_lexer && m_editor->lexer() == m_lexer;
    if (m_lexer && m_lexer->folding() != folding)
        m_lexer->setFolding(folding);
    m_editor->setFoldMargin(folding);
    enable({Command::FoldAll, Command::UnfoldAll}, folding);

    m_editor->setAutoIndent(s.featureOn("autoindent"));
    m_editor->setCurrentLineHighlight(s.featureOn("currentline"));
    enable({Command::ToggleComment}, s.featureOn("togglecomment"));
    enable({Command::DuplicateLine, Command::MoveLineUp, Command::MoveLineDown},
           s.featureOn("linemoves"));

    const bool bookmarks = s.featureOn("bookmarks");
    m_editor->setBookmarkMargin(bookmarks);
    enable({Command::ToggleBookmark, Command::NextBookmark, Command::PreviousBookmark}, bookmarks);

    const bool zoom = s.featureOn("zooming");
    m_editor->setZoomable(zoom);
    m_editor->setZoom(zoom ? s.zoom() : 0);
    enable({Command::ZoomIn, Command::ZoomOut, Command::ZoomReset}, zoom);

    const auto show = [this](Command command, bool on) {
        if (QAction* item = action(command))
            item->setChecked(on);
    };
    m_editor->setShowWhitespace(s.showWhitespace());
    show(Command::ShowWhitespace, s.showWhitespace());
    m_editor->setShowLineEnds(s.showLineEnds());
    show(Command::ShowLineEnds, s.showLineEnds());
    m_editor->setIndentWithTabs(s.useTabs());
    show(Command::IndentWithTabs, s.useTabs());
    m_editor->setTabWidth(s.tabWidth());
    for (const TabWidthItem& entry : kTabWidths)
        show(entry.command, entry.width == m_editor->tabWidth());
}

void MainWindow::keepView() {
    if (m_settings.featureOn("zooming"))
        m_settings.setZoom(m_editor->zoom());
    m_settings.setTabWidth(m_editor->tabWidth());
    m_settings.setUseTabs(m_editor->indentWithTabs());
    m_settings.setShowWhitespace(m_editor->showWhitespace());
    m_settings.setShowLineEnds(m_editor->showLineEnds());
}
