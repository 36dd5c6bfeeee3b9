/*
 * Presents one table as rows that can be read, changed and written back with SQL built here.
 * order_ maps a visible row to a row of query_ or to an entry of added_, and an Override replaces
 * the query's version once a row has changed. A change starts in insert or edit, gathers in
 * pending_ through setValue, and reaches the server in post, which reads the row back and keeps it
 * in added_ or changed_. Column 0 of query_ is the key, so table column c is its column c + 1.
 */
#include "ib/Table.h"

#include <QDateTime>
#include <QRegularExpression>

#include "ib/Error.h"
#include "ib/Identifier.h"

namespace ib {

Table::Table(Database* database, Transaction* transaction)
    : Cursor(QStringLiteral("Linha %1 fora da tabela.")), query_(database, transaction) {
    query_.setParamCheck(false);
}

QString Table::quotedName() const {
    return quoteIdentifier(tableName.trimmed());
}

// Closing first means that a missing name or a failing query leaves the table inactive instead of
// showing the previous rows.
void Table::open() {
    close();
    if (tableName.trimmed().isEmpty()) throw Error(QStringLiteral("Nenhuma tabela informada."));
    query_.setSql(QStringLiteral("SELECT RDB$DB_KEY, T.* FROM %1 T").arg(quotedName()));
    query_.open();
    fields_.assign(query_.fields().begin() + 1, query_.fields().end());
    state_ = State::Browse;
    takeFetched();
    first();
}

// The query may hold rows that takeFetched has not yet placed in order_, so both counts must
// agree. A closed query counts as fetched, which ends the loop in fetchAll.
bool Table::allFetched() const {
    return !query_.active() || (query_.allFetched() && taken_ == query_.recordCount());
}

// The result counts visible rows, which can be fewer than the query read, so zero does not prove
// that the end was reached.
int Table::fetchMore(int max) {
    if (allFetched()) return 0;
    const int before = rowCount();
    query_.fetchMore(max);
    takeFetched();
    return rowCount() - before;
}

void Table::fetchAll() {
    while (!allFetched()) fetchMore();
}

bool Table::fetchChunk() {
    if (allFetched()) return false;
    fetchMore();
    return true;
}

// Resumes at taken_, so a query row is looked at once. A row whose key is in insertedKeys_ was
// already placed in order_ by insert and would otherwise appear twice.
void Table::takeFetched() {
    for (; taken_ < query_.recordCount(); ++taken_) {
        if (!insertedKeys_.isEmpty() && insertedKeys_.contains(query_.rawBytes(taken_, 0)))
            continue;
        order_.push_back(taken_);
    }
    if (query_.allFetched()) insertedKeys_.clear();
}

Table::Override Table::blankOverride(const QByteArray& key) const {
    return Override{std::vector<QVariant>(fields_.size()), std::vector<QString>(fields_.size()),
                    key, std::vector<bool>(fields_.size(), false)};
}

// Pending edits are dropped, not posted. order_ and changed_ hold indices into the query's rows,
// so they must be emptied together with it.
void Table::close() {
    query_.close();
    fields_.clear();
    order_.clear();
    taken_ = 0;
    insertedKeys_.clear();
    changed_.clear();
    added_.clear();
    pending_ = {};
    state_ = State::Inactive;
    resetCursor();
}

const FieldInfo& Table::fieldInfo(int col) const {
    return fieldAt(fields_, col);
}

int Table::fieldIndex(const QString& name) const {
    return findField(fields_, name);
}

int Table::fieldIndexOrThrow(const QString& name) const {
    return findFieldOrThrow(fields_, name);
}

// Places the cursor without calling leavingRow, so nothing is posted. On the last row held, eof_
// is set only if the server has no more; row -1 stands for an empty table and sets both flags.
void Table::setCursor(int row) {
    row_ = row;
    bof_ = row <= 0;
    eof_ = order_.empty() || (row >= rowCount() - 1 && allFetched());
}

void Table::leavingRow() {
    if (state_ == State::Edit || state_ == State::Insert) post();
}

void Table::moveTo(int row) {
    if (row == row_) return;
    Cursor::moveTo(row);
}

// Finds the newest version of a row: the pending edit first, then an added or changed row; null
// means that the query's own row still holds. Added rows are numbered -1, -2, -3, so source -3 is
// added_[2]. Do not keep the pointer: a later insert can move the entries of added_.
const Table::Override* Table::overrideOf(int row) const {
    if ((state_ == State::Edit || state_ == State::Insert) && row == row_) return &pending_;
    const int source = order_.at(static_cast<size_t>(row));
    if (source < 0) return &added_[static_cast<size_t>(-source - 1)];
    const auto it = changed_.find(source);
    return it == changed_.end() ? nullptr : &it->second;
}

QByteArray Table::dbKeyOf(int row) const {
    if (const Override* o = overrideOf(row); o && !o->dbKey.isEmpty()) return o->dbKey;
    const int source = order_.at(static_cast<size_t>(row));
    if (source < 0) return {};
    return query_.rawBytes(source, 0);
}

bool Table::isLegacyText(int col) const {
    const FieldInfo& f = fields_[static_cast<size_t>(col)];
    return f.isString() && isLegacyCharset(f.charsetId);
}

bool Table::readAsUtf8(int row, int col) const {
    if (const Override* o = overrideOf(row))
        return static_cast<size_t>(col) < o->utf8.size() && o->utf8[static_cast<size_t>(col)];
    const int source = order_.at(static_cast<size_t>(row));
    return legacyEncodingOf(query_.rawBytes(source, col + 1)) == LegacyEncoding::Utf8;
}

bool Table::isNull(int row, int col) const {
    fieldInfo(col);
    if (const Override* o = overrideOf(row)) return o->values[static_cast<size_t>(col)].isNull();
    return query_.isNull(order_.at(static_cast<size_t>(row)), col + 1);
}

QVariant Table::value(int row, int col) {
    fieldInfo(col);
    if (const Override* o = overrideOf(row)) return o->values[static_cast<size_t>(col)];
    return query_.value(order_.at(static_cast<size_t>(row)), col + 1);
}

namespace {

// The grid's text of a value given by a caller; text stays as it was typed.
QString textOf(const FieldInfo& f, const QVariant& v) {
    if (v.isNull()) return {};
    // Blobs are tested before strings, so a memo given as text shows its kind, not its contents.
    if (f.isBlob())
        return f.kind == FieldKind::TextBlob ? QStringLiteral("(MEMO)") : QStringLiteral("(BLOB)");
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (f.kind == FieldKind::Date) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (f.kind == FieldKind::Timestamp) return timestampText(v.toDateTime());
    if (f.kind == FieldKind::Time) return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    // The scale is negative here: with -2, the number 12.5 becomes 12.50.
    if (f.kind == FieldKind::Numeric) return QString::number(v.toDouble(), 'f', -f.scale);
    if (v.typeId() == QMetaType::Double) return doubleText(v.toDouble());
    return v.toString();
}

// The server reads "12/11/2026" as month first; the grid shows day first, and
// the server reads day first with dots.
QString dayFirstForServer(const QString& text) {
    // Leading blanks and whatever follows the year are kept, so 7/3/2026 14:30 becomes 7.3.2026
    // 14:30. A year of more than four digits does not match, and the text stays as it was.
    static const QRegularExpression slashes(
        QStringLiteral("^(\\s*)(\\d{1,2})/(\\d{1,2})/(\\d{1,4})(?!\\d)"));
    QString sent = text;
    return sent.replace(slashes, QStringLiteral("\\1\\2.\\3.\\4"));
}

}  // namespace

QString Table::displayText(int row, int col) const {
    const FieldInfo& f = fieldInfo(col);
    if (const Override* o = overrideOf(row)) {
        const QVariant& v = o->values[static_cast<size_t>(col)];
        if (v.isNull()) return {};
        if (f.isBlob()) return textOf(f, v);
        return o->texts[static_cast<size_t>(col)];
    }
    return query_.displayText(order_.at(static_cast<size_t>(row)), col + 1);
}

QString Table::asString(int row, int col) {
    const FieldInfo& f = fieldInfo(col);
    if (overrideOf(row) || !f.isBlob()) {
        if (f.isBlob()) return value(row, col).toString();
        return displayText(row, col);
    }
    return query_.blobText(order_.at(static_cast<size_t>(row)), col + 1);
}

QByteArray Table::blob(int row, int col) {
    const FieldInfo& f = fieldInfo(col);
    if (!f.isBlob()) throw Error(QStringLiteral("O campo %1 não é um blob.").arg(f.name));
    if (const Override* o = overrideOf(row)) {
        const QVariant& v = o->values[static_cast<size_t>(col)];
        return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    }
    return query_.blob(order_.at(static_cast<size_t>(row)), col + 1);
}

void Table::insert() {
    if (state_ == State::Inactive) throw Error(QStringLiteral("A tabela não está aberta."));
    if (state_ != State::Browse) post();
    pending_ = blankOverride();
    touched_.assign(fields_.size(), false);
    added_.push_back(pending_);
    // Points at the entry just added: the first insert stores -1, which overrideOf turns back into
    // added_[0]. The entry is a placeholder until post fills it.
    order_.push_back(-static_cast<int>(added_.size()));
    row_ = rowCount() - 1;
    bof_ = false;
    eof_ = allFetched();
    state_ = State::Insert;
}

void Table::edit() {
    if (state_ == State::Inactive) throw Error(QStringLiteral("A tabela não está aberta."));
    if (state_ != State::Browse) return;
    if (row_ < 0) throw Error(QStringLiteral("Não há registro para editar."));
    // Copies the whole row, so that untouched columns can be read from pending_ too. The state
    // changes last: until then value and displayText must find the stored row, not pending_.
    Override current = blankOverride(dbKeyOf(row_));
    for (int c = 0; c < fieldCount(); ++c) {
        current.values[static_cast<size_t>(c)] = value(row_, c);
        current.texts[static_cast<size_t>(c)] = displayText(row_, c);
        if (isLegacyText(c)) current.utf8[static_cast<size_t>(c)] = readAsUtf8(row_, c);
    }
    pending_ = current;
    touched_.assign(fields_.size(), false);
    state_ = State::Edit;
}

// Starts an edit by itself when the table is browsing. For a date typed as text, the value and the
// shown text differ: 12/11/2026 is kept as 12.11.2026 for the server, while the grid shows what
// was typed.
void Table::setValue(int col, const QVariant& v) {
    const FieldInfo& f = fieldInfo(col);
    if (state_ == State::Browse) edit();
    if (state_ != State::Edit && state_ != State::Insert)
        throw Error(QStringLiteral("A tabela não está em edição."));
    QVariant sent = v;
    if ((f.kind == FieldKind::Date || f.kind == FieldKind::Timestamp) &&
        v.typeId() == QMetaType::QString)
        sent = dayFirstForServer(v.toString());
    pending_.values[static_cast<size_t>(col)] = sent;
    pending_.texts[static_cast<size_t>(col)] = textOf(f, v);
    touched_[static_cast<size_t>(col)] = true;
}

// Builds one statement from the touched columns, runs it, then replaces the row with what the
// server stored. The state and pending_ are reset at the very end, so an exception on the way
// leaves the row in Edit or Insert.
void Table::post() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    query_.requireLinks();
    QStringList names, markers;
    QString sql;
    // Uses the column's name in the table, not the alias it is displayed under.
    const auto columnName = [](const FieldInfo& f) { return quoteIdentifier(f.origin); };
    std::vector<QVariant> values;
    for (int c = 0; c < fieldCount(); ++c) {
        // Untouched columns are left out: an insert then gets the server's defaults, and an update
        // does not write back values nobody changed.
        if (!touched_[static_cast<size_t>(c)]) continue;
        names << columnName(fields_[static_cast<size_t>(c)]);
        QVariant v = pending_.values[static_cast<size_t>(c)];
        // Legacy text goes back in the code page it was read in, as raw bytes the
        // server stores untouched; bytes given as bytes go as they are.
        if (isLegacyText(c) && v.typeId() == QMetaType::QString)
            v = encodeLegacy(v.toString(), pending_.utf8[static_cast<size_t>(c)]
                                               ? LegacyEncoding::Utf8
                                               : LegacyEncoding::Windows1252);
        values.push_back(v);
    }
    const QString table = quotedName();
    QByteArray key = pending_.dbKey;
    if (state_ == State::Insert) {
        for (int i = 0; i < names.size(); ++i) markers << QStringLiteral(":P%1").arg(i);
        sql = names.isEmpty()
                  ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING RDB$DB_KEY").arg(table)
                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING RDB$DB_KEY")
                        .arg(table, names.join(QStringLiteral(", ")),
                             markers.join(QStringLiteral(", ")));
    } else if (!names.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << QStringLiteral("%1 = :P%2").arg(names[i]).arg(i);
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE RDB$DB_KEY = :DBKEY")
                  .arg(table, sets.join(QStringLiteral(", ")));
    }
    // An edit with no touched column leaves sql empty: nothing is updated, but the row is still
    // read back below.
    if (!sql.isEmpty()) {
        Query q(database(), transaction());
        q.setSql(sql);
        for (size_t i = 0; i < values.size(); ++i)
            q.paramByName(QStringLiteral("P%1").arg(i)).setValue(values[i]);
        if (state_ == State::Edit) {
            q.paramByName(QStringLiteral("DBKEY")).setValue(key);
            q.execSql();
            // Throwing here keeps the edit pending instead of treating a row that was not found as
            // saved.
            if (q.rowsAffected() != 1)
                throw Error(QStringLiteral("O registro não foi encontrado para alteração."));
        } else {
            // Uses open rather than execSql, because RETURNING delivers a row and the new key is
            // read from it.
            q.open();
            key = q.rawBytes(0, 0);
        }
    }
    // Read the row back: defaults, triggers and computed columns have their say.
    Override stored = blankOverride(key);
    if (!key.isEmpty()) {
        Query back(database(), transaction());
        back.setSql(QStringLiteral("SELECT T.* FROM %1 T WHERE RDB$DB_KEY = :K").arg(table));
        back.paramByName(QStringLiteral("K")).setValue(key);
        back.open();
        if (!back.eof()) {
            for (int c = 0; c < fieldCount(); ++c) {
                stored.values[static_cast<size_t>(c)] = back.value(0, c);
                stored.texts[static_cast<size_t>(c)] = back.displayText(0, c);
                if (isLegacyText(c))
                    stored.utf8[static_cast<size_t>(c)] =
                        legacyEncodingOf(back.rawBytes(0, c)) == LegacyEncoding::Utf8;
            }
        }
    } else {
        stored.values = pending_.values;
        stored.texts = pending_.texts;
        stored.utf8 = pending_.utf8;
    }
    if (state_ == State::Insert && !key.isEmpty() && !allFetched()) insertedKeys_.insert(key);
    const int source = order_.at(static_cast<size_t>(row_));
    if (source < 0)
        added_[static_cast<size_t>(-source - 1)] = stored;
    else
        changed_[source] = stored;
    pending_ = {};
    state_ = State::Browse;
}

