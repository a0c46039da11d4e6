#include "platform/bracematch.h"

#include <Qsci/qsciscintillabase.h>

#include <cstring>

namespace {

using B = QsciScintillaBase;

bool isBraceAt(QsciScintillaBase* sci, long pos) {
    const char c = char(sci->SendScintilla(B::SCI_GETCHARAT, static_cast<unsigned long>(pos)));
    return c != '\0' && std::strchr("()[]{}", c);
}

} // namespace

void takeOverBraceMatching(QsciScintillaBase* component) {
    QObject::disconnect(component, SIGNAL(SCN_UPDATEUI(int)), component, SLOT(handleUpdateUI(int)));
}

void lightBraces(QsciScintillaBase* sci, bool on) {
    long brace = -1;
    if (on) {
        const long caret = sci->SendScintilla(B::SCI_GETCURRENTPOS);
        if (caret > 0 && isBraceAt(sci, caret - 1))
            brace = caret - 1;
        else if (isBraceAt(sci, caret))
            brace = caret;
    }
    const long partner =
        brace < 0 ? -1 : sci->SendScintilla(B::SCI_BRACEMATCH, static_cast<unsigned long>(brace));
    if (brace >= 0 && partner < 0)
        sci->SendScintilla(B::SCI_BRACEBADLIGHT, static_cast<unsigned long>(brace));
    else
        sci->SendScintilla(B::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(brace), partner);
}
