// The main window's menus as data: one row an item, in menu order.
#pragma once

// What each menu item does; the items keep their object names.
enum class Command {
    None, // a top-level menu, a separator or a submenu
    New,
    Open,
    Save,
    SaveAs,
    Exit,
    Undo,
    Cut,
    Copy,
    Paste,
    ScriptInfo,
    Compile,
    ErrorConsole,
    CompilerOptions,
    LocateCompiler,
    Find,
    FindAgain,
    GoToLine,
    ReadBlock,
    WriteBlock,
    SelectAll,
    SortBlock,
    UpperCase,
    LowerCase,
    StripBlanks,
    Indent,
    Unindent,
    Wrap,
    Font,
    BackgroundColour,
    ContextHelp,
    LocateHelp,
    LineBreaksCrLf,
    LineBreaksLf,
    LineBreaksCr,
    NextProblem,
    PreviousProblem,
    GoToDefinition,
    NavigateBack,
    NavigateForward,
    RenameSymbol,
    Redo,
    FindPrevious,
    FindInIncludes,
    ToggleComment,
    DuplicateLine,
    MoveLineUp,
    MoveLineDown,
    FoldAll,
    UnfoldAll,
    ToggleBookmark,
    NextBookmark,
    PreviousBookmark,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    ShowWhitespace,
    ShowLineEnds,
    TabWidth2,
    TabWidth4,
    TabWidth8,
    IndentWithTabs,
    Print,
    PrintPreview,
};

struct MenuRow {
    const char* menuName; // the top-level menu's name, empty for an item
    const char* name;     // the item's name; "-" for a separator
    const char* caption;
    const char* shortcut; // in QKeySequence's portable text form
    Command command;
};

extern const MenuRow kMenuTable[];
extern const int kMenuTableSize;
