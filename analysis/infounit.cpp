/*
 * Fills three tabbed list boxes with the scripts, globals and constants a scan has found, shows
 * details of the selected entry in labels, and jumps to its declaration. A refill turns each
 * declaration line into one entry in the same order, so a row number is also a line index; the
 * click handlers rely on that. Each list keeps the raw entry bytes in a property, and names for
 * look-ups are taken from there, not from the decoded text. Keys and double clicks of all controls
 * come through one event filter, which hands them to the handler of the list concerned.
 */
#include "analysis/infounit.h"

#include "analysis/scanner.h"
#include "core/textutil.h"
#include "core/utf8.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Latin-1 gives every byte a character, so text that is not valid UTF-8 still shows something for
// each byte instead of failing.
QString display(const std::string& bytes) {
    const auto size = qsizetype(bytes.size());
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes.data(), size)
                              : QString::fromLatin1(bytes.data(), size);
}

// Without an "=" find gives npos and substr returns the whole line.
std::string beforeEquals(const std::string& line) {
    return line.substr(0, line.find('='));
}

// Splits at the first "=", so "A=x=y" gives "x=y". A line without one is returned whole, not
// empty.
std::string afterEquals(const std::string& line) {
    const size_t eq = line.find('=');
    return eq == std::string::npos ? line : line.substr(eq + 1);
}

std::string withoutParentheses(const std::string& text) {
    return textutil::stripchar(textutil::stripchar(text, '('), ')');
}

// The size test has to come first: for a shorter text the subtraction would wrap round to a huge
// position and compare would throw.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The entry bytes of each list box, kept beside it so that names never pass
// through a decoding.
const char* const kEntries = "entries";

// The natural size of a row as the list's delegate draws it.
QSize naturalSize(QListWidget* list, int row) {
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.widget = list;
    // initFrom takes the font metrics from the list but does not set the option's font, so it is
    // set separately for the delegate to measure with.
    option.font = list->font();
    option.features = QStyleOptionViewItem::HasDisplay;
    return list->itemDelegate()->sizeHint(option, list->model()->index(row, 0));
}

// All rows share one size (the list is set to uniform row sizes): laying out
// tens of thousands of entries one by one took most of a second. The list
// takes that size from its last row; it is set there to the row height with
// the width of the widest of the longest entries, so the list still scrolls
// far enough sideways for every entry.
void sizeRows(QListWidget* list, const QStringList& labels) {
    // An empty list has no last row to carry the size.
    if (labels.isEmpty())
        return;
    // Row numbers are sorted rather than the labels, which must keep matching the rows of the
    // list.
    std::vector<int> rows(size_t(labels.size()));
    for (int i = 0; i < int(rows.size()); ++i)
        rows[size_t(i)] = i;
    constexpr size_t kMeasured = 64;
    // With 10 entries all 10 are measured, with 20000 only 64.
    const size_t measured = std::min(kMeasured, rows.size());
    // Brings the rows with the most characters to the front and leaves the rest unsorted, which is
    // cheaper than a full sort. Character count stands in for width here; the real width is
    // measured below for the chosen rows.
    std::partial_sort(rows.begin(), rows.begin() + std::ptrdiff_t(measured), rows.end(),
                      [&](int a, int b) { return labels[a].size() > labels[b].size(); });
    const int last = int(labels.size()) - 1;
    // The height comes from this row alone; the loop below can only widen the size.
    QSize size = naturalSize(list, last);
    for (size_t i = 0; i < measured; ++i)
        size.setWidth(std::max(size.width(), naturalSize(list, rows[i]).width()));
    // Set after the measuring, because the standard delegate returns a stored size hint instead of
    // working one out.
    list->item(last)->setSizeHint(size);
}

// Replaces all rows of a list together with their raw bytes. Labels and bytes are built in one
// pass and so share their indexes, which selectedName depends on.
void setEntries(QListWidget* list, const std::vector<std::string>& entries) {
    // Keeps the click handlers from running while the rows are being exchanged and the selection
    // may not fit the lines. The model is an object of its own and still tells the view about the
    // changes.
    const QSignalBlocker blocker(list);
    list->clear();
    QStringList labels;
    labels.reserve(qsizetype(entries.size()));
    QByteArrayList raw;
    raw.reserve(qsizetype(entries.size()));
    for (const std::string& entry : entries) {
        labels.append(display(entry));
        raw.append(QByteArray::fromStdString(entry));
    }
    list->addItems(labels);
    sizeRows(list, labels);
    list->setCurrentRow(-1);
    list->clearSelection();
    list->setProperty(kEntries, QVariant::fromValue(raw));
}

