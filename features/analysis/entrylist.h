// A list box of byte-string entries for the information window. It holds the
// entries themselves and shows them through a model that decodes only the
// rows on screen: a scan of a large script gives tens of thousands of
// entries, and one item object each made filling the list the slowest part of
// the info command.
#pragma once

#include <QListView>

#include <string>
#include <string_view>
#include <vector>

class EntryModel;

// Entries one after another in one block of bytes: filling a list with tens
// of thousands of entries then costs a few allocations instead of one each.
class EntryBlock {
public:
    void reserve(size_t entries, size_t bytes) {
        m_ends.reserve(entries);
        m_bytes.reserve(bytes);
    }
    // The bytes the next entry is written to, and the end of that entry.
    std::string& open() { return m_bytes; }
    void endEntry() { m_ends.push_back(m_bytes.size()); }

    size_t count() const { return m_ends.size(); }
    std::string_view at(size_t i) const {
        const size_t from = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes).substr(from, m_ends[i] - from);
    }

private:
    std::string m_bytes;
    std::vector<size_t> m_ends;
};

class EntryList : public QListView {
    Q_OBJECT
public:
    explicit EntryList(QWidget* parent = nullptr);

    // Replaces the entries; no row is selected afterwards.
    void setEntries(EntryBlock entries);
    int count() const;
    // The entry's bytes, and the text shown for it.
    std::string_view entry(int row) const;
    QString text(int row) const;

    // The selected row, -1 when none is selected.
    int selectedRow() const;
    // Selects the row and makes it current; -1 clears the selection.
    void setCurrentRow(int row);

signals:
    // The selection changed, or a row was clicked.
    void rowChosen();

private:
    EntryModel* m_model;
};
