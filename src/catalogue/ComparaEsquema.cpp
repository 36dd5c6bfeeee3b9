/*
 * Works out the statements that turn the target schema (destino) into the source schema (origem),
 * and renders them as a script. Both schemas are indexed by object key, kind first and then name,
 * and two objects count as equal when their statement texts are equal. Comparacao first walks the
 * target backwards to drop what the source lacks, then walks the source forwards to create or
 * alter, and joins three lists: value checks, changes, deferred drops. A column whose new type may
 * not hold its values is copied into a new column, and the objects that read it are dropped and
 * remade around the copy. The sets of keys shared by the methods record what was dropped or
 * remade, so the two walks depend on their order.
 */
#include "catalogue/ComparaEsquema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "ib/Identifier.h"

namespace {

using Comando = ComandoEsquema;

// The kinds of object, longest first, as LerEsquema names them.
const char* const kTipos[] = {
    "PACKAGE BODY", "CHARACTER SET", "CONSTRAINT", "COLLATION", "EXCEPTION", "PROCEDURE",
    "COMPUTED",     "SEQUENCE",      "FUNCTION",   "TRIGGER",   "PACKAGE",   "COMMENT",
    "COLUMN",       "DOMAIN",        "FILTER",     "GRANT",     "INDEX",     "TABLE",
    "CHECK",        "VALUE",         "VIEW",       "ROLE",
};

// The kind is the first entry of kTipos that equals the key or is followed by a space in it.
// "PACKAGE BODY P" also starts with "PACKAGE ", so the longer kind has to come earlier in the
// table. A key of no listed kind gives an empty string, which callers test for.
QString tipoDe(const QString& objeto) {
    for (const char* t : kTipos) {
        const QString tipo = QString::fromLatin1(t);
        if (objeto == tipo || objeto.startsWith(tipo + QLatin1Char(' '))) return tipo;
    }
    return {};
}

// Cuts the kind and the one space after it: "PACKAGE BODY P" has a kind of 12 characters, so the
// name starts at 13. A key that is a kind alone gives an empty name. The name keeps any quotes it
// has in the key, ready for use in SQL.
QString nomeDe(const QString& objeto) {
    return objeto.mid(tipoDe(objeto).size() + 1);
}

// The two lists run in parallel, one entry per statement. The pointers lead into the EsquemaBanco
// that was indexed, so it must outlive the index and its statement list must not change meanwhile.
struct Objeto {
    std::vector<const Comando*> comandos;
    QStringList textos;
};

// Each object's statements, in script order; generator values are data.
struct Indice {
    // Keys in order of first appearance. The hash has no order of its own, so every walk that
    // depends on who reads whom goes through this list.
    QStringList ordem;
    QHash<QString, Objeto> objetos;

    explicit Indice(const EsquemaBanco& e) {
        for (const Comando& c : e.comandos) {
            // Statements without an object, such as the COMMITs between stages, and generator
            // values stay out of the index, so a difference in them is not a difference of schema.
            if (c.objeto.isEmpty() || tipoDe(c.objeto) == QLatin1String("VALUE")) continue;
            auto it = objetos.find(c.objeto);
            if (it == objetos.end()) {
                ordem << c.objeto;
                it = objetos.insert(c.objeto, {});
            }
            it->comandos.push_back(&c);
            it->textos << c.texto;
        }
    }
    bool tem(const QString& k) const { return objetos.contains(k); }
    // The first statement stands for the object when its fields (table, column, type) are read.
    // Null for an unknown key; callers that dereference it directly have the key from this index's
    // own order or have tested tem() before.
    const Comando* primeiro(const QString& k) const {
        const auto it = objetos.constFind(k);
        return it == objetos.constEnd() || it->comandos.empty() ? nullptr : it->comandos.front();
    }
};

// Generated statements carry the key DIFF, which matches no kind, so they cannot be taken for an
// object of either schema.
Comando comando(const QString& texto, bool psql = false) {
    Comando c;
    c.texto = texto;
    c.psql = psql;
    c.objeto = QStringLiteral("DIFF");
    return c;
}

// soTexto marks an entry that is only comment text, with no statement to run.
Comando aviso(const QString& texto) {
    Comando c = comando(QStringLiteral("-- AVISO: ") + texto);
    c.soTexto = true;
    return c;
}

// A statement that would lose data: left commented out unless the user asked.
void perigoso(std::vector<Comando>& saida, bool apagar, const QString& porque,
              const QString& texto) {
    // With apagar the drop is live but still announced by the warning. Without it, both the
    // warning and the statement go out as text. Only the start of the statement gets the "--", so
    // it has to fit on one line.
    if (apagar) {
        saida.push_back(aviso(porque));
        saida.push_back(comando(texto));
        return;
    }
    saida.push_back(aviso(porque + QStringLiteral(" (rode com --drop para apagar)")));
    Comando c = comando(QStringLiteral("-- ") + texto);
    c.soTexto = true;
    saida.push_back(std::move(c));
}

// Replaces a prefix only: "CREATE VIEW V ..." becomes "CREATE OR ALTER VIEW V ...", and the same
// words further inside the body are left alone. A text that does not start with `de` comes back
// unchanged.
QString trocarInicio(const QString& texto, const QString& de, const QString& para) {
    return texto.startsWith(de) ? para + texto.mid(de.size()) : texto;
}

// Widening keeps every value: a longer string of the same kind, a wider integer.
bool cabeSempre(const QString& de, const QString& para) {
    // The three captures are VAR or nothing, the length, and whatever follows the length. CHAR(10)
    // to VARCHAR(10) passes, VARCHAR(10) to CHAR(10) does not, and VARCHAR(20) to VARCHAR(10)
    // fails on the length. Anything after the parenthesis must be identical on both sides.
    static const QRegularExpression texto(QStringLiteral("^(VAR)?CHAR\\((\\d+)\\)(.*)$"));
    const auto a = texto.match(de), b = texto.match(para);
    if (a.hasMatch() && b.hasMatch())
        return a.captured(3) == b.captured(3) &&
               (a.captured(1) == b.captured(1) || !b.captured(1).isEmpty()) &&
               a.captured(2).toInt() <= b.captured(2).toInt();
    static const QStringList inteiros{QStringLiteral("SMALLINT"), QStringLiteral("INTEGER"),
                                      QStringLiteral("BIGINT")};
    // The position in the list is the rank by width: SMALLINT to BIGINT is 0 <= 2 and fits, BIGINT
    // to INTEGER is 2 <= 1 and does not. A type outside the list gives -1 and the answer is no,
    // which sends the caller down the cautious path.
    const qsizetype i = inteiros.indexOf(de), j = inteiros.indexOf(para);
    return i >= 0 && j >= 0 && i <= j;
}

// One comparison, used once: fazer() moves the result out. It keeps references and, through the
// indexes, pointers to both schemas, so these must live as long as it does.
class Comparacao {
public:
    Comparacao(const EsquemaBanco& origem, const EsquemaBanco& destino,
               const OpcoesComparacao& opcoes)
        : origem_(origem), o_(origem), d_(destino), opcoes_(opcoes) {}

