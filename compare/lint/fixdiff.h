#ifndef FIXDIFF_H
#define FIXDIFF_H

#include <QByteArray>
#include <QString>

namespace XmlLineBreaks {

// The fix of one document as a unified diff, as git writes one (a "diff --git" header, then
// "--- a/NAME" and "+++ b/NAME", hunks with three lines of context), so that `git apply` and
// `patch -p1` apply it in the working folder. Its lines are the document's own bytes, as
// --fix writes them; lines end at a line feed, a CR staying part of its line. NAME is quoted
// as git quotes a name (C escapes in double quotes) where it holds a control character, a
// double quote or a backslash.
//
// The fixed document differs from the original only where a break or tab was written as a
// reference; the diff is made of those places alone, without a search of its own. Returns an
// error where the document's encoding is not one whose line feeds and references are single
// bytes (UTF-16, UTF-32: patch and git take such a file as binary) or the two documents do
// not differ so; the diff is then not appended.
QString appendFixDiff(const QString &name, const QByteArray &original, const QByteArray &fixed,
                      QByteArray &out);

// The name as git writes it in a diff's header after "a/" or "b/" (prefix).
QByteArray diffName(const QString &prefix, const QString &name);

} // namespace XmlLineBreaks

#endif // FIXDIFF_H