// The lists are in single selection mode, so the first selected item is the only one. The result
// is -1 when nothing is selected, even if a row is current.
int selectedIndex(QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

// Builds one tab with a list that takes all the spare height, returns the list and hands the page
// back through the reference. The page must get a QVBoxLayout, because addLabel casts to that type
// without a check. Parents own every object made here.
QListWidget* makePage(QTabWidget* tabs, QWidget*& page, const QString& caption,
                      const QString& pageName, const QString& listName) {
    page = new QWidget(tabs);
    page->setObjectName(pageName);
    auto* list = new QListWidget(page);
    list->setObjectName(listName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(list, 1);
    tabs->addTab(page, caption);
    return list;
}

// Puts a label below whatever the page already holds, so the order of the calls is the order on
// screen.
QLabel* addLabel(QWidget* page, const QString& name, const QString& caption) {
    auto* label = new QLabel(caption, page);
    label->setObjectName(name);
    // Script text may contain characters such as "<", which automatic format detection could take
    // for markup.
    label->setTextFormat(Qt::PlainText);
    static_cast<QVBoxLayout*>(page->layout())->addWidget(label);
    return label;
}

} // namespace

// Builds the controls first, then connects them, then installs the event filter. The signals are
// connected after the tabs exist, so adding the first page does not call infoChange during
// construction.
Tinfoform::Tinfoform(QWidget* parent, const DeclarationLists& lists, JumpToLine jump)
    : QWidget(parent, Qt::Tool), m_lists(lists), m_jump(std::move(jump)) {
    setObjectName(QStringLiteral("infoform"));
    setWindowTitle(QStringLiteral("Script Information"));

    info = new QTabWidget(this);
    info->setObjectName(QStringLiteral("info"));
    // The order of these calls fixes the tab indexes 0, 1 and 2, which infoChange uses to choose
    // the list to focus.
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
    // An ignored width keeps a long value or parameter list in a label from forcing the window
    // wider.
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

    connect(scriptlist, &QListWidget::itemSelectionChanged, this, &Tinfoform::scriptlistClick);
    connect(globallist, &QListWidget::itemSelectionChanged, this, &Tinfoform::globallistClick);
    connect(constlist, &QListWidget::itemSelectionChanged, this, &Tinfoform::constlistClick);
    // Clicking the row that is already selected changes no selection, so itemClicked is needed to
    // bring its labels up to date. A click on a new row may run the handler twice, with the same
    // result.
    connect(scriptlist, &QListWidget::itemClicked, this, &Tinfoform::scriptlistClick);
    connect(globallist, &QListWidget::itemClicked, this, &Tinfoform::globallistClick);
    connect(constlist, &QListWidget::itemClicked, this, &Tinfoform::constlistClick);
    connect(info, &QTabWidget::currentChanged, this, &Tinfoform::infoChange);
    connect(closebutton, &QPushButton::clicked, this, &Tinfoform::closebuttonClick);
    connect(refreshbutton, &QPushButton::clicked, this, &Tinfoform::refreshbuttonClick);

    // Keyboard preview: the window sees every key released in any of its controls.
    watch(this);
    // Finds only the children that exist now, so this has to follow the creation of all controls.
    for (QWidget* child : findChildren<QWidget*>())
        watch(child);
    for (QListWidget* list : {scriptlist, globallist, constlist})
        watch(list->viewport());
    // Gives each list its empty property of raw entries before the first refill.
    for (QListWidget* list : {scriptlist, globallist, constlist})
        setEntries(list, {});
}

void Tinfoform::watch(QWidget* widget) {
    // Installing the same filter on a widget again merely moves it, so a widget reached twice
    // still reports each event once.
    widget->installEventFilter(this);
}

// Key presses are matched against the lists themselves, double clicks against their viewports,
// since that is where an item view gets its mouse events. Only a key press that a list handler has
// used is stopped here; everything else goes on to the widget.
bool Tinfoform::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease:
        // An ignored key event travels on to the parent widget, so one release may arrive here
        // more than once. Hiding a hidden window again does no harm.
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

void Tinfoform::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Puts the focus in the list of the current page each time the window appears, as no page
    // change does it then.
    infoChange();
}

// Rebuilds the three lists from the declaration lines. Every line must give exactly one entry, in
// order: leaving out or sorting entries would make the click handlers read the wrong line.
void Tinfoform::refill() {
    std::vector<std::string> entries;
    for (const std::string& line : m_lists.constants.lines())
        entries.push_back(beforeEquals(line));
    setEntries(constlist, entries);

    entries.clear();
    for (const std::string& line : m_lists.globals.lines())
        entries.push_back(withoutParentheses(afterEquals(line)));
    setEntries(globallist, entries);

    entries.clear();
    for (const std::string& line : m_lists.scripts.lines()) {
        // A script without parameters shows its bare name: "spawn=()" becomes "spawn", while
        // "spawn=(a)" becomes "spawn (a)". In both cases the name ends at the first blank or at
        // the end, where selectedName cuts it.
        if (endsWith(line, "=()"))
            entries.push_back(line.substr(0, line.size() - 3));
        else
            entries.push_back(textutil::swapchar(line, '=', ' '));
    }
    setEntries(scriptlist, entries);
}

