/*
 * Runs a statement and keeps its rows in memory. Setting the text translates the named markers and
 * builds the parameter list. open() then prepares, binds, executes, lays out the row store from
 * the output descriptor and fetches the first chunk; later chunks come through fetchChunk() while
 * the server's cursor is open. Columns, rows and the active flag are dropped together, by close()
 * or when the transaction or the connection ends.
 */
#include "ib/Query.h"

#include "ib/Database.h"
#include "ib/Error.h"

namespace ib {

Query::Query(Database* database, Transaction* transaction)
    : Statement(database, transaction), Cursor(QStringLiteral("Linha %1 fora do resultado.")) {}

Query::~Query() = default;

void Query::setSql(const QString& text) {
    close();
    sql_ = text;
    parseParams();
}

QStringList Query::sqlLines() const {
    if (sql_.isEmpty()) return {};
    return sql_.split(QLatin1Char('\n'));
}

// Goes through setSql(), so each added line closes the query and parses the whole text again.
void Query::addSqlLine(const QString& line) {
    setSql(sql_.isEmpty() ? line : sql_ + QLatin1Char('\n') + line);
}

void Query::setParamCheck(bool on) {
    if (on == paramCheck_) return;
    close();
    paramCheck_ = on;
    parseParams();
}

void Query::parseParams() {
    unprepare();
    std::vector<Param> previous;
    previous.swap(params_);
    if (paramCheck_) {
        translated_ = translateParameters(sql_);
    } else {
        // No names and no positions: prepare() then accepts only a text in which the server finds
        // no markers.
        translated_ = TranslatedParameters{sql_, {}, {}};
    }
    for (const QString& name : translated_.names) params_.push_back(Param{name, {}});
}

// Counts from 0. The reference points into params_, so it holds only until the text is parsed
// again.
Param& Query::param(int i) {
    if (i < 0 || i >= paramCount()) throw Error(QStringLiteral("Parâmetro %1 inexistente.").arg(i));
    return params_[static_cast<size_t>(i)];
}

Param& Query::paramByName(const QString& name) {
    for (Param& p : params_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return p;
    throw Error(QStringLiteral("Parâmetro desconhecido: %1").arg(name));
}

void Query::prepare() {
    // Running the same text again with other values needs no new prepare.
    if (Statement::prepared() && preparedText_ == translated_.text) return;
    if (translated_.text.trimmed().isEmpty())
        throw Error(QStringLiteral("O comando SQL está vazio."));
    Statement::prepare(translated_.text);
    preparedText_ = translated_.text;
    // Counts positions, not names: "a = :X or b = :X" has one name and two positions, and the
    // server must report two.
    if (input().count() != translated_.positions.size()) {
        // Positional markers typed as "?" are not ours to fill.
        const int expected = static_cast<int>(translated_.positions.size());
        const int found = input().count();
        // preparedText_ already equals the text, so a statement left prepared would pass the
        // shortcut above on the next call and skip this check.
        Statement::unprepare();
        throw Error(QStringLiteral("O comando tem %1 parâmetro(s) e %2 foram informados pelo nome.")
                        .arg(found)
                        .arg(expected));
    }
}

void Query::describe() {
    close();
    prepare();
    readFields();
}

StatementType Query::statementType() {
    prepare();
    return type();
}

void Query::bindParams() {
    // A name used twice is bound at both of its positions, from the same value.
    for (int i = 0; i < translated_.positions.size(); ++i)
        bind(i, paramByName(translated_.positions[i]).value);
}

// Must run before any row is appended: reset() empties the store and computes the layout that
// append() writes to.
void Query::readFields() {
    fields_.clear();
    Descriptor& out = output();
    for (int i = 0; i < out.count(); ++i) fields_.push_back(describeField(out.var(i)));
    rows_.reset(fields_);
}

void Query::dropResult() {
    // The columns go with the rows: what reads fields() after a commit, another
    // statement or a failed run must not find the last result's columns.
    fields_.clear();
    rows_.clear();
    active_ = false;
    resetCursor();
}

void Query::open() {
    close();
    prepare();
    bindParams();
    execute();
    readFields();
    // Set before first(), since movable() reports this flag to the cursor.
    active_ = true;
    if (!returnsRows()) {
        // One output row (EXECUTE PROCEDURE, ... RETURNING) is the whole result.
        if (!fields_.empty()) rows_.append(output().get());
    } else {
        fetchMore(kChunkRows);
    }
    first();
}

void Query::execSql() {
    close();
    prepare();
    bindParams();
    execute();
    // A SELECT run this way leaves a cursor open on the server; it is closed with its rows unread.
    if (cursorOpen()) closeCursor();
}

void Query::close() {
    closeCursor();
    dropResult();
}

void Query::databaseClosing() {
    dropResult();
    Statement::databaseClosing();
    // Makes the next prepare() send the text again, even when it has not changed.
    preparedText_.clear();
}

void Query::transactionEnding() {
    Statement::transactionEnding();
    dropResult();
}

// Each fetch overwrites the same output buffers, so the row is copied before the next one. With
// chunks of 1000, a result of 2500 rows comes as 1000, 1000 and 500, and the failed fetch closes
// the cursor. A result of exactly 1000 leaves it open until a further call returns 0.
int Query::fetchMore(int max) {
    if (!cursorOpen()) return 0;
    int got = 0;
    const XSQLDA* out = output().get();
    while (got < max) {
        if (!fetch()) {
            closeCursor();
            break;
        }
        rows_.append(out);
        ++got;
    }
    return got;
}

// True means that the cursor was open, not that rows came: the fetch may have found the end at
// once.
bool Query::fetchChunk() {
    if (!cursorOpen()) return false;
    fetchMore(kChunkRows);
    return true;
}

const FieldInfo& Query::fieldInfo(int col) const {
    return fieldAt(fields_, col);
}

int Query::fieldIndex(const QString& name) const {
    return findField(fields_, name);
}

int Query::fieldIndexOrThrow(const QString& name) const {
    return findFieldOrThrow(fields_, name);
}

void Query::requireRow() const {
    if (!active_ || row_ < 0) throw Error(QStringLiteral("Não há registro corrente."));
}

bool Query::isNull(int col) const {
    requireRow();
    // RowStore::isNull() checks the row but not the column.
    fieldInfo(col);
    return rows_.isNull(row_, col);
}

QString Query::asString(int col) {
    requireRow();
    const FieldInfo& f = fieldInfo(col);
    if (f.isBlob()) return blobText(row_, col);
    return rows_.text(row_, col);
}

QVariant Query::value(int col) {
    requireRow();
    return value(row_, col);
}

// Blobs are handled here because the row store has only a placeholder text for them. NULL gives an
// invalid variant, a text blob its decoded text, any other blob its bytes.
QVariant Query::value(int row, int col) {
    const FieldInfo& f = fieldInfo(col);
    if (rows_.isNull(row, col)) return {};
    if (f.kind == FieldKind::TextBlob) return blobText(row, col);
    if (f.kind == FieldKind::Blob) return blob(row, col);
    return rows_.value(row, col);
}

QByteArray Query::blob(int row, int col) {
    const FieldInfo& f = fieldInfo(col);
    if (!f.isBlob()) throw Error(QStringLiteral("O campo %1 não é um blob.").arg(f.name));
    if (rows_.isNull(row, col)) return {};
    // The row holds just the blob's eight-byte id; the content is read at each call and not kept.
    return readBlob(rows_.quad(row, col));
}

QString Query::blobText(int row, int col) {
    const FieldInfo& f = fieldInfo(col);
    const QByteArray bytes = blob(row, col);
    // A text blob's character set travels in the scale of its descriptor.
    const int charset = f.kind == FieldKind::TextBlob ? (f.scale & 0xFF) : 0;
    return decodeText(bytes.constData(), bytes.size(), charset);
}

QString Query::plan() {
    prepare();
    return Statement::plan();
}

long long Query::rowsAffected() {
    return Statement::rowsAffected();
}

}  // namespace ib
