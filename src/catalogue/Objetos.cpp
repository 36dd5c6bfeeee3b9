/*
 * Reads Firebird's system tables and turns their rows into lists, single values and the text of
 * CREATE statements. The listing methods fill a query the caller hands in and leave it open on its
 * first row; the methods that return a value run queries the object keeps for itself, copy the
 * result out and then return. Names are first padded, or escaped for LIKE, by the free functions
 * here, because the catalogue stores them with trailing blanks. A table's script goes from
 * ColunasTabela, which joins the column list, types, defaults and character sets, through
 * LinhasColunas to FecharCreateTable.
 */
#include "catalogue/Objetos.h"

#include "ib/Error.h"
#include "ib/Identifier.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoSQL.h"

namespace {

// An exact name compared with LIKE: the pattern may be longer than the column
// once "_" and "%" are escaped, and the server checks a parameter against the
// column's 31 characters, so the parameter is widened first.
QString comoNome(const char* parametro) {
    return QStringLiteral("LIKE CAST(:%1 AS VARCHAR(100) CHARACTER SET UNICODE_FSS) ESCAPE '\\'")
        .arg(QLatin1String(parametro));
}

// Joins the parts of a statement with line feeds. The break is added before a part, and only once
// there is text, so empty parts at the start leave nothing behind; an empty part further on leaves
// a blank line, which SQL ignores. ListaTriggers relies on that for its optional condition.
QString linhas(std::initializer_list<QString> partes) {
    QString texto;
    for (const QString& p : partes) {
        if (!texto.isEmpty()) texto += QLatin1Char('\n');
        texto += p;
    }
    return texto;
}

// How many characters of the name fit in `limite` bytes of UTF-8, and their bytes.
std::pair<qsizetype, int> cabem(const QString& s, int limite) {
    // The count returned is in UTF-16 units, ready for QString's own functions, while the limit is
    // in UTF-8 bytes. "AÇÃO" is 4 units and 1 + 2 + 2 + 1 = 6 bytes. A surrogate pair is taken or
    // refused as a whole, 2 units and 4 bytes, so a cut can't fall inside a character.
    int bytes = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const char16_t c = s[i].unicode();
        const bool par = QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate();
        const int b = par ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + b > limite) break;
        bytes += b;
        i += par ? 2 : 1;
    }
    return {i, bytes};
}

// The first row's column as text; an empty result or a null reads as "".
QString texto(ib::Query& q, const QString& coluna) {
    // The test for a row comes before the column is looked up, so a wrong column name goes
    // unnoticed while the result is empty and throws as soon as there is a row.
    if (!q.active() || q.eof() || q.recNo() < 0) return {};
    const int c = q.fieldIndexOrThrow(coluna);
    if (q.isNull(c)) return {};
    return q.asString(c);
}

// The same by position. A column past the last one reads as "" here, where the lookup by name
// throws.
QString texto(ib::Query& q, int coluna) {
    if (!q.active() || q.eof() || q.recNo() < 0 || coluna >= q.fieldCount()) return {};
    if (q.isNull(coluna)) return {};
    return q.asString(coluna);
}

QString juntar(const QStringList& nomes, const QString& separador) {
    return nomes.join(separador);
}

// Slots of proprias_, one for each query a value method keeps between calls. Methods that call one
// another need different slots, since preparar closes whatever the slot was reading. A value added
// here needs room in that array, which propria indexes without a check.
enum Propria {
    kSegmentos,
    kChavePrimaria,
    kCampoNaChave,
    kReferencia1,
    kReferencia2,
    kTabelaDoIndice,
    kFonte,
    kTipoCampo,
    kHora,
    kConstraint,
    kRegras,
    kEstrutura,
    kDimensoes,
    kTrigger,
    kTemporaria,
    kConjunto,
};

}  // namespace

// Wraps an expression in brackets unless one pair already encloses the whole of it. Looking at
// both ends is not enough: "(A) + (B)" starts and ends with a bracket, but its level falls to 0 at
// the third character, so it becomes "((A) + (B))", while "(A + B)" comes back as it is.
QString entreParenteses(const QString& expressao) {
    const QString e = expressao.trimmed();
    if (e.startsWith(QLatin1Char('(')) && e.endsWith(QLatin1Char(')'))) {
        int nivel = 0;
        QChar aspas;
        for (qsizetype i = 0; i < e.size(); ++i) {
            const QChar c = e[i];
            // Brackets inside quoted text don't count. A doubled quote closes the text and opens
            // it again at once, so it needs no case of its own.
            if (!aspas.isNull()) {
                if (c == aspas) aspas = QChar();
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                aspas = c;
            } else if (c == QLatin1Char('(')) {
                // The level is lowered inside the next condition, so that test must stay behind
                // the one for the closing bracket, or other characters would lower it too.
                ++nivel;
            } else if (c == QLatin1Char(')') && --nivel == 0) {
                if (i == e.size() - 1) return e;
                break;
            }
        }
    }
    return QLatin1Char('(') + e + QLatin1Char(')');
}

// Returns the name in exactly 31 bytes of UTF-8, the width of the catalogue's name columns: longer
// names are cut at a whole character, shorter ones filled with blanks. "CLIENTE" gets 24 blanks.
// "AÇÃO" gets 25, which makes 29 characters but 31 bytes.
QString CompletarNome31(const QString& nome) {
    const auto [caracteres, bytes] = cabem(nome, 31);
    QString r;
    r.reserve(caracteres + 31 - bytes);
    r.append(QStringView(nome).left(caracteres));
    r.append(QString(31 - bytes, QLatin1Char(' ')));
    return r;
}

// Pads to 30 bytes but, unlike CompletarNome31, does not cut: a name of 30 bytes or more is
// returned unchanged.
QString CompletarNome30(const QString& nome) {
    const auto [caracteres, bytes] = cabem(nome, 30);
    if (caracteres < nome.size() || bytes >= 30) return nome;
    return nome + QString(30 - bytes, QLatin1Char(' '));
}

// Makes a LIKE pattern that matches one name exactly, for the condition comoNome writes. The
// padding is needed because LIKE, unlike "=", counts the trailing blanks of the stored name. It is
// added before the escapes, so that the backslashes don't use up any of the 31 bytes:
// "ITEM_PEDIDO" becomes "ITEM\_PEDIDO" and 20 blanks. Even 31 escaped characters make 62, within
// the 100 of the cast.
QString PadraoExato(const QString& nome) {
    QString r = CompletarNome31(nome);
    // The backslash has to go first; after the others, it would double the backslashes they had
    // just put in.
    r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    r.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    r.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    return r;
}

