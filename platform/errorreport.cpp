#include "platform/errorreport.h"

#include <QApplication>
#include <QMessageBox>

void showErrorReport(QWidget* parent, const std::string& message) {
    QString text = QString::fromLocal8Bit(message.data(), qsizetype(message.size()));
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("errorreport"));
    box.exec();
}
