/*
 * Reads a Firebird database's system tables and turns them into an ordered list of commands that
 * would rebuild its structure, then renders such a list as script text. LerEsquema runs one
 * Leitura object: its read methods fill vectors and lookup tables, then its write methods turn
 * those into commands in an order where an object comes after what it needs. Statements that must
 * wait, such as comments, computed columns and grants, collect in side lists that escrever moves
 * into place. TextoScript works on the finished commands without the database, and ScriptBanco
 * chains the two steps.
 */
#include "catalogue/ScriptBanco.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <map>
#include <vector>

#include "catalogue/Objetos.h"
#include "ib/Database.h"
#include "ib/Identifier.h"
#include "ib/Query.h"

namespace {

// Quotes a name for use inside a statement. Leitor has a method of the same name that only reads
// and trims: l.nome(0) is the raw name, nome(n) the form for SQL. Hashes and sets here are keyed
// by raw names, so quoting belongs to the moment a statement is built; a quoted key would not be
// found.
QString nome(const QString& n) {
    return ib::quoteIdentifier(n);
}

// A column's text; null reads as "". Names come padded and are trimmed.
struct Leitor {
    // A reference, so the reader follows the query: after the same query is opened with another
    // statement, the column numbers mean that statement's columns.
    ib::Query& q;
    QString texto(int c) { return q.isNull(c) ? QString() : q.asString(c); }
    QString nome(int c) { return texto(c).trimmed(); }
    // Null reads as 0 here, so a caller for whom null and 0 differ has to ask nulo first, as the
    // collation and character set reads do.
    qint64 numero(int c) { return q.isNull(c) ? 0 : q.value(c).toLongLong(); }
    bool nulo(int c) { return q.isNull(c); }
};

// One row of RDB$FIELDS. Besides declared domains this describes the server-made RDB$n ones that
// stand behind columns and parameters typed directly. A charset of -1 means that the row names
// none, which differs from 0, a real character set number. A non-empty calculo marks the field of
// a computed column.
struct Dominio {
    QString nome;
    int tipo = 0, subtipo = 0, escala = 0, precisao = 0, comprimento = 0, segmento = 0;
    int charset = -1, collation = 0;
    bool notNull = false;
    QString padrao, validacao, calculo, descricao;
    QString limites;  // "[5]", "[0:3, 2]" for an array
};

// A table's or view's column. dominio is the key into dominios_, where the type itself lives; the
// other members are what the column adds to it or overrides. temCollation keeps a null collation
// apart from collation number 0.
struct Coluna {
    QString nome, dominio;
    bool notNull = false;
    bool temCollation = false;
    int collation = 0;
    QString padrao, descricao;
    bool identidade = false;
    QString gerador;  // an identity column's generator
};

// An index together with the constraint it serves. An empty tipoConstraint means a plain index,
// written by escreverIndices; otherwise escreverChaves writes it as a key. referenciado is the
// name of the index a foreign key points to, not of a table.
struct Indice {
    QString nome, tabela, constraint, tipoConstraint, referenciado, expressao, descricao;
    QString regraUpdate, regraDelete;
    bool unico = false, descendente = false, inativo = false;
    QStringList campos;
};

// tipo follows RDB$RELATION_TYPE, with 1 also set by lerRelacoes for views that it recognises by
// their stored body. The writers treat 1 as a view, and 4 and 5 as temporary tables that preserve
// or delete their rows on commit.
struct Relacao {
    QString nome;
    int tipo = 0;
    QString fonteView, descricao, arquivoExterno;
    std::vector<Coluna> colunas;
};

// Shared by procedures and functions. When relacao is filled the parameter takes its type from
// that table's column campo; otherwise dominio decides, and tipoDe asks for the domain's type
// alone (TYPE OF).
struct Parametro {
    QString nome, dominio, padrao, campo, relacao, descricao;
    bool saida = false, notNull = false, tipoDe = false, temCollation = false;
    int collation = 0;
};

// atributos is a bit set, as escreverCollations reads it: 1 pads with spaces, 2 ignores case, 4
// ignores accents. System collations are kept as well, because a user's collation is compared with
// its base.
struct Collation {
    QString nome, base, atributosEspecificos, descricao;
    int charset = 0, id = 0, atributos = 0;
    bool sistema = false;
};

// Filled by position in lerExternas, so the order of the members is part of the contract. The sign
// of mecanismo carries meaning of its own: negative stands for FREE_IT.
struct Argumento {
    int posicao = 0, mecanismo = 0;
    Dominio tipo;
};

// A function of a library of the server's (DECLARE EXTERNAL FUNCTION).
struct Externa {
    QString nome, modulo, entrada, descricao;
    int retorno = 0;
    std::vector<Argumento> argumentos;
};

// Filled from a braced list in lerPacotes; a change in the order of these four texts would swap
// them silently, since they share one type.
struct Pacote {
    QString nome, cabecalho, corpo, descricao;
};

// Built by position in lerProcedures, where fonte, descricao and tipo are not in the order of the
// query's columns. parametros holds inputs and outputs together, told apart by saida.
struct Procedure {
    QString nome, fonte, descricao;
    int tipo = 0;
    std::vector<Parametro> parametros;
};

// A PSQL function: its arguments, and its result as one more parameter.
struct Funcao {
    QString nome, fonte, descricao;
    bool deterministica = false;
    std::vector<Parametro> argumentos;
    Parametro retorno;
};

// lerTriggers fills this by position. tabela is empty for a trigger that belongs to no table, and
// tipo keeps the 64 bits that EventosTrigger takes.
struct Trigger {
    QString nome, tabela, fonte, descricao;
    qint64 tipo = 0;
    int posicao = 0;
    bool inativa = false;
};

using Comando = ComandoEsquema;

// objeto says which object the command is about and texto is the statement without its terminator.
// psql marks a body with semicolons inside, which makes TextoScript choose another terminator.
Comando cmd(const QString& objeto, const QString& texto, bool psql = false) {
    Comando c;
    c.objeto = objeto;
    c.texto = texto;
    c.psql = psql;
    return c;
}

// The match is unanchored, so the patterns bring their own "^" and "$". Without them a user's name
// that merely contains INTEG_12 would count as one the server made.
bool nomeGerado(const QString& n, const char* padrao) {
    return QRegularExpression(QString::fromLatin1(padrao)).match(n).hasMatch();
}

// False for names such as RDB$12, which the server gives to the nameless domain behind a directly
// typed column. RDB$12X or PRECO count as the user's and are referred to by name.
bool dominioDoUsuario(const QString& n) {
    return !nomeGerado(n, "^RDB\\$[0-9]+$");
}

// Gives " ON UPDATE CASCADE" for UPDATE and CASCADE. An empty rule, RESTRICT and NO ACTION give
// nothing, because leaving the clause out already means that no action is taken.
QString regra(const QString& quando, const QString& acao) {
    const QString a = acao.trimmed().toUpper();
    if (a.isEmpty() || a == QLatin1String("RESTRICT") || a == QLatin1String("NO ACTION")) return {};
    return QStringLiteral(" ON ") + quando + QLatin1Char(' ') + a;
}

// The last line of a text holds a "--" comment: a terminator put after it
// would be part of the comment.
bool terminaEmComentario(const QString& texto) {
    // With no line break lastIndexOf gives -1, so mid starts at 0 and the whole text is the last
    // line. A "--" inside a string literal on that line also counts; the cost is one harmless line
    // break more in the script.
    const QString ultima = texto.mid(texto.lastIndexOf(QLatin1Char('\n')) + 1);
    return ultima.contains(QLatin1String("--"));
}

// A clause after a stored text that may end in a "--" comment goes on a line
// of its own, or the comment would take it.
void acrescentar(QString& t, const QString& clausula) {
    // An empty clause returns before the comment test, so callers can pass an optional clause,
    // such as the result of collate, without leaving a stray line break.
    if (clausula.isEmpty()) return;
    if (terminaEmComentario(t)) t += QLatin1Char('\n');
    t += clausula;
}

// Lines joined by ",\n" and closed by `fim`, so that a comment at the end of
// one takes neither its comma nor the closing parenthesis.
QString juntar(const QStringList& linhas, const QString& fim) {
    // For "A INTEGER" and "B DATE -- x" closed by ")" the result is "A INTEGER,\nB DATE -- x\n)".
    // Were B followed by C, the comma would stand at the start of the line after the comment. An
    // empty list gives just the closing text.
    QString t;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (i > 0) acrescentar(t, QStringLiteral(",\n"));
        t += linhas[i];
    }
    if (terminaEmComentario(t)) t += QLatin1Char('\n');
    return t + fim;
}

// Holds one complete reading of a database. The read methods only gather data, with the few
// statements that need nothing else built at once; the write methods never query. An object serves
// for a single call of ler, which moves its results out.
class Leitura {
public:
    // Keeps references to the connection, the transaction and the progress function, so the three
    // must outlive the object. LerEsquema uses it as a temporary within one expression, which
    // meets that.
    Leitura(ib::Database& banco, ib::Transaction& transacao,
            const std::function<void(const QString&)>& andamento)
        : banco_(banco), transacao_(transacao), andamento_(andamento) {}

    // The order matters in places. lerRelacoes collects the generators of identity columns that
    // lerGeradores then asks the values of. lerPrivilegios keeps grants on objects already in the
    // vectors, so it follows the methods that fill them. escrever needs the whole picture, because
    // a table's text uses domains, collations and generator starts, and a foreign key uses another
    // table's index.
    EsquemaBanco ler() {
        lerBanco();
        lerCharsets();
        lerCollations();
        lerExternas();
        lerPacotes();
        lerPapeis();
        lerDominios();
        lerRelacoes();
        lerIndices();
        lerChecks();
        lerGeradores();
        lerExcecoes();
        lerProcedures();
        lerFuncoes();
        lerTriggers();
        lerDependencias();
        lerPrivilegios();
        escrever();
        esquema_.comandos = std::move(comandos_);
        return std::move(esquema_);
    }

private:
    void avisar(const char* parte) {
        // An empty function is allowed and means that nobody wants progress. The text is taken as
        // UTF-8, since some of the part names have accents.
        if (andamento_) andamento_(QString::fromUtf8(parte));
    }

    // The query is open on its first row; a loop over it reads them all.
    void abrir(ib::Query& q, const char* sql) {
        // The catalogue statements carry no parameters, so the text goes to the server as written.
        q.setParamCheck(false);
        q.setSql(QString::fromLatin1(sql));
        q.open();
    }

