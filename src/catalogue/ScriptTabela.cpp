/*
 * Reads one table's definition from the catalogue and turns it into "@"-terminated statements that
 * create the table again. LerScriptTabela runs the readers in a fixed order over one shared query,
 * and they all fill the same ScriptTabela: columns first, then the index list, which the key and
 * index sections are later built from without listing it again. A reader opens a section, adds its
 * commands and marks it complete last, so an exception leaves a section that is visibly
 * unfinished. linhas() flattens whatever has been read so far into text lines, finished or not.
 */
#include "catalogue/ScriptTabela.h"

#include <QRegularExpression>

#include "catalogue/ScriptBanco.h"
#include "ib/Identifier.h"
#include "ib/Query.h"

namespace {

// Constraint names the server makes up are left to the server again.
bool nomeGerado(const QString& constraint) {
    // Built once and kept for later calls. INTEG_27 counts as the server's name and is dropped,
    // while INTEG_PEDIDO is kept because the pattern wants digits up to the end.
    static const QRegularExpression integ(QStringLiteral("^INTEG_[0-9]+$"));
    return constraint.isEmpty() || integ.match(constraint).hasMatch();
}

// Quotes each name and joins them in the order given, which is the key's or index's segment order
// and must not be sorted.
QString linhaCampos(const QStringList& campos) {
    QStringList nomes;
    for (const QString& c : campos) nomes << ib::quoteIdentifier(c);
    return nomes.join(QLatin1Char(',')).trimmed();
}

// The constraint's own name, when the user gave it one.
QString constraint(const IndiceTabela& i) {
    // The trailing space lets callers put the result straight before PRIMARY KEY, UNIQUE, FOREIGN
    // KEY or a check's source. An empty result leaves "ADD PRIMARY KEY (...)" with no name.
    return nomeGerado(i.constraint) ? QString()
                                    : QStringLiteral("CONSTRAINT ") +
                                          ib::quoteIdentifier(i.constraint) + QLatin1Char(' ');
}

// The index that backs a constraint, when it has a name of its own.
QString usando(const IndiceTabela& i) {
    // Names starting with RDB$ are reserved for the server, so they cannot be asked for. An index
    // named like its constraint needs no clause either, since the server gives it that name by
    // itself.
    if (i.nome.startsWith(QLatin1String("RDB$")) || i.nome == i.constraint) return QString();
    return QLatin1String(i.descendente ? " USING DESCENDING INDEX " : " USING INDEX ") +
           ib::quoteIdentifier(i.nome);
}

// Appends an empty section and returns a reference to it inside s.secoes. Finish with that
// reference before opening the next section, because another push_back may move the elements.
SecaoScript& abrirSecao(ScriptTabela& s, SecaoScript::Tipo tipo, const char* inicio,
                        const char* fim) {
    SecaoScript secao;
    secao.tipo = tipo;
    secao.inicio = QString::fromLatin1(inicio);
    secao.fim = QString::fromLatin1(fim);
    s.secoes.push_back(std::move(secao));
    return s.secoes.back();
}

// A computed column keeps the type it was given, not the one its expression
// would give: the type goes before COMPUTED BY. Not when its collation is not
// its character set's default: a type cannot carry one there, and the
// expression gives it again.
void tiparCalculadas(TObjetos& obj, ib::Query& q, ScriptTabela& s) {
    // Most of the work is avoided for a table with no computed column: no query is run. The test
    // relies on the leading space that the column reader puts before COMPUTED BY.
    bool alguma = false;
    for (const ColunaTabela& c : s.colunas)
        alguma |= c.tipo.startsWith(QLatin1String(" COMPUTED BY"));
    if (!alguma) return;
    q.close();
    q.setDatabase(obj.conexao());
    q.setTransaction(obj.transacao());
    q.setParamCheck(true);
    // The fields are read below by position, so the order of this list matters. The length is in
    // characters where the catalogue has it, otherwise in bytes, and the last field repeats the
    // database's default character set on every row.
    q.setSql(QStringLiteral(
        "SELECT RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, "
        "F.RDB$FIELD_PRECISION, COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), "
        "F.RDB$SEGMENT_LENGTH, COALESCE(F.RDB$COLLATION_ID, 0), CS.RDB$CHARACTER_SET_NAME, "
        "(SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE) FROM RDB$RELATION_FIELDS RF JOIN "
        "RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE LEFT JOIN RDB$CHARACTER_SETS CS "
        "ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID WHERE RF.RDB$RELATION_NAME = :TABELA "
        "AND F.RDB$COMPUTED_SOURCE IS NOT NULL"));
    q.paramByName(QStringLiteral("TABELA")).setValue(s.tabela);
    q.open();
    // A null becomes 0, as happens for a number with no subtype or a column with no collation.
    const auto numero = [&q](int c) { return q.isNull(c) ? 0 : q.value(c).toInt(); };
    for (; !q.eof(); q.next()) {
        const QString campo = q.asString(0).trimmed();
        const int tipo = numero(1), subtipo = numero(2);
        // In RDB$FIELD_TYPE, 14 is CHAR, 37 is VARCHAR and 261 is BLOB, which holds text only with
        // subtype 1. The collation and character set below matter for these alone.
        const bool texto = tipo == 14 || tipo == 37 || (tipo == 261 && subtipo == 1);
        // Collation 0 is the character set's own. With another one the column is left as it was
        // read, starting at COMPUTED BY.
        if (texto && numero(7) != 0) continue;
        QString t = QLatin1Char(' ') +
                    TipoDeclarado(tipo, subtipo, numero(3), numero(4), numero(5), numero(6));
        const QString conjunto = q.isNull(8) ? QString() : q.asString(8).trimmed();
        QString doBanco = q.isNull(9) ? QString() : q.asString(9).trimmed();
        // With no default recorded, the database counts as NONE, so a column in NONE gets no
        // clause. In a UTF8 database, a WIN1252 column does get CHARACTER SET.
        if (doBanco.isEmpty()) doBanco = QStringLiteral("NONE");
        if (texto && !conjunto.isEmpty() && conjunto != doBanco)
            t += QStringLiteral(" CHARACTER SET ") + ib::quoteIdentifier(conjunto);
        // " INTEGER" and " COMPUTED BY (A+B)" become " INTEGER COMPUTED BY (A+B)". The text then
        // no longer starts with COMPUTED BY, so a column cannot be given its type twice.
        for (ColunaTabela& c : s.colunas)
            if (c.nome == campo && c.tipo.startsWith(QLatin1String(" COMPUTED BY")))
                c.tipo = t + c.tipo;
    }
    q.close();
}

// Stores the temporary-table clause and the columns in s as soon as each is read, because linhas()
// rebuilds the column lines from them while the section is incomplete.
void lerColunas(TObjetos& obj, ib::Query& q, ScriptTabela& s) {
    SecaoScript& secao = abrirSecao(s, SecaoScript::CriarTabela, "", "");
    s.temporaria = obj.ClausulaTemporaria(s.tabela);
    obj.ColunasTabela(s.tabela, s.colunas);
    // Must come before LinhasColunas below, which writes the types this call changes.
    tiparCalculadas(obj, q, s);
    // The engine's script mode cuts statements at "@"; the ";" before it is
    // the server's and stays.
    secao.comandos.push_back(FecharCreateTable(
        LinhasColunas(s.tabela, s.colunas, !s.temporaria.isEmpty()),
        s.temporaria.isEmpty() ? QStringLiteral(" ); @")
                               : QStringLiteral(" ) ") + s.temporaria + QStringLiteral("; @")));
    secao.completa = true;
}

// Fills s.indices with the table's listed indexes, those behind constraints included. lerChaves
// and lerIndicesSecao both pick from that list, so this has to run before them.
void lerIndices(TObjetos& obj, ib::Query& q, ScriptTabela& s) {
    obj.ListaIndices(q, s.tabela);
    // Set before the rows are read, so it tells that the listing query has run even when the table
    // has no index.
    s.indicesListados = true;
    // Looks a column up by its alias and throws when the alias is not there. A null gives an empty
    // string, which the flags below read as false.
    const auto ler = [&q](const char* coluna) {
        const int c = q.fieldIndexOrThrow(QString::fromLatin1(coluna));
        return q.isNull(c) ? QString() : q.asString(c);
    };
    for (; !q.eof(); q.next()) {
        IndiceTabela i;
        i.nome = ler("NOME_INDICE").trimmed();
        i.unico = ler("FLAG_UNICO").trimmed() == QLatin1String("1");
        i.descendente = ler("FLAG_DESCENDENTE").trimmed().toInt() == 1;
        i.sistema = ler("FLAG_SISTEMA").trimmed().toInt() > 0;
        i.inativo = ler("FLAG_INATIVO").trimmed().toInt() == 1;
        i.constraint = ler("NOME_CONSTRAINT").trimmed();
        i.tipoConstraint = ler("TIPO_CONSTRAINT").trimmed();
        i.referenciado = ler("INDICE_REFERENCIADO").trimmed();
        i.expressao = ler("EXPRESSAO").trimmed();
        // Asked for by name while q is still on the current row. q is not passed on, as using it
        // for another query here would lose the rest of the list.
        i.campos = obj.ListaCamposIndice(i.nome);
        s.indices.push_back(std::move(i));
    }
}

// Builds the key statements from s.indices. The primary and foreign key sections are opened even
// when the table has no such key, but the unique one only when there is something to put in it.
void lerChaves(TObjetos& obj, ScriptTabela& s) {
    const QString alterTable =
        QStringLiteral("ALTER TABLE ") + ib::quoteIdentifier(s.tabela) + QStringLiteral(" ADD ");

    SecaoScript& primaria =
        abrirSecao(s, SecaoScript::ChavePrimaria, "/** CHAVE PRIMARIA - INICIO **/",
                   "/** CHAVE PRIMARIA - FINAL **/");
    for (const IndiceTabela& i : s.indices) {
        if (i.tipoConstraint != QLatin1String("PRIMARY KEY")) continue;
        // A table has one primary key: the first index that backs one.
        primaria.comandos.push_back({alterTable + constraint(i) + QStringLiteral("PRIMARY KEY (") +
                                     linhaCampos(i.campos) + QLatin1Char(')') + usando(i) +
                                     QStringLiteral(" @")});
        break;
    }
    primaria.completa = true;

    // Before the foreign keys: one of them may reference a unique key of this
    // very table.
    bool unicas = false;
    for (const IndiceTabela& i : s.indices) unicas |= i.tipoConstraint == QLatin1String("UNIQUE");
    // Without this test, a table with no unique key would show an empty pair of markers.
    if (unicas) {
        SecaoScript& secao =
            abrirSecao(s, SecaoScript::ChavesUnicas, "/** CHAVE UNICA - INICIO **/",
                       "/** CHAVE UNICA - FINAL **/");
        for (const IndiceTabela& i : s.indices)
            if (i.tipoConstraint == QLatin1String("UNIQUE"))
                secao.comandos.push_back({alterTable + constraint(i) + QStringLiteral("UNIQUE (") +
                                          linhaCampos(i.campos) + QLatin1Char(')') + usando(i) +
                                          QStringLiteral(" @")});
        secao.completa = true;
    }

    SecaoScript& estrangeiras =
        abrirSecao(s, SecaoScript::ChavesEstrangeiras, "/** CHAVE ESTRANGEIRA - INICIO **/",
                   "/** CHAVE ESTRANGEIRA - FINAL **/");
    for (const IndiceTabela& i : s.indices) {
        if (i.tipoConstraint != QLatin1String("FOREIGN KEY")) continue;
        // The columns it really references: the segments of the referenced
        // index, which need not be the other table's primary key.
        const QString q = obj.TabelaReferenciada(i.nome);
        // Columns pair by position: FOREIGN KEY (A,B) REFERENCES T (X,Y) ties A to X and B to Y,
        // so both lists keep their segment order. The update and delete rules are looked up by the
        // constraint's real name, even an INTEG_ one that constraint(i) leaves out of the text.
        estrangeiras.comandos.push_back(
            {alterTable + constraint(i) + QStringLiteral("FOREIGN KEY (") + linhaCampos(i.campos) +
             QStringLiteral(") REFERENCES ") + ib::quoteIdentifier(q) + QStringLiteral(" (") +
             linhaCampos(obj.ListaCamposIndice(i.referenciado)) + QLatin1Char(')') +
             obj.RegrasChaveEstrangeira(i.constraint) + usando(i) + QStringLiteral(" @")});
    }
    estrangeiras.completa = true;
}

// Adds the table's CHECK constraints after its keys. A table with none gets no section.
void lerChecks(TObjetos& obj, ib::Query& q, ScriptTabela& s) {
    obj.ListaChecks(q, s.tabela);
    if (q.eof()) return;
    SecaoScript& secao =
        abrirSecao(s, SecaoScript::Checks, "/** CHECKS - INICIO **/", "/** CHECKS - FINAL **/");
    const int cNome = q.fieldIndexOrThrow(QStringLiteral("NOME_CONSTRAINT"));
    const int cFonte = q.fieldIndexOrThrow(QStringLiteral("FONTE"));
    for (; !q.eof(); q.next()) {
        const QString nome = q.asString(cNome).trimmed();
        const QString fonte = q.isNull(cFonte) ? QString() : q.asString(cFonte).trimmed();
        // With no source there is nothing to follow ADD, and the statement would not be valid.
        if (fonte.isEmpty()) continue;
        // A throwaway record, only so that constraint() applies the same naming rule as for keys.
        // The source is appended as it is stored, so it has to bring its own CHECK keyword.
        IndiceTabela i;
        i.constraint = nome;
        secao.comandos.push_back({QStringLiteral("ALTER TABLE ") + ib::quoteIdentifier(s.tabela) +
                                  QStringLiteral(" ADD ") + constraint(i) + fonte +
                                  QStringLiteral(" @")});
    }
    secao.completa = true;
}

// Writes the user's free-standing indexes from the list already in s.indices, with no query of its
// own.
void lerIndicesSecao(ScriptTabela& s) {
    SecaoScript& indices =
        abrirSecao(s, SecaoScript::Indices, "/** INDICES - INICIO **/", "/** INDICES - FINAL **/");
    const QString tabela = ib::quoteIdentifier(s.tabela);
    for (const IndiceTabela& i : s.indices) {
        // An index behind a constraint is made by the server along with the key, so creating it
        // here as well would clash or duplicate it.
        if (i.sistema || !i.tipoConstraint.isEmpty()) continue;
        QString criar = QStringLiteral("CREATE ");
        if (i.unico) criar += QStringLiteral("UNIQUE ");
        if (i.descendente) criar += QStringLiteral("DESCENDING ");
        criar += QStringLiteral("INDEX ") + ib::quoteIdentifier(i.nome) + QStringLiteral(" ON ") +
                 tabela;
        if (!i.expressao.isEmpty())
            criar += QStringLiteral(" COMPUTED BY ") +
                     (i.expressao.startsWith(QLatin1Char('('))
                          ? i.expressao
                          : QLatin1Char('(') + i.expressao + QLatin1Char(')'));
        else
            criar += QStringLiteral(" (") + linhaCampos(i.campos) + QLatin1Char(')');
        indices.comandos.push_back({criar + QStringLiteral(" @")});
        // Made active, as every index is; the statement after it puts it back out of use.
        if (i.inativo)
            indices.comandos.push_back({QStringLiteral("ALTER INDEX ") +
                                        ib::quoteIdentifier(i.nome) +
                                        QStringLiteral(" INACTIVE @")});
    }
    indices.completa = true;
}

// Every trigger of the table the user made, "$" in its name or not (the
// CHECK constraints' own are the system's by their flag).
void lerTriggers(TObjetos& obj, ib::Query& q, ScriptTabela& s) {
    q.close();
    q.setDatabase(obj.conexao());
    q.setTransaction(obj.transacao());
    q.setParamCheck(true);
    // A null system flag counts as the user's. Ordering by name keeps the script the same from one
    // run to the next.
    q.setSql(QStringLiteral(
        "SELECT RDB$TRIGGER_NAME AS NOME_TRIGGER, RDB$TRIGGER_INACTIVE AS FLAG_ATIVA, "
        "RDB$RELATION_NAME AS NOME_TABELA, RDB$TRIGGER_SEQUENCE AS POSICAO, RDB$TRIGGER_SOURCE "
        "AS FONTE, RDB$TRIGGER_TYPE AS EVENTO FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = "
        ":TABELA AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$TRIGGER_NAME"));
    q.paramByName(QStringLiteral("TABELA")).setValue(s.tabela);
    q.open();
    // A table without triggers has no trigger section at all, not an empty one.
    if (q.eof()) return;
    SecaoScript& secao = abrirSecao(s, SecaoScript::Triggers, "/** TRIGGERS - INICIO **/",
                                    "/** TRIGGERS - FINAL **/");
    const int cNome = q.fieldIndexOrThrow(QStringLiteral("NOME_TRIGGER"));
    const int cAtiva = q.fieldIndexOrThrow(QStringLiteral("FLAG_ATIVA"));
    const int cPosicao = q.fieldIndexOrThrow(QStringLiteral("POSICAO"));
    const int cFonte = q.fieldIndexOrThrow(QStringLiteral("FONTE"));
    const int cEvento = q.fieldIndexOrThrow(QStringLiteral("EVENTO"));
    const QString tabela = ib::quoteIdentifier(s.tabela);
    for (; !q.eof(); q.next()) {
        TriggerTabela t;
        t.nome = q.asString(cNome).trimmed();
        t.evento = EventosTrigger(q.value(cEvento).toLongLong());
        // Despite its alias, FLAG_ATIVA holds RDB$TRIGGER_INACTIVE, so 0 means active and 1
        // inactive.
        t.ativa = q.value(cAtiva).toInt() == 0;
        t.posicao = q.asString(cPosicao).trimmed();
        // Not trimmed, unlike a check's source. It may span many lines, yet it goes into the
        // command as a single entry.
        t.fonte = q.isNull(cFonte) ? QString() : q.asString(cFonte);
        // In the state it is in: a replay must not switch on a trigger that
        // was off. The stored source follows unchanged, and "@" on a line of
        // its own.
        secao.comandos.push_back(
            {QStringLiteral("/* Trigger : ") + t.nome + QStringLiteral("  STATUS: ") +
                 (t.ativa ? QStringLiteral("ATIVA") : QStringLiteral("INATIVA")) +
                 QStringLiteral("  */"),
             QStringLiteral("CREATE TRIGGER ") + ib::quoteIdentifier(t.nome) +
                 QStringLiteral(" FOR ") + tabela,
             QLatin1String(t.ativa ? "ACTIVE " : "INACTIVE ") + t.evento +
                 QStringLiteral(" POSITION ") + t.posicao,
             t.fonte, QStringLiteral("@")});
        // Moved only after the command above has copied its fields; the other way round, the
        // statement would be built from emptied strings.
        s.triggers.push_back(std::move(t));
    }
    secao.completa = true;
}

}  // namespace

