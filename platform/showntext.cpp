/*
 * Decodes document bytes for display; the one-argument form checks them first and hands the
 * verdict on as the flag.
 */
#include "platform/showntext.h"

#include "logic/text/utf8.h"

QString shownText(std::string_view bytes, bool utf8) {
    const auto size = qsizetype(bytes.size());
    return utf8 ? QString::fromUtf8(bytes.data(), size) : QString::fromLatin1(bytes.data(), size);
}

QString shownText(std::string_view bytes) {
    return shownText(bytes, isValidUtf8(bytes));
}