// Turns RDB$TRIGGER_TYPE into the words of a CREATE TRIGGER. The number is read in one of four
// ways: 1 to 6 for a single table event, 7 to 127 for several, 8192 to 8196 for database events,
// and a bit mask for DDL triggers. A number that fits none gives an empty string, so callers must
// expect one.
QString EventosTrigger(qint64 tipo) {
    static const char* const classicos[] = {"",
                                            "BEFORE INSERT",
                                            "AFTER INSERT",
                                            "BEFORE UPDATE",
                                            "AFTER UPDATE",
                                            "BEFORE DELETE",
                                            "AFTER DELETE"};
    if (tipo >= 1 && tipo <= 6) return QString::fromLatin1(classicos[tipo]);
    static const char* const acoes[] = {"", "INSERT", "UPDATE", "DELETE"};
    if (tipo > 6 && tipo < 128) {
        // Up to three actions of two bits each after the before/after bit.
        const qint64 v = (tipo + 1) & ~qint64(1);
        // For 17, v is 18: the two bits from position 1 give 1, INSERT, those from position 3 give
        // 2, UPDATE, and those from position 5 give 0, which ends the list. 17 is odd, so the
        // answer is "BEFORE INSERT OR UPDATE"; 18 has the same v and gives the AFTER form.
        QStringList nomes;
        for (int deslocamento : {1, 3, 5}) {
            const int acao = static_cast<int>((v >> deslocamento) & 3);
            if (acao == 0) break;
            nomes << QString::fromLatin1(acoes[acao]);
        }
        // 127 rounds up to 128, which has no action in its low bits, and is refused here.
        if (nomes.isEmpty() || (v >> 7) != 0) return {};
        return QLatin1String(tipo % 2 ? "BEFORE " : "AFTER ") + nomes.join(QStringLiteral(" OR "));
    }
    static const char* const banco[] = {"ON CONNECT", "ON DISCONNECT", "ON TRANSACTION START",
                                        "ON TRANSACTION COMMIT", "ON TRANSACTION ROLLBACK"};
    if (tipo >= 8192 && tipo <= 8196) return QString::fromLatin1(banco[tipo - 8192]);
    constexpr qint64 kDdl = 0x4000;
    constexpr qint64 kMascaraTipo = 0x6000;
    // Bits 13 and 14 must read exactly 0x4000; the database events above have 0x2000 there. In the
    // table below, a command's place is its bit number, so entries can't be moved or removed, and
    // the two empty ones in the middle hold the places of these two bits.
    if (tipo > 0 && (tipo & kMascaraTipo) == kDdl) {
        // One bit per statement kind; bits 13 and 14 tell the trigger's kind.
        static const char* const comandos[] = {nullptr,
                                               "CREATE TABLE",
                                               "ALTER TABLE",
                                               "DROP TABLE",
                                               "CREATE PROCEDURE",
                                               "ALTER PROCEDURE",
                                               "DROP PROCEDURE",
                                               "CREATE FUNCTION",
                                               "ALTER FUNCTION",
                                               "DROP FUNCTION",
                                               "CREATE TRIGGER",
                                               "ALTER TRIGGER",
                                               "DROP TRIGGER",
                                               nullptr,
                                               nullptr,
                                               "CREATE EXCEPTION",
                                               "ALTER EXCEPTION",
                                               "DROP EXCEPTION",
                                               "CREATE VIEW",
                                               "ALTER VIEW",
                                               "DROP VIEW",
                                               "CREATE DOMAIN",
                                               "ALTER DOMAIN",
                                               "DROP DOMAIN",
                                               "CREATE ROLE",
                                               "ALTER ROLE",
                                               "DROP ROLE",
                                               "CREATE INDEX",
                                               "ALTER INDEX",
                                               "DROP INDEX",
                                               "CREATE SEQUENCE",
                                               "ALTER SEQUENCE",
                                               "DROP SEQUENCE",
                                               "CREATE USER",
                                               "ALTER USER",
                                               "DROP USER",
                                               "CREATE COLLATION",
                                               "DROP COLLATION",
                                               "ALTER CHARACTER SET",
                                               "CREATE PACKAGE",
                                               "ALTER PACKAGE",
                                               "DROP PACKAGE",
                                               "CREATE PACKAGE BODY",
                                               "DROP PACKAGE BODY",
                                               "CREATE MAPPING",
                                               "ALTER MAPPING",
                                               "DROP MAPPING"};
        // The lowest bit means the opposite of what it does for table triggers: set is AFTER here,
        // while an odd type is BEFORE there. 16386 is "BEFORE CREATE TABLE" and 16387 "AFTER
        // CREATE TABLE".
        const QString momento = QLatin1String(tipo & 1 ? "AFTER " : "BEFORE ");
        // Every bit a command could take: all 63 value bits less the two for the trigger's kind
        // and the one for the moment. It is tested before the loop, which would give up at the
        // first bit the table has no name for.
        constexpr qint64 kQualquer = 0x7FFFFFFFFFFFFFFFLL & ~kMascaraTipo & ~qint64(1);
        if ((tipo & ~kMascaraTipo & ~qint64(1)) == kQualquer) return momento + "ANY DDL STATEMENT";
        QStringList nomes;
        for (int bit = 1; bit < 63; ++bit) {
            if (!(tipo & (qint64(1) << bit)) || bit == 13 || bit == 14) continue;
            const bool conhecido =
                bit < static_cast<int>(sizeof comandos / sizeof *comandos) && comandos[bit];
            // One unknown bit empties the whole answer. Leaving out just that command would
            // describe a trigger that fires on less than the real one does.
            if (!conhecido) return {};
            nomes << QString::fromLatin1(comandos[bit]);
        }
        if (nomes.isEmpty()) return {};
        return momento + nomes.join(QStringLiteral(" OR "));
    }
    return {};
}

// Picks the tree picture from words found in the type's text, as tipoDoCampo writes it. A type
// that matches nothing, such as BOOLEAN, keeps 5.
int ImagemDoTipo(const QString& tipo) {
    const auto tem = [&tipo](const char* s) { return tipo.contains(QLatin1String(s)); };
    int imagem = 5;
    if (tem("DATE"))
        imagem = 18;
    else if (tem("INTEGER") || tem("SMALLINT") || tem("BIGINT"))
        imagem = 20;
    else if (tem("TIME"))
        imagem = 22;
    // A second chain on purpose, not a continuation: it may replace what the first one chose. "
    // TIMESTAMP" contains TIME and gets 22 above, then 28 here. VARCHAR is tested before CHAR for
    // the same reason, as it contains it.
    if (tem("VARCHAR"))
        imagem = 24;
    else if (tem("CHAR"))
        imagem = 26;
    else if (tem("TIMESTAMP"))
        imagem = 28;
    else if (tem("REAL") || tem("DOUBLE"))
        imagem = 30;
    else if (tem("NUMERIC") || tem("DECIMAL"))
        imagem = 32;
    else if (tem("BLOB"))
        imagem = 34;
    return imagem;
}

QString IndicePorCampos(ib::Database* conexao, ib::Transaction* transacao,
                        const QStringList& campos, const QString& tabela) {
    // Finds an index with an RDB$ name on this table made of exactly the given columns, in any
    // order. For A and B, an index on (A, B, C) fails the segment count of 3 against 2, and one on
    // (A, D) fails HAVING, having only one matching segment. `campos` needs at least one name, or
    // the bracketed condition would be empty, and no name twice, since its size is what both
    // counts are compared with.
    ib::Query q(conexao, transacao);
    // The names are written into the text as literals and there are no parameters, so a colon in a
    // name must not be taken for the start of one.
    q.setParamCheck(false);
    QStringList l{QStringLiteral("SELECT IDC.RDB$INDEX_NAME INDICE"),
                  QStringLiteral("  FROM RDB$INDICES IDC, RDB$INDEX_SEGMENTS ISE"),
                  QStringLiteral(" WHERE IDC.RDB$INDEX_NAME LIKE 'RDB$%' "),
                  QStringLiteral("   AND IDC.RDB$INDEX_NAME = ISE.RDB$INDEX_NAME"),
                  QStringLiteral("   AND (")};
    for (qsizetype i = 0; i < campos.size(); ++i)
        l << (i == 0 ? QStringLiteral("          ISE.RDB$FIELD_NAME = ")
                     : QStringLiteral("          OR ISE.RDB$FIELD_NAME = ")) +
                 ib::quoteLiteral(campos[i]);
    l << QStringLiteral("       )")
      << QStringLiteral("   AND IDC.RDB$SEGMENT_COUNT = ") + QString::number(campos.size())
      << QStringLiteral("   AND IDC.RDB$RELATION_NAME = ") + ib::quoteLiteral(tabela)
      << QStringLiteral(" GROUP BY IDC.RDB$INDEX_NAME")
      << QStringLiteral("HAVING COUNT(*)=") + QString::number(campos.size());
    q.setSql(l.join(QLatin1Char('\n')));
    q.open();
    // No match is an error, not an empty name. With several matches the first row is returned.
    if (q.eof()) throw ib::Error(QStringLiteral("Indice não encontrado"));
    return q.asString(0).trimmed();
}

