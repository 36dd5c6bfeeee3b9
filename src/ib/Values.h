#pragma once
#include <ibase.h>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

namespace ib {

// What a column holds, as the windows and the exports need to know it.
enum class FieldKind {
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Numeric,  // fixed point: an integer with a negative scale, or NUMERIC/DECIMAL
    Date,
    Time,
    Timestamp,
    Char,
    VarChar,
    Blob,      // binary blob
    TextBlob,  // blob of sub-type 1
    Array,
    Boolean,
    Unknown,
};

// A column of a result as described by the server.
struct FieldInfo {
    QString name;          // the alias, or the column name
    QString displayLabel;  // what a grid shows as its header
    QString relation;      // the table it comes from, when it does
    QString origin;        // the column it comes from
    FieldKind kind = FieldKind::Unknown;
    short sqlType = 0;  // the XSQLVAR type without the null bit
    short subType = 0;
    short scale = 0;
    int length = 0;  // bytes in the server's buffer
    int size = 0;    // characters for strings, digits for fixed point, else bytes
    int charsetId = 0;
    bool required = false;  // does not accept null
    bool hidden = false;    // RDB$DB_KEY of a table data set

    bool isString() const { return kind == FieldKind::Char || kind == FieldKind::VarChar; }
    bool isBlob() const { return kind == FieldKind::Blob || kind == FieldKind::TextBlob; }
};

FieldInfo describeField(const XSQLVAR& var);

// A column of a result by position (throws when there is none) and by name
// (letter case ignored; -1, or a throw, when absent).
const FieldInfo& fieldAt(const std::vector<FieldInfo>& fields, int col);
int findField(const std::vector<FieldInfo>& fields, const QString& name);
int findFieldOrThrow(const std::vector<FieldInfo>& fields, const QString& name);

// Text of character set NONE or OCTETS comes as raw bytes: shown as UTF-8 when
// it is valid UTF-8, otherwise as Windows-1252, the code page such databases
// were most often written in.
QString decodeText(const char* data, qsizetype size, int charsetId);
// Every byte has a character, so that the text encodes back to the same bytes:
// the five bytes Windows-1252 leaves undefined stand for the control
// characters of the same number.
QString decodeWindows1252(const char* data, qsizetype size);

inline bool isLegacyCharset(int charsetId) {
    return charsetId == 0 || charsetId == 1;
}

// The code page that decodeText read legacy bytes in.
enum class LegacyEncoding { Utf8, Windows1252 };
// UTF-8 for valid UTF-8 with a byte above 0x7F; otherwise, plain ASCII included,
// Windows-1252.
LegacyEncoding legacyEncodingOf(const char* data, qsizetype size);
inline LegacyEncoding legacyEncodingOf(const QByteArray& bytes) {
    return legacyEncodingOf(bytes.constData(), bytes.size());
}
// Text back to bytes in that code page, so that text read and not changed is
// written back as the same bytes. Throws when a character has no byte in
// Windows-1252.
QByteArray encodeLegacy(const QString& text, LegacyEncoding encoding);

// Fixed point numbers as exact decimal text ("-12.50" for -1250 with scale -2).
QString fixedPointText(qint64 value, int scale);

// Dates and times in the client library's encoding.
QDate dateFromIsc(ISC_DATE date);
QTime timeFromIsc(ISC_TIME time);
ISC_DATE iscFromDate(const QDate& date);

// A timestamp as the grids show it: the date alone when the time is midnight,
// as it is for a DATE kept in a TIMESTAMP column, otherwise date and time.
QString timestampText(const QDateTime& moment);
// The same from the client library's encoding, exact: the ten-thousandths of a
// second follow the seconds when there are any.
QString timeText(ISC_TIME time);
QString timestampText(const ISC_TIMESTAMP& moment);
// Floating point as the shortest text that reads back as the same number.
QString floatText(float value);
QString doubleText(double value);

}  // namespace ib
