/*
 * Reduces a locale's group separator to one byte: U+00A0 gives 0xA0, U+202F gives a comma.
 */
#include "platform/systemlocale.h"

#include <QLocale>

char thousandsSeparatorOf(const QLocale& locale) {
    const QString group = locale.groupSeparator();
    if (group.isEmpty() || group.at(0).unicode() >= 0x100)
        return ',';
    return char(group.at(0).unicode());
}

char systemThousandsSeparator() {
    return thousandsSeparatorOf(QLocale::system());
}