QStringList LinhasColunas(const QString& tabela, const std::vector<ColunaTabela>& colunas,
                          bool temporaria) {
    // Writes the opening line and one line for each column, and leaves the statement unclosed for
    // FecharCreateTable. The pieces of a column are joined with no separator, so each must bring
    // its own leading blank, as tipoDoCampo and completarColuna make them. COLLATE has to follow
    // NOT NULL, which is why a column with a collation puts its own ending together instead of
    // using SufixoNulo.
    QStringList linhas{
        QLatin1String(temporaria ? "CREATE GLOBAL TEMPORARY TABLE " : "CREATE TABLE ") +
        ib::quoteIdentifier(tabela.trimmed()) + QStringLiteral(" (")};
    for (const ColunaTabela& c : colunas)
        linhas << QString(13, QLatin1Char(' ')) + ib::quoteIdentifier(c.nome) + c.tipo +
                      c.conjunto + c.identidade + c.padrao +
                      (c.collate.isEmpty() ? SufixoNulo(c.obrigatorio)
                                           : QLatin1String(c.obrigatorio ? " NOT NULL" : "") +
                                                 c.collate + QLatin1Char(','));
    return linhas;
}

// Takes the comma off the last column line and adds `fim` as the closing line. There must be at
// least one column line: with the header alone, the cut would take its opening bracket.
QStringList FecharCreateTable(const QStringList& linhas, const QString& fim) {
    // Deliberately by text: the lines joined by CR LF with one after the last,
    // less their last three characters (that line break and the last column's
    // comma). Every column line ends with a comma, so this is what it removes.
    QString texto = linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Two characters for the line break and one for the comma. Commas between columns stay, as
    // only the end of the joined text is touched.
    texto.chop(3);
    QStringList fechadas = texto.split(QStringLiteral("\r\n"));
    fechadas << fim;
    return fechadas;
}

// ---------------------------------------------------------------------------

TObjetos::TObjetos(ib::Database* conexao, ib::Transaction* transacao)
    : conexao_(conexao),
      transacao_(transacao),
      dominio_(std::make_unique<ib::Query>(conexao, transacao)) {}

TObjetos::~TObjetos() = default;

// Makes a query ready to open, whoever owns it: closed, and tied to this object's connection and
// transaction even if the caller had used it elsewhere. The text is assigned only when it differs,
// so running the same listing again leaves the statement alone. Parameters are set after this call
// and before open().
void TObjetos::preparar(ib::Query& q, const QString& texto) {
    q.close();
    q.setDatabase(conexao_);
    q.setTransaction(transacao_);
    q.setParamCheck(true);
    if (q.sql() != texto) q.setSql(texto);
}

// Creates the slot's query on first use and keeps it for the next call. The reference is shared by
// everyone who asks for that slot, so results must be copied out before the slot is used again.
ib::Query& TObjetos::propria(int qual) {
    auto& q = proprias_[static_cast<size_t>(qual)];
    if (!q) q = std::make_unique<ib::Query>(conexao_, transacao_);
    return *q;
}

// User tables only. A view is told by having a source text, and a null system flag counts as 0, so
// a table without the flag still appears here and not under the system tables.
void TObjetos::ListaTabelas(ib::Query& q) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$RELATION_NAME AS NOME_TABELA "),
        QStringLiteral("  FROM RDB$RELATIONS            "),
        QStringLiteral(" WHERE RDB$VIEW_SOURCE IS NULL  "),
        QStringLiteral("   AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "),
        QStringLiteral(" ORDER BY RDB$RELATION_NAME     "),
    });
    preparar(q, sql);
    q.open();
}

// The complement of ListaTabelas: same columns and order, with the flag test turned round.
void TObjetos::ListaTabelasSistema(ib::Query& q) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$RELATION_NAME AS NOME_TABELA "),
        QStringLiteral("  FROM RDB$RELATIONS            "),
        QStringLiteral(" WHERE RDB$VIEW_SOURCE IS NULL  "),
        QStringLiteral("   AND COALESCE(RDB$SYSTEM_FLAG, 0) <> 0 "),
        QStringLiteral(" ORDER BY RDB$RELATION_NAME     "),
    });
    preparar(q, sql);
    q.open();
}

// System views are left out by their RDB$ prefix here, not by the system flag the table lists use.
void TObjetos::ListaViews(ib::Query& q) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$RELATION_NAME  AS NOME_VIEW "),
        QStringLiteral("  FROM RDB$RELATIONS                   "),
        QStringLiteral(" WHERE NOT RDB$VIEW_SOURCE IS NULL  "),
        QStringLiteral("   AND NOT RDB$RELATION_NAME LIKE 'RDB$%' "),
        QStringLiteral(" ORDER BY RDB$RELATION_NAME     "),
    });
    preparar(q, sql);
    q.open();
}

// A blank filter lists every procedure; anything else is one exact name. Wildcards don't work as
// such: PadraoExato escapes them, so "%" looks for a procedure of that very name.
void TObjetos::ListaProcedures(ib::Query& q, const QString& filtro) {
    static const QString todas = linhas({
        QStringLiteral("SELECT RDB$PROCEDURE_NAME AS NOME_PROCEDURE,    "),
        QStringLiteral("       RDB$PROCEDURE_SOURCE AS CORPO_PROCEDURE  "),
        QStringLiteral("  FROM RDB$PROCEDURES                           "),
        QStringLiteral(" ORDER BY RDB$PROCEDURE_NAME    "),
    });
    static const QString uma = linhas({
        QStringLiteral("SELECT RDB$PROCEDURE_NAME AS NOME_PROCEDURE,    "),
        QStringLiteral("       RDB$PROCEDURE_SOURCE AS CORPO_PROCEDURE  "),
        QStringLiteral("  FROM RDB$PROCEDURES                           "),
        QStringLiteral(" WHERE RDB$PROCEDURE_NAME ") + comoNome("PROC") + QLatin1Char(' '),
        QStringLiteral(" ORDER BY RDB$PROCEDURE_NAME    "),
    });
    if (filtro.trimmed().isEmpty()) {
        preparar(q, todas);
    } else {
        preparar(q, uma);
        q.paramByName(QStringLiteral("PROC")).setValue(PadraoExato(filtro.trimmed()));
    }
    q.open();
}