    // removidos() has to run before the source is walked: it frees the names of constraints and
    // indexes that will be made again and fills recriadas_, which coluna() reads.
    std::vector<Comando> fazer() {
        removidos();
        confirmar();
        // Going in the source's order means that what an object needs is made before it, as in the
        // source's own script. The COMMIT WORK lines found there are carried over, so the stages
        // stay separate transactions.
        for (const Comando& c : origem_.comandos) {
            if (c.objeto.isEmpty() || tipoDe(c.objeto) == QLatin1String("VALUE")) {
                if (c.texto == QLatin1String("COMMIT WORK")) confirmar();
                continue;
            }
            novoOuMudado(c);
        }
        confirmar();
        // Every value a narrowed column keeps is tried first: one that does not
        // fit stops the script before anything has changed.
        if (!verificacoes_.empty()) {
            verificacoes_.push_back(comando(QStringLiteral("COMMIT WORK")));
            saida_.insert(saida_.begin(), std::make_move_iterator(verificacoes_.begin()),
                          std::make_move_iterator(verificacoes_.end()));
        }
        // What holds data goes last, once nothing that is kept reads it any more
        // (a view altered not to read a column, a key dropped that referenced a table).
        for (Comando& c : finais_) saida_.push_back(std::move(c));
        confirmar();
        // Nothing but the stages' COMMITs: nothing to do.
        bool algo = false;
        // Warnings and commented-out drops count as something, so a script that only reports what
        // it would delete is still returned.
        for (const Comando& c : saida_) algo |= c.texto != QLatin1String("COMMIT WORK");
        if (!algo) saida_.clear();
        return std::move(saida_);
    }

private:
    // Ends a stage, but never opens the script with a COMMIT nor puts two in a row, so it can be
    // called freely after stages that produced nothing.
    void confirmar() {
        if (!saida_.empty() && saida_.back().texto != QLatin1String("COMMIT WORK"))
            saida_.push_back(comando(QStringLiteral("COMMIT WORK")));
    }

    // Compares the full lists of texts, so a different number or order of statements is a change
    // too. A key missing on one side gives an empty list there and therefore counts as changed;
    // callers test tem() when they need to tell new from altered.
    bool mudou(const QString& k) const {
        return o_.objetos.value(k).textos != d_.objetos.value(k).textos;
    }

