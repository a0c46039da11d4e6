// Lights the brace at the caret and its partner, as the component's own
// matching does, without its cost on long lines: the component's handler of
// every caret move counts the characters from the start of the caret's line,
// one message each, which on a line of megabytes takes longer than a frame.
#pragma once

class QsciScintillaBase;

// Turns the component's own handler off; the control calls lightBraces instead.
void takeOverBraceMatching(QsciScintillaBase* component);
// A brace just before the caret, else one just after it, and its partner:
// both lit, or the one alone lit as unmatched. No brace at the caret, or
// `on` false, leaves none lit.
void lightBraces(QsciScintillaBase* component, bool on);
