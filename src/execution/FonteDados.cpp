/*
 * Two adapters let an export walk a query or a table window through one interface, forwarding the
 * calls to the ib object they hold by reference. Moving through an adapter therefore moves the
 * cursor of that very query or table. A reader calls primeiro, then alternates fim and proximo,
 * and the values come from the row the cursor is on.
 */
#include "execution/FonteDados.h"

#include "ib/Query.h"
#include "ib/Table.h"

#include <stdexcept>

void ExigirResultado(const FonteDados& dados) {
    if (!dados.viva())
        throw std::runtime_error(
            "Não há resultado para exportar: a consulta não está aberta (um COMMIT, um ROLLBACK, "
            "outro comando ou uma falha a fechou). Execute a consulta novamente.");
}

// Being active is not enough: with no columns there is nothing to read, so that counts as no
// result too.
bool FonteConsulta::viva() const {
    return q_.active() && q_.fieldCount() > 0;
}
bool FonteTabela::viva() const {
    return t_.active() && t_.fieldCount() > 0;
}

int FonteConsulta::campos() const {
    return q_.fieldCount();
}
const ib::FieldInfo& FonteConsulta::campo(int i) const {
    return q_.fieldInfo(i);
}
void FonteConsulta::primeiro() {
    q_.first();
}
void FonteConsulta::proximo() {
    q_.next();
}
bool FonteConsulta::fim() const {
    return q_.eof();
}
bool FonteConsulta::nulo(int i) const {
    return q_.isNull(i);
}
QString FonteConsulta::texto(int i) {
    return q_.asString(i);
}
// A null gives an invalid QVariant, which a caller can tell from an empty text.
QVariant FonteConsulta::valor(int i) {
    if (q_.isNull(i)) return {};
    if (q_.fieldInfo(i).kind == ib::FieldKind::Blob) return q_.displayText(q_.recNo(), i);
    return q_.value(i);
}

int FonteTabela::campos() const {
    return t_.fieldCount();
}
const ib::FieldInfo& FonteTabela::campo(int i) const {
    return t_.fieldInfo(i);
}
void FonteTabela::primeiro() {
    t_.first();
}
void FonteTabela::proximo() {
    t_.next();
}
bool FonteTabela::fim() const {
    return t_.eof();
}
bool FonteTabela::nulo(int i) const {
    return t_.isNull(t_.recNo(), i);
}
QString FonteTabela::texto(int i) {
    return t_.asString(t_.recNo(), i);
}
// The table is read by row number, so the cursor's row is taken once and used for the null test
// and the value alike.
QVariant FonteTabela::valor(int i) {
    const int linha = t_.recNo();
    if (t_.isNull(linha, i)) return {};
    if (t_.fieldInfo(i).kind == ib::FieldKind::Blob) return t_.displayText(linha, i);
    return t_.value(linha, i);
}
QString FonteTabela::nomeTabela() const {
    return t_.tableName;
}
