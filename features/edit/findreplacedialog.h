// The modeless find-and-replace dialog: find text, replace text, match case,
// whole word, regular expression, direction; find next, replace, replace all
// and close (Escape closes it too). It keeps its texts and
// choices between uses and only raises events; the owner does the searching.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindReplaceDialog(QWidget* parent = nullptr);

    QString findText() const;
    void setFindText(const QString& text);
    QString replaceText() const;
    bool matchCase() const;
    bool wholeWord() const;
    bool regex() const;
    // Find next searches towards the start.
    bool searchUp() const;
    // Set when the last replace event came from "Replace All".
    bool replaceAllFlag() const { return m_replaceAll; }

    QLineEdit* findEdit = nullptr;
    QLineEdit* replaceEdit = nullptr;
    QCheckBox* matchCaseBox = nullptr;
    QCheckBox* wholeWordBox = nullptr;
    QCheckBox* regexBox = nullptr;
    QRadioButton* upButton = nullptr;
    QRadioButton* downButton = nullptr;
    QPushButton* findNextButton = nullptr;
    QPushButton* replaceButton = nullptr;
    QPushButton* replaceAllButton = nullptr;
    QPushButton* findInIncludesButton = nullptr;
    QPushButton* closeButton = nullptr;

signals:
    void findRequested();
    void replaceRequested();
    void findInIncludesRequested();

private:
    void updateButtons();
    bool m_replaceAll = false;
};