namespace {

// A procedure's own parameters, found by its exact name; "=" ignores the
// padding, lets the server use its index, and a packaged procedure of the same
// name is another object.
QString sqlParametros(int tipo) {
    return linhas({
        QStringLiteral("SELECT RDB$PARAMETER_NAME AS NOME_PARAMETRO  "),
        QStringLiteral("  FROM RDB$PROCEDURE_PARAMETERS  "),
        QStringLiteral(" WHERE RDB$PROCEDURE_NAME = :PROCEDURE  "),
        QStringLiteral("   AND RDB$PACKAGE_NAME IS NULL  "),
        QStringLiteral("   AND RDB$PARAMETER_TYPE = %1  ").arg(tipo),
        QStringLiteral(" ORDER BY RDB$PARAMETER_NUMBER "),
    });
}

}  // namespace

// In RDB$PROCEDURE_PARAMETERS type 0 is an input parameter and type 1 an output one;
// ParametrosSaida differs only in that number.
void TObjetos::ParametrosEntrada(ib::Query& q, const QString& procedure) {
    static const QString sql = sqlParametros(0);
    preparar(q, sql);
    q.paramByName(QStringLiteral("PROCEDURE")).setValue(CompletarNome31(procedure.trimmed()));
    q.open();
}

void TObjetos::ParametrosSaida(ib::Query& q, const QString& procedure) {
    static const QString sql = sqlParametros(1);
    preparar(q, sql);
    q.paramByName(QStringLiteral("PROCEDURE")).setValue(CompletarNome31(procedure.trimmed()));
    q.open();
}

// Leaves out every name with a "$" anywhere in it. That covers the server's own generators,
// including those behind identity columns, but also a user's generator with that character.
void TObjetos::ListaGenerators(ib::Query& q) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$GENERATOR_NAME AS NOME_GENERATOR "),
        QStringLiteral("  FROM RDB$GENERATORS           "),
        QStringLiteral(" WHERE NOT RDB$GENERATOR_NAME  LIKE '%$%'  "),
        QStringLiteral(" ORDER BY RDB$GENERATOR_NAME    "),
    });
    preparar(q, sql);
    q.open();
}

void TObjetos::ListaTriggers(ib::Query& q, const QString& tabela) {
    // The triggers the server makes for CHECK constraints (CHECK_n) have no "$"
    // but are the system's: their flag tells them apart.
    // Database and DDL triggers have no table: a LIKE on it would leave them
    // out, so the list of every trigger asks nothing of the table.
    const auto sql = [](bool umaTabela) {
        // Both texts come from one builder so that their columns stay the same for the callers.
        // Without a table the condition is an empty part, which linhas turns into a blank line.
        return linhas({
            QStringLiteral(
                "SELECT RDB$TRIGGER_NAME AS NOME_TRIGGER, RDB$TRIGGER_INACTIVE AS FLAG_ATIVA, "),
            QStringLiteral(
                "       RDB$RELATION_NAME AS NOME_TABELA, RDB$TRIGGER_SEQUENCE AS POSICAO,    "),
            QStringLiteral(
                "       RDB$TRIGGER_SOURCE AS FONTE, RDB$TRIGGER_TYPE AS EVENTO               "),
            QStringLiteral("  FROM RDB$TRIGGERS                      "),
            QStringLiteral(" WHERE NOT RDB$TRIGGER_NAME LIKE '%$%' "),
            umaTabela ? QStringLiteral("   AND RDB$RELATION_NAME ") + comoNome("TABELA") +
                            QStringLiteral("    ")
                      : QString(),
            QStringLiteral("   AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "),
            QStringLiteral(" ORDER BY RDB$TRIGGER_NAME "),
        });
    };
    static const QString daTabela = sql(true);
    static const QString todas = sql(false);
    // The percent signs are removed just to decide which list is wanted: "", " " and "%" all mean
    // every trigger. The name searched for is the untouched argument, so in "A%" the sign is
    // matched as a character.
    const QString semCuringa = QString(tabela).remove(QLatin1Char('%')).trimmed();
    if (semCuringa.isEmpty()) {
        preparar(q, todas);
    } else {
        preparar(q, daTabela);
        q.paramByName(QStringLiteral("TABELA")).setValue(PadraoExato(tabela.trimmed()));
    }
    q.open();
}

// Goes from the constraint to its triggers through RDB$CHECK_CONSTRAINTS. That table also has rows
// for NOT NULL constraints, with a column's name in place of a trigger's, so the test on the
// constraint's type is needed.
void TObjetos::ListaChecks(ib::Query& q, const QString& tabela) {
    // The server keeps the text on both of its triggers; the one before insert
    // gives it once.
    static const QString sql = linhas({
        QStringLiteral("SELECT C.RDB$CONSTRAINT_NAME AS NOME_CONSTRAINT, "),
        QStringLiteral("       T.RDB$TRIGGER_SOURCE AS FONTE "),
        QStringLiteral("  FROM RDB$RELATION_CONSTRAINTS C "),
        QStringLiteral(
            "  JOIN RDB$CHECK_CONSTRAINTS K ON K.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "),
        QStringLiteral("  JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = K.RDB$TRIGGER_NAME "),
        QStringLiteral(" WHERE C.RDB$CONSTRAINT_TYPE = 'CHECK' AND T.RDB$TRIGGER_TYPE = 1 "),
        QStringLiteral("   AND C.RDB$RELATION_NAME = :TABELA "),
        QStringLiteral(" ORDER BY C.RDB$CONSTRAINT_NAME "),
    });
    preparar(q, sql);
    q.paramByName(QStringLiteral("TABELA")).setValue(CompletarNome31(tabela.trimmed()));
    q.open();
}

// The outer join keeps indexes that back no constraint; their constraint columns come back null,
// and callers must allow for it.
void TObjetos::ListaIndices(ib::Query& q, const QString& tabela) {
    // What an index is comes from the constraint it backs, not from its name.
    static const QString sql = linhas({
        QStringLiteral("SELECT I.RDB$INDEX_NAME AS NOME_INDICE,    "),
        QStringLiteral("       I.RDB$RELATION_NAME AS NOME_TABELA, "),
        QStringLiteral("       I.RDB$UNIQUE_FLAG AS FLAG_UNICO,    "),
        QStringLiteral(
            "       I.RDB$INDEX_TYPE AS FLAG_DESCENDENTE, I.RDB$INDEX_INACTIVE AS FLAG_INATIVO, "),
        QStringLiteral(
            "       I.RDB$SYSTEM_FLAG AS FLAG_SISTEMA, I.RDB$FOREIGN_KEY AS INDICE_REFERENCIADO, "),
        QStringLiteral("       RC.RDB$CONSTRAINT_NAME AS NOME_CONSTRAINT, RC.RDB$CONSTRAINT_TYPE "
                       "AS TIPO_CONSTRAINT, "),
        QStringLiteral("       I.RDB$EXPRESSION_SOURCE AS EXPRESSAO "),
        QStringLiteral("  FROM RDB$INDICES I                       "),
        QStringLiteral(
            "  LEFT JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$INDEX_NAME = I.RDB$INDEX_NAME "),
        QStringLiteral(" WHERE I.RDB$RELATION_NAME ") + comoNome("TABELA") + QStringLiteral("    "),
        QStringLiteral(" ORDER BY I.RDB$INDEX_NAME                 "),
    });
    preparar(q, sql);
    // Just the bare "%" goes through as a wildcard and lists the indexes of all tables. Any other
    // argument is escaped to one exact name, and a blank one does not mean every table, as it does
    // in ListaTriggers.
    q.paramByName(QStringLiteral("TABELA"))
        .setValue(tabela == QLatin1String("%") ? tabela : PadraoExato(tabela.trimmed()));
    q.open();
}