// Goes forward a page at a time, from the last one round to the first, until the wanted page is
// current. From page 2 to page 1 it passes page 0. The index is brought into range first, since
// the loop would never end on one that no page has.
void Tinfoform::selectPageStepping(int index) {
    if (index < 0 || index >= info->count())
        index = 0;
    // While the tag is 1 infoChange returns at once, so the pages passed on the way do not take
    // the focus.
    setInfoTag(1);
    while (info->currentIndex() != index)
        info->setCurrentIndex((info->currentIndex() + 1) % info->count());
    setInfoTag(0);
}

int Tinfoform::pageIndex() const {
    return info->currentIndex();
}

// The selected entry stands for the line of the same index; after a scan that
// stopped early the list boxes may hold more entries than the lists have lines.
void Tinfoform::constlistClick() {
    const int i = selectedIndex(constlist);
    if (i < 0 || i >= m_lists.constants.count()) {
        constlabel->clear();
        return;
    }
    constlabel->setText(display("real value is " + afterEquals(m_lists.constants.at(i))));
}

void Tinfoform::globallistClick() {
    const int i = selectedIndex(globallist);
    if (i < 0 || i >= m_lists.globals.count()) {
        globallabel->clear();
        return;
    }
    const std::string& line = m_lists.globals.at(i);
    std::string caption = "ID number is " + beforeEquals(line);
    // A comma means that more than one name was recorded for this ID.
    if (line.find(',') != std::string::npos)
        caption += " (conflict!)";
    globallabel->setText(display(caption));
}

// Looks for the selected script in every define line, because the script lines carry no ID. The
// name is taken without its parameters.
void Tinfoform::scriptlistClick() {
    std::string ids = "ID number is ";
    std::string locals = "local variables: ";
    const std::string name = selectedName(scriptlist, true);
    if (selectedIndex(scriptlist) < 0) {
        scriptlabel->clear();
        lvarlabel->setText(display(locals));
        return;
    }
    // With the parentheses the search matches whole names: "(run)" is not found in "12=(rerun)".
    const std::string declared = "(" + name + ")";
    for (const std::string& line : m_lists.defines.lines()) {
        if (line.find(declared) == std::string::npos)
            continue;
        const std::string plain = withoutParentheses(line);
        const std::string id = beforeEquals(plain);
        ids += id;
        // A line such as "12=(a),(b)" gives two scripts one ID, and the caption then shows the
        // whole line. The IDs "autonumber" and "-1" may be shared by several scripts without that
        // being a conflict.
        if (plain.find(',') != std::string::npos && id != "autonumber" && id != "-1")
            ids = "ID conflict! " + plain;
    }
    locals += m_lists.variables.value(name);
    scriptlabel->setText(display(ids));
    lvarlabel->setText(display(locals));
}

// Returns the raw bytes of the selected entry, for a script up to the first blank, so "spawn (a)"
// gives "spawn". Empty when nothing is selected, which jumpTo takes as nothing to do.
std::string Tinfoform::selectedName(QListWidget* list, bool script) {
    const int i = selectedIndex(list);
    const QByteArrayList entries = list->property(kEntries).value<QByteArrayList>();
    if (i < 0 || i >= entries.size())
        return {};
    std::string name = entries.at(i).toStdString();
    if (script)
        name = name.substr(0, name.find(' '));
    return name;
}

// Looks up the line of a declaration by name. If the name is empty or has no line recorded, the
// window stays open and the caret is left alone.
void Tinfoform::jumpTo(const std::string& name) {
    if (name.empty())
        return;
    const std::string line = m_lists.atline.value(name);
    if (line.empty())
        return;
    m_jump(textutil::numberof(line));
    close();
}

void Tinfoform::scriptlistDblClick() {
    jumpTo(selectedName(scriptlist, true));
}
void Tinfoform::globallistDblClick() {
    jumpTo(selectedName(globallist, false));
}
void Tinfoform::constlistDblClick() {
    jumpTo(selectedName(constlist, false));
}

// The key counts as used even when there was nothing to jump to, so the list never acts on Return,
// Enter or Space itself. The other two lists follow the same rule.
bool Tinfoform::scriptlistKeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    scriptlistDblClick();
    return true;
}

bool Tinfoform::globallistKeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    globallistDblClick();
    return true;
}

bool Tinfoform::constlistKeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    constlistDblClick();
    return true;
}

// Moves the focus to the list of the page now shown, so the arrow keys work there at once. Called
// on page changes and from showEvent.
void Tinfoform::infoChange() {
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

void Tinfoform::FormKeyUp(int key) {
    if (key == Qt::Key_Escape)
        hide();
}

void Tinfoform::closebuttonClick() {
    close();
}

void Tinfoform::refreshbuttonClick() {
    // The callback may be unset; the button then does nothing.
    if (m_refresh)
        m_refresh();
}
