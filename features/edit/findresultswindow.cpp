#include "features/edit/findresultswindow.h"

#include "platform/showntext.h"
#include "platform/windowaccessible.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

FindResultsWindow::FindResultsWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    announceAsWindow(this);
    setObjectName(QStringLiteral("findresults"));
    setWindowTitle(tr("Find in the script and its includes"));
    setAccessibleName(windowTitle());

    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("findsummary"));
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("findlist"));
    list->setAccessibleName(tr("Matches"));
    list->setAccessibleDescription(tr("Each match with its file, line and text; Enter opens it"));
    list->setHeaderLabels({tr("File"), tr("Line"), tr("Text")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->header()->setStretchLastSection(true);
    summary->setBuddy(list);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(list, 1);
    resize(560, 300);

    connect(list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const int row = list->indexOfTopLevelItem(item);
        if (row >= 0 && size_t(row) < m_hits.size() && chosen)
            chosen(m_hits[size_t(row)]);
    });
}

void FindResultsWindow::showHits(const QString& findText, const QString& documentName,
                                 std::vector<includefind::Hit> hits, const QStringList& notes) {
    m_hits = std::move(hits);
    list->clear();
    QSet<QString> files;
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(m_hits.size()));
    for (const includefind::Hit& hit : m_hits) {
        const QString file = hit.path.empty()
                                 ? documentName
                                 : QFileInfo(QString::fromLocal8Bit(hit.path)).fileName();
        files.insert(hit.path.empty() ? QString() : QString::fromLocal8Bit(hit.path));
        // A line of megabytes is shown by its start.
        const std::string_view line = std::string_view(hit.lineText).substr(0, 1000);
        const QString text = shownText(line, hit.utf8).trimmed();
        auto* item = new QTreeWidgetItem({file, QString::number(hit.line + 1), text});
        item->setToolTip(0, hit.path.empty() ? documentName : QString::fromLocal8Bit(hit.path));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    list->addTopLevelItems(items);
    list->resizeColumnToContents(0);
    list->resizeColumnToContents(1);
    const auto count = [](qsizetype n, const char* one, const char* many) {
        return n == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(n);
    };
    QString text = m_hits.empty() ? QStringLiteral("\"%1\" not found").arg(findText)
                                  : count(qsizetype(m_hits.size()), "1 match", "%1 matches") +
                                        QStringLiteral(" of \"%1\" in ").arg(findText) +
                                        count(files.size(), "1 file", "%1 files");
    for (const QString& note : notes)
        text += QLatin1Char('\n') + note;
    summary->setText(text);
    summary->setAccessibleName(text);
    if (!items.isEmpty())
        list->setCurrentItem(items.first());
}

void FindResultsWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