// These are the names that hold privileges, grouped so that each comes once. PUBLIC, roles and
// objects with grants of their own can be among them, and a user without any grant is not.
void TObjetos::ListaUsuarios(ib::Query& q) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$USER AS NOME_USUARIO  "),
        QStringLiteral("  FROM RDB$USER_PRIVILEGES       "),
        QStringLiteral(" GROUP BY RDB$USER               "),
    });
    preparar(q, sql);
    q.open();
}

// The order is that of the column ids, which the server gives out as columns are created; it can
// differ from RDB$FIELD_POSITION, the order SELECT * shows. ScriptCreateTable inherits this order
// through ColunasTabela.
void TObjetos::CamposTabela(ib::Query& q, const QString& tabela) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$FIELD_ID AS ID_CAMPO, RDB$FIELD_NAME AS NOME_CAMPO "),
        QStringLiteral("  FROM RDB$RELATION_FIELDS                                    "),
        QStringLiteral(" WHERE RDB$RELATION_NAME = :TABELA                            "),
        QStringLiteral(" ORDER BY RDB$FIELD_ID                                        "),
    });
    preparar(q, sql);
    q.paramByName(QStringLiteral("TABELA")).setValue(CompletarNome31(tabela));
    q.open();
}

// One row for each column of the index, in key order. An expression index has no segments and
// gives an empty result.
void TObjetos::SegmentosIndice(ib::Query& q, const QString& indice) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$FIELD_POSITION AS POSICAO, RDB$FIELD_NAME AS NOME_CAMPO "),
        QStringLiteral("  FROM RDB$INDEX_SEGMENTS "),
        QStringLiteral(" WHERE RDB$INDEX_NAME = :INDICE "),
        QStringLiteral(" ORDER BY RDB$FIELD_POSITION "),
    });
    preparar(q, sql);
    q.paramByName(QStringLiteral("INDICE")).setValue(CompletarNome31(indice));
    q.open();
}

// The table's name is a literal in the text rather than a parameter, so the text changes from
// table to table and preparar assigns it again. It is also why this statement is not a static like
// the others.
void TObjetos::ListaChavePrimaria(ib::Query& q, const QString& tabela) {
    preparar(
        q, linhas({
               QStringLiteral(
                   "SELECT RC.RDB$RELATION_NAME AS NOME_TABELA, ISM.RDB$FIELD_NAME AS NOME_CAMPO "),
               QStringLiteral("  FROM RDB$RELATION_CONSTRAINTS RC, RDB$INDEX_SEGMENTS ISM "),
               QStringLiteral(" WHERE RC.RDB$CONSTRAINT_TYPE LIKE 'PRIMARY%' "),
               QStringLiteral("   AND RC.RDB$INDEX_NAME = ISM.RDB$INDEX_NAME   "),
               QStringLiteral("   AND RC.RDB$RELATION_NAME = ") +
                   ib::quoteLiteral(CompletarNome31(tabela.trimmed())),
           }));
    q.open();
}

// ---------------------------------------------------------------------------
// Value operations

QStringList TObjetos::ListaCamposIndice(const QString& indice) {
    // The names are trimmed, since the catalogue pads them, and the query is closed before
    // returning, so the slot is free for the next index. An unknown index gives an empty list.
    ib::Query& q = propria(kSegmentos);
    SegmentosIndice(q, indice);
    QStringList nomes;
    const int c = q.fieldIndexOrThrow(QStringLiteral("NOME_CAMPO"));
    for (; !q.eof(); q.next()) nomes << q.asString(c).trimmed();
    q.close();
    return nomes;
}

QString TObjetos::CamposIndice(const QString& indice) {
    return juntar(ListaCamposIndice(indice), QStringLiteral(","));
}

// The columns joined by commas, such as "EMPRESA,CODIGO"; empty for a table without a primary key.
QString TObjetos::CamposChavePrimaria(const QString& tabela) {
    ib::Query& q = propria(kChavePrimaria);
    ListaChavePrimaria(q, tabela);
    QStringList nomes;
    const int c = q.fieldIndexOrThrow(QStringLiteral("NOME_CAMPO"));
    for (q.first(); !q.eof(); q.next()) nomes << q.asString(c).trimmed();
    q.close();
    return nomes.join(QLatin1Char(','));
}

bool TObjetos::CampoNaChavePrimaria(const QString& campo, const QString& tabela) {
    // A segment of the index that backs the table's PRIMARY KEY constraint,
    // whatever that index is called.
    static const QString sql = linhas({
        QStringLiteral(" SELECT COUNT(RDB$INDEX_NAME) AS CAMPO                "),
        QStringLiteral("   FROM RDB$INDEX_SEGMENTS A                          "),
        QStringLiteral("  WHERE RDB$FIELD_NAME = :PCAMPO                      "),
        QStringLiteral("    AND EXISTS                                        "),
        QStringLiteral("        (SELECT NULL                                  "),
        QStringLiteral("           FROM RDB$RELATION_CONSTRAINTS B            "),
        QStringLiteral("          WHERE B.RDB$INDEX_NAME = A.RDB$INDEX_NAME   "),
        QStringLiteral("            AND B.RDB$RELATION_NAME = :PTABELA        "),
        QStringLiteral("            AND B.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "),
        QStringLiteral("         )                                            "),
    });
    ib::Query& q = propria(kCampoNaChave);
    preparar(q, sql);
    // Neither name is padded here: the statement compares with "=", which ignores trailing blanks.
    q.paramByName(QStringLiteral("PCAMPO")).setValue(campo);
    q.paramByName(QStringLiteral("PTABELA")).setValue(tabela);
    q.open();
    // COUNT returns a row even when nothing matches, so "not in the key" arrives as 0 and not as
    // an empty result.
    const bool sim = texto(q, 0).toInt() > 0;
    q.close();
    return sim;
}

// Takes two steps. RDB$FOREIGN_KEY in the index's row names the index of the key it refers to, and
// that second index's row names the table. For an index IFK_PEDIDO that refers to IPK_CLIENTE, the
// answer is the table IPK_CLIENTE belongs to. An index that backs no foreign key, or does not
// exist, gives an empty string.
QString TObjetos::TabelaReferenciada(const QString& indice) {
    // The server finds both rows by its own index on RDB$INDEX_NAME: no plan is forced.
    static const QString sql1 = linhas({
        QStringLiteral("SELECT RDB$FOREIGN_KEY AS FK    "),
        QStringLiteral("  FROM RDB$INDICES              "),
        QStringLiteral(" WHERE RDB$INDEX_NAME = :INDICE "),
    });
    static const QString sql2 = linhas({
        QStringLiteral("SELECT RDB$RELATION_NAME AS TABELA "),
        QStringLiteral("  FROM RDB$INDICES                 "),
        QStringLiteral(" WHERE RDB$INDEX_NAME = :INDICE    "),
    });
    ib::Query& q1 = propria(kReferencia1);
    preparar(q1, sql1);
    q1.paramByName(QStringLiteral("INDICE"))
        .setValue(CompletarNome30(indice.trimmed()) + QLatin1Char(' '));
    q1.open();
    const QString referenciado = texto(q1, 0);
    q1.close();
    // An index without a foreign key stops here and saves the second query.
    if (referenciado.trimmed().isEmpty()) return {};
    ib::Query& q2 = propria(kReferencia2);
    preparar(q2, sql2);
    q2.paramByName(QStringLiteral("INDICE")).setValue(referenciado);
    q2.open();
    const QString tabela = texto(q2, 0).trimmed();
    q2.close();
    return tabela;
}