    void lerCharsets() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$CHARACTER_SET_ID, RDB$CHARACTER_SET_NAME, RDB$DEFAULT_COLLATE_NAME FROM "
              "RDB$CHARACTER_SETS ORDER BY RDB$CHARACTER_SET_NAME");
        for (; !q.eof(); q.next()) {
            charsets_[int(l.numero(0))] = l.nome(1);
            // A character set's default collation normally bears the set's own name, so only a
            // changed default is recorded: WIN1252 with WIN1252 is skipped, WIN1252 with PXW_INTL
            // is kept and later written as ALTER CHARACTER SET.
            if (!l.nulo(2) && l.nome(2) != l.nome(1))
                collationPadrao_.push_back({l.nome(1), l.nome(2)});
        }
        abrir(q,
              "SELECT RDB$CHARACTER_SET_ID, RDB$COLLATION_ID, RDB$COLLATION_NAME FROM "
              "RDB$COLLATIONS");
        // The key needs both numbers, because collation numbers start again within each character
        // set.
        for (; !q.eof(); q.next()) collations_[{int(l.numero(0)), int(l.numero(1))}] = l.nome(2);
        abrir(q, "SELECT RDB$CHARACTER_SET_NAME, RDB$DESCRIPTION FROM RDB$DATABASE");
        const QString padrao = q.eof() ? QString() : l.nome(0);
        descricaoBanco_ = q.eof() ? QString() : l.texto(1);
        // tipo compares column character sets by number, so the database's default name is turned
        // into its number here. If it stayed wrong, columns would carry a needless CHARACTER SET
        // clause or lack a needed one.
        charsetPadrao_ = 0;  // NONE when the database names none
        for (auto it = charsets_.begin(); it != charsets_.end(); ++it)
            if (!padrao.isEmpty() && it->second == padrao) charsetPadrao_ = it->first;
        esquema_.charset = padrao;
        // collation stays empty while the default character set keeps its usual default;
        // TextoScript then writes no COLLATION clause in CREATE DATABASE.
        for (const auto& [conjunto, collation] : collationPadrao_)
            if (conjunto == padrao) esquema_.collation = collation;
    }

    void lerBanco() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q, "SELECT MON$SQL_DIALECT, MON$PAGE_SIZE FROM MON$DATABASE");
        // With no row both values stay at what EsquemaBanco starts with. A page size that is not
        // above 0 is left out of CREATE DATABASE.
        if (!q.eof()) {
            esquema_.dialeto = int(l.numero(0));
            esquema_.tamanhoPagina = int(l.numero(1));
        }
    }

    // A character set's user collations take their numbers from 126 down, in
    // the order they are made: the script makes them in that order again.
    void lerCollations() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$COLLATION_NAME, RDB$CHARACTER_SET_ID, RDB$COLLATION_ID, "
              "RDB$BASE_COLLATION_NAME, RDB$COLLATION_ATTRIBUTES, RDB$SPECIFIC_ATTRIBUTES, "
              "RDB$SYSTEM_FLAG, RDB$DESCRIPTION FROM RDB$COLLATIONS ORDER BY "
              "RDB$CHARACTER_SET_ID, RDB$COLLATION_ID DESC");
        for (; !q.eof(); q.next()) {
            Collation c;
            c.nome = l.nome(0);
            c.charset = int(l.numero(1));
            c.id = int(l.numero(2));
            c.base = l.nome(3);
            c.atributos = int(l.numero(4));
            // The engine adds its ICU version itself.
            QStringList especificos;
            // For example "COLL-VERSION=153.88;NUMERIC-SORT=1" becomes "NUMERIC-SORT=1". Without
            // the filter the new collation would be tied to the ICU version of the server that was
            // read.
            for (const QString& a : l.texto(5).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (!a.trimmed().startsWith(QLatin1String("COLL-VERSION="), Qt::CaseInsensitive))
                    especificos << a.trimmed();
            c.atributosEspecificos = especificos.join(QLatin1Char(';'));
            c.sistema = l.numero(6) != 0;
            c.descricao = l.texto(7);
            collationsLidas_.push_back(std::move(c));
        }
    }

    static Dominio tipoDe(Leitor& l, int c) {
        // RDB$FIELD_TYPE, _SCALE, _LENGTH, _SUB_TYPE, RDB$CHARACTER_SET_ID,
        // RDB$FIELD_PRECISION, RDB$CHARACTER_LENGTH from column c on.
        Dominio d;
        // The order of the columns from c on is a contract with the SELECT in lerExternas. The
        // names in the comment above are listed in another order than the reads, so go by the
        // offsets: c is the type, c+1 the scale, c+2 the length in bytes, c+3 the subtype, c+4 the
        // character set, c+5 the precision and c+6 the length in characters.
        d.tipo = int(l.numero(c));
        d.escala = int(l.numero(c + 1));
        // The length in characters is preferred, as a declaration counts characters: a VARCHAR(10)
        // in UTF8 has a byte length of 40. The byte length serves when the character length is
        // null.
        d.comprimento = int(l.nulo(c + 6) ? l.numero(c + 2) : l.numero(c + 6));
        d.subtipo = int(l.numero(c + 3));
        d.charset = l.nulo(c + 4) ? -1 : int(l.numero(c + 4));
        d.precisao = int(l.numero(c + 5));
        return d;
    }

    void lerExternas() {
        // Reads the external functions, then their arguments, then the BLOB filters. Functions are
        // kept as data until escreverExternas, because their types are written relative to the
        // default character set; a filter's text depends on nothing else and is finished here.
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$FUNCTION_NAME, RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$RETURN_ARGUMENT, "
              "RDB$DESCRIPTION FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
              "RDB$PACKAGE_NAME IS NULL AND RDB$LEGACY_FLAG = 1 ORDER BY RDB$FUNCTION_NAME");
        // Maps a name to a position in externas_ rather than to a pointer, since the vector may
        // move its elements while it grows.
        QHash<QString, size_t> posicao;
        for (; !q.eof(); q.next()) {
            Externa e{l.nome(0),  l.texto(1).trimmed(), l.texto(2).trimmed(),
                      l.texto(4), int(l.numero(3)),     {}};
            posicao.insert(e.nome, externas_.size());
            externas_.push_back(std::move(e));
        }
        if (!externas_.empty()) {
            abrir(q,
                  "SELECT RDB$FUNCTION_NAME, RDB$ARGUMENT_POSITION, RDB$MECHANISM, "
                  "RDB$FIELD_TYPE, RDB$FIELD_SCALE, RDB$FIELD_LENGTH, RDB$FIELD_SUB_TYPE, "
                  "RDB$CHARACTER_SET_ID, RDB$FIELD_PRECISION, RDB$CHARACTER_LENGTH FROM "
                  "RDB$FUNCTION_ARGUMENTS WHERE RDB$PACKAGE_NAME IS NULL ORDER BY "
                  "RDB$FUNCTION_NAME, RDB$ARGUMENT_POSITION");
            for (; !q.eof(); q.next()) {
                const auto it = posicao.constFind(l.nome(0));
                // The arguments query also returns those of functions that the first query left
                // out, such as PSQL ones; they are passed over here.
                if (it == posicao.constEnd()) continue;
                externas_[*it].argumentos.push_back(
                    {int(l.numero(1)), int(l.numero(2)), tipoDe(l, 3)});
            }
        }
        abrir(q,
              "SELECT RDB$FUNCTION_NAME, RDB$INPUT_SUB_TYPE, RDB$OUTPUT_SUB_TYPE, "
              "RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$DESCRIPTION FROM RDB$FILTERS WHERE "
              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$FUNCTION_NAME");
        for (; !q.eof(); q.next()) {
            const QString n = l.nome(0);
            filtros_.push_back(
                cmd(QStringLiteral("FILTER ") + nome(n),
                    QStringLiteral("DECLARE FILTER ") + nome(n) + QStringLiteral(" INPUT_TYPE ") +
                        QString::number(l.numero(1)) + QStringLiteral(" OUTPUT_TYPE ") +
                        QString::number(l.numero(2)) + QStringLiteral(" ENTRY_POINT ") +
                        ib::quoteLiteral(l.texto(4).trimmed()) + QStringLiteral(" MODULE_NAME ") +
                        ib::quoteLiteral(l.texto(3).trimmed())));
            comentar(QStringLiteral("FILTER ") + nome(n), l.texto(5));
        }
    }

    void lerPacotes() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$PACKAGE_NAME, RDB$PACKAGE_HEADER_SOURCE, RDB$PACKAGE_BODY_SOURCE, "
              "RDB$DESCRIPTION FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY "
              "RDB$PACKAGE_NAME");
        for (; !q.eof(); q.next())
            pacotes_.push_back({l.nome(0), l.texto(1), l.texto(2), l.texto(3)});
    }

    void lerPapeis() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$ROLE_NAME, RDB$DESCRIPTION FROM RDB$ROLES WHERE "
              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$ROLE_NAME");
        for (; !q.eof(); q.next()) {
            const QString n = l.nome(0);
            // The command waits in papeis_, and the comment in the common list, until escrever
            // gives both their place. Grants to and of the role come much later, in privilegios_.
            papeis_.push_back(
                cmd(QStringLiteral("ROLE ") + nome(n), QStringLiteral("CREATE ROLE ") + nome(n)));
            comentar(QStringLiteral("ROLE ") + nome(n), l.texto(1));
        }
    }

    // Who may do what: the grants of each user object, save the owner's own.
    void lerPrivilegios() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        // Sets of the names this reading will recreate. A grant on anything else, for example a
        // system table, is dropped, because the script makes no such object. PSQL and external
        // functions share one set, as both are granted with ON FUNCTION.
        QSet<QString> relacoes, procedures, funcoes, pacotes, geradores, excecoes;
        for (const Relacao& r : relacoes_) relacoes << r.nome;
        for (const Procedure& p : procedures_) procedures << p.nome;
        for (const Funcao& f : funcoes_) funcoes << f.nome;
        for (const Externa& e : externas_) funcoes << e.nome;
        for (const Pacote& p : pacotes_) pacotes << p.nome;
        for (const Gerador& g : geradores_) geradores << g.nome;
        for (const QString& e : nomesExcecoes_) excecoes << e;
        abrir(q,
              "SELECT RDB$USER, RDB$GRANTOR, RDB$PRIVILEGE, RDB$GRANT_OPTION, "
              "RDB$RELATION_NAME, RDB$FIELD_NAME, RDB$USER_TYPE, RDB$OBJECT_TYPE FROM "
              "RDB$USER_PRIVILEGES WHERE RDB$USER <> RDB$GRANTOR ORDER BY RDB$RELATION_NAME, "
              "RDB$USER, RDB$PRIVILEGE, RDB$FIELD_NAME");
        for (; !q.eof(); q.next()) {
            const QString usuario = l.nome(0), concedente = l.nome(1);
            const QString privilegio = l.nome(2), objeto = l.nome(4), campo = l.nome(5);
            const bool opcao = l.numero(3) != 0;
            const int tipoUsuario = int(l.numero(6)), tipoObjeto = int(l.numero(7));
            if (usuario == concedente) continue;  // the owner's own (also left out above)
            // Stays empty for type 13, a role, since membership names the role directly instead of
            // an ON clause. The test further down skips other privileges that arrive with it
            // empty.
            QString sobre;
            switch (tipoObjeto) {
                case 0:
                case 1:
                    if (!relacoes.contains(objeto)) continue;
                    sobre = QStringLiteral(" ON ") + nome(objeto);
                    break;
                case 5:
                    if (!procedures.contains(objeto)) continue;
                    sobre = QStringLiteral(" ON PROCEDURE ") + nome(objeto);
                    break;
                case 15:
                    if (!funcoes.contains(objeto)) continue;
                    sobre = QStringLiteral(" ON FUNCTION ") + nome(objeto);
                    break;
                case 18:
                    if (!pacotes.contains(objeto)) continue;
                    sobre = QStringLiteral(" ON PACKAGE ") + nome(objeto);
                    break;
                case 14:
                    if (!geradores.contains(objeto)) continue;
                    sobre = QStringLiteral(" ON SEQUENCE ") + nome(objeto);
                    break;
                case 7:
                    if (!excecoes.contains(objeto)) continue;
                    sobre = QStringLiteral(" ON EXCEPTION ") + nome(objeto);
                    break;
                case 13:
                    break;
                default:
                    continue;
            }
            QString a;
            switch (tipoUsuario) {
                case 8:
                    // PUBLIC is a keyword for everybody and goes bare; quoted, it could be taken
                    // for a user of that name.
                    a = usuario == QLatin1String("PUBLIC") ? usuario : nome(usuario);
                    break;
                case 13:
                    a = QStringLiteral("ROLE ") + nome(usuario);
                    break;
                case 5:
                    a = QStringLiteral("PROCEDURE ") + nome(usuario);
                    break;
                case 2:
                    a = QStringLiteral("TRIGGER ") + nome(usuario);
                    break;
                case 0:
                // Grants to a relation appear for views, which use privileges of their own when
                // they read; both type numbers are written as VIEW.
                case 1:
                    a = QStringLiteral("VIEW ") + nome(usuario);
                    break;
                case 15:
                    a = QStringLiteral("FUNCTION ") + nome(usuario);
                    break;
                case 18:
                    a = QStringLiteral("PACKAGE ") + nome(usuario);
                    break;
                default:
                    continue;
            }
            QString texto, revogar;
            // Role membership takes the form "GRANT role TO user", with WITH ADMIN OPTION as its
            // right to pass on, whereas object privileges use WITH GRANT OPTION.
            if (privilegio == QLatin1String("M")) {
                if (tipoObjeto != 13) continue;
                texto = QStringLiteral("GRANT ") + nome(objeto) + QStringLiteral(" TO ") + a +
                        QLatin1String(opcao ? " WITH ADMIN OPTION" : "");
                revogar = QStringLiteral("REVOKE ") + nome(objeto) + QStringLiteral(" FROM ") + a;
            } else {
                static const QHash<QString, QString> palavras{
                    {QStringLiteral("S"), QStringLiteral("SELECT")},
                    {QStringLiteral("I"), QStringLiteral("INSERT")},
                    {QStringLiteral("U"), QStringLiteral("UPDATE")},
                    {QStringLiteral("D"), QStringLiteral("DELETE")},
                    {QStringLiteral("R"), QStringLiteral("REFERENCES")},
                    {QStringLiteral("X"), QStringLiteral("EXECUTE")},
                    {QStringLiteral("G"), QStringLiteral("USAGE")},
                };
                const QString p = palavras.value(privilegio);
                // A letter missing from the table above gives an empty word, and such a row yields
                // no statement rather than a broken one.
                if (p.isEmpty() || sobre.isEmpty()) continue;
                // A grant on columns has one row per column, so UPDATE on two columns becomes two
                // statements, "UPDATE (A) ON T" and "UPDATE (B) ON T". An empty field name means
                // the whole object.
                const QString oQue =
                    p +
                    (campo.isEmpty() ? QString()
                                     : QStringLiteral(" (") + nome(campo) + QLatin1Char(')')) +
                    sobre;
                texto = QStringLiteral("GRANT ") + oQue + QStringLiteral(" TO ") + a +
                        QLatin1String(opcao ? " WITH GRANT OPTION" : "");
                revogar = QStringLiteral("REVOKE ") + oQue + QStringLiteral(" FROM ") + a;
            }
            // A grant has no name of its own, so its text serves as its identity too: the same
            // grant with and without the option counts as two objects. desfazer keeps the matching
            // REVOKE, which leaves the option out.
            privilegios_.push_back(cmd(texto, texto));
            privilegios_.back().desfazer = revogar;
        }
    }

    void lerDominios() {
        avisar("Domínios");
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        // The array bounds are read first, grouped by domain and ordered by dimension, so that the
        // main loop can look them up by name.
        abrir(q,
              "SELECT RDB$FIELD_NAME, RDB$DIMENSION, RDB$LOWER_BOUND, RDB$UPPER_BOUND "
              "FROM RDB$FIELD_DIMENSIONS ORDER BY RDB$FIELD_NAME, RDB$DIMENSION");
        QHash<QString, QStringList> limites;
        for (; !q.eof(); q.next()) {
            const qint64 inferior = l.numero(2);
            const QString superior = QString::number(l.numero(3));
            // A lower bound of 1 is the default and is not written. Dimensions 0 to 3 and 1 to 2
            // give "0:3" and "2", which are joined to "[0:3, 2]".
            limites[l.nome(0)] << (inferior == 1
                                       ? superior
                                       : QString::number(inferior) + QLatin1Char(':') + superior);
        }
        abrir(q,
              "SELECT RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, RDB$FIELD_SCALE, "
              "RDB$FIELD_PRECISION, RDB$CHARACTER_LENGTH, RDB$FIELD_LENGTH, RDB$SEGMENT_LENGTH, "
              "RDB$CHARACTER_SET_ID, RDB$COLLATION_ID, RDB$NULL_FLAG, RDB$DEFAULT_SOURCE, "
              "RDB$VALIDATION_SOURCE, RDB$COMPUTED_SOURCE, RDB$DIMENSIONS, RDB$DESCRIPTION "
              "FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$FIELD_NAME");
        for (; !q.eof(); q.next()) {
            Dominio d;
            d.nome = l.nome(0);
            d.tipo = int(l.numero(1));
            d.subtipo = int(l.numero(2));
            d.escala = int(l.numero(3));
            d.precisao = int(l.numero(4));
            d.comprimento = int(l.nulo(5) ? l.numero(6) : l.numero(5));
            d.segmento = int(l.numero(7));
            d.charset = l.nulo(8) ? -1 : int(l.numero(8));
            d.collation = int(l.numero(9));
            d.notNull = l.numero(10) == 1;
            d.padrao = l.texto(11).trimmed();
            d.validacao = l.texto(12).trimmed();
            d.calculo = l.texto(13).trimmed();
            if (l.numero(14) > 0)
                d.limites =
                    QLatin1Char('[') + limites.value(d.nome).join(QStringLiteral(", ")) + ']';
            d.descricao = l.texto(15);
            // The hash receives server-made domains too, because columns and parameters look up
            // their types in it. ordemDominios_ receives the declared ones alone and keeps the
            // query's name order, which a QHash would lose.
            if (dominioDoUsuario(d.nome)) ordemDominios_ << d.nome;
            dominios_.insert(d.nome, std::move(d));
        }
    }

    void lerRelacoes() {
        avisar("Tabelas");
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$RELATION_NAME, RDB$RELATION_TYPE, RDB$VIEW_SOURCE, RDB$DESCRIPTION, "
              "RDB$VIEW_BLR, RDB$EXTERNAL_FILE FROM RDB$RELATIONS WHERE "
              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME");
        for (; !q.eof(); q.next()) {
            Relacao r;
            r.nome = l.nome(0);
            r.tipo = int(l.numero(1));
            // The type can be null, which reads as 0 and would look like a table. A stored view
            // body shows that the relation is a view.
            if (r.tipo == 0 && !l.nulo(4)) r.tipo = 1;
            r.fonteView = l.texto(2);
            r.descricao = l.texto(3);
            r.arquivoExterno = l.texto(5);
            // The position is taken before push_back, so it is the index the relation is about to
            // get.
            indiceRelacao_.insert(r.nome, relacoes_.size());
            relacoes_.push_back(std::move(r));
        }
        abrir(q,
              "SELECT F.RDB$RELATION_NAME, F.RDB$FIELD_NAME, F.RDB$FIELD_SOURCE, F.RDB$NULL_FLAG, "
              "F.RDB$DEFAULT_SOURCE, F.RDB$COLLATION_ID, F.RDB$DESCRIPTION, F.RDB$IDENTITY_TYPE, "
              "F.RDB$GENERATOR_NAME FROM RDB$RELATION_FIELDS F JOIN RDB$RELATIONS R ON "
              "R.RDB$RELATION_NAME = F.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
              "ORDER BY F.RDB$RELATION_NAME, F.RDB$FIELD_POSITION");
        for (; !q.eof(); q.next()) {
            const auto it = indiceRelacao_.constFind(l.nome(0));
            // A column whose relation is not in relacoes_ is skipped instead of being hung on the
            // wrong table.
            if (it == indiceRelacao_.constEnd()) continue;
            Coluna c;
            c.nome = l.nome(1);
            c.dominio = l.nome(2);
            c.notNull = l.numero(3) == 1;
            c.padrao = l.texto(4).trimmed();
            // Null means that the column names no collation and follows its domain; 0 is a
            // collation number. linhaColuna needs the difference.
            c.temCollation = !l.nulo(5);
            c.collation = int(l.numero(5));
            c.descricao = l.texto(6);
            c.identidade = !l.nulo(7);
            c.gerador = l.nome(8);
            // An identity column's generator does not appear among the user's sequences, so its
            // name is noted here and lerGeradores reads its value with the others. This is why
            // lerRelacoes has to run first.
            if (c.identidade && !c.gerador.isEmpty()) geradoresLidos_ << c.gerador;
            relacoes_[*it].colunas.push_back(std::move(c));
        }
    }

    void lerIndices() {
        avisar("Índices");
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT S.RDB$INDEX_NAME, S.RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS S JOIN "
              "RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME JOIN RDB$RELATIONS R ON "
              "R.RDB$RELATION_NAME = I.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
              "ORDER BY S.RDB$INDEX_NAME, S.RDB$FIELD_POSITION");
        // Column names by index, in segment order. The order is part of the index: (A, B) and (B,
        // A) are different ones.
        QHash<QString, QStringList> segmentos;
        for (; !q.eof(); q.next()) segmentos[l.nome(0)] << l.nome(1);
        abrir(q,
              "SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, "
              "I.RDB$INDEX_INACTIVE, I.RDB$FOREIGN_KEY, I.RDB$EXPRESSION_SOURCE, "
              "I.RDB$DESCRIPTION, C.RDB$CONSTRAINT_NAME, C.RDB$CONSTRAINT_TYPE, "
              "F.RDB$UPDATE_RULE, F.RDB$DELETE_RULE FROM RDB$INDICES I JOIN RDB$RELATIONS R ON "
              "R.RDB$RELATION_NAME = I.RDB$RELATION_NAME LEFT JOIN RDB$RELATION_CONSTRAINTS C ON "
              "C.RDB$INDEX_NAME = I.RDB$INDEX_NAME LEFT JOIN RDB$REF_CONSTRAINTS F ON "
              "F.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) "
              "= 0 ORDER BY I.RDB$RELATION_NAME, I.RDB$INDEX_NAME");
        for (; !q.eof(); q.next()) {
            Indice i;
            i.nome = l.nome(0);
            i.tabela = l.nome(1);
            // Null flags read as 0 and so give a plain, ascending, active index, which is what the
            // catalogue means by them.
            i.unico = l.numero(2) == 1;
            i.descendente = l.numero(3) == 1;
            i.inativo = l.numero(4) == 1;
            i.referenciado = l.nome(5);
            i.expressao = l.texto(6).trimmed();
            i.descricao = l.texto(7);
            // The joins to the constraints are outer ones, so an index that serves no constraint
            // arrives with null here, read as an empty name and type.
            i.constraint = l.nome(8);
            i.tipoConstraint = l.nome(9);
            i.regraUpdate = l.nome(10);
            i.regraDelete = l.nome(11);
            i.campos = segmentos.value(i.nome);
            // chave finds the index behind a foreign key through this table, to learn the
            // referenced table and columns. It must therefore be complete before any key is
            // written.
            posicaoIndice_.insert(i.nome, indices_.size());
            indices_.push_back(std::move(i));
        }
    }

    void lerChecks() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        // Each CHECK has two triggers of the server's, one per event: the one
        // before insert carries the text once.
        abrir(q,
              "SELECT C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME, T.RDB$TRIGGER_SOURCE FROM "
              "RDB$RELATION_CONSTRAINTS C JOIN RDB$CHECK_CONSTRAINTS K ON K.RDB$CONSTRAINT_NAME = "
              "C.RDB$CONSTRAINT_NAME JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = "
              "K.RDB$TRIGGER_NAME WHERE C.RDB$CONSTRAINT_TYPE = 'CHECK' AND T.RDB$TRIGGER_TYPE = "
              "1 ORDER BY C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME");
        for (; !q.eof(); q.next()) {
            const QString tabela = l.nome(0), constraint = l.nome(1);
            const QString fonte = l.texto(2).trimmed();
            if (fonte.isEmpty()) continue;
            QString texto = QStringLiteral("ALTER TABLE ") + nome(tabela) + QStringLiteral(" ADD ");
            // A name like INTEG_15 was made up by the server. It is left out so that the new
            // database numbers its own; writing it could collide with a number given there.
            if (!nomeGerado(constraint, "^INTEG_[0-9]+$"))
                texto += QStringLiteral("CONSTRAINT ") + nome(constraint) + QLatin1Char(' ');
            // A check with a server-made name is identified by its text instead, since the number
            // may differ between two databases that hold the same check.
            checks_.push_back(
                cmd(QStringLiteral("CHECK ") + nome(tabela) + QLatin1Char(' ') +
                        (nomeGerado(constraint, "^INTEG_[0-9]+$") ? fonte : nome(constraint)),
                    texto + fonte));
            checks_.back().tabela = tabela;
            // The constraint's real name, server-made or not, goes into coluna, as escreverChaves
            // also does for keys.
            checks_.back().coluna = constraint;
        }
    }

    void lerGeradores() {
        avisar("Generators");
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$GENERATOR_NAME, RDB$INITIAL_VALUE, RDB$GENERATOR_INCREMENT, "
              "RDB$DESCRIPTION FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY "
              "RDB$GENERATOR_NAME");
        for (; !q.eof(); q.next()) {
            Gerador g{l.nome(0), l.numero(1), l.numero(2), l.texto(3)};
            // The generators of the user go into three places: geradores_ for CREATE SEQUENCE,
            // iniciais_ for the start, and geradoresLidos_ for reading the current value. Those of
            // identity columns reach just the last two.
            iniciais_.insert(g.nome, g.inicial);
            geradoresLidos_ << g.nome;
            geradores_.push_back(std::move(g));
        }
        // An identity column's generator is the system's; its start is the column's.
        abrir(q,
              "SELECT RDB$GENERATOR_NAME, RDB$INITIAL_VALUE FROM RDB$GENERATORS WHERE "
              "RDB$SYSTEM_FLAG = 6");
        for (; !q.eof(); q.next()) iniciais_.insert(l.nome(0), l.numero(1));
        // Their current values, many to a statement.
        constexpr int kPorConsulta = 200;
        for (qsizetype i = 0; i < geradoresLidos_.size(); i += kPorConsulta) {
            QStringList colunas;
            const qsizetype fim = std::min(geradoresLidos_.size(), i + kPorConsulta);
            // GEN_ID with a step of 0 returns the current value without moving the generator.
            for (qsizetype j = i; j < fim; ++j)
                colunas << QStringLiteral("GEN_ID(") + nome(geradoresLidos_[j]) +
                               QStringLiteral(", 0)");
            q.setSql(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
                     QStringLiteral(" FROM RDB$DATABASE"));
            q.open();
            // Column j - i belongs to name j: in the second batch i is 200, so name 203 is column
            // 3.
            for (qsizetype j = i; j < fim; ++j)
                valores_.insert(geradoresLidos_[j], l.numero(int(j - i)));
        }
    }

    void lerExcecoes() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE, RDB$DESCRIPTION FROM RDB$EXCEPTIONS WHERE "
              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$EXCEPTION_NAME");
        for (; !q.eof(); q.next()) {
            const QString n = l.nome(0);
            // lerPrivilegios needs the raw names for its set, while the finished command keeps
            // just the quoted one.
            nomesExcecoes_ << n;
            comandosExcecoes_.push_back(cmd(QStringLiteral("EXCEPTION ") + nome(n),
                                            QStringLiteral("CREATE EXCEPTION ") + nome(n) +
                                                QLatin1Char(' ') + ib::quoteLiteral(l.texto(1))));
            comentar(QStringLiteral("EXCEPTION ") + nome(n), l.texto(2));
        }
    }

    void lerProcedures() {
        avisar("Procedures");
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE, RDB$PROCEDURE_TYPE, "
              "RDB$DESCRIPTION FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
              "RDB$PACKAGE_NAME IS NULL ORDER BY RDB$PROCEDURE_NAME");
        // Name to position in procedures_, for attaching the parameters that the next query
        // returns for the whole database at once.
        QHash<QString, size_t> posicao;
        for (; !q.eof(); q.next()) {
            Procedure p{l.nome(0), l.texto(1), l.texto(3), int(l.numero(2)), {}};
            posicao.insert(p.nome, procedures_.size());
            procedures_.push_back(std::move(p));
        }
        // Ordered by procedure, direction and number, so parameters can be appended as they come;
        // their position is the calling order.
        abrir(q,
              "SELECT RDB$PROCEDURE_NAME, RDB$PARAMETER_NAME, RDB$PARAMETER_TYPE, "
              "RDB$FIELD_SOURCE, RDB$NULL_FLAG, RDB$DEFAULT_SOURCE, RDB$COLLATION_ID, "
              "RDB$PARAMETER_MECHANISM, RDB$FIELD_NAME, RDB$RELATION_NAME, RDB$DESCRIPTION FROM "
              "RDB$PROCEDURE_PARAMETERS WHERE RDB$PACKAGE_NAME IS NULL AND "
              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$PROCEDURE_NAME, "
              "RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER");
        for (; !q.eof(); q.next()) {
            const auto it = posicao.constFind(l.nome(0));
            if (it == posicao.constEnd()) continue;
            Parametro p;
            p.nome = l.nome(1);
            p.saida = l.numero(2) == 1;
            p.dominio = l.nome(3);
            p.notNull = l.numero(4) == 1;
            p.padrao = l.texto(5).trimmed();
            p.temCollation = !l.nulo(6);
            p.collation = int(l.numero(6));
            // 1 means TYPE OF: the parameter takes the type of the domain but not its default or
            // its check.
            p.tipoDe = l.numero(7) == 1;
            p.campo = l.nome(8);
            p.relacao = l.nome(9);
            p.descricao = l.texto(10);
            procedures_[*it].parametros.push_back(std::move(p));
        }
    }

    void lerFuncoes() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        // PSQL functions only: the external ones (UDFs) live in a library of
        // the server's, not in the database.
        abrir(q,
              "SELECT RDB$FUNCTION_NAME, RDB$FUNCTION_SOURCE, RDB$DETERMINISTIC_FLAG, "
              "RDB$DESCRIPTION, RDB$RETURN_ARGUMENT FROM RDB$FUNCTIONS WHERE "
              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL AND "
              "COALESCE(RDB$LEGACY_FLAG, 0) = 0 AND RDB$FUNCTION_SOURCE IS NOT NULL "
              "ORDER BY RDB$FUNCTION_NAME");
        QHash<QString, size_t> posicao;
        // The position at which the result sits among a function's arguments, kept aside until the
        // second query returns them.
        QHash<QString, qint64> retorno;
        for (; !q.eof(); q.next()) {
            Funcao f;
            f.nome = l.nome(0);
            f.fonte = l.texto(1);
            f.deterministica = l.numero(2) == 1;
            f.descricao = l.texto(3);
            retorno.insert(f.nome, l.numero(4));
            posicao.insert(f.nome, funcoes_.size());
            funcoes_.push_back(std::move(f));
        }
        // Without PSQL functions there is nothing to attach arguments to, and the second query is
        // spared.
        if (funcoes_.empty()) return;
        abrir(q,
              "SELECT RDB$FUNCTION_NAME, RDB$ARGUMENT_POSITION, RDB$ARGUMENT_NAME, "
              "RDB$FIELD_SOURCE, RDB$NULL_FLAG, RDB$DEFAULT_SOURCE, RDB$COLLATION_ID, "
              "RDB$ARGUMENT_MECHANISM, RDB$FIELD_NAME, RDB$RELATION_NAME, RDB$DESCRIPTION FROM "
              "RDB$FUNCTION_ARGUMENTS WHERE RDB$PACKAGE_NAME IS NULL AND "
              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$FUNCTION_NAME, "
              "RDB$ARGUMENT_POSITION");
        for (; !q.eof(); q.next()) {
            const QString n = l.nome(0);
            const auto it = posicao.constFind(n);
            if (it == posicao.constEnd()) continue;
            Parametro p;
            p.nome = l.nome(2);
            p.dominio = l.nome(3);
            p.notNull = l.numero(4) == 1;
            p.padrao = l.texto(5).trimmed();
            p.temCollation = !l.nulo(6);
            p.collation = int(l.numero(6));
            p.tipoDe = l.numero(7) == 1;
            p.campo = l.nome(8);
            p.relacao = l.nome(9);
            p.descricao = l.texto(10);
            Funcao& f = funcoes_[*it];
            // The row at the result's position becomes retorno, the others the arguments in order.
            // With a result position of 0, row 0 is the result and rows 1 and 2 are the two
            // arguments.
            if (l.numero(1) == retorno.value(n))
                f.retorno = std::move(p);
            else
                f.argumentos.push_back(std::move(p));
        }
    }

    void lerTriggers() {
        avisar("Triggers");
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, "
              "RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE, RDB$DESCRIPTION "
              "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY "
              "RDB$RELATION_NAME, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_NAME");
        for (; !q.eof(); q.next())
            triggers_.push_back({l.nome(0), l.nome(1), l.texto(5), l.texto(6), l.numero(2),
                                 int(l.numero(3)), l.numero(4) == 1});
    }

    // What each view and routine reads: "V", "P" or "F" and the name.
    void lerDependencias() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT DISTINCT RDB$DEPENDENT_NAME, RDB$DEPENDENT_TYPE, RDB$DEPENDED_ON_NAME, "
              "RDB$DEPENDED_ON_TYPE FROM RDB$DEPENDENCIES WHERE RDB$DEPENDENT_TYPE IN (1, 5, 15) "
              "AND RDB$DEPENDED_ON_TYPE IN (0, 1, 5, 15)");
        // Tables and views share the prefix "V:"; which of them are really views is settled in
        // escreverViewsERotinas, where the tables are not found. The prefix keeps a view and a
        // procedure of the same name apart.
        const auto chave = [](qint64 tipo, const QString& n) {
            return QLatin1String(tipo == 5 ? "P:" : tipo == 15 ? "F:" : "V:") + n;
        };
        for (; !q.eof(); q.next())
            dependencias_[chave(l.numero(1), l.nome(0))] << chave(l.numero(3), l.nome(2));
    }

    // ---- the text ----

    QString charsetDe(int id) const {
        // An unknown number gives an empty name instead of adding an entry, which operator[] on
        // the map would do.
        const auto it = charsets_.find(id);
        return it == charsets_.end() ? QString() : it->second;
    }

    QString collationDe(int charset, int collation) const {
        // The pair is needed, as a collation number alone is ambiguous between character sets.
        const auto it = collations_.find({charset, collation});
        return it == collations_.end() ? QString() : it->second;
    }

    static bool temTexto(const Dominio& d) {
        // CHAR, VARCHAR, CSTRING and BLOBs of the text subtype: the types for which a character
        // set or a collation may be written.
        return d.tipo == 14 || d.tipo == 37 || d.tipo == 40 || (d.tipo == 261 && d.subtipo == 1);
    }

    // The type as a declaration writes it, its character set when it is not
    // the database's.
    QString tipo(const Dominio& d) const {
        // The bounds come straight after the base type and before the character set, as in
        // "VARCHAR(10)[5] CHARACTER SET WIN1252". Bounds placed last would not be valid syntax.
        QString t =
            TipoDeclarado(d.tipo, d.subtipo, d.escala, d.precisao, d.comprimento, d.segmento) +
            d.limites;
        if (temTexto(d) && d.charset >= 0 && d.charset != charsetPadrao_)
            t += QStringLiteral(" CHARACTER SET ") + nome(charsetDe(d.charset));
        return t;
    }

    QString collate(const Dominio& d, int collation) const {
        // Collation 0 is the character set's base one and gets no clause. The result brings its
        // own leading blank, so it can be appended as it is, empty or not.
        if (!temTexto(d) || collation == 0 || d.charset < 0) return {};
        const QString c = collationDe(d.charset, collation);
        return c.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + nome(c);
    }

    void comentar(const QString& objeto, const QString& descricao) {
        // The object's wording goes straight into COMMENT ON, so callers pass what that statement
        // accepts: an external function is "EXTERNAL FUNCTION f" here although its own command is
        // filed under "FUNCTION f". The statement waits in comentarios_, because its object has to
        // exist by the time it runs.
        if (descricao.isEmpty()) return;
        comentarios_.push_back(cmd(QStringLiteral("COMMENT ") + objeto,
                                   QStringLiteral("COMMENT ON ") + objeto + QStringLiteral(" IS ") +
                                       ib::quoteLiteral(descricao)));
    }

    // Several callers fill further members through comandos_.back() right after this call, so no
    // other command may be pushed in between.
    void por(const QString& objeto, const QString& texto, bool psql = false) {
        comandos_.push_back(cmd(objeto, texto, psql));
    }

    void escreverCollations() {
        for (const Collation& c : collationsLidas_) {
            if (c.sistema) continue;
            // Each setting the base does not already give.
            int baseAtributos = -1;
            // The base is searched among the collations of the same character set. Found, it is
            // named in FROM; not found, a non-empty base is taken as the name of an external
            // collation and written as a literal.
            bool baseConhecida = false;
            for (const Collation& b : collationsLidas_)
                if (b.charset == c.charset && b.nome == c.base) {
                    baseAtributos = b.atributos;
                    baseConhecida = true;
                }
            QString t = QStringLiteral("CREATE COLLATION ") + nome(c.nome) +
                        QStringLiteral(" FOR ") + nome(charsetDe(c.charset));
            if (baseConhecida)
                t += QStringLiteral(" FROM ") + nome(c.base);
            else if (!c.base.isEmpty())
                t += QStringLiteral(" FROM EXTERNAL (") + ib::quoteLiteral(c.base) +
                     QLatin1Char(')');
            // Compares one bit with the base. Attributes 3 over a base of 1 differ in bit 2 alone,
            // so just " CASE INSENSITIVE" is written. With an unknown base the value is -1 and the
            // three settings are spelled out.
            const auto difere = [&](int bit) {
                return baseAtributos < 0 || ((c.atributos ^ baseAtributos) & bit) != 0;
            };
            if (difere(1)) t += QLatin1String(c.atributos & 1 ? " PAD SPACE" : " NO PAD");
            if (difere(2))
                t += QLatin1String(c.atributos & 2 ? " CASE INSENSITIVE" : " CASE SENSITIVE");
            if (difere(4))
                t += QLatin1String(c.atributos & 4 ? " ACCENT INSENSITIVE" : " ACCENT SENSITIVE");
            if (!c.atributosEspecificos.isEmpty())
                t += QLatin1Char(' ') + ib::quoteLiteral(c.atributosEspecificos);
            por(QStringLiteral("COLLATION ") + nome(c.nome), t);
            comentar(QStringLiteral("COLLATION ") + nome(c.nome), c.descricao);
        }
        // Follows the creation of the collations, because a changed default may be one of the
        // user's own.
        for (const auto& [conjunto, collation] : collationPadrao_)
            por(QStringLiteral("CHARACTER SET ") + nome(conjunto),
                QStringLiteral("ALTER CHARACTER SET ") + nome(conjunto) +
                    QStringLiteral(" SET DEFAULT COLLATION ") + nome(collation));
    }

    void escreverExternas() {
        for (const Externa& e : externas_) {
            QStringList argumentos;
            QString retorno;
            for (const Argumento& a : e.argumentos) {
                // The size of the number selects the mechanism, while a negative sign adds
                // FREE_IT: -1 as the result gives the type followed by " FREE_IT".
                const int m = std::abs(a.mecanismo);
                QString t = tipo(a.tipo);
                // With a result position of 0, the row at 0 describes the returned value and is
                // not an argument. With any other position the result is handed back through an
                // argument, which stays in the list and is named by "RETURNS PARAMETER n".
                if (a.posicao == e.retorno && e.retorno == 0) {
                    if (m == 0) t += QStringLiteral(" BY VALUE");
                    if (m == 2) t += QStringLiteral(" BY DESCRIPTOR");
                    if (a.mecanismo < 0) t += QStringLiteral(" FREE_IT");
                    retorno = t;
                    continue;
                }
                if (m == 2) t += QStringLiteral(" BY DESCRIPTOR");
                if (m == 5) t += QStringLiteral(" NULL");
                argumentos << t;
            }
            if (e.retorno != 0) retorno = QStringLiteral("PARAMETER ") + QString::number(e.retorno);
            por(QStringLiteral("FUNCTION ") + nome(e.nome),
                QStringLiteral("DECLARE EXTERNAL FUNCTION ") + nome(e.nome) +
                    (argumentos.isEmpty()
                         ? QString()
                         : QLatin1Char(' ') + argumentos.join(QStringLiteral(", "))) +
                    QStringLiteral("\nRETURNS ") + retorno + QStringLiteral("\nENTRY_POINT ") +
                    ib::quoteLiteral(e.entrada) + QStringLiteral(" MODULE_NAME ") +
                    ib::quoteLiteral(e.modulo));
            comentar(QStringLiteral("EXTERNAL FUNCTION ") + nome(e.nome), e.descricao);
        }
    }

    void escreverDominios() {
        for (const QString& n : ordemDominios_) {
            const Dominio& d = dominios_[n];
            QString t = QStringLiteral("CREATE DOMAIN ") + nome(n) + QStringLiteral(" AS ");
            // The server keeps a computed column's expression in such a field; linhaColuna takes
            // it from there.
            if (!d.calculo.isEmpty()) continue;  // not a domain one can declare
            t += tipo(d);
            // The stored default and check bring their own keywords, DEFAULT and CHECK, so they
            // are appended as they are. Either may end in a "--" comment, which is why the clauses
            // go through acrescentar.
            if (!d.padrao.isEmpty()) acrescentar(t, QLatin1Char(' ') + d.padrao);
            if (d.notNull) acrescentar(t, QStringLiteral(" NOT NULL"));
            if (!d.validacao.isEmpty()) acrescentar(t, QLatin1Char(' ') + d.validacao);
            acrescentar(t, collate(d, d.collation));
            por(QStringLiteral("DOMAIN ") + nome(n), t);
            // The same facts in separate members, beside the full text. dominio holds the check's
            // source here, whereas for a column it holds the name of its domain.
            comandos_.back().tipo = tipo(d) + collate(d, d.collation);
            comandos_.back().padrao = d.padrao;
            comandos_.back().notNull = d.notNull;
            comandos_.back().dominio = d.validacao;
            comentar(QStringLiteral("DOMAIN ") + nome(n), d.descricao);
        }
    }

    // A computed column's type, or nothing when its collation came from the
    // expression, which gives it again (a type cannot carry one here, and
    // gets its character set's default).
    QString tipoCalculado(const Dominio& d) const {
        const QString c = collate(d, d.collation);
        // Starts from the character set's own name, which is also its usual default collation, and
        // replaces it when the default was changed. If WIN1252 defaults to PXW_INTL, a column
        // collated PXW_INTL keeps its type, and one with another collation gives an empty text.
        QString padrao = charsetDe(d.charset);
        for (const auto& [conjunto, collation] : collationPadrao_)
            if (conjunto == padrao) padrao = collation;
        return c.isEmpty() || c == QStringLiteral(" COLLATE ") + nome(padrao)
                   ? tipo(d) + QLatin1Char(' ')
                   : QString();
    }

    // The column's declaration; a computed one as its stand-in, typed, whose
    // expression comes once everything it may read exists.
    QString linhaColuna(const Relacao& r, const Coluna& c, ComandoEsquema* partes = nullptr) {
        // Returns the line and, when partes is given, also fills its separate members. For a
        // computed column it adds a statement to calculadas_ as well, so a second call for the
        // same column would write that statement twice.
        QString t = QStringLiteral("    ") + nome(c.nome) + QLatin1Char(' ');
        const auto it = dominios_.constFind(c.dominio);
        if (it == dominios_.constEnd()) return t + nome(c.dominio);
        const Dominio& d = *it;
        if (partes) {
            partes->tabela = r.nome;
            partes->coluna = c.nome;
        }
        // The expression may use functions that are created after the tables. The table therefore
        // gets "COMPUTED BY (NULL)" with the right type, and the ALTER kept in calculadas_ brings
        // the real expression after the empty routines exist.
        if (!d.calculo.isEmpty()) {
            const QString expressao = QStringLiteral("COMPUTED BY ") + entreParenteses(d.calculo);
            if (partes) {
                partes->tipo = tipoCalculado(d) + expressao;
                partes->calculada = true;
            }
            calculadas_.push_back(
                cmd(QStringLiteral("COMPUTED ") + nome(r.nome) + QLatin1Char('.') + nome(c.nome),
                    QStringLiteral("ALTER TABLE ") + nome(r.nome) + QStringLiteral(" ALTER ") +
                        nome(c.nome) +
                        (tipoCalculado(d).isEmpty() ? QStringLiteral(" ")
                                                    : QStringLiteral(" TYPE ") + tipoCalculado(d)) +
                        expressao));
            return t + tipo(d) + QStringLiteral(" COMPUTED BY (NULL)");
        }
        const bool doUsuario = dominioDoUsuario(c.dominio);
        // A declared domain is written by name; a server-made one such as RDB$12 means nothing in
        // another database, so its type is spelled out. partes->tipo receives the real type in
        // both cases.
        const QString tipoColuna = doUsuario ? nome(c.dominio) : tipo(d);
        t += tipoColuna;
        if (partes) {
            partes->tipo = tipo(d);
            if (doUsuario) partes->dominio = c.dominio;
        }
        if (c.identidade) {
            t += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
            // The start comes from lerGeradores; a missing one reads as 0 and the clause is left
            // out. A start of 100 gives "GENERATED BY DEFAULT AS IDENTITY (START WITH 100)".
            const qint64 inicio = iniciais_.value(c.gerador);
            if (inicio != 0) t += QStringLiteral(" (START WITH ") + QString::number(inicio) + ')';
            // The identity clause takes the place of the default among the parts. This branch
            // returns early, so an identity column gets no DEFAULT, NOT NULL or COLLATE clause.
            if (partes) partes->padrao = t.mid(t.indexOf(QLatin1String(" GENERATED")) + 1);
            return t;
        }
        // What a declared domain brings is not repeated in the column. A server-made domain is not
        // written at all, so its default, its NOT NULL and its collation have to be carried over
        // to the column here and below.
        const QString padrao = !c.padrao.isEmpty() ? c.padrao : doUsuario ? QString() : d.padrao;
        if (!padrao.isEmpty()) acrescentar(t, QLatin1Char(' ') + padrao);
        const bool notNull = c.notNull || (!doUsuario && d.notNull);
        if (notNull) acrescentar(t, QStringLiteral(" NOT NULL"));
        QString collation;
        if (doUsuario) {
            // With a declared domain, COLLATE appears just where the column departs from it.
            // Repeating an equal collation would make the column look as if it overrode its
            // domain.
            if (c.temCollation && c.collation != d.collation) collation = collate(d, c.collation);
        } else {
            collation = collate(d, c.temCollation ? c.collation : d.collation);
        }
        acrescentar(t, collation);
        if (partes) {
            partes->padrao = padrao;
            partes->notNull = notNull;
            partes->tipo += collation;
        }
        return t;
    }

    void escreverTabelas() {
        for (const Relacao& r : relacoes_) {
            // Views are written by escreverView, once the things they read exist.
            if (r.tipo == 1 || r.tipo == 3) continue;
            const QString objeto = QStringLiteral("TABLE ") + nome(r.nome);
            QStringList linhas;
            std::vector<Comando> colunas;
            for (const Coluna& c : r.colunas) {
                // Beside the table's statement there is one entry for each column, marked
                // soComparacao so that TextoScript leaves it out: the column is already inside
                // CREATE TABLE and would otherwise be made twice. posicao counts from 1.
                Comando partes;
                partes.soComparacao = true;
                partes.objeto =
                    QStringLiteral("COLUMN ") + nome(r.nome) + QLatin1Char('.') + nome(c.nome);
                partes.posicao = int(colunas.size()) + 1;
                linhas << linhaColuna(r, c, &partes);
                partes.texto = linhas.last().trimmed();
                colunas.push_back(std::move(partes));
            }
            QString t = QLatin1String(r.tipo == 4 || r.tipo == 5 ? "CREATE GLOBAL TEMPORARY TABLE "
                                                                 : "CREATE TABLE ") +
                        nome(r.nome);
            if (!r.arquivoExterno.isEmpty())
                t += QStringLiteral(" EXTERNAL FILE ") + ib::quoteLiteral(r.arquivoExterno);
            // juntar puts the closing parenthesis on a line of its own, so a comment at the end of
            // the last column's default cannot swallow it.
            t += QStringLiteral(" (\n") + juntar(linhas, QStringLiteral("\n)"));
            if (r.tipo == 4) t += QStringLiteral(" ON COMMIT PRESERVE ROWS");
            if (r.tipo == 5) t += QStringLiteral(" ON COMMIT DELETE ROWS");
            por(objeto, t);
            // Must come before the column entries are pushed, as back() still has to be the CREATE
            // TABLE command.
            comandos_.back().tabela = r.nome;
            for (Comando& c : colunas) comandos_.push_back(std::move(c));
            comentar(QStringLiteral("TABLE ") + nome(r.nome), r.descricao);
            for (const Coluna& c : r.colunas) {
                comentar(QStringLiteral("COLUMN ") + nome(r.nome) + QLatin1Char('.') + nome(c.nome),
                         c.descricao);
                // An identity column goes on from where it was.
                if (c.identidade && valores_.contains(c.gerador))
                    valoresIdentidade_.push_back(cmd(
                        QStringLiteral("VALUE ") + nome(r.nome) + QLatin1Char('.') + nome(c.nome),
                        QStringLiteral("ALTER TABLE ") + nome(r.nome) + QStringLiteral(" ALTER ") +
                            nome(c.nome) + QStringLiteral(" RESTART WITH ") +
                            QString::number(valores_.value(c.gerador))));
            }
        }
    }

    static QString campos(const QStringList& lista) {
        // Joins a list of raw column names, quoting them one by one: the columns of a key, of a
        // reference or of an index.
        QStringList n;
        for (const QString& c : lista) n << nome(c);
        return n.join(QStringLiteral(", "));
    }

    QString chave(const Indice& i) const {
        // The result reads, for instance, ALTER TABLE T ADD CONSTRAINT FK_T FOREIGN KEY (A)
        // REFERENCES P (ID) ON DELETE CASCADE USING INDEX IX_T. The parts must keep that order:
        // the rules follow the reference and the index clause comes last.
        QString t = QStringLiteral("ALTER TABLE ") + nome(i.tabela) + QStringLiteral(" ADD ");
        if (!nomeGerado(i.constraint, "^INTEG_[0-9]+$"))
            t += QStringLiteral("CONSTRAINT ") + nome(i.constraint) + QLatin1Char(' ');
        t += i.tipoConstraint + QStringLiteral(" (") + campos(i.campos) + QLatin1Char(')');
        if (i.tipoConstraint == QLatin1String("FOREIGN KEY")) {
            // The catalogue names the referenced index, not the table, so the table and its
            // columns are taken from that index.
            const auto it = posicaoIndice_.constFind(i.referenciado);
            if (it != posicaoIndice_.constEnd()) {
                const Indice& ref = indices_[*it];
                t += QStringLiteral(" REFERENCES ") + nome(ref.tabela) + QStringLiteral(" (") +
                     campos(ref.campos) + QLatin1Char(')');
            }
            t += regra(QStringLiteral("UPDATE"), i.regraUpdate) +
                 regra(QStringLiteral("DELETE"), i.regraDelete);
        }
        // The index keeps its own name (and direction) when it has one.
        const bool nomeDoServidor = nomeGerado(i.nome, "^RDB\\$(PRIMARY|FOREIGN)?[0-9]+$");
        // An ascending index named like its constraint needs no clause, since the server names it
        // that way itself. A descending one needs the clause in any case, as the direction can be
        // stated only together with a name; this is so even for a name like RDB$PRIMARY3.
        if (!nomeDoServidor && i.nome != i.constraint)
            t += QLatin1String(i.descendente ? " USING DESCENDING INDEX " : " USING INDEX ") +
                 nome(i.nome);
        else if (i.descendente)
            t += QStringLiteral(" USING DESCENDING INDEX ") + nome(i.nome);
        return t;
    }

    // A key's object: its constraint's name, or what it says when the server named it.
    QString objetoChave(const Indice& i) const {
        // The text covers columns, reference and rules, so two unnamed keys of one table are told
        // apart by what they say and not by their INTEG_ numbers.
        const QString texto = chave(i);
        return QStringLiteral("CONSTRAINT ") + nome(i.tabela) + QLatin1Char(' ') +
               (nomeGerado(i.constraint, "^INTEG_[0-9]+$") ? texto : nome(i.constraint));
    }

    void escreverChaves() {
        // Three passes over the same indexes. Foreign keys come last because the primary or unique
        // key they refer to, perhaps in a table later in the list, must exist first.
        for (const char* tipo : {"PRIMARY KEY", "UNIQUE", "FOREIGN KEY"})
            for (const Indice& i : indices_)
                if (i.tipoConstraint == QLatin1String(tipo)) {
                    por(objetoChave(i), chave(i));
                    comandos_.back().tabela = i.tabela;
                    comandos_.back().coluna = i.constraint;
                }
    }

    void escreverIndices() {
        for (const Indice& i : indices_) {
            // The key's own statement creates this index, so only its comment is left to write; a
            // CREATE INDEX would fail on an existing name.
            if (!i.tipoConstraint.isEmpty()) {
                comentar(QStringLiteral("INDEX ") + nome(i.nome), i.descricao);
                continue;
            }
            QString t = QStringLiteral("CREATE ");
            if (i.unico) t += QStringLiteral("UNIQUE ");
            if (i.descendente) t += QStringLiteral("DESCENDING ");
            t += QStringLiteral("INDEX ") + nome(i.nome) + QStringLiteral(" ON ") + nome(i.tabela);
            // An expression index has no segments to list, so the expression decides the form.
            // entreParenteses supplies the parentheses that COMPUTED BY needs.
            if (!i.expressao.isEmpty())
                t += QStringLiteral(" COMPUTED BY ") + entreParenteses(i.expressao);
            else
                t += QStringLiteral(" (") + campos(i.campos) + QLatin1Char(')');
            const QString objeto = QStringLiteral("INDEX ") + nome(i.nome);
            por(objeto, t);
            // An index is created active, so switching it off takes a second command, filed under
            // the same object.
            if (i.inativo)
                por(objeto,
                    QStringLiteral("ALTER INDEX ") + nome(i.nome) + QStringLiteral(" INACTIVE"));
            comentar(QStringLiteral("INDEX ") + nome(i.nome), i.descricao);
        }
    }

    QString parametro(const Parametro& p) const {
        // A function's result has no name.
        QString t =
            p.nome.isEmpty() ? QString() : QStringLiteral("    ") + nome(p.nome) + QLatin1Char(' ');
        const auto it = dominios_.constFind(p.dominio);
        const Dominio* d = it == dominios_.constEnd() ? nullptr : &*it;
        // The order of the tests matters: a parameter typed by a column also has a domain behind
        // it, and testing the domain first would lose the tie to the column.
        if (!p.relacao.isEmpty())
            t += QStringLiteral("TYPE OF COLUMN ") + nome(p.relacao) + QLatin1Char('.') +
                 nome(p.campo);
        else if (dominioDoUsuario(p.dominio))
            t += (p.tipoDe ? QStringLiteral("TYPE OF ") : QString()) + nome(p.dominio);
        else if (d)
            t += tipo(*d);
        if (p.notNull) t += QStringLiteral(" NOT NULL");
        // The same rule as for columns: over a declared domain COLLATE is written only when it
        // differs, over a spelled-out type whenever one is stored. collate itself drops number 0.
        if (d && p.temCollation && (!dominioDoUsuario(p.dominio) || p.collation != d->collation))
            t += collate(*d, p.collation);
        // The stored default already begins with its keyword or sign, and it comes after NOT NULL
        // and COLLATE. It may end in a comment, which juntar takes care of between parameters.
        if (!p.padrao.isEmpty()) t += QLatin1Char(' ') + p.padrao;
        return t;
    }

    QString cabecalho(const char* verbo, const Procedure& p) const {
        QStringList entrada, saida;
        // Sends each parameter to the list of its direction; within a list the catalogue's
        // numbering is kept.
        for (const Parametro& x : p.parametros) (x.saida ? saida : entrada) << parametro(x);
        QString t = QString::fromLatin1(verbo) + nome(p.nome);
        if (!entrada.isEmpty()) t += QStringLiteral(" (\n") + juntar(entrada, QStringLiteral(")"));
        if (!saida.isEmpty())
            t += QStringLiteral("\nRETURNS (\n") + juntar(saida, QStringLiteral(")"));
        // CREATE with an empty body and ALTER with the real one share this header, so the
        // declaration that other code was compiled against does not change between the two.
        return t + QStringLiteral("\nAS\n");
    }

    void escreverProceduresVazias() {
        // Creates each procedure with its full declaration and a body that does nothing. Views,
        // computed columns and other routines can then refer to it before escreverProcedure brings
        // the real body, also when two procedures call each other.
        for (const Procedure& p : procedures_) {
            bool comSaida = false;
            // SUSPEND returns a row, so the selectable stub is used just when there are output
            // parameters to return.
            for (const Parametro& x : p.parametros) comSaida |= x.saida;
            // A selectable one stays selectable, so that a view may read it.
            por(QStringLiteral("PROCEDURE ") + nome(p.nome),
                cabecalho("CREATE PROCEDURE ", p) + QLatin1String(p.tipo == 1 && comSaida
                                                                      ? "BEGIN SUSPEND; END"
                                                                      : "BEGIN EXIT; END"),
                true);
        }
    }

    QString cabecalhoFuncao(const char* verbo, const Funcao& f) const {
        QStringList argumentos;
        for (const Parametro& x : f.argumentos) argumentos << parametro(x);
        QString t = QString::fromLatin1(verbo) + nome(f.nome);
        if (!argumentos.isEmpty())
            t += QStringLiteral(" (\n") + juntar(argumentos, QStringLiteral(")"));
        // The result goes through parametro like an argument; its empty name leaves the bare type
        // after RETURNS.
        t += QStringLiteral("\nRETURNS ") + parametro(f.retorno);
        if (f.deterministica) t += QStringLiteral(" DETERMINISTIC");
        return t + QStringLiteral("\nAS\n");
    }

    void escreverFuncoesVazias() {
        for (const Funcao& f : funcoes_)
            por(QStringLiteral("FUNCTION ") + nome(f.nome),
                cabecalhoFuncao("CREATE FUNCTION ", f) + QStringLiteral("BEGIN RETURN NULL; END"),
                true);
    }

    void escreverFuncao(const Funcao& f) {
        // Replaces the stub under the same object name, with the header repeated in full because
        // ALTER FUNCTION declares it again.
        por(QStringLiteral("FUNCTION ") + nome(f.nome),
            cabecalhoFuncao("ALTER FUNCTION ", f) + f.fonte.trimmed(), true);
        comentar(QStringLiteral("FUNCTION ") + nome(f.nome), f.descricao);
    }

    void escreverProcedure(const Procedure& p) {
        // Without stored source there is nothing to put in, so the empty procedure from
        // escreverProceduresVazias stays. Its comments are written all the same.
        if (!p.fonte.trimmed().isEmpty())
            por(QStringLiteral("PROCEDURE ") + nome(p.nome),
                cabecalho("ALTER PROCEDURE ", p) + p.fonte.trimmed(), true);
        comentar(QStringLiteral("PROCEDURE ") + nome(p.nome), p.descricao);
        for (const Parametro& x : p.parametros)
            comentar(QStringLiteral("PARAMETER ") + nome(p.nome) + QLatin1Char('.') + nome(x.nome),
                     x.descricao);
    }

    void escreverView(const Relacao& r) {
        QStringList colunas;
        // The columns are named explicitly: the SELECT in fonteView may have expressions without
        // names or names that differ from the view's.
        for (const Coluna& c : r.colunas) colunas << nome(c.nome);
        por(QStringLiteral("VIEW ") + nome(r.nome),
            QStringLiteral("CREATE VIEW ") + nome(r.nome) + QStringLiteral(" (") +
                colunas.join(QStringLiteral(", ")) + QStringLiteral(")\nAS\n") +
                r.fonteView.trimmed());
        comentar(QStringLiteral("VIEW ") + nome(r.nome), r.descricao);
        for (const Coluna& c : r.colunas)
            comentar(QStringLiteral("COLUMN ") + nome(r.nome) + QLatin1Char('.') + nome(c.nome),
                     c.descricao);
    }

    // Views and the bodies of procedures and functions, each after what it
    // reads: a view after the views it reads and after the real bodies of the
    // routines it calls (a body altered under a view that reads it may be
    // refused), a body after the views it reads. Routines calling routines
    // need nothing: their empty declarations are there already.
    void escreverViewsERotinas() {
        // The tables map a prefixed key to an element of the vectors. The pointers hold because
        // nothing is added to those vectors while this method runs.
        QHash<QString, const Relacao*> views;
        QHash<QString, const Procedure*> procedures;
        QHash<QString, const Funcao*> funcoes;
        QStringList ordem;
        for (const Relacao& r : relacoes_)
            if (r.tipo == 1) {
                views.insert(QStringLiteral("V:") + r.nome, &r);
                ordem << QStringLiteral("V:") + r.nome;
            }
        for (const Procedure& p : procedures_) {
            procedures.insert(QStringLiteral("P:") + p.nome, &p);
            ordem << QStringLiteral("P:") + p.nome;
        }
        for (const Funcao& f : funcoes_) {
            funcoes.insert(QStringLiteral("F:") + f.nome, &f);
            ordem << QStringLiteral("F:") + f.nome;
        }
        QSet<QString> feitos;
        // A depth-first walk: what k needs is written before k itself. If view A reads procedure
        // P, and P reads view B, the order is B, P, A, whichever of them is asked for first.
        // Inside this method the name escrever means this function, not the member.
        std::function<void(const QString&)> escrever = [&](const QString& k) {
            if (feitos.contains(k)) return;
            // Marked before the dependencies are visited, not after, so a cycle ends here instead
            // of recursing without end.
            feitos << k;
            const bool view = k.startsWith(QLatin1String("V:"));
            for (const QString& d : dependencias_.value(k)) {
                if (d == k) continue;
                // A routine waits for views alone, a view for routines too. Keys of tables and
                // external functions are in none of the three hashes and fall through.
                if (views.contains(d) || (view && (procedures.contains(d) || funcoes.contains(d))))
                    escrever(d);
            }
            if (view)
                escreverView(*views.value(k));
            else if (procedures.contains(k))
                escreverProcedure(*procedures.value(k));
            else if (funcoes.contains(k))
                escreverFuncao(*funcoes.value(k));
        };
        // Goes by the lists' order, views before procedures before functions; those already
        // written as someone's dependency return at once.
        for (const QString& k : ordem) escrever(k);
    }

    void escreverPacotes(bool corpos) {
        for (const Pacote& p : pacotes_) {
            // Called twice by escrever. Headers come early so that other code can refer to the
            // package; bodies come after the views and routines they may use. The comment belongs
            // to the first pass, so it is written once.
            const QString texto = corpos ? p.corpo.trimmed() : p.cabecalho.trimmed();
            if (texto.isEmpty()) continue;
            por(QLatin1String(corpos ? "PACKAGE BODY " : "PACKAGE ") + nome(p.nome),
                QLatin1String(corpos ? "CREATE PACKAGE BODY " : "CREATE PACKAGE ") + nome(p.nome) +
                    QStringLiteral("\nAS\n") + texto,
                true);
            if (!corpos) comentar(QStringLiteral("PACKAGE ") + nome(p.nome), p.descricao);
        }
    }

    void escreverTriggers() {
        for (const Trigger& t : triggers_) {
            // A trigger without stored source cannot be recreated, so it is passed over together
            // with its comment.
            if (t.fonte.trimmed().isEmpty()) continue;
            QString texto = QStringLiteral("CREATE TRIGGER ") + nome(t.nome);
            // Triggers on the database or on DDL belong to no table and have no FOR clause;
            // EventosTrigger then supplies words such as ON CONNECT.
            if (!t.tabela.isEmpty()) texto += QStringLiteral(" FOR ") + nome(t.tabela);
            texto += QLatin1String(t.inativa ? "\nINACTIVE " : "\nACTIVE ") +
                     EventosTrigger(t.tipo) + QStringLiteral(" POSITION ") +
                     QString::number(t.posicao) + QLatin1Char('\n') + t.fonte.trimmed();
            por(QStringLiteral("TRIGGER ") + nome(t.nome), texto, true);
            comentar(QStringLiteral("TRIGGER ") + nome(t.nome), t.descricao);
        }
    }

    // Firebird finishes much of the work of DDL at commit, so groups that use earlier objects are
    // separated by one. The empty object name marks a command that describes no object.
    void confirmar() { comandos_.push_back(cmd(QString(), QStringLiteral("COMMIT WORK"))); }

    void mover(std::vector<Comando>& de) {
        // Keeps the order of the source list and empties it afterwards, so calling this twice for
        // one list adds nothing.
        for (Comando& c : de) comandos_.push_back(std::move(c));
        de.clear();
    }

    void escrever() {
        avisar("Script");
        escreverCollations();
        escreverExternas();
        mover(filtros_);
        mover(papeis_);
        escreverDominios();
        mover(comandosExcecoes_);
        for (const Gerador& g : geradores_) {
            QString t = QStringLiteral("CREATE SEQUENCE ") + nome(g.nome);
            // 0 stands for no stored start. An increment of 1 is the default, and 0 is how a null
            // reads, so neither is written.
            if (g.inicial != 0) t += QStringLiteral(" START WITH ") + QString::number(g.inicial);
            if (g.incremento != 1 && g.incremento != 0)
                t += QStringLiteral(" INCREMENT BY ") + QString::number(g.incremento);
            const QString objeto = QStringLiteral("SEQUENCE ") + nome(g.nome);
            por(objeto, t);
            // SET GENERATOR leaves the initial value as it is; RESTART WITH would not.
            comandos_.push_back(cmd(QStringLiteral("VALUE ") + nome(g.nome),
                                    QStringLiteral("SET GENERATOR ") + nome(g.nome) +
                                        QStringLiteral(" TO ") +
                                        QString::number(valores_.value(g.nome))));
            comentar(QStringLiteral("SEQUENCE ") + nome(g.nome), g.descricao);
        }
        // From here on the tables use the domains and collations made above, which therefore have
        // to be committed.
        confirmar();
        escreverTabelas();
        mover(valoresIdentidade_);
        confirmar();
        escreverChaves();
        confirmar();
        escreverPacotes(false);
        escreverProceduresVazias();
        escreverFuncoesVazias();
        confirmar();
        // Only now do the stub functions exist that a computed column may call. The views come
        // later, as they may read these columns.
        mover(calculadas_);
        confirmar();
        escreverViewsERotinas();
        confirmar();
        escreverPacotes(true);
        confirmar();
        // Checks wait until this point because a CHECK may query views or call functions. Triggers
        // come after the indexes and are the last objects made; what remains is grants and
        // comments.
        mover(checks_);
        escreverIndices();
        confirmar();
        escreverTriggers();
        confirmar();
        if (!privilegios_.empty()) {
            mover(privilegios_);
            confirmar();
        }
        // Has to stand before the test below, since the database's own description may be the only
        // comment there is.
        comentar(QStringLiteral("DATABASE"), descricaoBanco_);
        const bool comentarios = !comentarios_.empty();
        mover(comentarios_);
        if (comentarios) confirmar();
    }

    // A sequence of the user as the catalogue describes it. The current value is kept apart in
    // valores_, because it takes a query of its own.
    struct Gerador {
        QString nome;
        qint64 inicial = 0, incremento = 1;
        QString descricao;
    };

    ib::Database& banco_;
    ib::Transaction& transacao_;
    // A reference and not a copy: the function given to LerEsquema must stay alive until ler
    // returns.
    const std::function<void(const QString&)>& andamento_;
    EsquemaBanco esquema_;
    std::map<int, QString> charsets_;
    std::map<std::pair<int, int>, QString> collations_;
    // Character sets whose default collation was changed, with that collation, both by name. A set
    // missing here has its usual default.
    std::vector<std::pair<QString, QString>> collationPadrao_;
    std::vector<Collation> collationsLidas_;
    // A number from charsets_, compared with the charset of a Dominio to decide whether a type
    // must name its character set.
    int charsetPadrao_ = 0;
    QString descricaoBanco_;
    QHash<QString, Dominio> dominios_;
    QStringList ordemDominios_;
    std::vector<Relacao> relacoes_;
    // Relation name to position in relacoes_. Like posicaoIndice_ below, it holds only while its
    // vector is neither sorted nor reduced.
    QHash<QString, size_t> indiceRelacao_;
    std::vector<Indice> indices_;
    QHash<QString, size_t> posicaoIndice_;
    // Commands ready before their turn. escrever hands these lists and the ones below to mover; a
    // new list of this kind has to be moved there too, or its statements never reach the script.
    std::vector<Comando> checks_, comandosExcecoes_, comentarios_, valoresIdentidade_;
    std::vector<Comando> filtros_, papeis_, privilegios_, calculadas_;
    QStringList nomesExcecoes_;
    std::vector<Gerador> geradores_;
    // More than the names in geradores_: the generators of identity columns are here as well, and
    // they come first.
    QStringList geradoresLidos_;
    // Both by raw generator name: the current value goes into SET GENERATOR or RESTART WITH, the
    // initial one into an identity column's START WITH.
    QHash<QString, qint64> valores_, iniciais_;
    std::vector<Externa> externas_;
    std::vector<Pacote> pacotes_;
    std::vector<Procedure> procedures_;
    std::vector<Funcao> funcoes_;
    std::vector<Trigger> triggers_;
    // From a view or routine to what it reads, keyed with the prefixes of lerDependencias. A key
    // without entry reads as an empty list.
    QHash<QString, QStringList> dependencias_;
    std::vector<Comando> comandos_;
};

}  // namespace

