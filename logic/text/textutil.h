// Small text helpers shared by every window. Texts are byte strings, one byte a
// character; positions are 1-based and counts are 32-bit, clamped, never rejected.
#pragma once

#include <cstdint>
#include <string>

namespace textutil {

// The thousands separator that numberof removes before reading. Set from the
// platform's regional settings at start-up and on every locale change.
void setThousandsSeparator(char separator);
char thousandsSeparator();

// A 32-bit number read from text: decimal, or hexadecimal after "$" or "0x";
// 0 for anything unreadable; clamped to the 32-bit range.
int32_t numberof(const std::string& text);
std::string leftpart(const std::string& text, int32_t count);
std::string rightpart(const std::string& text, int32_t count);
std::string beforechar(const std::string& text, char c);
std::string afterpos(const std::string& text, int32_t position);
std::string swapchar(const std::string& text, char oldChar, char newChar);
std::string stripchar(const std::string& text, char c);
std::string fieldof(const std::string& text, char separator, int32_t field);
// The text after the last separator; empty when it does not occur.
std::string rightafter(const std::string& text, char separator);

// Lower-cases the letters A to Z only, as every name comparison of the editor does.
std::string asciiLower(std::string text);
bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b);

} // namespace textutil
