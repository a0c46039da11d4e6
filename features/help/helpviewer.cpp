#include "features/help/helpviewer.h"

#include "logic/help/helpsections.h"
#include "platform/htmlview.h"
#include "platform/showntext.h"
#include "platform/windowaccessible.h"

#include <QCollator>
#include <QKeyEvent>
#include <QListWidget>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kIndexWidth = 133;
constexpr int kItemHeight = 16;

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kItemHeight);
        return size;
    }
};

} // namespace

HelpViewer::HelpViewer(QWidget* mainWindow, std::function<std::string()> currentToken)
    : QWidget(mainWindow, Qt::Tool), m_currentToken(std::move(currentToken)) {
    announceAsWindow(this);
    setObjectName(QStringLiteral("helpview"));
    setWindowTitle(QStringLiteral("Verdigan Help"));
    setFont(QFont(QStringLiteral("System")));
    resize(371, 281);

    indexList = new QListWidget(this);
    indexList->setObjectName(QStringLiteral("index"));
    indexList->setAccessibleName(QStringLiteral("Index"));
    indexList->setSelectionMode(QAbstractItemView::SingleSelection);
    indexList->setUniformItemSizes(true);
    indexList->setItemDelegate(new FixedHeightDelegate(indexList));
    connect(indexList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_quietIndex && !indexList->selectedItems().isEmpty())
            indexSelectionChanged();
    });

    itemView = new HtmlView(this);
    itemView->setObjectName(QStringLiteral("html"));
    itemView->setAccessibleName(QStringLiteral("Help text"));
    itemView->setDefaultColours(Qt::black, QColor(192, 192, 192), Qt::white);
    itemView->setDefaultFont(QFont(QStringLiteral("Arial")));
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    itemView->setFixedFont(fixed);
    connect(itemView, &HtmlView::linkClicked, this,
            [this](const std::string& target, bool& handled) { followLink(target, handled); });

    lookupTimer = new QTimer(this);
    lookupTimer->setInterval(200);
    connect(lookupTimer, &QTimer::timeout, this, &HelpViewer::lookupTimerElapsed);

    // The window sees the keys before its controls do.
    for (QWidget* w : {static_cast<QWidget*>(indexList), indexList->viewport(),
                       static_cast<QWidget*>(itemView), itemView->viewport()})
        w->installEventFilter(this);

    layoutPanes();
}

void HelpViewer::lookUp(const std::string& item) {
    lastItem = item;
    if (lookupTimer->isActive()) {
        requestWaiting = true;
        // The index is filled on every showing, even when the item waits.
        if (indexing)
            fillIndex(helpsections::indexNames(referenceLines));
        return;
    }
    lookupTimer->start();
    std::vector<std::string> names;
    helpsections::walk(referenceLines, item, shownItemLines, indexing ? &names : nullptr);
    ++m_lookups;
    if (indexing)
        fillIndex(names);
    if (!shownItemLines.empty()) {
        itemView->loadLines(shownItemLines);
        emit itemShown(item);
    }
}

void HelpViewer::fillIndex(const std::vector<std::string>& names) {
    // Sorted here, case ignored by the platform's collation; Qt's own sorting
    // of a list box compares code points, which puts every capital first.
    std::vector<std::pair<QString, const std::string*>> entries;
    entries.reserve(names.size());
    for (const std::string& name : names)
        entries.emplace_back(shownText(name), &name);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.first, b.first) < 0;
    });

    m_quietIndex = true;
    indexList->setUpdatesEnabled(false);
    for (const auto& [text, bytes] : entries) {
        auto* entry = new QListWidgetItem(text);
        entry->setData(Qt::UserRole, QByteArray::fromStdString(*bytes));
        indexList->addItem(entry);
    }
    indexList->setUpdatesEnabled(true);
    m_quietIndex = false;
}

void HelpViewer::clearIndexSelection() {
    m_quietIndex = true;
    indexList->clearSelection();
    m_quietIndex = false;
}

void HelpViewer::prepareIndex() {
    indexing = true;
    m_quietIndex = true;
    indexList->clear();
    m_quietIndex = false;
    lookUp(m_currentToken ? m_currentToken() : std::string());
    indexing = false;
}

void HelpViewer::indexSelectionChanged() {
    const QList<QListWidgetItem*> selected = indexList->selectedItems();
    if (selected.isEmpty())
        return;
    lookUp(selected.first()->data(Qt::UserRole).toByteArray().toStdString());
}

void HelpViewer::lookupTimerElapsed() {
    lookupTimer->stop();
    if (requestWaiting) {
        requestWaiting = false;
        lookUp(lastItem);
    }
}

void HelpViewer::followLink(const std::string& src, bool& handled) {
    std::string item;
    if (helpsections::crossReferenceItem(src, item)) {
        clearIndexSelection();
        lookUp(item);
    }
    handled = true;
}

void HelpViewer::layoutPanes() {
    indexList->setGeometry(0, 0, kIndexWidth, height());
    itemView->setGeometry(140, 2, std::max(0, width() - 138), std::max(0, height() - 4));
}

void HelpViewer::onKeyReleased(int key) {
    if (key == Qt::Key_Escape)
        hide();
}

void HelpViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show from the program, not a restore by the window system.
    if (!event->spontaneous())
        prepareIndex();
}

void HelpViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanes();
}

void HelpViewer::keyReleaseEvent(QKeyEvent* event) {
    onKeyReleased(event->key());
    QWidget::keyReleaseEvent(event);
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            onKeyReleased(key->key());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
