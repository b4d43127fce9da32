#ifndef TEXTVALUEREWRITE_H
#define TEXTVALUEREWRITE_H

#include <QString>

// Writes the character reference "&#xA;" for the line feeds inside TEXT values of raw XML
// text, knowing nothing of XML structure. The rule, as a regular-expression rewrite:
//
//   for each match of (TEXT=['"])([\s\S]*?)(['"]) in a global, left-to-right match over
//   the text as given, replace every occurrence of the whole matched text in the current
//   text (left to right, without overlap) by the same text with its line feeds rewritten.
//
// So a "TEXT=" and a quote is matched wherever it stands, a value ends at the next quote
// of either kind, and a matched text is rewritten wherever else it stands too. This
// function gives exactly that result in linear time and for values of any length.
// Given its text with std::move, it rewrites it in place.
QString rewriteTextValueLineFeeds(QString content);

#endif // TEXTVALUEREWRITE_H
