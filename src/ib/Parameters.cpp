/*
 * Rewrites named markers such as :ID into the question marks a statement is prepared with,
 * recording which name stands at each position, and looks up values in "name=value" lines. A quick
 * scan first returns text without markers unchanged. Otherwise one pass copies the text, stepping
 * over literals and comments whole, and stops translating at the AS of a PSQL definition. The
 * scans share the same skipping and name tests, so they agree on where a name or a literal ends.
 */
#include "ib/Parameters.h"

namespace ib {
namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Skips a literal, quoted name or comment starting at i; returns the index after
// it, or i when nothing is to be skipped there.
qsizetype skipInert(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) {
                    // Stepping over both quotes keeps the literal open: 'it''s :x' is one literal,
                    // and its :x is no marker.
                    j += 2;  // doubled quote inside
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unclosed literal runs to the end of the text, so nothing after its opening quote is
        // translated.
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
        const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? n : end + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}

// The words of the text outside literals and comments, upper case, with their
// positions: enough to recognise the head of a PSQL statement and its AS.
struct Word {
    QString text;
    qsizetype start;
};

QList<Word> leadingWords(const QString& s, int howMany) {
    QList<Word> words;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && words.size() < howMany) {
        const qsizetype skipped = skipInert(s, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (isNameStart(s[i])) {
            qsizetype j = i;
            while (j < n && isNamePart(s[j])) ++j;
            words.append({s.mid(i, j - i).toUpper(), i});
            i = j;
        } else {
            ++i;
        }
    }
    return words;
}

bool isPsqlHead(const QList<Word>& w) {
    // Gives an empty string past the last word, so a short text fails the comparisons instead of
    // reading out of range.
    auto at = [&](int k) { return k < w.size() ? w[k].text : QString(); };
    if (at(0) == QLatin1String("EXECUTE") && at(1) == QLatin1String("BLOCK")) return true;
    int k = 0;
    if (at(0) == QLatin1String("CREATE") && at(1) == QLatin1String("OR") &&
        at(2) == QLatin1String("ALTER"))
        k = 3;
    else if (at(0) == QLatin1String("CREATE") || at(0) == QLatin1String("ALTER") ||
             at(0) == QLatin1String("RECREATE"))
        k = 1;
    else
        return false;
    const QString what = at(k);
    return what == QLatin1String("PROCEDURE") || what == QLatin1String("TRIGGER") ||
           what == QLatin1String("FUNCTION") || what == QLatin1String("PACKAGE");
}

}  // namespace

namespace {

// Whether a ":NAME" marker stands anywhere outside literals and comments. Most
// statements of a script have none, and then the text goes out as it is,
// without being copied character by character.
bool hasMarker(const QString& s) {
    const qsizetype n = s.size();
    const QChar* d = s.constData();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = d[i].unicode();
        // These four characters are the ones skipInert can act on; a new kind of skipped text
        // there must be added here too. A lone minus or slash just advances by one.
        if (c == u'\'' || c == u'"' || c == u'-' || c == u'/') {
            const qsizetype skipped = skipInert(s, i);
            i = skipped != i ? skipped : i + 1;
            continue;
        }
        // Looser than the test in translateParameters, which also looks at the character before
        // the colon. A false alarm costs a copy, but a missed marker would leave the statement
        // untranslated.
        if (c == u':' && i + 1 < n && (d[i + 1] == QLatin1Char('"') || isNameStart(d[i + 1])))
            return true;
        ++i;
    }
    return false;
}

}  // namespace

TranslatedParameters translateParameters(const QString& s) {
    if (!s.contains(QLatin1Char(':')) || !hasMarker(s)) return TranslatedParameters{s, {}, {}};
    TranslatedParameters out;
    // Four words are enough for the longest head, CREATE OR ALTER PROCEDURE.
    const bool psql = isPsqlHead(leadingWords(s, 4));
    const qsizetype n = s.size();
    // The result never outgrows the source, as a marker of two or more characters shrinks to one.
    out.text.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = skipInert(s, i);
        if (skipped != i) {
            out.text += QStringView(s).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = s[i];
        // Words are taken whole so that AS is matched as a word and not inside CLASS or AS_OF.
        if (isNameStart(c)) {
            qsizetype j = i;
            while (j < n && isNamePart(s[j])) ++j;
            const QStringView word = QStringView(s).mid(i, j - i);
            out.text += word;
            i = j;
            // Past the AS of a PSQL block everything belongs to the block.
            if (psql && word.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
                out.text += QStringView(s).mid(i);
                return out;
            }
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n) {
            // A colon directly after a name character, as in A:B, is copied as it is.
            const bool previousIsName = i > 0 && isNamePart(s[i - 1]);
            qsizetype j = i + 1;
            QString name;
            if (s[j] == QLatin1Char('"')) {
                const qsizetype end = s.indexOf(QLatin1Char('"'), j + 1);
                // Refuses an unclosed or empty quoted name; the colon is then copied and the next
                // pass skips the quotes. An accepted name keeps its case, unlike a bare one.
                if (end > j + 1) {
                    name = s.mid(j + 1, end - j - 1);
                    j = end + 1;
                }
            } else if (isNameStart(s[j])) {
                while (j < n && isNamePart(s[j])) ++j;
                name = s.mid(i + 1, j - i - 1).toUpper();
            }
            if (!name.isEmpty() && !previousIsName) {
                out.text += QLatin1Char('?');
                // One entry per question mark, repeats included, while names holds each once in
                // order of first use. A = :id OR B = :ID gives positions ID, ID and names ID.
                out.positions << name;
                if (!out.names.contains(name)) out.names << name;
                i = j;
                continue;
            }
        }
        out.text += c;
        ++i;
    }
    return out;
}

QString paramValue(const QStringList& lines, const QString& name) {
    for (const QString& line : lines) {
        // Splits at the first equals sign, so password=a=b yields a=b. The name is trimmed and
        // matched in any case, the value is returned untouched, and the first matching line wins.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

}  // namespace ib