// Turns the catalogue's type numbers into the words of a declaration. An exact number is an
// integer with a subtype or a negative scale: type 8, subtype 1, scale -2 and precision 9 give
// NUMERIC(9,2). The character set, the collation and array bounds are not included; Leitura::tipo
// and collate add them.
QString TipoDeclarado(int tipo, int subtipo, int escala, int precisao, int comprimento,
                      int segmento) {
    // Dialect 1 keeps NUMERIC(15,2) as a scaled DOUBLE PRECISION.
    const bool exato =
        ((tipo == 7 || tipo == 8 || tipo == 16) && (subtipo == 1 || subtipo == 2 || escala < 0)) ||
        (tipo == 27 && escala < 0);
    if (exato) {
        // A missing precision is replaced by the digits the storage type holds: type 16 with scale
        // -2 and precision 0 gives NUMERIC(18,2). The scale is stored as a negative power of ten,
        // hence the change of sign.
        const int p = precisao > 0 ? precisao
                      : tipo == 7  ? 4
                      : tipo == 8  ? 9
                      : tipo == 27 ? 15
                                   : 18;
        return QLatin1String(subtipo == 2 ? "DECIMAL(" : "NUMERIC(") + QString::number(p) +
               QLatin1Char(',') + QString::number(-escala) + QLatin1Char(')');
    }
    switch (tipo) {
        case 7:
            return QStringLiteral("SMALLINT");
        case 8:
            return QStringLiteral("INTEGER");
        case 16:
            return QStringLiteral("BIGINT");
        case 10:
            return QStringLiteral("FLOAT");
        case 27:
            return QStringLiteral("DOUBLE PRECISION");
        case 12:
            return QStringLiteral("DATE");
        case 13:
            return QStringLiteral("TIME");
        case 35:
            return QStringLiteral("TIMESTAMP");
        case 23:
            return QStringLiteral("BOOLEAN");
        case 14:
            return QStringLiteral("CHAR(%1)").arg(comprimento);
        case 37:
            return QStringLiteral("VARCHAR(%1)").arg(comprimento);
        case 40:
            return QStringLiteral("CSTRING(%1)").arg(comprimento);
        case 261: {
            QString t = subtipo == 1 ? QStringLiteral("BLOB SUB_TYPE TEXT")
                                     : QStringLiteral("BLOB SUB_TYPE %1").arg(subtipo);
            // 80 is the server's default segment size, so the clause appears for other sizes only.
            if (segmento > 0 && segmento != 80)
                t += QStringLiteral(" SEGMENT SIZE %1").arg(segmento);
            return t;
        }
        default:
            return QStringLiteral("BLOB");
    }
}

