// A list box of byte-string entries for the information window. It holds the
// entries themselves and shows them through a model that decodes only the
// rows on screen: a scan of a large script gives tens of thousands of
// entries, and one item object each made filling the list the slowest part of
// the info command.
#pragma once

#include <QListView>

#include <string>
#include <vector>

class EntryModel;

// The text shown for entry bytes: UTF-8 when they are valid UTF-8, else Latin-1.
QString entryText(const std::string& bytes);

class EntryList : public QListView {
    Q_OBJECT
public:
    explicit EntryList(QWidget* parent = nullptr);

    // Replaces the entries; no row is selected afterwards.
    void setEntries(std::vector<std::string> entries);
    int count() const;
    // The entry's bytes, and the text shown for it.
    const std::string& entry(int row) const;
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
