// The printer of the editor's text: QScintilla's, with a header line on each
// page that names the document and the page.
#pragma once

#include <Qsci/qsciprinter.h>

#include <QString>

class EditorPrinter : public QsciPrinter {
public:
    EditorPrinter();

    // The name in the header; none when empty.
    void setTitle(const QString& title) { m_title = title; }
    const QString& title() const { return m_title; }
    // The header of a page, as it is printed.
    QString headerText(int page) const;

    void formatPage(QPainter& painter, bool drawing, QRect& area, int page) override;

private:
    QString m_title;
};