    // What the target has and the source does not, dependants first; the
    // tables, columns and sequences to the end (finais_).
    void removidos() {
        // Collected before the main loop, because that loop runs backwards and can meet a table's
        // constraints, indexes and columns before the table itself.
        QSet<QString> tabelasRemovidas;
        for (const QString& k : d_.ordem)
            if (tipoDe(k) == QLatin1String("TABLE") && !o_.tem(k))
                tabelasRemovidas << d_.primeiro(k)->tabela;
        // Later objects can depend on earlier ones, so going backwards drops the dependant before
        // what it needs.
        for (qsizetype i = d_.ordem.size() - 1; i >= 0; --i) {
            const QString& k = d_.ordem[i];
            const QString tipo = tipoDe(k), n = nomeDe(k);
            const Comando* c = d_.primeiro(k);
            // A changed object that cannot be altered is dropped here and made again.
            const bool refazer = o_.tem(k) && mudou(k) &&
                                 (tipo == QLatin1String("CONSTRAINT") ||
                                  tipo == QLatin1String("CHECK") || tipo == QLatin1String("INDEX"));
            if (o_.tem(k) && !refazer) {
                // A stored column that is computed in the source, or the other way round.
                if (tipo == QLatin1String("COLUMN") && mudou(k) &&
                    o_.primeiro(k)->calculada != c->calculada) {
                    // This drop goes to saida_ and not to finais_: the column comes back under the
                    // same name when the source is walked, and the name must be free by then.
                    const QString t = QStringLiteral("ALTER TABLE ") +
                                      ib::quoteIdentifier(c->tabela) + QStringLiteral(" DROP ") +
                                      ib::quoteIdentifier(c->coluna);
                    // A computed column stores nothing, so it can be dropped without asking. In
                    // the other direction stored values are lost, and the drop depends on the
                    // apagar option.
                    if (c->calculada)
                        saida_.push_back(comando(t));
                    else
                        perigoso(saida_, opcoes_.apagar,
                                 QStringLiteral("a coluna ") + c->coluna +
                                     QStringLiteral(" passa a ser calculada; seus dados se perdem"),
                                 t);
                    // Makes coluna() take the path of a new column (ADD) although the target's
                    // index still has the key.
                    recriadas_ << k;
                }
                continue;
            }
            if (tipo == QLatin1String("TABLE")) {
                perigoso(finais_, opcoes_.apagar,
                         QStringLiteral("a tabela ") + c->tabela +
                             QStringLiteral(" não existe na origem; apagá-la perde seus dados"),
                         QStringLiteral("DROP TABLE ") + n);
            } else if (tipo == QLatin1String("COLUMN")) {
                // The column goes with its table. A separate drop would only repeat the loss
                // already announced for the table.
                if (tabelasRemovidas.contains(c->tabela)) continue;
                const QString t = QStringLiteral("ALTER TABLE ") + ib::quoteIdentifier(c->tabela) +
                                  QStringLiteral(" DROP ") + ib::quoteIdentifier(c->coluna);
                if (c->calculada)
                    finais_.push_back(comando(t));
                else
                    perigoso(finais_, opcoes_.apagar,
                             QStringLiteral("a coluna ") + c->tabela + QLatin1Char('.') +
                                 c->coluna +
                                 QStringLiteral(" não existe na origem; apagá-la perde seus dados"),
                             t);
            } else if (tipo == QLatin1String("SEQUENCE")) {
                perigoso(finais_, opcoes_.apagar,
                         QStringLiteral("a sequence ") + n +
                             QStringLiteral(" não existe na origem; apagá-la perde seu valor"),
                         QStringLiteral("DROP SEQUENCE ") + n);
            } else if (tipo == QLatin1String("CONSTRAINT") || tipo == QLatin1String("CHECK")) {
                // Left to the table's own drop. While that drop is only commented out, the table
                // keeps its constraints as well.
                if (tabelasRemovidas.contains(c->tabela)) continue;
                saida_.push_back(
                    comando(QStringLiteral("ALTER TABLE ") + ib::quoteIdentifier(c->tabela) +
                            QStringLiteral(" DROP CONSTRAINT ") + ib::quoteIdentifier(c->coluna)));
            } else if (tipo == QLatin1String("GRANT")) {
                // A grant is not dropped by name: its entry carries the statement that undoes it.
                saida_.push_back(comando(c->desfazer));
            } else if (tipo == QLatin1String("COMMENT")) {
                const QString sobre = nomeDe(k);
                // A description is cleared only if what it describes stays. After the object
                // itself was dropped, COMMENT ON would fail for lack of it.
                if (!comentavel(sobre)) continue;
                saida_.push_back(
                    comando(QStringLiteral("COMMENT ON ") + sobre + QStringLiteral(" IS NULL")));
            } else if (tipo == QLatin1String("COMPUTED")) {
                continue;  // the column's own entry says what becomes of it
            } else if (tipo == QLatin1String("CHARACTER SET")) {
                continue;
            } else if (tipo == QLatin1String("FUNCTION") &&
                       c->texto.startsWith(QLatin1String("DECLARE EXTERNAL"))) {
                // Functions declared from an external library have a DROP form of their own; the
                // general DROP FUNCTION further down is for the others.
                saida_.push_back(comando(QStringLiteral("DROP EXTERNAL FUNCTION ") + n));
            } else if (tipo == QLatin1String("PACKAGE") && o_.tem(k) == false) {
                saida_.push_back(comando(QStringLiteral("DROP PACKAGE ") + n));
            } else if (tipo == QLatin1String("PACKAGE BODY")) {
                if (!d_.tem(QStringLiteral("PACKAGE ") + n) ||
                    !o_.tem(QStringLiteral("PACKAGE ") + n))
                    continue;  // goes with its package
                saida_.push_back(comando(QStringLiteral("DROP PACKAGE BODY ") + n));
            } else if (!tipo.isEmpty()) {
                if (tipo == QLatin1String("INDEX") && tabelasRemovidas.contains(c->tabela))
                    continue;
                saida_.push_back(comando(QStringLiteral("DROP ") + tipo + QLatin1Char(' ') + n));
            }
        }
    }

