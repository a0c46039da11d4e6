#include "features/edit/findreplacedialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FindReplaceDialog::FindReplaceDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("finder"));
    setWindowTitle(tr("Replace"));
    setModal(false);

    findEdit = new QLineEdit(this);
    findEdit->setObjectName(QStringLiteral("findtext"));
    replaceEdit = new QLineEdit(this);
    replaceEdit->setObjectName(QStringLiteral("replacetext"));
    auto* findLabel = new QLabel(tr("Fi&nd what:"), this);
    findLabel->setBuddy(findEdit);
    auto* replaceLabel = new QLabel(tr("Re&place with:"), this);
    replaceLabel->setBuddy(replaceEdit);
    wholeWordBox = new QCheckBox(tr("Match &whole word only"), this);
    wholeWordBox->setObjectName(QStringLiteral("wholeword"));
    matchCaseBox = new QCheckBox(tr("Match &case"), this);
    matchCaseBox->setObjectName(QStringLiteral("matchcase"));
    regexBox = new QCheckBox(tr("Regular e&xpression"), this);
    regexBox->setObjectName(QStringLiteral("regex"));
    auto* direction = new QGroupBox(tr("Direction"), this);
    upButton = new QRadioButton(tr("&Up"), direction);
    upButton->setObjectName(QStringLiteral("up"));
    downButton = new QRadioButton(tr("&Down"), direction);
    downButton->setObjectName(QStringLiteral("down"));
    downButton->setChecked(true);
    auto* directionRow = new QHBoxLayout(direction);
    directionRow->addWidget(upButton);
    directionRow->addWidget(downButton);

    findNextButton = new QPushButton(tr("&Find Next"), this);
    findNextButton->setObjectName(QStringLiteral("findnext"));
    findNextButton->setDefault(true);
    replaceButton = new QPushButton(tr("&Replace"), this);
    replaceButton->setObjectName(QStringLiteral("replace"));
    replaceAllButton = new QPushButton(tr("Replace &All"), this);
    replaceAllButton->setObjectName(QStringLiteral("replaceall"));
    findInIncludesButton = new QPushButton(tr("Find in &includes"), this);
    findInIncludesButton->setObjectName(QStringLiteral("findinincludes"));
    closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("close"));
    for (QPushButton* b : {replaceButton, replaceAllButton, findInIncludesButton, closeButton})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(findEdit, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(replaceEdit, 1, 1);
    grid->addWidget(wholeWordBox, 2, 0, 1, 2);
    grid->addWidget(matchCaseBox, 3, 0, 1, 2);
    grid->addWidget(regexBox, 4, 0, 1, 2);
    grid->addWidget(direction, 5, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b :
         {findNextButton, replaceButton, replaceAllButton, findInIncludesButton, closeButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    connect(findNextButton, &QPushButton::clicked, this, [this] { emit findRequested(); });
    connect(replaceButton, &QPushButton::clicked, this, [this] {
        m_replaceAll = false;
        emit replaceRequested();
    });
    connect(replaceAllButton, &QPushButton::clicked, this, [this] {
        m_replaceAll = true;
        emit replaceRequested();
    });
    connect(findInIncludesButton, &QPushButton::clicked, this,
            [this] { emit findInIncludesRequested(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);
    connect(findEdit, &QLineEdit::textChanged, this, &FindReplaceDialog::updateButtons);
    updateButtons();
}

QString FindReplaceDialog::findText() const {
    return findEdit->text();
}

void FindReplaceDialog::setFindText(const QString& text) {
    findEdit->setText(text);
}

QString FindReplaceDialog::replaceText() const {
    return replaceEdit->text();
}

bool FindReplaceDialog::matchCase() const {
    return matchCaseBox->isChecked();
}

bool FindReplaceDialog::wholeWord() const {
    return wholeWordBox->isChecked();
}

bool FindReplaceDialog::regex() const {
    return regexBox->isChecked();
}

bool FindReplaceDialog::searchUp() const {
    return upButton->isChecked();
}

void FindReplaceDialog::updateButtons() {
    const bool any = !findEdit->text().isEmpty();
    findNextButton->setEnabled(any);
    replaceButton->setEnabled(any);
    replaceAllButton->setEnabled(any);
    findInIncludesButton->setEnabled(any);
}
