/*
 * Translates between what the client library delivers and what the program shows: column
 * descriptions, text, dates, times and numbers. describeField works out a column's kind, scale and
 * character set, and the text converters take scale or character set as arguments. Text of a
 * legacy character set is judged by its bytes; decodeText and legacyEncodingOf apply the same
 * tests, so that encodeLegacy can write a value back in the encoding it was read in. The functions
 * keep no state between calls.
 */
#include "ib/Values.h"

#include <charconv>

#include "ib/Error.h"

#include <QDate>
#include <QDateTime>
#include <QStringDecoder>
#include <QTime>

namespace ib {

namespace {
// ISC dates count days from 17 November 1858.
const qint64 kIscEpochJulian = QDate(1858, 11, 17).toJulianDay();

int bytesPerCharacter(int charsetId) {
    switch (charsetId) {
        case 3:
            return 3;  // UNICODE_FSS
        case 4:
            return 4;  // UTF8
        default:
            return 1;
    }
}
}  // namespace

FieldInfo describeField(const XSQLVAR& v) {
    FieldInfo f;
    f.name = QString::fromUtf8(v.aliasname, v.aliasname_length);
    if (f.name.isEmpty()) f.name = QString::fromUtf8(v.sqlname, v.sqlname_length);
    f.displayLabel = f.name;
    f.relation = QString::fromUtf8(v.relname, v.relname_length);
    f.origin = QString::fromUtf8(v.sqlname, v.sqlname_length);
    // The lowest bit of sqltype is the null flag, not part of the type: 497 is SQL_LONG, 496, in a
    // column that accepts nulls.
    f.sqlType = static_cast<short>(v.sqltype & ~1);
    f.subType = v.sqlsubtype;
    f.scale = v.sqlscale;
    f.length = v.sqllen;
    f.required = (v.sqltype & 1) == 0;
    f.size = v.sqllen;
    switch (f.sqlType) {
        case SQL_SHORT:
            // A negative scale makes an integer type fixed point. Size then counts decimal digits,
            // here 4, while a plain integer keeps its size in bytes.
            f.kind = v.sqlscale < 0 ? FieldKind::Numeric : FieldKind::SmallInt;
            f.size = v.sqlscale < 0 ? 4 : 2;
            break;
        case SQL_LONG:
            f.kind = v.sqlscale < 0 ? FieldKind::Numeric : FieldKind::Integer;
            f.size = v.sqlscale < 0 ? 9 : 4;
            break;
        case SQL_INT64:
            f.kind = v.sqlscale < 0 ? FieldKind::Numeric : FieldKind::BigInt;
            f.size = v.sqlscale < 0 ? 18 : 8;
            break;
        case SQL_FLOAT:
            f.kind = FieldKind::Float;
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            f.kind = FieldKind::Double;
            break;
        case SQL_TYPE_DATE:
            f.kind = FieldKind::Date;
            break;
        case SQL_TYPE_TIME:
            f.kind = FieldKind::Time;
            break;
        case SQL_TIMESTAMP:
            f.kind = FieldKind::Timestamp;
            break;
        case SQL_TEXT:
        case SQL_VARYING:
            f.kind = f.sqlType == SQL_TEXT ? FieldKind::Char : FieldKind::VarChar;
            // The low byte of the subtype is the character set; the collation above it must be
            // masked off or the set would not be recognised. A UTF8 column of 80 bytes gets size
            // 20.
            f.charsetId = v.sqlsubtype & 0xFF;
            f.size = v.sqllen / bytesPerCharacter(f.charsetId);
            break;
        case SQL_BLOB:
            f.kind = v.sqlsubtype == 1 ? FieldKind::TextBlob : FieldKind::Blob;
            f.size = 8;
            break;
        case SQL_ARRAY:
            f.kind = FieldKind::Array;
            break;
        case SQL_BOOLEAN:
            f.kind = FieldKind::Boolean;
            break;
        default:
            f.kind = FieldKind::Unknown;
            break;
    }
    if (f.sqlType == SQL_TEXT && f.name == QLatin1String("DB_KEY")) f.kind = FieldKind::Char;
    return f;
}

// The sign is tested before the cast, which would turn -1 into a huge index. A -1 from findField
// therefore ends in an exception here.
const FieldInfo& fieldAt(const std::vector<FieldInfo>& fields, int col) {
    if (col < 0 || col >= static_cast<int>(fields.size()))
        throw Error(QStringLiteral("Coluna %1 inexistente.").arg(col));
    return fields[static_cast<size_t>(col)];
}

// The first match wins, so a second column of the same name can be reached by index only.
int findField(const std::vector<FieldInfo>& fields, const QString& name) {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

int findFieldOrThrow(const std::vector<FieldInfo>& fields, const QString& name) {
    const int i = findField(fields, name);
    if (i < 0) throw Error(QStringLiteral("Campo não encontrado: %1").arg(name));
    return i;
}

namespace {

// Windows-1252 is Latin-1 but for 0x80-0x9F; the five bytes it leaves
// undefined keep the control character of their number.
constexpr char16_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The cast matters where char is signed: there 0xE7 would be negative and pass as ASCII. Empty
// text counts as ASCII.
bool isAscii(const char* data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80) return false;
    return true;
}

bool isValidUtf8(const char* data, qsizetype size) {
    // A leading byte-order mark stays in the text, so that it is written back.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The decoding happens when the result of decode is turned into a QString, so text must be
    // built before hasError is asked, though it is not used otherwise.
    const QString text = utf8.decode(QByteArrayView(data, size));
    return !utf8.hasError();
}

}  // namespace

QString decodeWindows1252(const char* data, qsizetype size) {
    QString out(size, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        // 0x80 becomes U+20AC through the table, while 0xE7 stays U+00E7. No byte is refused, so
        // decodeText can fall back on this.
        d[i] = (c >= 0x80 && c < 0xA0) ? QChar(kHigh1252[c - 0x80]) : QChar(c);
    }
    return out;
}

// ASCII reads the same in both encodings and is reported as Windows-1252, so accents added later
// are written in that code page. The bytes C3 A7 pass as UTF-8; a lone E7 does not and is taken as
// Windows-1252.
LegacyEncoding legacyEncodingOf(const char* data, qsizetype size) {
    if (isAscii(data, size)) return LegacyEncoding::Windows1252;
    return isValidUtf8(data, size) ? LegacyEncoding::Utf8 : LegacyEncoding::Windows1252;
}

QByteArray encodeLegacy(const QString& text, LegacyEncoding encoding) {
    if (encoding == LegacyEncoding::Utf8) return text.toUtf8();
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        int byte = -1;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = u;
        } else {
            // Searches the table from character back to byte: U+201C is at index 19 and becomes
            // 0x93. A character not found leaves byte at -1 and throws below instead of being
            // replaced.
            for (int k = 0; k < 32 && byte < 0; ++k)
                if (kHigh1252[k] == u) byte = 0x80 + k;
        }
        if (byte < 0)
            throw Error(
                QStringLiteral(
                    "O caractere \"%1\" não existe na página de código Windows-1252 da coluna.")
                    .arg(text[i]));
        out[i] = static_cast<char>(byte);
    }
    return out;
}

