/*
 * Decides how names and string values are spelled inside a statement. One set of reserved words,
 * built on first use, serves both the public lookup and the identifier quoting, which also tests
 * the characters of the name. The two quoting functions share one scheme: wrap the text and double
 * the wrapping character wherever it occurs inside. Neither trims its input or checks its length.
 */
#include "ib/Identifier.h"

#include <QSet>

namespace ib {

namespace {

// Firebird 3.0's reserved words: every keyword of the server's parser that it
// does not also accept as a name (measured on 3.0.11, which reserves LOCALTIME
// and LOCALTIMESTAMP too). InterBase words that Firebird 3 no longer knows
// (MAXIMUM_SEGMENT, ...) are plain names.
const QSet<QString>& reservedWords() {
    // The lambda runs once, on the first call, and C++ makes other threads wait for it. Later
    // calls only read the set. Entries must be upper case, since both lookups compare against
    // upper-case text.
    static const QSet<QString> words = [] {
        // clang-format off
        static const char* const list[] = {
            "ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN",
            "BIGINT", "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR",
            "CHARACTER", "CHARACTER_LENGTH", "CHAR_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN",
            "COMMIT", "CONNECT", "CONSTRAINT", "CORR", "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE",
            "CROSS", "CURRENT", "CURRENT_CONNECTION", "CURRENT_DATE", "CURRENT_ROLE",
            "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR",
            "DATE", "DAY", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DELETING",
            "DETERMINISTIC", "DISCONNECT", "DISTINCT", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE",
            "EXECUTE", "EXISTS", "EXTERNAL", "EXTRACT", "FALSE", "FETCH", "FILTER", "FLOAT", "FOR",
            "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE", "GLOBAL", "GRANT", "GROUP", "HAVING",
            "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT", "INSERTING", "INT", "INTEGER",
            "INTO", "IS", "JOIN", "LEADING", "LEFT", "LIKE", "LOCALTIME", "LOCALTIMESTAMP", "LONG",
            "LOWER", "MAX", "MERGE", "MIN", "MINUTE", "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO",
            "NOT", "NULL", "NUMERIC", "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY", "OPEN", "OR",
            "ORDER", "OUTER", "OVER", "PARAMETER", "PLAN", "POSITION", "POST_EVENT", "PRECISION",
            "PRIMARY", "PROCEDURE", "RDB$DB_KEY", "RDB$RECORD_VERSION", "REAL", "RECORD_VERSION",
            "RECREATE", "RECURSIVE", "REFERENCES", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT",
            "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE", "REGR_SXX", "REGR_SXY", "REGR_SYY",
            "RELEASE", "RETURN", "RETURNING_VALUES", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK",
            "ROW", "ROWS", "ROW_COUNT", "SAVEPOINT", "SCROLL", "SECOND", "SELECT", "SENSITIVE",
            "SET", "SIMILAR", "SMALLINT", "SOME", "SQLCODE", "SQLSTATE", "START", "STDDEV_POP",
            "STDDEV_SAMP", "SUM", "TABLE", "THEN", "TIME", "TIMESTAMP", "TO", "TRAILING", "TRIGGER",
            "TRIM", "TRUE", "UNION", "UNIQUE", "UNKNOWN", "UPDATE", "UPDATING", "UPPER", "USER",
            "USING", "VALUE", "VALUES", "VARCHAR", "VARIABLE", "VARYING", "VAR_POP", "VAR_SAMP",
            "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "YEAR"
        };
        // clang-format on
        QSet<QString> s;
        for (const char* w : list) s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

bool isPlain(const QString& name) {
    if (name.isEmpty()) return false;
    // Compares ASCII ranges rather than asking QChar, so a name with an accented capital is not
    // plain and gets quoted.
    const auto upper = [](char16_t c) { return c >= u'A' && c <= u'Z'; };
    // The first character has a narrower set than the rest: 1A and _A fail here, while A1 and A_
    // pass the loop below.
    if (!upper(name[0].unicode())) return false;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (!upper(c) && !(c >= u'0' && c <= u'9') && c != u'_' && c != u'$') return false;
    }
    return true;
}

}  // namespace

bool isReservedWord(const QString& word) {
    return reservedWords().contains(word.toUpper());
}

QString quoteIdentifier(const QString& name) {
    // The name needs no toUpper for the lookup because isPlain has already refused lower case.
    // CUSTOMER comes back bare, ORDER is plain but reserved and gets quotes, and Customer gets
    // them to keep its case. An empty name gives just the pair of quotes.
    if (isPlain(name) && !reservedWords().contains(name)) return name;
    QString quoted;
    quoted.reserve(name.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : name) {
        if (c == QLatin1Char('"')) quoted += QLatin1Char('"');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString quoteLiteral(const QString& text, QChar quote) {
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += quote;
    for (const QChar c : text) {
        // With the default quote, it's becomes 'it''s'; with a double quote as the delimiter the
        // apostrophe is copied once.
        if (c == quote) quoted += quote;
        quoted += c;
    }
    quoted += quote;
    return quoted;
}

}  // namespace ib
