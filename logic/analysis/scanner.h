// The declaration scanner: collects the declarations of a script and of every
// file it includes into seven name=value lists. It recognises the six declaring
// words of the language and ignores everything else; nothing is an error.
#pragma once

#include "logic/settings/namevaluelist.h"
#include "logic/text/progress.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The lines of a script as views into text held elsewhere.
using LineViews = std::vector<std::string_view>;

// The results of the last scan.
struct DeclarationLists {
    NameValueList scripts;   // name=(param,param)
    NameValueList defines;   // ID=(name),(name)
    NameValueList globals;   // ID=(name),(name)
    NameValueList constants; // name=value, one line per declaration
    NameValueList variables; // script=local,local
    NameValueList includes;  // file=include
    NameValueList atline;    // name=0-based line, declarations of the document only
};

// Room in each list for as many lines as `like` holds: a scan of the same
// script again then never grows them (storage doubling at half a million
// lines moves them all at once).
void reserveAsIn(DeclarationLists& lists, const DeclarationLists& like);

// What the scanner needs from the outside world to find and read include files.
class IncludeFileAccess {
public:
    virtual ~IncludeFileAccess() = default;
    // The path of the file `name` in `directory` (empty or ending in a
    // separator) by FixedNameSearch's rule; empty when there is none.
    virtual std::string findFile(const std::string& directory, const std::string& name) = 0;
    // Reads a file that exists into lines; false with the system's reason.
    // The text they view is kept until the next readLines or includesDone.
    virtual bool readLines(const std::string& path, LineViews& lines, std::string& reason) = 0;
    // Asks the user where the include file `name` lies; the chosen directory, or
    // empty when the question was cancelled.
    virtual std::string askDirectory(const std::string& name) = 0;
    // Tells the user that an existing include file could not be read.
    virtual void reportReadFailure(const std::string& path, const std::string& reason) = 0;
    // Brackets every scan, include scans too (the window shows it is busy).
    virtual void scanStarted() {}
    virtual void scanFinished() {}
    // The include buffer is emptied when the include loop is done.
    virtual void includesDone() {}
};

// Where include files are looked for after the current directory: the
// document's directory, then the include directory ("incloc"). Each is empty
// or ends in a separator.
struct IncludeSearch {
    std::string documentDirectory;
    std::string includeDirectory;
};

class TokenReaders;

class DeclarationScanner {
public:
    DeclarationScanner(DeclarationLists& lists, IncludeSearch search, IncludeFileAccess& files);
    ~DeclarationScanner();
    DeclarationScanner(const DeclarationScanner&) = delete;
    DeclarationScanner& operator=(const DeclarationScanner&) = delete;

    // Scans `lines`. The document scan (included false) empties the lists first
    // and then scans every include file in turn. False when the scan stopped on
    // an include file that could not be read, or when the progress callback
    // stopped it (stopped() tells which); the lists keep what was collected.
    // `lines` are read before the first include file is looked for, so the
    // text they view need not outlast that.
    bool parseall(const LineViews& lines, bool included, bool definitionsonly);

    // Worker threads that read the tokens of long files ahead of the scan,
    // and the lines they take at a time; a file of fewer than two batches is
    // read by the scan itself. The results never depend on either.
    // Hears now and then how far the scan is: lines of the document, then
    // include files of those known so far.
    void setProgress(ProgressCallback progress) { m_progress = std::move(progress); }
    bool stopped() const { return m_stopped; }

    void setReadAhead(unsigned workers, size_t linesPerBatch) {
        m_readAheadWorkers = workers;
        m_linesPerBatch = linesPerBatch < 1 ? 1 : linesPerBatch;
    }

private:
    struct Index;
    bool scanIncludes();
    bool keepGoing(uint64_t done, uint64_t total);
    void scanLines(const LineViews& lines, bool included, bool definitionsonly);

    DeclarationLists& m_lists;
    IncludeSearch m_search;
    IncludeFileAccess& m_files;
    std::unique_ptr<Index> m_index;
    unsigned m_readAheadWorkers;
    std::unique_ptr<TokenReaders> m_readers; // made when a file is long enough, kept for the scan
    // Small enough that include files of a few thousand lines are read
    // ahead too; the readers are started once for the whole scan.
    size_t m_linesPerBatch = 1024;
    ProgressCallback m_progress;
    bool m_stopped = false;
    // Where the progress of include files is told instead of lines.
    int m_include = -1, m_includeCount = 0;
};

// The IDs that two or more names share, one line each: "global ID=a,b" for
// global variables, then "script ID=foo,bar" for script definitions (the IDs
// "autonumber" and "-1" are shared freely by scripts).
std::vector<std::string> sharedIdLines(const DeclarationLists& lists);

// What the user is told when an include file exists but cannot be read.
std::string unreadableIncludeMessage(const std::string& path, const std::string& reason);
