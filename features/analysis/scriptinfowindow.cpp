#include "features/analysis/scriptinfowindow.h"

#include "features/analysis/entrylist.h"
#include "logic/analysis/scanner.h"
#include "logic/text/textutil.h"
#include "platform/showntext.h"
#include "platform/windowaccessible.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace {

std::string beforeEquals(const std::string& line) {
    return line.substr(0, line.find('='));
}

std::string afterEquals(const std::string& line) {
    const size_t eq = line.find('=');
    return eq == std::string::npos ? line : line.substr(eq + 1);
}

std::string withoutParentheses(const std::string& text) {
    return textutil::stripchar(textutil::stripchar(text, '('), ')');
}

EntryList* makePage(QTabWidget* tabs, QWidget*& page, const QString& caption,
                    const QString& pageName, const QString& listName) {
    page = new QWidget(tabs);
    page->setObjectName(pageName);
    auto* list = new EntryList(page);
    list->setObjectName(listName);
    list->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(list, 1);
    tabs->addTab(page, caption);
    return list;
}

QLabel* addLabel(QWidget* page, const QString& name, const QString& caption) {
    auto* label = new QLabel(caption, page);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    static_cast<QVBoxLayout*>(page->layout())->addWidget(label);
    return label;
}

} // namespace

ScriptInfoWindow::ScriptInfoWindow(QWidget* parent, const DeclarationLists& lists, JumpToLine jump)
    : QWidget(parent, Qt::Tool), m_lists(lists), m_jump(std::move(jump)) {
    announceAsWindow(this);
    setObjectName(QStringLiteral("infoform"));
    setWindowTitle(QStringLiteral("Script Information"));

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("info"));
    scriptList = makePage(pages, scriptPage, QStringLiteral("&scripts"),
                          QStringLiteral("scriptinfo"), QStringLiteral("scriptlist"));
    globalList = makePage(pages, globalPage, QStringLiteral("global &variables"),
                          QStringLiteral("globalinfo"), QStringLiteral("globallist"));
    constantList = makePage(pages, constantPage, QStringLiteral("c&onstants"),
                            QStringLiteral("constinfo"), QStringLiteral("constlist"));
    localsLabel =
        addLabel(scriptPage, QStringLiteral("lvarlabel"), QStringLiteral("local variables: "));
    scriptLabel = addLabel(scriptPage, QStringLiteral("scriptlabel"), {});
    globalLabel = addLabel(globalPage, QStringLiteral("globallabel"), {});
    constantLabel = addLabel(constantPage, QStringLiteral("constlabel"), {});
    for (QLabel* label : {localsLabel, scriptLabel, globalLabel, constantLabel})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    refreshButton = new QPushButton(QStringLiteral("&refresh"), this);
    refreshButton->setObjectName(QStringLiteral("refreshbutton"));
    closeButton = new QPushButton(QStringLiteral("&close"), this);
    closeButton->setObjectName(QStringLiteral("closebutton"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refreshButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);

    // The frame adds the rest of the smallest outer size, 280 by 261.
    resize(272, 234);
    setMinimumSize(272, 234);

    connect(scriptList, &EntryList::rowChosen, this, &ScriptInfoWindow::scriptListClicked);
    connect(globalList, &EntryList::rowChosen, this, &ScriptInfoWindow::globalListClicked);
    connect(constantList, &EntryList::rowChosen, this, &ScriptInfoWindow::constantListClicked);
    connect(pages, &QTabWidget::currentChanged, this, &ScriptInfoWindow::pageChanged);
    connect(closeButton, &QPushButton::clicked, this, &ScriptInfoWindow::closeClicked);
    connect(refreshButton, &QPushButton::clicked, this, &ScriptInfoWindow::refreshClicked);

    // Keyboard preview: the window sees every key released in any of its controls.
    watch(this);
    for (QWidget* child : findChildren<QWidget*>())
        watch(child);
    for (EntryList* list : {scriptList, globalList, constantList})
        watch(list->viewport());
}

void ScriptInfoWindow::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool ScriptInfoWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease:
        onKeyReleased(static_cast<QKeyEvent*>(event)->key());
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((watched == scriptList && scriptListKeyPressed(key)) ||
            (watched == globalList && globalListKeyPressed(key)) ||
            (watched == constantList && constantListKeyPressed(key)))
            return true;
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == scriptList->viewport())
            scriptListActivated();
        else if (watched == globalList->viewport())
            globalListActivated();
        else if (watched == constantList->viewport())
            constantListActivated();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ScriptInfoWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    pageChanged();
}

namespace {

// An entry for every line of the list, written by `write(line, bytes)`.
template <class Write> EntryBlock entriesOf(const NameValueList& list, Write&& write) {
    size_t bytes = 0;
    for (const std::string& line : list.lines())
        bytes += line.size();
    EntryBlock entries;
    entries.reserve(size_t(list.count()), bytes);
    for (const std::string& line : list.lines()) {
        write(std::string_view(line), entries.open());
        entries.endEntry();
    }
    return entries;
}

} // namespace

