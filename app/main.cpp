#include "app/mainunit.h"
#include "platform/editorcontrol.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
    EditorControl::installPlainAccessibility();
    std::unique_ptr<Tmain> window(createWindows(QApplication::arguments().mid(1)));
    window->show();
    return app.exec();
}
