// What the system's regional settings give the text helpers, read the same
// way by the editor and by the command-line tools.
#pragma once

class QLocale;

// The thousands separator that numberof removes for `locale`: the first
// character of its group separator as one byte, "," when it has none or when
// that character has no single byte (U+202F, say), since it then cannot occur
// in the texts.
char thousandsSeparatorOf(const QLocale& locale);
// The same for the system's locale, as it stands now.
char systemThousandsSeparator();
