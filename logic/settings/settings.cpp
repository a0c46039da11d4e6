#include "logic/settings/settings.h"

#include "logic/text/textutil.h"

bool Settings::wordWrap() const {
    return value("wordwrap") == "true";
}
void Settings::setWordWrap(bool wrap) {
    setValue("wordwrap", wrap ? "true" : "false");
}

std::string Settings::fontName() const {
    return m_list.valueOr("fontname", "Fixedsys");
}
void Settings::setFontName(const std::string& name) {
    setValue("fontname", name);
}
int Settings::fontSize() const {
    return number("fontsize", "9");
}
void Settings::setFontSize(int size) {
    setValue("fontsize", std::to_string(size));
}
int Settings::fontColour() const {
    return number("fontcolor", "0");
}
void Settings::setFontColour(int colour) {
    setValue("fontcolor", std::to_string(colour));
}
int Settings::backgroundColour() const {
    return number("bgcolor", "16777215");
}
void Settings::setBackgroundColour(int colour) {
    setValue("bgcolor", std::to_string(colour));
}

int Settings::openFilterIndex() const {
    return number("openfilterindex", "1");
}
void Settings::setOpenFilterIndex(int index) {
    setValue("openfilterindex", std::to_string(index));
}
int Settings::saveFilterIndex() const {
    return number("savefilterindex", "1");
}
void Settings::setSaveFilterIndex(int index) {
    setValue("savefilterindex", std::to_string(index));
}

std::string Settings::helpDirectory() const {
    return value("helpfiles");
}
void Settings::setHelpDirectory(const std::string& directory) {
    setValue("helpfiles", directory);
}
std::string Settings::includeDirectory() const {
    return value("includefiles");
}
void Settings::setIncludeDirectory(const std::string& directory) {
    setValue("includefiles", directory);
}
std::string Settings::compilerDirectory() const {
    return value("exefiles");
}
void Settings::setCompilerDirectory(const std::string& directory) {
    setValue("exefiles", directory);
}

std::string Settings::compileOptions() const {
    return value("compileoptions");
}
void Settings::setCompileOptions(const std::string& letters) {
    setValue("compileoptions", letters);
}
int Settings::compilerVersion() const {
    return number("compilerversion", "2");
}
void Settings::setCompilerVersion(int version) {
    setValue("compilerversion", std::to_string(version));
}

int Settings::infoPage() const {
    return number("infotab", "0");
}
void Settings::setInfoPage(int page) {
    setValue("infotab", std::to_string(page));
}

int Settings::zoom() const {
    return number("zoom", "0");
}
void Settings::setZoom(int points) {
    setValue("zoom", std::to_string(points));
}
int Settings::tabWidth() const {
    const int width = number("tabwidth", "8");
    return width >= 1 && width <= 32 ? width : 8;
}
void Settings::setTabWidth(int width) {
    setValue("tabwidth", std::to_string(width));
}
bool Settings::useTabs() const {
    return value("usetabs") != "false";
}
void Settings::setUseTabs(bool on) {
    setValue("usetabs", on ? "true" : "false");
}
bool Settings::showWhitespace() const {
    return value("showwhitespace") == "true";
}
void Settings::setShowWhitespace(bool on) {
    setValue("showwhitespace", on ? "true" : "false");
}
bool Settings::showLineEnds() const {
    return value("showlineends") == "true";
}
void Settings::setShowLineEnds(bool on) {
    setValue("showlineends", on ? "true" : "false");
}

bool Settings::featureOn(const std::string& name) const {
    const std::string v = textutil::asciiLower(value(name));
    return !(v == "off" || v == "false" || v == "0" || v == "no");
}

int Settings::number(const std::string& name, const char* fallback) const {
    return textutil::numberof(m_list.valueOr(name, fallback));
}