// Gives null when the section was never opened, as for a table without triggers or a read that
// stopped earlier. The pointer refers into secoes, so do not keep it across a new read.
const SecaoScript* ScriptTabela::secao(SecaoScript::Tipo tipo) const {
    for (const SecaoScript& s : secoes)
        if (s.tipo == tipo) return &s;
    return nullptr;
}

QStringList ScriptTabela::linhas() const {
    QStringList l;
    for (const SecaoScript& s : secoes) {
        if (s.tipo == SecaoScript::CriarTabela) {
            // An unfinished table section has no closed CREATE TABLE yet, so its lines are made
            // from the columns known so far, with no closing parenthesis or "@".
            if (s.completa)
                for (const QStringList& c : s.comandos) l << c;
            else
                l << LinhasColunas(tabela, colunas, !temporaria.isEmpty());
            continue;
        }
        // The layout the window has always shown: a blank line before the
        // primary key and the trigger sections (so two before the triggers),
        // and one on each side of the statements inside the markers.
        if (s.tipo == SecaoScript::ChavePrimaria || s.tipo == SecaoScript::Triggers) l << QString();
        // A complete primary key section with no key gives six lines: blank, start marker, blank,
        // blank, end marker, blank.
        l << s.inicio << QString();
        for (const QStringList& c : s.comandos) l << c;
        // An incomplete section shows its start marker and the commands read so far, but no end
        // marker.
        if (s.completa) l << QString() << s.fim << QString();
    }
    return l;
}

// Fills the caller's script step by step, so after an exception the caller still holds the
// sections read until then. completo is set only when every reader has returned.
void LerScriptTabela(TObjetos& obj, ib::Query& consulta, const QString& tabela,
                     ScriptTabela& script) {
    // Clears what an earlier read left. This happens before tabela is used, so tabela must not
    // refer to script.tabela itself.
    script = ScriptTabela();
    script.tabela = tabela.trimmed();
    lerColunas(obj, consulta, script);
    lerIndices(obj, consulta, script);
    lerChaves(obj, script);
    lerChecks(obj, consulta, script);
    lerIndicesSecao(script);
    lerTriggers(obj, consulta, script);
    consulta.close();
    script.completo = true;
}

// For callers that want only a finished result: it makes its own query on obj's connection and
// transaction, and an exception discards the partial script.
ScriptTabela LerScriptTabela(TObjetos& obj, const QString& tabela) {
    ib::Query consulta(obj.conexao(), obj.transacao());
    ScriptTabela script;
    LerScriptTabela(obj, consulta, tabela, script);
    return script;
}