// Empty when there is no such index, which DescreverConstraint counts on for constraints that have
// none.
QString TObjetos::TabelaDoIndice(const QString& indice) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$RELATION_NAME "),
        QStringLiteral("  FROM RDB$INDICES              "),
        QStringLiteral(" WHERE RDB$INDEX_NAME = :INDICE "),
    });
    ib::Query& q = propria(kTabelaDoIndice);
    preparar(q, sql);
    q.paramByName(QStringLiteral("INDICE")).setValue(indice);
    q.open();
    const QString tabela = texto(q, 0).trimmed();
    q.close();
    return tabela;
}

// Both names must match. A database or DDL trigger has a null table, which LIKE can't match, so
// its source is not found this way; ScriptTrigger goes by the trigger's name alone.
QString TObjetos::FonteTrigger(const QString& trigger, const QString& tabela) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$TRIGGER_SOURCE "),
        QStringLiteral("  FROM RDB$TRIGGERS "),
        QStringLiteral(" WHERE RDB$TRIGGER_NAME ") + comoNome("TRIGGER") + QLatin1Char(' '),
        QStringLiteral("   AND RDB$RELATION_NAME ") + comoNome("TABELA") + QLatin1Char(' '),
    });
    ib::Query& q = propria(kFonte);
    preparar(q, sql);
    q.paramByName(QStringLiteral("TRIGGER")).setValue(PadraoExato(trigger.trimmed()));
    q.paramByName(QStringLiteral("TABELA")).setValue(PadraoExato(tabela.trimmed()));
    q.open();
    const QString fonte = texto(q, 1);
    q.close();
    return fonte;
}

// Returns four parts: the CREATE TRIGGER line, the state with events and position, the source as
// stored, and "@" to end the statement. The second reads, for example, "ACTIVE BEFORE INSERT
// POSITION 0". The source may itself span several lines. A trigger that does not exist gives an
// empty list.
QStringList TObjetos::ScriptTrigger(const QString& trigger) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "),
        QStringLiteral("       RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE "),
        QStringLiteral("  FROM RDB$TRIGGERS "),
        QStringLiteral(" WHERE RDB$TRIGGER_NAME = :TRIGGER "),
    });
    ib::Query& q = propria(kTrigger);
    preparar(q, sql);
    q.paramByName(QStringLiteral("TRIGGER")).setValue(CompletarNome31(trigger.trimmed()));
    q.open();
    if (q.eof()) {
        q.close();
        return {};
    }
    QString criar = QStringLiteral("CREATE TRIGGER ") + ib::quoteIdentifier(trigger.trimmed());
    const QString tabela = texto(q, 0).trimmed();
    // Database and DDL triggers belong to no table, and their statement must not have a FOR
    // clause.
    if (!tabela.isEmpty()) criar += QStringLiteral(" FOR ") + ib::quoteIdentifier(tabela);
    const QStringList l{criar,
                        QLatin1String(q.value(3).toInt() == 0 ? "ACTIVE " : "INACTIVE ") +
                            EventosTrigger(q.value(1).toLongLong()) + QStringLiteral(" POSITION ") +
                            QString::number(q.value(2).toInt()),
                        texto(q, 4), QStringLiteral("@")};
    q.close();
    return l;
}

// RDB$RELATION_TYPE is 4 for a global temporary table that keeps its rows after a commit and 5 for
// one that empties. Anything else, including an unknown table, whose empty text reads as 0, gives
// no clause.
QString TObjetos::ClausulaTemporaria(const QString& tabela) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS "),
        QStringLiteral(" WHERE RDB$RELATION_NAME = :TABELA "),
    });
    ib::Query& q = propria(kTemporaria);
    preparar(q, sql);
    q.paramByName(QStringLiteral("TABELA")).setValue(CompletarNome31(tabela.trimmed()));
    q.open();
    const int tipo = texto(q, 0).trimmed().toInt();
    q.close();
    if (tipo == 4) return QStringLiteral("ON COMMIT PRESERVE ROWS");
    if (tipo == 5) return QStringLiteral("ON COMMIT DELETE ROWS");
    return {};
}

