// Runs of plain paragraphs of a page joined into fewer, longer ones: where a
// paragraph ends ("</p>") and the next begins with no attributes ("<p>"),
// with only blanks and line breaks between, the two become one, a "<br>"
// between their lines, until a paragraph holds `linesPerParagraph` lines.
// The lines of preformatted text ("<pre>") are ended by "<br/>" instead of a
// line break, which makes them one paragraph instead of one each.
// For a view that shows paragraphs without spacing, the page looks the same
// and has a fraction of the paragraphs; such a view walks every paragraph of
// a page when it is given it. Meant for HTML in the plain form that
// boundedhtml writes, where every "</p>" is a tag and closes all inside it.
#pragma once

#include <string>
#include <string_view>

namespace paragraphjoin {

std::string join(std::string_view html, int linesPerParagraph);

} // namespace paragraphjoin