void ScriptInfoWindow::refill() {
    // Constants by name; global variables by their names without the
    // parentheses; scripts as "name (params)", or the bare name when there
    // are none. The three are made at once on a machine with cores to spare:
    // each reads tens of thousands of lines scattered in memory, and only
    // reads them.
    const auto policy =
        std::thread::hardware_concurrency() > 1 ? std::launch::async : std::launch::deferred;
    auto constants = std::async(policy, [this] {
        return entriesOf(m_lists.constants, [](std::string_view line, std::string& out) {
            out.append(line.substr(0, line.find('=')));
        });
    });
    auto globals = std::async(policy, [this] {
        return entriesOf(m_lists.globals, [](std::string_view line, std::string& out) {
            const size_t eq = line.find('=');
            for (const char c : eq == std::string_view::npos ? line : line.substr(eq + 1))
                if (c != '(' && c != ')')
                    out.push_back(c);
        });
    });
    EntryBlock scripts = entriesOf(m_lists.scripts, [](std::string_view line, std::string& out) {
        if (line.size() >= 3 && line.substr(line.size() - 3) == "=()") {
            out.append(line.substr(0, line.size() - 3));
            return;
        }
        const size_t from = out.size();
        out.append(line);
        std::replace(out.begin() + std::ptrdiff_t(from), out.end(), '=', ' ');
    });
    constantList->setEntries(constants.get());
    globalList->setEntries(globals.get());
    scriptList->setEntries(std::move(scripts));
}

void ScriptInfoWindow::selectPageStepping(int index) {
    if (index < 0 || index >= pages->count())
        index = 0;
    setPagesStepping(true);
    while (pages->currentIndex() != index)
        pages->setCurrentIndex((pages->currentIndex() + 1) % pages->count());
    setPagesStepping(false);
}

int ScriptInfoWindow::pageIndex() const {
    return pages->currentIndex();
}

// The selected entry stands for the line of the same index; after a scan that
// stopped early the list boxes may hold more entries than the lists have lines.
void ScriptInfoWindow::constantListClicked() {
    const int i = constantList->selectedRow();
    if (i < 0 || i >= m_lists.constants.count()) {
        constantLabel->clear();
        return;
    }
    constantLabel->setText(shownText("real value is " + afterEquals(m_lists.constants.at(i))));
}

void ScriptInfoWindow::globalListClicked() {
    const int i = globalList->selectedRow();
    if (i < 0 || i >= m_lists.globals.count()) {
        globalLabel->clear();
        return;
    }
    const std::string& line = m_lists.globals.at(i);
    std::string caption = "ID number is " + beforeEquals(line);
    if (line.find(',') != std::string::npos)
        caption += " (conflict!)";
    globalLabel->setText(shownText(caption));
}

void ScriptInfoWindow::scriptListClicked() {
    std::string ids = "ID number is ";
    std::string locals = "local variables: ";
    const std::string name = selectedName(scriptList, true);
    if (scriptList->selectedRow() < 0) {
        scriptLabel->clear();
        localsLabel->setText(shownText(locals));
        return;
    }
    const std::string declared = "(" + name + ")";
    // A script defined under several IDs shows them all, one ", " between each two.
    bool first = true;
    for (const std::string& line : m_lists.defines.lines()) {
        if (line.find(declared) == std::string::npos)
            continue;
        const std::string plain = withoutParentheses(line);
        const std::string id = beforeEquals(plain);
        ids += first ? id : ", " + id;
        first = false;
        if (plain.find(',') != std::string::npos && id != "autonumber" && id != "-1")
            ids = "ID conflict! " + plain;
    }
    locals += m_lists.variables.value(name);
    scriptLabel->setText(shownText(ids));
    localsLabel->setText(shownText(locals));
}

std::string ScriptInfoWindow::selectedName(const EntryList* list, bool script) {
    const int i = list->selectedRow();
    if (i < 0 || i >= list->count())
        return {};
    std::string name(list->entry(i));
    if (script)
        name = name.substr(0, name.find(' '));
    return name;
}

void ScriptInfoWindow::jumpTo(const std::string& name) {
    if (name.empty())
        return;
    const std::string line = m_lists.atline.value(name);
    if (line.empty())
        return;
    m_jump(textutil::numberof(line));
    close();
}

void ScriptInfoWindow::scriptListActivated() {
    jumpTo(selectedName(scriptList, true));
}
void ScriptInfoWindow::globalListActivated() {
    jumpTo(selectedName(globalList, false));
}
void ScriptInfoWindow::constantListActivated() {
    jumpTo(selectedName(constantList, false));
}

bool ScriptInfoWindow::scriptListKeyPressed(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    scriptListActivated();
    return true;
}

bool ScriptInfoWindow::globalListKeyPressed(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    globalListActivated();
    return true;
}

bool ScriptInfoWindow::constantListKeyPressed(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    constantListActivated();
    return true;
}

void ScriptInfoWindow::pageChanged() {
    if (m_pagesStepping)
        return;
    switch (pages->currentIndex()) {
    case 0:
        scriptList->setFocus();
        break;
    case 1:
        globalList->setFocus();
        break;
    case 2:
        constantList->setFocus();
        break;
    default:
        break;
    }
}

void ScriptInfoWindow::onKeyReleased(int key) {
    if (key == Qt::Key_Escape)
        hide();
}

void ScriptInfoWindow::closeClicked() {
    close();
}

void ScriptInfoWindow::refreshClicked() {
    if (m_refresh)
        m_refresh();
}
