// The editor's settings: typed access to the lines of the settings file. The
// lines stay as they are, in their order, unknown ones included; a setter
// rewrites its own line in place (or appends it), and an empty text deletes it.
#pragma once

#include "logic/settings/namevaluelist.h"

#include <string>
#include <vector>

class Settings {
public:
    Settings() = default;
    explicit Settings(std::vector<std::string> lines) : m_list(std::move(lines)) {}

    // Every line, for the settings file and for what reads lines by name
    // (the recent files, window placements, the scanner's "incloc").
    const NameValueList& list() const { return m_list; }
    NameValueList& list() { return m_list; }
    const std::vector<std::string>& lines() const { return m_list.lines(); }
    void setLines(std::vector<std::string> lines) { m_list.setLines(std::move(lines)); }
    std::string value(const std::string& name) const { return m_list.value(name); }
    void setValue(const std::string& name, const std::string& value) {
        m_list.setValue(name, value);
    }

    // "wordwrap": "true" or "false".
    bool wordWrap() const;
    void setWordWrap(bool wrap);

    // "fontname" (Fixedsys), "fontsize" (9), "fontcolor" (0) and "bgcolor"
    // (16777215, white); colours are 0xBBGGRR numbers.
    std::string fontName() const;
    void setFontName(const std::string& name);
    int fontSize() const;
    void setFontSize(int size);
    int fontColour() const;
    void setFontColour(int colour);
    int backgroundColour() const;
    void setBackgroundColour(int colour);

    // "openfilterindex" and "savefilterindex": 1-based, 1 when not set.
    int openFilterIndex() const;
    void setOpenFilterIndex(int index);
    int saveFilterIndex() const;
    void setSaveFilterIndex(int index);

    // "helpfiles", "includefiles", "exefiles": directories ending in a
    // separator, empty for the current directory.
    std::string helpDirectory() const;
    void setHelpDirectory(const std::string& directory);
    std::string includeDirectory() const;
    void setIncludeDirectory(const std::string& directory);
    std::string compilerDirectory() const;
    void setCompilerDirectory(const std::string& directory);

    // "compileoptions" (option letters) and "compilerversion" (2 when not set).
    std::string compileOptions() const;
    void setCompileOptions(const std::string& letters);
    int compilerVersion() const;
    void setCompilerVersion(int version);

    // "infotab": the information window's page, 0 when not set.
    int infoPage() const;
    void setInfoPage(int page);

    // The view: "zoom" (points added to the font size, 0), "tabwidth" (8),
    // "usetabs" (true: Tab types a tab), "showwhitespace" and "showlineends"
    // ("true" or "false", false when not set).
    int zoom() const;
    void setZoom(int points);
    int tabWidth() const;
    void setTabWidth(int width);
    bool useTabs() const;
    void setUseTabs(bool on);
    bool showWhitespace() const;
    void setShowWhitespace(bool on);
    bool showLineEnds() const;
    void setShowLineEnds(bool on);

    // A convenience that a line "name=off" (or false, 0, no) turns off; on
    // otherwise, also when the line is missing.
    bool featureOn(const std::string& name) const;

private:
    int number(const std::string& name, const char* fallback) const;
    NameValueList m_list;
};
