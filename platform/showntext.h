// Document bytes as the text the user is shown. A UTF-8 text shows as UTF-8;
// any other is 8-bit text, every byte one character (Latin-1), so that no
// byte is lost or shown as a replacement character.
#pragma once

#include <QString>

#include <string_view>

QString shownText(std::string_view bytes, bool utf8);
// The bytes tell their encoding themselves: valid UTF-8 is UTF-8.
QString shownText(std::string_view bytes);