EsquemaBanco LerEsquema(ib::Database& banco, ib::Transaction& transacao,
                        const std::function<void(const QString&)>& andamento) {
    // The reading's queries run in the caller's transaction, which must be active before the first
    // of them opens. It is neither committed nor rolled back here.
    transacao.ensureStarted();
    return Leitura(banco, transacao, andamento).ler();
}

QString TextoScript(const EsquemaBanco& esquema, const std::vector<ComandoEsquema>& comandos,
                    const OpcoesScript& opcoes) {
    // The commands come separately from esquema, which supplies just the header values, so a
    // caller may render a list of its own. For a table and then a procedure the Isql form gives
    // the table ending in ";", SET TERM ^ ;, the procedure ending in "^", and SET TERM ; ^ at the
    // end.
    QString texto;
    // Remembers which terminator is in force, so SET TERM is written at the change and not around
    // each of several bodies in a row.
    bool emTerm = false;
    if (opcoes.forma == FormaScript::Isql) {
        texto += QStringLiteral("SET SQL DIALECT ") + QString::number(esquema.dialeto) +
                 QStringLiteral(";\nSET NAMES UTF8;\n\n");
        if (!opcoes.criarBanco.isEmpty()) {
            texto += QStringLiteral("CREATE DATABASE ") + ib::quoteLiteral(opcoes.criarBanco);
            if (esquema.tamanhoPagina > 0)
                texto += QStringLiteral(" PAGE_SIZE ") + QString::number(esquema.tamanhoPagina);
            if (!esquema.charset.isEmpty()) {
                texto += QStringLiteral(" DEFAULT CHARACTER SET ") + nome(esquema.charset);
                // A collation of the user's is made by the script itself, later.
                bool doSistema = true;
                // A collation created further down cannot be named in CREATE DATABASE, as it does
                // not exist yet. It is recognised by its COLLATION command in the list; a later
                // ALTER CHARACTER SET makes it the default.
                for (const ComandoEsquema& c : comandos)
                    if (c.objeto == QStringLiteral("COLLATION ") + nome(esquema.collation))
                        doSistema = false;
                if (!esquema.collation.isEmpty() && doSistema)
                    texto += QStringLiteral(" COLLATION ") + nome(esquema.collation);
            }
            texto += QStringLiteral(";\n\n");
        }
    }
    for (const ComandoEsquema& c : comandos) {
        // Entries that describe a column of a table already written; as statements they would not
        // be valid.
        if (c.soComparacao) continue;
        if (c.soTexto) {
            // Plain text goes out without a terminator and leaves emTerm as it is.
            texto += c.texto + QStringLiteral("\n\n");
            continue;
        }
        if (opcoes.forma == FormaScript::Arroba) {
            // A body's "@" goes on a line of its own, after the body's last "END";
            // so does one that a comment would hide.
            texto += c.texto +
                     QLatin1String(c.psql || terminaEmComentario(c.texto) ? "\n@\n\n" : " @\n\n");
            continue;
        }
        // The statement that changes the terminator is itself closed by the old one, which is why
        // the two lines mirror each other.
        if (c.psql && !emTerm) texto += QStringLiteral("SET TERM ^ ;\n\n");
        if (!c.psql && emTerm) texto += QStringLiteral("SET TERM ; ^\n\n");
        emTerm = c.psql;
        // The terminator stands on a line of its own, so a "--" comment at the end of the
        // statement cannot hide it.
        texto += c.texto + QLatin1String(c.psql ? "\n^\n\n" : "\n;\n\n");
    }
    // Puts the usual terminator back when the last command was a body, so that whatever follows
    // the script is read normally.
    if (emTerm) texto += QStringLiteral("SET TERM ; ^\n");
    return texto;
}

QString ScriptBanco(ib::Database& banco, ib::Transaction& transacao, const OpcoesScript& opcoes,
                    const std::function<void(const QString&)>& andamento) {
    // Reads and renders in one go. The whole schema is read before the first character of text is
    // made, so a failure while reading leaves no partial script.
    const EsquemaBanco esquema = LerEsquema(banco, transacao, andamento);
    return TextoScript(esquema, esquema.comandos, opcoes);
}

QString ScriptBanco(ib::Database& banco, ib::Transaction& transacao, FormaScript forma,
                    const std::function<void(const QString&)>& andamento) {
    // The remaining options keep their defaults; this overload sets nothing but the form.
    OpcoesScript opcoes;
    opcoes.forma = forma;
    return ScriptBanco(banco, transacao, opcoes, andamento);
}
