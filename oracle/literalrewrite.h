#ifndef LITERALREWRITE_H
#define LITERALREWRITE_H

#include <QString>

// The line-feed rewrite of TEXT values done the obvious way, one regular-expression match and
// one whole-text replace per match: slow (quadratic), and limited by PCRE2 on huge values, but
// plainly right. The tests hold the fast rewrite against it.
QString literalRewriteTextValueLineFeeds(const QString &content);

#endif // LITERALREWRITE_H