// Works out a column's type in two reads: the column's row names its domain, and the domain's row
// in RDB$FIELDS has the type. Columns declared without a domain have one too, made by the server,
// so the same path serves both. A column that is not found leaves the domain empty and ends as "
// NÃO RECONHECIDO" without an exception.
TObjetos::Tipo TObjetos::tipoDoCampo(const QString& campo, const QString& tabela) {
    static const QString sqlColuna = linhas({
        QStringLiteral("SELECT * FROM RDB$RELATION_FIELDS "),
        QStringLiteral(" WHERE RDB$FIELD_NAME = :CAMPO   "),
        QStringLiteral("   AND RDB$RELATION_NAME = :TABELA "),
    });
    static const QString sqlDominio = linhas({
        QStringLiteral("SELECT * FROM RDB$FIELDS "),
        QStringLiteral(" WHERE RDB$FIELD_NAME = :CAMPO "),
    });
    ib::Query& a = propria(kTipoCampo);
    preparar(a, sqlColuna);
    a.paramByName(QStringLiteral("CAMPO")).setValue(CompletarNome31(campo));
    a.paramByName(QStringLiteral("TABELA")).setValue(CompletarNome31(tabela));
    a.open();
    const QString dominio = texto(a, QStringLiteral("RDB$FIELD_SOURCE")).trimmed();
    const QString padraoColuna = texto(a, QStringLiteral("RDB$DEFAULT_SOURCE")).trimmed();
    const QString collationColuna = texto(a, QStringLiteral("RDB$COLLATION_ID")).trimmed();
    const bool identidade = !texto(a, QStringLiteral("RDB$IDENTITY_TYPE")).trimmed().isEmpty();
    a.close();

    // Has a query of its own, apart from the slots, because its fields are read almost to the end
    // of this method. It is left open on return; the next call closes it through preparar.
    ib::Query& b = *dominio_;
    preparar(b, sqlDominio);
    b.paramByName(QStringLiteral("CAMPO")).setValue(dominio);
    b.open();
    const QString p = texto(b, QStringLiteral("RDB$FIELD_PRECISION")).trimmed();
    const QString l = texto(b, QStringLiteral("RDB$CHARACTER_LENGTH")).trimmed();
    const QString t = texto(b, QStringLiteral("RDB$FIELD_TYPE")).trimmed();
    const QString sub = texto(b, QStringLiteral("RDB$FIELD_SUB_TYPE")).trimmed();
    const int escala = texto(b, QStringLiteral("RDB$FIELD_SCALE")).trimmed().toInt();
    const QString calculo = texto(b, QStringLiteral("RDB$COMPUTED_SOURCE")).trimmed();
    const int dimensoes = texto(b, QStringLiteral("RDB$DIMENSIONS")).trimmed().toInt();
    const int codigo = t.toInt();
    const int subtipo = sub.toInt();

    // The order of the tests matters, as the first match wins. Each text starts with a blank,
    // because LinhasColunas puts it straight after the column's name.
    const auto guardado = [&]() -> QString {
        // Types the classic rules would name wrongly: fixed point by its
        // sub-type (also with scale 0 or stored as BIGINT), the other integers,
        // and the types InterBase 6 did not have.
        if ((codigo == 7 || codigo == 8 || codigo == 16) &&
            (subtipo == 1 || subtipo == 2 || escala < 0)) {
            // A missing or zero precision is replaced by the digits its storage holds: 4 for
            // SMALLINT, 9 for INTEGER, 18 for BIGINT. The scale is stored negative, so code 8,
            // sub-type 1, precision 9 and scale -2 come out as " NUMERIC(9,2)".
            const int precisao = p.toInt() > 0 ? p.toInt() : codigo == 7 ? 4 : codigo == 8 ? 9 : 18;
            return QLatin1String(subtipo == 2 ? " DECIMAL(" : " NUMERIC(") +
                   QString::number(precisao) + QLatin1Char(',') + QString::number(-escala) +
                   QLatin1Char(')');
        }
        if (codigo == 7) return QStringLiteral(" SMALLINT");
        if (codigo == 8) return QStringLiteral(" INTEGER");
        if (codigo == 16) return QStringLiteral(" BIGINT");
        // A double with a negative scale is a NUMERIC kept in floating point, so it is passed on
        // to the rules further down instead of being named here.
        if (codigo == 27 && escala >= 0) return QStringLiteral(" DOUBLE PRECISION");
        if (codigo == 23) return QStringLiteral(" BOOLEAN");
        if (codigo == 261 && subtipo == 1) return QStringLiteral(" BLOB SUB_TYPE TEXT");
        // Other sub-types are written by number, a user's negative ones too. Sub-type 0 is left
        // for the plain " BLOB" below.
        if (codigo == 261 && subtipo != 0) return QStringLiteral(" BLOB SUB_TYPE ") + sub;
        // The classic rules.
        if (p == QLatin1String("0")) return QStringLiteral(" INTEGER");
        // This length is in characters, as a declaration needs it, not in bytes: a VARCHAR(40) in
        // UTF8 has 40 here though it may take 160 bytes.
        if (!l.isEmpty()) {
            if (t == QLatin1String("37")) return QStringLiteral(" VARCHAR(") + l + QLatin1Char(')');
            if (t == QLatin1String("14")) return QStringLiteral(" CHAR(") + l + QLatin1Char(')');
            return QStringLiteral(" NÃO RECONHECIDO");
        }
        if (escala < 0)
            return QStringLiteral(" NUMERIC(") + p + QLatin1Char(',') + QString::number(-escala) +
                   QLatin1Char(')');
        if (t == QLatin1String("35")) return QStringLiteral(" TIMESTAMP");
        if (t == QLatin1String("12")) return QStringLiteral(" DATE");
        if (t == QLatin1String("13")) return QStringLiteral(" TIME");
        if (t == QLatin1String("261")) return QStringLiteral(" BLOB");
        if (t == QLatin1String("10")) return QStringLiteral(" REAL");
        return QStringLiteral(" NÃO RECONHECIDO");
    };
    Tipo r;
    // The column's own default wins over the domain's. The domain's has to be copied because the
    // script spells out the type and doesn't name the domain, so nothing else would carry it over.
    r.padrao = padraoColuna.isEmpty() ? texto(b, QStringLiteral("RDB$DEFAULT_SOURCE")).trimmed()
                                      : padraoColuna;
    // Marks the columns that can take CHARACTER SET and COLLATE: stored CHAR, VARCHAR and text
    // blobs. A computed column takes neither, whatever type its result has.
    r.texto =
        calculo.isEmpty() && (codigo == 14 || codigo == 37 || (codigo == 261 && subtipo == 1));
    r.identidade = identidade;
    r.conjunto = texto(b, QStringLiteral("RDB$CHARACTER_SET_ID")).trimmed().toInt();
    // An empty text means the column sets no collation and the domain's applies. A "0" is a choice
    // of its own and overrides the domain, which is why the text is tested and not the number.
    r.collation = collationColuna.isEmpty()
                      ? texto(b, QStringLiteral("RDB$COLLATION_ID")).trimmed().toInt()
                      : collationColuna.toInt();
    if (!calculo.isEmpty()) r.padrao.clear();
    r.guardado = guardado();
    // Bounds follow the element's type, as in " INTEGER[10]". limitesDoArray runs on its own slot,
    // and is skipped for other columns, where it would add an empty "[]".
    if (dimensoes > 0) r.guardado += limitesDoArray(dominio);
    // A computed column is recreated as its expression, not as a stored column.
    r.declarado =
        calculo.isEmpty() ? r.guardado : QStringLiteral(" COMPUTED BY ") + entreParenteses(calculo);
    return r;
}

// Fills in the clauses that stand apart from the type, each with its leading blank; those that
// don't apply stay as they were. The stored default already begins with the word DEFAULT, so none
// is added.
void TObjetos::completarColuna(const Tipo& tipo, ColunaTabela& coluna) {
    if (!tipo.padrao.isEmpty()) coluna.padrao = QLatin1Char(' ') + tipo.padrao;
    if (tipo.identidade) coluna.identidade = QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
    // Saves a query for every column that is not text.
    if (!tipo.texto) return;
    // Collation ids are numbered within a character set, so the join needs both ids. It is an
    // outer join so that the character set is still found when the collation is not. The third
    // column repeats the database's default set for the comparison below.
    static const QString sql = linhas({
        QStringLiteral("SELECT S.RDB$CHARACTER_SET_NAME, C.RDB$COLLATION_NAME, "),
        QStringLiteral("       (SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE) "),
        QStringLiteral("  FROM RDB$CHARACTER_SETS S "),
        QStringLiteral(
            "  LEFT JOIN RDB$COLLATIONS C ON C.RDB$CHARACTER_SET_ID = S.RDB$CHARACTER_SET_ID "),
        QStringLiteral("   AND C.RDB$COLLATION_ID = :COLLATION "),
        QStringLiteral(" WHERE S.RDB$CHARACTER_SET_ID = :CONJUNTO "),
    });
    ib::Query& q = propria(kConjunto);
    preparar(q, sql);
    q.paramByName(QStringLiteral("COLLATION")).setValue(tipo.collation);
    q.paramByName(QStringLiteral("CONJUNTO")).setValue(tipo.conjunto);
    q.open();
    const QString conjunto = texto(q, 0).trimmed(), collation = texto(q, 1).trimmed();
    QString padraoDoBanco = texto(q, 2).trimmed();
    q.close();
    // A database that names no character set has NONE.
    if (padraoDoBanco.isEmpty()) padraoDoBanco = QStringLiteral("NONE");
    // The clause is written only when the set differs from the database's default, which a column
    // takes by itself. In a UTF8 database a WIN1252 column gets it and a UTF8 one does not.
    if (!conjunto.isEmpty() && conjunto != padraoDoBanco)
        coluna.conjunto = QStringLiteral(" CHARACTER SET ") + ib::quoteIdentifier(conjunto);
    // Collation 0 is the character set's own default.
    if (tipo.collation != 0 && !collation.isEmpty())
        coluna.collate = QStringLiteral(" COLLATE ") + ib::quoteIdentifier(collation);
}

// Builds the bounds in dimension order: 1 to 10 and then 0 to 4 give "[10, 0:4]".
QString TObjetos::limitesDoArray(const QString& dominio) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$LOWER_BOUND, RDB$UPPER_BOUND "),
        QStringLiteral("  FROM RDB$FIELD_DIMENSIONS "),
        QStringLiteral(" WHERE RDB$FIELD_NAME = :DOMINIO "),
        QStringLiteral(" ORDER BY RDB$DIMENSION "),
    });
    ib::Query& q = propria(kDimensoes);
    preparar(q, sql);
    q.paramByName(QStringLiteral("DOMINIO")).setValue(CompletarNome31(dominio));
    q.open();
    // As Firebird writes them: a dimension that starts at 1 shows only its upper bound.
    QStringList limites;
    for (; !q.eof(); q.next()) {
        const qint64 inferior = q.value(0).toLongLong();
        const QString superior = QString::number(q.value(1).toLongLong());
        limites << (inferior == 1 ? superior
                                  : QString::number(inferior) + QLatin1Char(':') + superior);
    }
    q.close();
    return QLatin1Char('[') + limites.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString TObjetos::TipoCampo(const QString& campo, const QString& tabela) {
    return tipoDoCampo(campo, tabela).declarado;
}