    // The object of a COMMENT ON still exists in the source.
    bool comentavel(const QString& sobre) const {
        const QString tipo = tipoDe(sobre);
        if (sobre == QLatin1String("DATABASE")) return true;
        // Here the key and the COMMENT syntax differ: the index knows the function as "FUNCTION
        // F", while the comment says "EXTERNAL FUNCTION F". The prefix is 18 characters long,
        // space included.
        if (sobre.startsWith(QLatin1String("EXTERNAL FUNCTION ")))
            return o_.tem(QStringLiteral("FUNCTION ") + sobre.mid(18));
        if (sobre.startsWith(QLatin1String("PARAMETER ")) || tipo == QLatin1String("COLUMN")) {
            // The routine's or the relation's: "P.X" by its last dot outside quotes.
            const QString n = sobre.mid(sobre.indexOf(QLatin1Char(' ')) + 1);
            if (tipo == QLatin1String("COLUMN") && o_.tem(sobre)) return true;
            // Columns of views and parameters of procedures may have no entry of their own, so
            // their owner is sought instead: for "PARAMETER P.X" the name is "P.X", which starts
            // with "P." when procedure P is in the source. The dot in the comparison keeps a
            // procedure PX from matching P.
            for (const QString& k : o_.ordem)
                if (n.startsWith(nomeDe(k) + QLatin1Char('.')) &&
                    (tipoDe(k) == QLatin1String("PROCEDURE") || tipoDe(k) == QLatin1String("VIEW")))
                    return true;
            return false;
        }
        return o_.tem(sobre);
    }

