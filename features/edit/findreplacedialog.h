// The modeless find-and-replace dialog: find text, replace text, match case,
// whole word; find next, replace, replace all and close. It keeps its texts and
// choices between uses and only raises events; the owner does the searching.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindReplaceDialog(QWidget* parent = nullptr);

    QString findText() const;
    void setFindText(const QString& text);
    QString replaceText() const;
    bool matchCase() const;
    bool wholeWord() const;
    // Set when the last replace event came from "Replace All".
    bool replaceAllFlag() const { return m_replaceAll; }

    QLineEdit* findEdit = nullptr;
    QLineEdit* replaceEdit = nullptr;
    QCheckBox* matchCaseBox = nullptr;
    QCheckBox* wholeWordBox = nullptr;
    QPushButton* findNextButton = nullptr;
    QPushButton* replaceButton = nullptr;
    QPushButton* replaceAllButton = nullptr;
    QPushButton* closeButton = nullptr;

signals:
    void findRequested();
    void replaceRequested();

private:
    void updateButtons();
    bool m_replaceAll = false;
};
