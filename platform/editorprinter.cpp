#include "platform/editorprinter.h"

#include <QFontMetrics>
#include <QPainter>

EditorPrinter::EditorPrinter() : QsciPrinter(QPrinter::HighResolution) {
    // Long lines go on in the next printed line rather than off the paper.
    setWrapMode(QsciScintilla::WrapWord);
}

QString EditorPrinter::headerText(int page) const {
    const QString number = QStringLiteral("page %1").arg(page);
    return m_title.isEmpty() ? number : m_title + QStringLiteral(" - ") + number;
}

void EditorPrinter::formatPage(QPainter& painter, bool drawing, QRect& area, int page) {
    QFont font = painter.font();
    font.setPointSize(9);
    const QFontMetrics metrics(font, painter.device());
    const int height = metrics.height();
    if (drawing) {
        painter.save();
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QRect line(area.left(), area.top(), area.width(), height);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(headerText(page), Qt::ElideMiddle, area.width()));
        painter.drawLine(area.left(), area.top() + height + height / 4, area.right(),
                         area.top() + height + height / 4);
        painter.restore();
    }
    // The text starts below the header and its rule.
    area.setTop(area.top() + height * 2);
}
