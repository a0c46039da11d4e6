#include "features/analysis/entrylist.h"

#include "platform/showntext.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QStyleOptionViewItem>

#include <algorithm>

class EntryModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(m_entries.count());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(m_entries.count()))
            return {};
        if (role == Qt::DisplayRole)
            return shownText(m_entries.at(size_t(index.row())));
        // The view takes the size of every row from the last one.
        if (role == Qt::SizeHintRole && m_rowSize.isValid() &&
            index.row() == int(m_entries.count()) - 1)
            return m_rowSize;
        return {};
    }

    void reset(EntryBlock entries) {
        beginResetModel();
        m_entries = std::move(entries);
        m_rowSize = QSize();
        endResetModel();
    }

    void setRowSize(QSize size) { m_rowSize = size; }

    EntryBlock m_entries;

private:
    QSize m_rowSize;
};

EntryList::EntryList(QWidget* parent) : QListView(parent), m_model(new EntryModel(this)) {
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows of one size: laying out tens of thousands of them one by one took
    // most of a second.
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &EntryList::rowChosen);
    connect(this, &QAbstractItemView::clicked, this, &EntryList::rowChosen);
}

void EntryList::setEntries(EntryBlock entries) {
    const QSignalBlocker blocker(this);
    const QSignalBlocker selectionBlocker(selectionModel());
    m_model->reset(std::move(entries));
    const EntryBlock& all = m_model->m_entries;
    if (all.count() == 0)
        return;
    // The shared row size: the row height with the width of the widest of
    // the longest entries, so the list still scrolls far enough sideways for
    // every entry. The candidates are compared by their advance alone, and
    // only the widest is measured as the list draws it.
    std::vector<int> rows(all.count());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    const size_t measured = std::min<size_t>(64, rows.size());
    std::partial_sort(
        rows.begin(), rows.begin() + std::ptrdiff_t(measured), rows.end(),
        [&](int a, int b) { return all.at(size_t(a)).size() > all.at(size_t(b)).size(); });
    // Shaping a text took tens of microseconds; printable ASCII entries are
    // compared by the sum of their characters' advances instead, which is
    // the same but for kerning.
    const QFontMetrics metrics = fontMetrics();
    int asciiAdvance[128] = {};
    for (int c = 32; c < 127; ++c)
        asciiAdvance[c] = metrics.horizontalAdvance(QChar(c));
    const auto advanceOf = [&](std::string_view entry) {
        int sum = 0;
        for (const char c : entry) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 32 || u >= 127)
                return metrics.horizontalAdvance(shownText(entry));
            sum += asciiAdvance[u];
        }
        return sum;
    };
    int widest = int(all.count()) - 1;
    int widestAdvance = advanceOf(all.at(size_t(widest)));
    for (size_t i = 0; i < measured; ++i) {
        const int advance = advanceOf(all.at(size_t(rows[i])));
        if (advance > widestAdvance) {
            widest = rows[i];
            widestAdvance = advance;
        }
    }
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.widget = this;
    option.font = font();
    option.features = QStyleOptionViewItem::HasDisplay;
    const auto naturalSize = [&](int row) {
        return itemDelegate()->sizeHint(option, m_model->index(row));
    };
    QSize size = naturalSize(int(all.count()) - 1);
    size.setWidth(std::max(size.width(), naturalSize(widest).width()));
    m_model->setRowSize(size);
}

int EntryList::count() const {
    return int(m_model->m_entries.count());
}

std::string_view EntryList::entry(int row) const {
    return m_model->m_entries.at(size_t(row));
}

QString EntryList::text(int row) const {
    return shownText(entry(row));
}

int EntryList::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void EntryList::setCurrentRow(int row) {
    if (row < 0 || row >= count()) {
        clearSelection();
        return;
    }
    setCurrentIndex(m_model->index(row));
}
