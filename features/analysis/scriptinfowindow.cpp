#include "features/analysis/scriptinfowindow.h"

#include "features/analysis/entrylist.h"
#include "logic/analysis/scanner.h"
#include "logic/text/textutil.h"
#include "platform/showntext.h"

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
    setObjectName(QStringLiteral("infoform"));
    setWindowTitle(QStringLiteral("Script Information"));

    info = new QTabWidget(this);
    info->setObjectName(QStringLiteral("info"));
    scriptlist = makePage(info, scriptinfo, QStringLiteral("&scripts"),
                          QStringLiteral("scriptinfo"), QStringLiteral("scriptlist"));
    globallist = makePage(info, globalinfo, QStringLiteral("global &variables"),
                          QStringLiteral("globalinfo"), QStringLiteral("globallist"));
    constlist = makePage(info, constinfo, QStringLiteral("c&onstants"), QStringLiteral("constinfo"),
                         QStringLiteral("constlist"));
    lvarlabel =
        addLabel(scriptinfo, QStringLiteral("lvarlabel"), QStringLiteral("local variables: "));
    scriptlabel = addLabel(scriptinfo, QStringLiteral("scriptlabel"), {});
    globallabel = addLabel(globalinfo, QStringLiteral("globallabel"), {});
    constlabel = addLabel(constinfo, QStringLiteral("constlabel"), {});
    for (QLabel* label : {lvarlabel, scriptlabel, globallabel, constlabel})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    refreshbutton = new QPushButton(QStringLiteral("&refresh"), this);
    refreshbutton->setObjectName(QStringLiteral("refreshbutton"));
    closebutton = new QPushButton(QStringLiteral("&close"), this);
    closebutton->setObjectName(QStringLiteral("closebutton"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refreshbutton);
    buttons->addStretch(1);
    buttons->addWidget(closebutton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(info, 1);
    layout->addLayout(buttons);

    // The frame adds the rest of the smallest outer size, 280 by 261.
    resize(272, 234);
    setMinimumSize(272, 234);

    connect(scriptlist, &EntryList::rowChosen, this, &ScriptInfoWindow::scriptlistClick);
    connect(globallist, &EntryList::rowChosen, this, &ScriptInfoWindow::globallistClick);
    connect(constlist, &EntryList::rowChosen, this, &ScriptInfoWindow::constlistClick);
    connect(info, &QTabWidget::currentChanged, this, &ScriptInfoWindow::infoChange);
    connect(closebutton, &QPushButton::clicked, this, &ScriptInfoWindow::closebuttonClick);
    connect(refreshbutton, &QPushButton::clicked, this, &ScriptInfoWindow::refreshbuttonClick);

    // Keyboard preview: the window sees every key released in any of its controls.
    watch(this);
    for (QWidget* child : findChildren<QWidget*>())
        watch(child);
    for (EntryList* list : {scriptlist, globallist, constlist})
        watch(list->viewport());
}

void ScriptInfoWindow::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool ScriptInfoWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease:
        FormKeyUp(static_cast<QKeyEvent*>(event)->key());
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((watched == scriptlist && scriptlistKeyPress(key)) ||
            (watched == globallist && globallistKeyPress(key)) ||
            (watched == constlist && constlistKeyPress(key)))
            return true;
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == scriptlist->viewport())
            scriptlistDblClick();
        else if (watched == globallist->viewport())
            globallistDblClick();
        else if (watched == constlist->viewport())
            constlistDblClick();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ScriptInfoWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    infoChange();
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
    constlist->setEntries(constants.get());
    globallist->setEntries(globals.get());
    scriptlist->setEntries(std::move(scripts));
}

void ScriptInfoWindow::selectPageStepping(int index) {
    if (index < 0 || index >= info->count())
        index = 0;
    setInfoTag(1);
    while (info->currentIndex() != index)
        info->setCurrentIndex((info->currentIndex() + 1) % info->count());
    setInfoTag(0);
}

int ScriptInfoWindow::pageIndex() const {
    return info->currentIndex();
}

// The selected entry stands for the line of the same index; after a scan that
// stopped early the list boxes may hold more entries than the lists have lines.
void ScriptInfoWindow::constlistClick() {
    const int i = constlist->selectedRow();
    if (i < 0 || i >= m_lists.constants.count()) {
        constlabel->clear();
        return;
    }
    constlabel->setText(shownText("real value is " + afterEquals(m_lists.constants.at(i))));
}

void ScriptInfoWindow::globallistClick() {
    const int i = globallist->selectedRow();
    if (i < 0 || i >= m_lists.globals.count()) {
        globallabel->clear();
        return;
    }
    const std::string& line = m_lists.globals.at(i);
    std::string caption = "ID number is " + beforeEquals(line);
    if (line.find(',') != std::string::npos)
        caption += " (conflict!)";
    globallabel->setText(shownText(caption));
}

void ScriptInfoWindow::scriptlistClick() {
    std::string ids = "ID number is ";
    std::string locals = "local variables: ";
    const std::string name = selectedName(scriptlist, true);
    if (scriptlist->selectedRow() < 0) {
        scriptlabel->clear();
        lvarlabel->setText(shownText(locals));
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
    scriptlabel->setText(shownText(ids));
    lvarlabel->setText(shownText(locals));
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

void ScriptInfoWindow::scriptlistDblClick() {
    jumpTo(selectedName(scriptlist, true));
}
void ScriptInfoWindow::globallistDblClick() {
    jumpTo(selectedName(globallist, false));
}
void ScriptInfoWindow::constlistDblClick() {
    jumpTo(selectedName(constlist, false));
}

bool ScriptInfoWindow::scriptlistKeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    scriptlistDblClick();
    return true;
}

bool ScriptInfoWindow::globallistKeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    globallistDblClick();
    return true;
}

bool ScriptInfoWindow::constlistKeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    constlistDblClick();
    return true;
}

void ScriptInfoWindow::infoChange() {
    if (m_infoTag == 1)
        return;
    switch (info->currentIndex()) {
    case 0:
        scriptlist->setFocus();
        break;
    case 1:
        globallist->setFocus();
        break;
    case 2:
        constlist->setFocus();
        break;
    default:
        break;
    }
}

void ScriptInfoWindow::FormKeyUp(int key) {
    if (key == Qt::Key_Escape)
        hide();
}

void ScriptInfoWindow::closebuttonClick() {
    close();
}

void ScriptInfoWindow::refreshbuttonClick() {
    if (m_refresh)
        m_refresh();
}