// Uses the stored type, not the declared one. For a computed column the latter holds the
// expression, and ImagemDoTipo looks for words anywhere in the text: a column called UPDATED in it
// would be taken for a DATE.
int TObjetos::ImagemTipoCampo(const QString& campo, const QString& tabela) {
    return ImagemDoTipo(tipoDoCampo(campo, tabela).guardado);
}

// The time by the server's clock, not this machine's. RDB$DATABASE has exactly one row, so the
// select returns one value.
QDateTime TObjetos::LerHoraServidor() {
    static const QString sql = QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE ");
    ib::Query& q = propria(kHora);
    preparar(q, sql);
    q.open();
    const QDateTime agora = q.value(0).toDateTime();
    q.close();
    return agora;
}

// Describes a constraint by the index behind it, in two lines parted by a carriage return, such as
// "IFK_PEDIDO (PEDIDO) -Ref ( CLIENTE )" and "Campos: EMPRESA;CODIGO". A constraint without an
// index, such as a CHECK, gives the same frame with empty places.
QString TObjetos::DescreverConstraint(const QString& nome) {
    ib::Query& q = propria(kConstraint);
    preparar(q, linhas({
                    QStringLiteral("SELECT RDB$CONSTRAINT_NAME, RDB$INDEX_NAME   "),
                    QStringLiteral("  FROM RDB$RELATION_CONSTRAINTS              "),
                    QStringLiteral(" WHERE RDB$CONSTRAINT_NAME = ") + ib::quoteLiteral(nome),
                }));
    q.open();
    const QString indice = texto(q, 1).trimmed();
    q.close();
    QString campos;
    for (const QString& c : ListaCamposIndice(indice)) campos += c + QLatin1Char(';');
    // Takes off the last semicolon; on an empty string it does nothing.
    campos.chop(1);
    const QString tabela = TabelaDoIndice(indice).trimmed();
    const QString referencia = TabelaReferenciada(indice);
    return indice + QStringLiteral(" (") + tabela + QStringLiteral(") -Ref ( ") + referencia +
           QStringLiteral(" )") + QLatin1Char('\r') + QStringLiteral("Campos: ") + campos.trimmed();
}

// Appends to `colunas` without clearing it, so the caller hands in an empty vector for a single
// table.
void TObjetos::ColunasTabela(const QString& tabela, std::vector<ColunaTabela>& colunas) {
    const QString t = tabela.trimmed();
    // Which columns are required, as the table describes itself. Only described:
    // the server would scan every row to find that "WHERE 1 = 0" holds for none.
    ib::Query& estrutura = propria(kEstrutura);
    estrutura.close();
    // The table's name is part of the text, and a colon in it must not be read as a parameter.
    estrutura.setParamCheck(false);
    estrutura.setSql(QStringLiteral("SELECT * FROM ") + ib::quoteIdentifier(t));
    estrutura.describe();
    // Kept in a vector of its own, because the lookup below uses the descriptions after the query
    // is closed.
    std::vector<ib::FieldInfo> descritas = estrutura.fields();
    estrutura.close();
    const auto obrigatorio = [&descritas](const QString& campo) {
        for (const ib::FieldInfo& f : descritas)
            if (f.name == campo) return f.required;
        return false;
    };

    // Stays open through the whole loop, while tipoDoCampo and completarColuna run other queries
    // for each of its rows. It is therefore a local one, which none of them can close.
    ib::Query campos(conexao_, transacao_);
    CamposTabela(campos, t);
    const int c = campos.fieldIndexOrThrow(QStringLiteral("NOME_CAMPO"));
    for (; !campos.eof(); campos.next()) {
        const QString f = campos.asString(c).trimmed();
        const Tipo tipo = tipoDoCampo(f, t);
        // The four empty fields are the character set, identity, default and collation, which
        // completarColuna fills where they apply. The values go by position, so a change in the
        // struct's order has to be followed here.
        ColunaTabela coluna{f, tipo.declarado, obrigatorio(f), {}, {}, {}, {}};
        completarColuna(tipo, coluna);
        colunas.push_back(std::move(coluna));
    }
}

// Covers the columns alone; keys, checks and indexes are not part of this text.
QStringList TObjetos::ScriptCreateTable(const QString& tabela) {
    std::vector<ColunaTabela> colunas;
    ColunasTabela(tabela, colunas);
    return FecharCreateTable(LinhasColunas(tabela, colunas), QStringLiteral(" ); "));
}

// Looks for the word, in capitals, anywhere in a trigger's source. It is not passed through
// PadraoExato, so "%" and "_" in it keep their LIKE meaning: "A_B" also finds "AXB".
QString TObjetos::TextoProcurarEmTriggers(const QString& palavra) {
    return QStringLiteral(
               "SELECT RDB$TRIGGER_NAME AS NOME_TRIGGER, RDB$RELATION_NAME AS NOME_TABELA  FROM "
               "RDB$TRIGGERS  WHERE RDB$TRIGGER_SOURCE LIKE ") +
           ib::quoteLiteral(QLatin1Char('%') + palavra.toUpper().trimmed() + QLatin1Char('%')) +
           QStringLiteral("ORDER BY RDB$RELATION_NAME");
}

void TObjetos::ProcurarEmTriggers(const QString& palavra) {
    // A query whatever the word: "UPDATE" or "SET" in it makes no statement of it.
    Servico<ServicoSQL>::obter().ExecutarConsulta(TextoProcurarEmTriggers(palavra));
}

// Returns the clauses to put after a REFERENCES, such as " ON UPDATE CASCADE ON DELETE SET NULL",
// with the leading blank. An unknown constraint gives an empty string.
QString TObjetos::RegrasChaveEstrangeira(const QString& constraint) {
    static const QString sql = linhas({
        QStringLiteral("SELECT RDB$UPDATE_RULE AS REGRA_UPDATE, RDB$DELETE_RULE AS REGRA_DELETE "),
        QStringLiteral("  FROM RDB$REF_CONSTRAINTS "),
        QStringLiteral(" WHERE RDB$CONSTRAINT_NAME = :NOME "),
    });
    ib::Query& q = propria(kRegras);
    preparar(q, sql);
    q.paramByName(QStringLiteral("NOME")).setValue(CompletarNome31(constraint.trimmed()));
    q.open();
    QString regras;
    const auto regra = [&regras](const QString& quando, const QString& acao) {
        const QString a = acao.trimmed().toUpper();
        // RESTRICT and NO ACTION are left out because a foreign key without a clause already
        // refuses the change. The empty case covers a missing row.
        if (a.isEmpty() || a == QLatin1String("RESTRICT") || a == QLatin1String("NO ACTION"))
            return;
        regras += QStringLiteral(" ON ") + quando + QLatin1Char(' ') + a;
    };
    regra(QStringLiteral("UPDATE"), texto(q, 0));
    regra(QStringLiteral("DELETE"), texto(q, 1));
    q.close();
    return regras;
}
