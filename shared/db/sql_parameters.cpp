/*
 * Rewrites SQL text for Firebird's positional placeholders. skipSqlQuoted finds the end of any
 * literal, quoted identifier or comment. rewriteNamedParameters uses it to copy those spans as
 * they are, and replaces each ":name" elsewhere with "?", recording the upper-case name of every
 * placeholder in order.
 */
#include "shared/db/sql_parameters.h"

namespace vexo::db {

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

QChar closingOf(QChar open) {
  switch (open.unicode()) {
    case u'(':
      return u')';
    case u'[':
      return u']';
    case u'{':
      return u'}';
    case u'<':
      return u'>';
    default:
      return open;
  }
}

}  // namespace

// Doubled quotes stay inside the literal, so "'it''s' x" returns 7. An unterminated literal or
// comment runs to the end of the text.
qsizetype skipSqlQuoted(const QString& s, qsizetype i) {
  const qsizetype n = s.size();
  QChar c = s[i];
  if (c == u'\'' || c == u'"') {
    for (qsizetype j = i + 1; j < n; ++j) {
      if (s[j] != c) continue;
      if (j + 1 < n && s[j + 1] == c) {  // doubled quote inside
        ++j;
        continue;
      }
      return j + 1;
    }
    return n;
  }
  // A q'…' literal counts only when the q does not end a longer name. Its closing mark is the
  // bracket that matches the opener, or else the opener itself.
  if ((c == u'q' || c == u'Q') && i + 2 < n && s[i + 1] == u'\'' && (i == 0 || !isNameChar(s[i - 1]))) {
    QChar close = closingOf(s[i + 2]);
    for (qsizetype j = i + 3; j + 1 < n; ++j)
      if (s[j] == close && s[j + 1] == u'\'') return j + 2;
    return n;
  }
  if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
    qsizetype end = s.indexOf(u'\n', i);
    return end < 0 ? n : end + 1;
  }
  if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
    qsizetype end = s.indexOf(u"*/", i + 2);
    return end < 0 ? n : end + 2;
  }
  return i;
}

RewrittenSql rewriteNamedParameters(const QString& sql) {
  RewrittenSql out;
  out.sql.reserve(sql.size());
  const qsizetype n = sql.size();
  qsizetype i = 0;
  while (i < n) {
    qsizetype skipped = skipSqlQuoted(sql, i);
    if (skipped != i) {
      out.sql += QStringView(sql).mid(i, skipped - i);
      i = skipped;
      continue;
    }
    // A colon counts only when a name character follows, so "::" stays as it is. For example "d =
    // :dia and h = 'hh:mm'" becomes "d = ? and h = 'hh:mm'" with positions {"DIA"}.
    if (sql[i] == u':' && i + 1 < n && isNameChar(sql[i + 1])) {
      qsizetype end = i + 1;
      while (end < n && isNameChar(sql[end])) ++end;
      out.positions.push_back(sql.mid(i + 1, end - i - 1).toUpper());
      out.sql += u'?';
      i = end;
      continue;
    }
    out.sql += sql[i++];
  }
  return out;
}

}  // namespace vexo::db