void Table::cancel() {
    if (state_ == State::Insert) {
        // Only the entry in order_ goes; the one in added_ stays, unused. With three rows before
        // the new one and none after, row_ is 3 and the cursor falls back to row 2; with no rows
        // left it becomes -1.
        order_.erase(order_.begin() + row_);
        setCursor(std::min(row_, rowCount() - 1));
    }
    if (state_ == State::Edit || state_ == State::Insert) state_ = State::Browse;
    pending_ = {};
}

void Table::remove() {
    if (state_ == State::Inactive) throw Error(QStringLiteral("A tabela não está aberta."));
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (row_ < 0) throw Error(QStringLiteral("Não há registro para excluir."));
    query_.requireLinks();
    // Gives up a pending edit of the row about to be deleted, so that dbKeyOf looks at the stored
    // row.
    state_ = State::Browse;
    Query q(database(), transaction());
    q.setSql(QStringLiteral("DELETE FROM %1 WHERE RDB$DB_KEY = :K").arg(quotedName()));
    q.paramByName(QStringLiteral("K")).setValue(dbKeyOf(row_));
    q.execSql();
    if (q.rowsAffected() != 1)
        throw Error(QStringLiteral("O registro não foi encontrado para exclusão."));
    // The next row moves up into the same index, so row_ can stay; after deleting row 4, the last
    // of five, it becomes 3. An emptied table gives -1.
    order_.erase(order_.begin() + row_);
    setCursor(std::min(row_, rowCount() - 1));
}

}  // namespace ib
