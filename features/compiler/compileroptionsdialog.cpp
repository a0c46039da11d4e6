#include "features/compiler/compileroptionsdialog.h"

#include "logic/compiler/optionletters.h"
#include "platform/windowplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox* makeBox(QWidget* parent, char letter, const char* caption) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString(QLatin1Char(letter)));
    return box;
}

} // namespace

CompilerOptionsDialog::CompilerOptionsDialog(QWidget* parent)
    : SystemDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("optform"));
    setWindowTitle(QStringLiteral("Compiler Options"));
    setModal(true);

    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("band"));
    band->setStyleSheet(QStringLiteral("#band { background-color: #c0c0c0; border-radius: 8px; }"));
    auto* bandRow = new QHBoxLayout(band);
    auto* versionLabel = new QLabel(QStringLiteral("Use options for VGCOMP.EXE"), band);
    bandRow->addWidget(versionLabel, 1);
    versionBox = new QComboBox(band);
    versionLabel->setBuddy(versionBox);
    versionBox->setObjectName(QStringLiteral("version"));
    versionBox->addItem(QStringLiteral("version 1"));
    versionBox->addItem(QStringLiteral("version 2"));
    versionBox->setEditable(false);
    bandRow->addWidget(versionBox);

    auto* group2 = new QGroupBox(this);
    auto* column2 = new QVBoxLayout(group2);
    noColourBox = makeBox(group2, 'c', "disable &color output");
    debugReportBox = makeBox(group2, 'd', "write &debuging report to vg_debug.txt");
    suppressWarningsBox = makeBox(group2, 'w', "suppress minor &warnings");
    fastCompileBox = makeBox(group2, 'f', "disable optimization for &faster compile");
    for (QCheckBox* b : {noColourBox, debugReportBox, suppressWarningsBox, fastCompileBox})
        column2->addWidget(b);

    auto* group1 = new QGroupBox(this);
    auto* column1 = new QVBoxLayout(group1);
    keepTemporaryFilesBox = makeBox(group1, 'k', "&keep temporary files in VGCOMP.TMP");
    verboseBox = makeBox(group1, 'v', "show &verbose output");
    column1->addWidget(keepTemporaryFilesBox);
    column1->addWidget(verboseBox);

    overwriteOutputBox = makeBox(this, 'y', "&yes, overwrite an existing output file");

    okButton = new QPushButton(QStringLiteral("&ok"), this);
    okButton->setObjectName(QStringLiteral("ok"));
    adoptButton(okButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addWidget(group2);
    layout->addWidget(group1);
    layout->addWidget(overwriteOutputBox);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(okButton);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    layout->addStretch(1);

    connect(versionBox, &QComboBox::currentIndexChanged, this, [this] { versionChanged(); });
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    resize(312, 268);
    setFixedSize(sizeHint().expandedTo(QSize(312, 268)));
    versionChanged();
}

QCheckBox* CompilerOptionsDialog::box(char letter) const {
    switch (letter) {
    case 'c':
        return noColourBox;
    case 'd':
        return debugReportBox;
    case 'w':
        return suppressWarningsBox;
    case 'f':
        return fastCompileBox;
    case 'k':
        return keepTemporaryFilesBox;
    case 'v':
        return verboseBox;
    case 'y':
        return overwriteOutputBox;
    default:
        return nullptr;
    }
}

int CompilerOptionsDialog::selectedVersion() const {
    return versionBox->currentIndex() == 0 ? 1 : 2;
}

bool CompilerOptionsDialog::editLetters(const std::string& letters, int versionNumber) {
    for (const char* l = optionletters::allLetters; *l; ++l)
        box(*l)->setChecked(optionletters::occursIn(*l, letters));
    versionBox->setCurrentIndex(versionNumber == 1 ? 0 : 1);
    versionChanged();
    if (exec() != QDialog::Accepted)
        return false;
    std::string checked;
    for (const char* l = optionletters::allLetters; *l; ++l)
        if (box(*l)->isChecked())
            checked += *l;
    chosenLetters = optionletters::buildLetters(selectedVersion(), checked);
    return true;
}

void CompilerOptionsDialog::versionChanged() {
    const int selected = selectedVersion();
    for (const char* l = optionletters::allLetters; *l; ++l)
        box(*l)->setEnabled(optionletters::offeredFor(*l, selected));
}

void CompilerOptionsDialog::showEvent(QShowEvent* event) {
    SystemDialog::showEvent(event);
    centreOnPrimaryScreen(this);
}

void CompilerOptionsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        reject();
        return;
    }
    SystemDialog::keyPressEvent(event);
}
