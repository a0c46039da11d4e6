// The list of every match in the document and its include files: one row a
// match with its file, line and the line's text. Choosing a row (Enter or a
// double click) reports it; the owner opens the place.
#pragma once

#include "logic/edit/includefind.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QTreeWidget;

class FindResultsWindow : public QWidget {
    Q_OBJECT
public:
    explicit FindResultsWindow(QWidget* parent = nullptr);

    // Shows the hits of `findText`; `documentName` names the document's own
    // rows. `notes` are shown under the summary (files that were not searched).
    void showHits(const QString& findText, const QString& documentName,
                  std::vector<includefind::Hit> hits, const QStringList& notes);
    const std::vector<includefind::Hit>& hits() const { return m_hits; }

    // Called with the chosen row's hit.
    std::function<void(const includefind::Hit&)> chosen;

    QLabel* summary = nullptr;
    QTreeWidget* list = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<includefind::Hit> m_hits;
};