    // Handles one column of the source, `c`, against the target's `a`. A new one is added; a type
    // that always fits is altered in place and goes on to the default and NOT NULL checks; any
    // other change of type is done by copying and returns early, having set those itself.
    void coluna(const Comando& c) {
        const QString tabela = QStringLiteral("ALTER TABLE ") + ib::quoteIdentifier(c.tabela);
        const QString nome = ib::quoteIdentifier(c.coluna);
        // If the table is new to the target as well, nothing is done here, because novoOuMudado()
        // issues the table's own statement.
        if (!d_.tem(c.objeto) || recriadas_.contains(c.objeto)) {
            // A new column of a table the target already has.
            if (!d_.tem(QStringLiteral("TABLE ") + ib::quoteIdentifier(c.tabela))) return;
            QString linha = c.texto;
            if (c.notNull && !c.calculada && c.padrao.isEmpty())
                saida_.push_back(aviso(QStringLiteral("a coluna nova ") + c.coluna +
                                       QStringLiteral(" é NOT NULL sem DEFAULT: uma tabela com "
                                                      "linhas a recusa")));
            saida_.push_back(comando(tabela + QStringLiteral(" ADD ") + linha));
            return;
        }
        const Comando& a = *d_.primeiro(c.objeto);
        if (a.texto == c.texto || c.calculada) return;  // a computed one: its COMPUTED entry
        if (a.tipo != c.tipo || a.dominio != c.dominio) {
            // A column based on a domain is retyped to the domain's name, so that it stays tied to
            // it instead of receiving a copy of the domain's type.
            const QString para = c.dominio.isEmpty() ? c.tipo : ib::quoteIdentifier(c.dominio);
            // Equal types with different domains also take this way: INTEGER under one domain to
            // INTEGER under another changes no stored value.
            if (cabeSempre(a.tipo, c.tipo) || a.tipo == c.tipo) {
                saida_.push_back(comando(tabela + QStringLiteral(" ALTER ") + nome +
                                         QStringLiteral(" TYPE ") + para));
            } else {
                // Firebird changes a type in place only when every value fits:
                // the values go to a new column of the new type, which takes the
                // old one's name and place. Every value is tried against the new
                // type at the very start of the script, so that one that does not
                // fit stops it before anything is changed. What reads the old
                // column keeps Firebird from dropping it: it is dropped before the
                // copy and made again from the source's definition afterwards.
                saida_.push_back(aviso(
                    QStringLiteral("a coluna ") + c.tabela + QLatin1Char('.') + c.coluna +
                    QStringLiteral(" passa de ") + a.tipo + QStringLiteral(" para ") + c.tipo +
                    QStringLiteral(": nem todo valor guardado pode caber; os "
                                   "valores são copiados para uma coluna nova")));
                // Reading each row into a variable of the new type makes the engine convert every
                // value and raise an error at the first that does not fit. The block writes
                // nothing. It goes to verificacoes_, which fazer() puts ahead of everything else.
                verificacoes_.push_back(comando(QStringLiteral("EXECUTE BLOCK AS\nDECLARE V ") +
                                                    (c.tipo.isEmpty() ? para : c.tipo) +
                                                    QStringLiteral(";\nBEGIN\n  FOR SELECT ") +
                                                    nome + QStringLiteral(" FROM ") +
                                                    ib::quoteIdentifier(c.tabela) +
                                                    QStringLiteral(" INTO :V DO BEGIN END\nEND"),
                                                true));
                // Must be asked before the drops below, since derrubar() marks the keys and marked
                // ones are no longer listed.
                const QStringList dependentes = dependentesDe(c.tabela, c.coluna);
                // The 5 characters of the prefix plus at most 26 of the column's name make 31, the
                // traditional limit of a Firebird identifier. Only the temporary name is cut; the
                // column gets its full name back by the rename.
                const QString nova =
                    ib::quoteIdentifier(QStringLiteral("NOVO$") + c.coluna.left(26));
                saida_.push_back(comando(
                    tabela + QStringLiteral(" ADD ") + nova + QLatin1Char(' ') + para +
                    (c.padrao.isEmpty() || !c.dominio.isEmpty() ? QString()
                                                                : QLatin1Char(' ') + c.padrao)));
                if (!dependentes.isEmpty())
                    saida_.push_back(aviso(QStringLiteral("antes da cópia caem, e depois são "
                                                          "refeitos como na origem: ") +
                                           dependentes.join(QStringLiteral(", "))));
                for (const QString& k : dependentes) derrubar(k);
                saida_.push_back(comando(QStringLiteral("UPDATE ") + ib::quoteIdentifier(c.tabela) +
                                         QStringLiteral(" SET ") + nova + QStringLiteral(" = ") +
                                         nome));
                // The copied values are made permanent before the column they came from is
                // dropped.
                saida_.push_back(comando(QStringLiteral("COMMIT WORK")));
                saida_.push_back(comando(tabela + QStringLiteral(" DROP ") + nome));
                saida_.push_back(comando(tabela + QStringLiteral(" ALTER ") + nova +
                                         QStringLiteral(" TO ") + nome));
                // A column added by ALTER TABLE lands at the end of the table, so it is moved to
                // the place it has in the source.
                saida_.push_back(comando(tabela + QStringLiteral(" ALTER ") + nome +
                                         QStringLiteral(" POSITION ") +
                                         QString::number(c.posicao)));
                // Set only after the copy: when the column was added, the existing rows had no
                // value in it yet.
                if (c.notNull)
                    saida_.push_back(comando(tabela + QStringLiteral(" ALTER ") + nome +
                                             QStringLiteral(" SET NOT NULL")));
                // Those the walk has already passed are made again here; the
                // others when it comes to them, in the source's order.
                if (!dependentes.isEmpty())
                    saida_.push_back(comando(QStringLiteral("COMMIT WORK")));
                // Runs again through novoOuMudado(), which sees the keys in derrubados_ and issues
                // their text whole. Columns are never in that set, so the recursion goes no
                // deeper. refeitosDep_ keeps an object from being made again here when a later
                // column of the walk is copied too.
                for (const QString& k : o_.ordem)
                    if (vistos_.contains(k) && derrubados_.contains(k) && !refeitosDep_.contains(k))
                        for (const Comando* x : o_.objetos.value(k).comandos) novoOuMudado(*x);
                return;
            }
        }
        // padrao holds the whole clause, so "DEFAULT 0" gives "ALTER TABLE T ALTER C SET DEFAULT
        // 0", and an empty one means that the default is to go. A GENERATED clause is no default
        // and cannot be put on with SET.
        if (a.padrao != c.padrao && !c.padrao.startsWith(QLatin1String("GENERATED"))) {
            saida_.push_back(comando(tabela + QStringLiteral(" ALTER ") + nome +
                                     (c.padrao.isEmpty() ? QStringLiteral(" DROP DEFAULT")
                                                         : QStringLiteral(" SET ") + c.padrao)));
        }
        if (a.notNull != c.notNull) {
            if (c.notNull)
                saida_.push_back(aviso(QStringLiteral("a coluna ") + c.tabela + QLatin1Char('.') +
                                       c.coluna +
                                       QStringLiteral(" passa a NOT NULL: um valor nulo guardado "
                                                      "a recusa")));
            saida_.push_back(
                comando(tabela + QStringLiteral(" ALTER ") + nome +
                        QLatin1String(c.notNull ? " SET NOT NULL" : " DROP NOT NULL")));
        }
    }

    // Whether `texto` names `nome` as an identifier, quoted or not.
    static bool menciona(const QString& texto, const QString& nome) {
        // `nome` comes without quotes. If quoteIdentifier() has to quote it, only the exact quoted
        // form counts. Otherwise COD is found in "cod = 1" in any case, but not in COD_CLI or
        // COD$1, because letters, digits, _ and $ on either side belong to a longer name.
        const QString q = ib::quoteIdentifier(nome);
        if (q.startsWith(QLatin1Char('"'))) return texto.contains(q);
        const QRegularExpression r(QStringLiteral("(?<![\\w$\"])") +
                                       QRegularExpression::escape(nome) +
                                       QStringLiteral("(?![\\w$])"),
                                   QRegularExpression::CaseInsensitiveOption);
        return texto.contains(r) || texto.contains(QLatin1Char('"') + nome + QLatin1Char('"'));
    }

