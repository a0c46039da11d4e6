#include "features/dialogs/messagedialog.h"

#include "platform/windowplacement.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {
constexpr int kButtonWidth = 75;
constexpr int kWhateverWidth = 83;
constexpr int kButtonHeight = 25;
constexpr int kMargin = 8;
} // namespace

MessageDialog::MessageDialog(QWidget* parent)
    : SystemDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("msg"));
    setWindowTitle(QStringLiteral(" "));
    // Screen readers say a name where the caption is blank.
    setAccessibleName(QStringLiteral("Message"));
    setModal(true);
    resize(261, 189);

    messageText = new QPlainTextEdit(this);
    messageText->setObjectName(QStringLiteral("alert"));
    messageText->setReadOnly(true);
    messageText->setEnabled(false);
    messageText->setFocusPolicy(Qt::NoFocus);
    messageText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    messageText->setAccessibleName(QStringLiteral("Message text"));

    auto makeButton = [this](const char* name, const char* caption, QStyle::StandardPixmap icon,
                             Answer answer, int width) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setIcon(style()->standardIcon(icon));
        b->resize(width, kButtonHeight);
        adoptButton(b);
        connect(b, &QPushButton::clicked, this, [this, answer] {
            m_answer = answer;
            accept();
        });
        return b;
    };
    yesButton = makeButton("yes", "&yesh", QStyle::SP_DialogYesButton, Yes, kButtonWidth);
    noButton = makeButton("no", "&nope", QStyle::SP_DialogNoButton, No, kButtonWidth);
    saveButton = makeButton("save", "&save", QStyle::SP_DialogSaveButton, Ok, kButtonWidth);
    cancelButton =
        makeButton("cancel", "&cancel", QStyle::SP_DialogCancelButton, Cancel, kButtonWidth);
    whateverButton =
        makeButton("whatever", "&whatever", QStyle::SP_DialogApplyButton, Ignore, kWhateverWidth);
    saveButton->hide();
    cancelButton->hide();
    whateverButton->hide();
    layoutButtons();
}

MessageDialog::Answer MessageDialog::showQuestion(const std::string& message) {
    const QString text = QString::fromLocal8Bit(message.data(), qsizetype(message.size()));
    messageText->setPlainText(text);
    // A screen reader says a dialog's description as the dialog appears; the
    // field itself is disabled, which readers pass over.
    setAccessibleDescription(text);
    m_answer = Cancel;
    exec();
    firstFocus = nullptr;
    return m_answer;
}

void MessageDialog::showEvent(QShowEvent* event) {
    SystemDialog::showEvent(event);
    centreOnPrimaryScreen(this);
    if (firstFocus)
        firstFocus->setFocus();
    else if (!saveButton->isHidden())
        saveButton->setFocus();
    else if (!whateverButton->isHidden())
        whateverButton->setFocus();
    else
        noButton->setFocus();
}

void MessageDialog::resizeEvent(QResizeEvent* event) {
    SystemDialog::resizeEvent(event);
    layoutButtons();
}

void MessageDialog::layoutButtons() {
    const int top = height() - kMargin - kButtonHeight;
    messageText->setGeometry(kMargin, kMargin, width() - 2 * kMargin, top - 2 * kMargin);
    yesButton->move(kMargin, top);
    saveButton->move(kMargin, top);
    cancelButton->move(kMargin + kButtonWidth + kMargin, top);
    whateverButton->move((261 - kWhateverWidth) / 2, top);
    noButton->move(width() - kMargin - kButtonWidth, top);
}