QString decodeText(const char* data, qsizetype size, int charsetId) {
    if (isLegacyCharset(charsetId)) {
        if (isAscii(data, size)) return QString::fromLatin1(data, size);
        // A leading byte-order mark stays in the text, so that it is written back.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8.decode(QByteArrayView(data, size));
        if (!utf8.hasError()) return text;
        return decodeWindows1252(data, size);
    }
    return QString::fromUtf8(data, size);
}

// scale is a power of ten: 12345 with -2 gives 123.45, and 12 with 3 gives 12000. Working on the
// digits avoids the rounding a double would bring.
QString fixedPointText(qint64 value, int scale) {
    if (scale >= 0) {
        QString text = QString::number(value);
        if (scale > 0) text += QString(scale, QLatin1Char('0'));
        return text;
    }
    const int digits = -scale;
    const bool negative = value < 0;
    // The magnitude as unsigned, so that the smallest int64 has one too.
    quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString text = QString::number(magnitude);
    // Pads so that a digit stands before the point: 5 with two decimals becomes 005, then 0.05.
    // The sign is added last, so it does not count as a digit.
    if (text.size() <= digits) text = QString(digits - text.size() + 1, QLatin1Char('0')) + text;
    text.insert(text.size() - digits, QLatin1Char('.'));
    if (negative) text.prepend(QLatin1Char('-'));
    return text;
}

QDate dateFromIsc(ISC_DATE date) {
    return QDate::fromJulianDay(kIscEpochJulian + date);
}

QTime timeFromIsc(ISC_TIME time) {
    // Units of 1/10000 second.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(time / 10));
}

QString timestampText(const QDateTime& moment) {
    if (moment.time() == QTime(0, 0)) return moment.date().toString(QStringLiteral("dd/MM/yyyy"));
    return moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString timeText(ISC_TIME time) {
    QString text = timeFromIsc(time).toString(QStringLiteral("hh:mm:ss"));
    // Without the padding to four digits, 50 units would read .50 instead of .0050.
    if (const ISC_TIME fraction = time % 10000)
        text += QStringLiteral(".%1").arg(fraction, 4, 10, QLatin1Char('0'));
    return text;
}

QString timestampText(const ISC_TIMESTAMP& moment) {
    const QString date = dateFromIsc(moment.timestamp_date).toString(QStringLiteral("dd/MM/yyyy"));
    if (moment.timestamp_time == 0) return date;
    return date + QLatin1Char(' ') + timeText(moment.timestamp_time);
}

namespace {

template <typename T>
QString shortestText(T value) {
    char buffer[64];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // value. It adds no terminator, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

}  // namespace

// Kept apart from doubleText: 0.1f widened to double would print as 0.10000000149011612 instead of
// 0.1.
QString floatText(float value) {
    return shortestText(value);
}

QString doubleText(double value) {
    return shortestText(value);
}

// The inverse of dateFromIsc: the epoch day gives 0 and 18 November 1858 gives 1.
ISC_DATE iscFromDate(const QDate& date) {
    return static_cast<ISC_DATE>(date.toJulianDay() - kIscEpochJulian);
}

}  // namespace ib