    // The kinds that derrubar() can take away and novoOuMudado() can make again. Adding one here
    // means teaching both of them about it.
    static bool derrubavel(const QString& tipo) {
        return tipo == QLatin1String("INDEX") || tipo == QLatin1String("CONSTRAINT") ||
               tipo == QLatin1String("CHECK") || tipo == QLatin1String("VIEW") ||
               tipo == QLatin1String("TRIGGER") || tipo == QLatin1String("PROCEDURE") ||
               tipo == QLatin1String("FUNCTION");
    }

    // The target's objects that read `tabela`.`coluna` (and the table's
    // triggers, which the copy would fire), and those that read a
    // view among them, which the source also has and which are not dropped
    // already; in the target's order reversed, so that each goes before what
    // it reads. Text is matched loosely: one dropped too many is made again
    // all the same.
    QStringList dependentesDe(const QString& tabela, const QString& coluna) {
        // achados holds all that was found, in no order; lidos is the queue of views and routines
        // whose own readers are still to be looked for.
        QSet<QString> achados;
        QStringList lidos;
        const auto texto = [&](const QString& k) {
            return d_.objetos.value(k).textos.join(QLatin1Char('\n'));
        };
        for (const QString& k : d_.ordem) {
            const QString tipo = tipoDe(k);
            // What the source lacks has already been dealt with by removidos(), and nothing could
            // make it again afterwards.
            if (!derrubavel(tipo) || !o_.tem(k)) continue;
            const Comando* c = d_.primeiro(k);
            // An external declaration has no body that could read a column.
            if (c->texto.startsWith(QLatin1String("DECLARE EXTERNAL"))) continue;
            const QString t = texto(k);
            // A trigger of the table would fire on the copy and change its rows.
            if ((c->tabela == tabela || menciona(t, tabela)) &&
                (menciona(t, coluna) || tipo == QLatin1String("TRIGGER"))) {
                achados << k;
                if (tipo == QLatin1String("VIEW") || tipo == QLatin1String("PROCEDURE") ||
                    tipo == QLatin1String("FUNCTION"))
                    lidos << k;
            }
        }
        // What reads a dropped view goes too; a routine is only emptied, which
        // Firebird refuses while a view reads it: that view goes as well.
        for (qsizetype i = 0; i < lidos.size(); ++i) {
            const bool rotina = lidos[i].startsWith(QLatin1String("PROCEDURE ")) ||
                                lidos[i].startsWith(QLatin1String("FUNCTION "));
            for (const QString& k : d_.ordem) {
                const QString tipo = tipoDe(k);
                if (achados.contains(k) || !derrubavel(tipo) || !o_.tem(k) ||
                    (rotina && tipo != QLatin1String("VIEW")) ||
                    !menciona(texto(k), nomeDe(lidos[i]).remove(QLatin1Char('"'))))
                    continue;
                achados << k;
                if (tipo == QLatin1String("VIEW") || tipo == QLatin1String("PROCEDURE") ||
                    tipo == QLatin1String("FUNCTION"))
                    lidos << k;
            }
        }
        QStringList saida;
        for (qsizetype i = d_.ordem.size() - 1; i >= 0; --i) {
            const QString& k = d_.ordem[i];
            const QString tipo = tipoDe(k);
            // Changed constraints and indexes were dropped by removidos() at the start of the
            // script; a second DROP would fail.
            const bool jaCaiu =
                mudou(k) && (tipo == QLatin1String("CONSTRAINT") ||
                             tipo == QLatin1String("CHECK") || tipo == QLatin1String("INDEX"));
            if (achados.contains(k) && !jaCaiu && !derrubados_.contains(k)) saida << k;
        }
        return saida;
    }

    // Drops one of the target's objects so that it can be made again; a
    // routine, which others may call, is only emptied, keeping its parameters.
    void derrubar(const QString& k) {
        derrubados_ << k;
        const QString tipo = tipoDe(k);
        const Comando* c = d_.primeiro(k);
        if (tipo == QLatin1String("PROCEDURE") || tipo == QLatin1String("FUNCTION")) {
            // The first statement of a routine is its empty declaration. Turned from CREATE into
            // ALTER, it replaces the body with nothing, so the routine no longer reads the column
            // while its callers still find it.
            saida_.push_back(comando(
                trocarInicio(c->texto, QStringLiteral("CREATE "), QStringLiteral("ALTER ")), true));
        } else if (tipo == QLatin1String("CONSTRAINT") || tipo == QLatin1String("CHECK")) {
            saida_.push_back(
                comando(QStringLiteral("ALTER TABLE ") + ib::quoteIdentifier(c->tabela) +
                        QStringLiteral(" DROP CONSTRAINT ") + ib::quoteIdentifier(c->coluna)));
        } else {
            saida_.push_back(
                comando(QStringLiteral("DROP ") + tipo + QLatin1Char(' ') + nomeDe(k)));
        }
    }

    // A grant or a description that went with a dropped view, trigger or index.
    bool perdidoComDerrubado(const QString& k, const QString& texto) const {
        const QString tipo = tipoDe(k);
        if (tipo != QLatin1String("GRANT") && tipo != QLatin1String("COMMENT")) return false;
        for (const QString& d : derrubados_) {
            const QString t = tipoDe(d);
            if (t == QLatin1String("VIEW") || t == QLatin1String("TRIGGER") ||
                t == QLatin1String("INDEX"))
                if (menciona(texto, nomeDe(d).remove(QLatin1Char('"')))) return true;
        }
        return false;
    }

    // Alters a domain piece by piece: type, default, NOT NULL, check. In a domain's entry the
    // field `dominio` holds its CHECK clause, not the name of another domain.
    void dominio(const Comando& c) {
        const Comando& a = *d_.primeiro(c.objeto);
        const QString n = nomeDe(c.objeto);
        const QString alterar = QStringLiteral("ALTER DOMAIN ") + n;
        if (a.tipo != c.tipo) {
            if (!cabeSempre(a.tipo, c.tipo))
                saida_.push_back(aviso(QStringLiteral("o domínio ") + n +
                                       QStringLiteral(" muda de tipo: nem todo valor guardado "
                                                      "pode caber")));
            saida_.push_back(comando(alterar + QStringLiteral(" TYPE ") + c.tipo));
        }
        if (a.padrao != c.padrao)
            saida_.push_back(
                comando(alterar + (c.padrao.isEmpty() ? QStringLiteral(" DROP DEFAULT")
                                                      : QStringLiteral(" SET ") + c.padrao)));
        if (a.notNull != c.notNull)
            saida_.push_back(
                comando(alterar + QLatin1String(c.notNull ? " SET NOT NULL" : " DROP NOT NULL")));
        if (a.dominio != c.dominio) {
            // A Firebird domain has one CHECK at most, so the old one has to go before the new one
            // can be added.
            if (!a.dominio.isEmpty())
                saida_.push_back(comando(alterar + QStringLiteral(" DROP CONSTRAINT")));
            if (!c.dominio.isEmpty())
                saida_.push_back(comando(alterar + QStringLiteral(" ADD ") + c.dominio));
        }
    }

    // Takes one statement of the source and decides what the target needs for it. An object with
    // several statements comes here once for each, and `c` must be the element of the source's own
    // list, because its address tells whether it is the object's last one.
    void novoOuMudado(const Comando& c) {
        const QString& k = c.objeto;
        const QString tipo = tipoDe(k);
        if (tipo == QLatin1String("COLUMN")) {
            coluna(c);
            return;
        }
        // Noted before any of the exits below, so that a later column copy that drops this object
        // knows that the walk has passed it and will not come back.
        vistos_ << k;
        if (derrubados_.contains(k)) {
            // Dropped for a column's copy: made again whole, a routine's body only.
            const Objeto& fonte = o_.objetos.value(k);
            if ((tipo == QLatin1String("PROCEDURE") || tipo == QLatin1String("FUNCTION")) &&
                &c != fonte.comandos.back())
                return;
            // Marked at the last statement only, so an object made of several counts as remade
            // when it is complete.
            if (&c == fonte.comandos.back()) refeitosDep_ << k;
            saida_.push_back(comando(c.texto, c.psql));
            return;
        }
        // Unchanged grants and descriptions would normally be skipped, but they vanished with the
        // dropped object and are issued again. New or changed ones go on to the branches below.
        if (!derrubados_.isEmpty() && !mudou(k) && perdidoComDerrubado(k, c.texto)) {
            saida_.push_back(comando(c.texto, c.psql));
            return;
        }
        const bool novo = !d_.tem(k);
        // Same test as in removidos(), which issued the DROP; here the other half follows, the
        // source's statement. The two conditions must stay alike, or an object is dropped and not
        // made again, or made twice.
        const bool refazer = !novo && mudou(k) &&
                             (tipo == QLatin1String("CONSTRAINT") ||
                              tipo == QLatin1String("CHECK") || tipo == QLatin1String("INDEX"));
        if (!novo && !refazer && !mudou(k)) {
            // A package whose header is made again loses its body.
            if (tipo == QLatin1String("PACKAGE BODY") &&
                refeitos_.contains(QStringLiteral("PACKAGE ") + nomeDe(k)))
                saida_.push_back(comando(c.texto, c.psql));
            return;
        }
        if (novo || refazer) {
            if (tipo == QLatin1String("TABLE") || tipo == QLatin1String("COMPUTED") || novo ||
                refazer)
                saida_.push_back(comando(c.texto, c.psql));
            return;
        }
        // Changed, and Firebird can alter it in place.
        const Objeto& fonte = o_.objetos.value(k);
        const bool ultimo = &c == fonte.comandos.back();
        if (tipo == QLatin1String("TABLE")) return;  // its columns say what changed
        // From here on the object exists on both sides with different texts. Where Firebird has a
        // form that replaces in place, it is used instead of a DROP, which would be refused while
        // other objects depend on it.
        if (tipo == QLatin1String("DOMAIN")) {
            dominio(c);
        } else if (tipo == QLatin1String("VIEW")) {
            saida_.push_back(comando(trocarInicio(c.texto, QStringLiteral("CREATE VIEW "),
                                                  QStringLiteral("CREATE OR ALTER VIEW "))));
        } else if (tipo == QLatin1String("PROCEDURE") || tipo == QLatin1String("FUNCTION")) {
            // The body, not the empty declaration that comes first.
            if (!ultimo) return;
            // An external declaration is replaced by dropping it and declaring it again.
            if (c.texto.startsWith(QLatin1String("DECLARE EXTERNAL"))) {
                saida_.push_back(comando(QStringLiteral("DROP EXTERNAL FUNCTION ") + nomeDe(k)));
                saida_.push_back(comando(c.texto));
                return;
            }
            saida_.push_back(comando(c.texto, c.psql));
        } else if (tipo == QLatin1String("TRIGGER")) {
            saida_.push_back(comando(trocarInicio(c.texto, QStringLiteral("CREATE TRIGGER "),
                                                  QStringLiteral("CREATE OR ALTER TRIGGER ")),
                                     true));
        } else if (tipo == QLatin1String("PACKAGE")) {
            // Remembered for the package's body, which comes later in the walk and must be issued
            // again even when its own text is the same.
            refeitos_ << k;
            saida_.push_back(comando(trocarInicio(c.texto, QStringLiteral("CREATE PACKAGE "),
                                                  QStringLiteral("CREATE OR ALTER PACKAGE ")),
                                     true));
        } else if (tipo == QLatin1String("PACKAGE BODY")) {
            // RECREATE drops an existing body and creates the new one in a single statement, and
            // also works if altering the header has left none.
            saida_.push_back(comando(trocarInicio(c.texto, QStringLiteral("CREATE PACKAGE BODY "),
                                                  QStringLiteral("RECREATE PACKAGE BODY ")),
                                     true));
        } else if (tipo == QLatin1String("EXCEPTION")) {
            saida_.push_back(comando(trocarInicio(c.texto, QStringLiteral("CREATE EXCEPTION "),
                                                  QStringLiteral("CREATE OR ALTER EXCEPTION "))));
        } else if (tipo == QLatin1String("SEQUENCE")) {
            // Only the step is carried over, as the current value is data. "INCREMENT BY -5" gives
            // -5; with no such clause the step is 1, the SQL default, which also resets a target
            // that had another one.
            static const QRegularExpression passo(QStringLiteral(" INCREMENT BY (-?\\d+)"));
            const auto m = passo.match(c.texto);
            saida_.push_back(comando(QStringLiteral("ALTER SEQUENCE ") + nomeDe(k) +
                                     QStringLiteral(" INCREMENT BY ") +
                                     (m.hasMatch() ? m.captured(1) : QStringLiteral("1"))));
        } else if (tipo == QLatin1String("COMMENT") || tipo == QLatin1String("CHARACTER SET") ||
                   tipo == QLatin1String("COMPUTED")) {
            // These statements set a property of something that exists, so running the source's
            // text again simply overwrites the old setting.
            saida_.push_back(comando(c.texto));
        } else if (tipo == QLatin1String("COLLATION") || tipo == QLatin1String("FILTER")) {
            // Neither kind has an ALTER that takes a new definition, so it is dropped and created
            // at once, in the source's place in the order.
            saida_.push_back(
                comando(QStringLiteral("DROP ") + tipo + QLatin1Char(' ') + nomeDe(k)));
            saida_.push_back(comando(c.texto));
        }
    }

    const EsquemaBanco& origem_;
    // o_ indexes the source and d_ the target. Both point into the schemas given to the
    // constructor.
    const Indice o_, d_;
    const OpcoesComparacao& opcoes_;
    // Keys, by what was done: refeitos_ has package headers altered, recriadas_ columns switched
    // between stored and computed, derrubados_ objects dropped or emptied for a column copy,
    // vistos_ non-column objects the walk has reached, and refeitosDep_ those of derrubados_
    // already made again.
    QSet<QString> refeitos_, recriadas_, derrubados_, vistos_, refeitosDep_;
    // The final order is verificacoes_, saida_, finais_. A statement's place in the script is
    // chosen by the list it is pushed to.
    std::vector<Comando> saida_, finais_, verificacoes_;
};

}  // namespace

std::vector<ComandoEsquema> ComandosComparacao(const EsquemaBanco& origem,
                                               const EsquemaBanco& destino,
                                               const OpcoesComparacao& opcoes) {
    return Comparacao(origem, destino, opcoes).fazer();
}

// The comparison as text. Schemas without differences give an empty string, with no header either,
// so a caller can test for that.
QString ScriptComparacao(const EsquemaBanco& origem, const EsquemaBanco& destino,
                         const OpcoesComparacao& opcoes, FormaScript forma) {
    const std::vector<ComandoEsquema> comandos = ComandosComparacao(origem, destino, opcoes);
    if (comandos.empty()) return {};
    OpcoesScript o;
    o.forma = forma;
    // The target's dialect: the statements run there.
    EsquemaBanco cabecalho;
    // Only the dialect is filled in: TextoScript() gets the statements separately, and the rest of
    // this schema stays at its defaults.
    cabecalho.dialeto = destino.dialeto;
    return TextoScript(cabecalho, comandos, o);
}
