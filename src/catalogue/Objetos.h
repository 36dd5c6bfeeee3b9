#pragma once
// The one place where the program reads the catalogue. List operations fill a
// query that the caller owns and reads by fixed column names; value operations
// answer with a text, a number, a flag or a date-time. Nothing is cached.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "ib/Database.h"
#include "ib/Query.h"

// Catalogue names are CHAR(31) in UNICODE_FSS, padded with blanks to 31 bytes
// (not characters): a name with accents padded by characters finds nothing.
// The name cut to 31 bytes (never inside a character), then blanks to 31 bytes.
QString CompletarNome31(const QString& nome);
// The name followed by blanks up to 30 bytes; a longer name is left as it is.
QString CompletarNome30(const QString& nome);
// One exact name as a LIKE pattern (ESCAPE '\'): padded like CompletarNome31,
// with "_", "%" and "\" taken literally.
QString PadraoExato(const QString& nome);
// A text as an SQL string literal: single quotes, inner quotes doubled.
QString LiteralSQL(const QString& texto);

// The event of a trigger type: 1 to 6 give the six classic texts; the
// multi-action, database and DDL types of newer servers give the server's own
// words ("BEFORE INSERT OR UPDATE", "ON CONNECT", ...); anything else "".
QString EventosTrigger(qint64 tipo);

// The nullability suffix of a column line, by whether the column is required.
inline const QString& SufixoNulo(bool obrigatorio) {
    static const QString textos[2] = {QStringLiteral(","), QStringLiteral(" NOT NULL,")};
    return textos[obrigatorio ? 1 : 0];
}

// One column as a definition script writes it.
struct ColunaTabela {
    QString nome;              // trimmed
    QString tipo;              // TipoCampo's text, with its leading blank
    bool obrigatorio = false;  // refuses nulls, as the table describes itself
};

// The CREATE TABLE statement of `tabela` (trimmed) up to its columns: the line
// "CREATE TABLE name (" ("CREATE GLOBAL TEMPORARY TABLE name (" when
// `temporaria`), then per column 13 blanks, the name, the type and the
// nullability suffix. Each column line still ends with its comma.
QStringList LinhasColunas(const QString& tabela, const std::vector<ColunaTabela>& colunas,
                          bool temporaria = false);
// The statement closed: the last column's comma goes and `fim` is the last line.
QStringList FecharCreateTable(const QStringList& linhas, const QString& fim);

// The tree picture of a type text (TipoCampo), by the two chains of substring tests.
int ImagemDoTipo(const QString& tipo);

// The system index of `tabela` whose segments are exactly `campos`; throws
// "Indice não encontrado" when there is none.
QString IndicePorCampos(ib::Database* conexao, ib::Transaction* transacao,
                        const QStringList& campos, const QString& tabela);

class TObjetos {
public:
    TObjetos(ib::Database* conexao, ib::Transaction* transacao);
    ~TObjetos();
    TObjetos(const TObjetos&) = delete;
    TObjetos& operator=(const TObjetos&) = delete;

    ib::Database* conexao() const { return conexao_; }
    ib::Transaction* transacao() const { return transacao_; }

    // List operations: the caller's query is left open on its first row.
    void ListaTabelas(ib::Query& q);                            // NOME_TABELA
    void ListaTabelasSistema(ib::Query& q);                     // NOME_TABELA
    void ListaViews(ib::Query& q);                              // NOME_VIEW
    void ListaProcedures(ib::Query& q, const QString& filtro);  // NOME_PROCEDURE, CORPO_PROCEDURE
    void ParametrosEntrada(ib::Query& q, const QString& procedure);  // NOME_PARAMETRO
    void ParametrosSaida(ib::Query& q, const QString& procedure);    // NOME_PARAMETRO
    void ListaGenerators(ib::Query& q);                              // NOME_GENERATOR
    // NOME_TRIGGER, FLAG_ATIVA, NOME_TABELA, POSICAO, FONTE, EVENTO. All tables'
    // triggers also bring the database and DDL triggers, whose NOME_TABELA is null.
    void ListaTriggers(ib::Query& q, const QString& tabela);
    // NOME_INDICE, NOME_TABELA, FLAG_UNICO, and what the index is: FLAG_DESCENDENTE,
    // FLAG_INATIVO, FLAG_SISTEMA, INDICE_REFERENCIADO, NOME_CONSTRAINT,
    // TIPO_CONSTRAINT, EXPRESSAO
    void ListaIndices(ib::Query& q, const QString& tabela);
    // The table's CHECK constraints, once each (not their two triggers):
    // NOME_CONSTRAINT, FONTE ("CHECK (...)")
    void ListaChecks(ib::Query& q, const QString& tabela);
    void ListaUsuarios(ib::Query& q);                              // NOME_USUARIO
    void CamposTabela(ib::Query& q, const QString& tabela);        // ID_CAMPO, NOME_CAMPO
    void SegmentosIndice(ib::Query& q, const QString& indice);     // POSICAO, NOME_CAMPO
    void ListaChavePrimaria(ib::Query& q, const QString& tabela);  // NOME_TABELA, NOME_CAMPO

    // Value operations.
    QString CamposIndice(const QString& indice);
    QStringList ListaCamposIndice(const QString& indice);  // the same, one name per entry
    QString CamposChavePrimaria(const QString& tabela);
    bool CampoNaChavePrimaria(const QString& campo, const QString& tabela);
    QString TabelaReferenciada(const QString& indice);
    QString TabelaDoIndice(const QString& indice);
    QString FonteTrigger(const QString& trigger, const QString& tabela);
    // A trigger's whole CREATE TRIGGER statement as Firebird writes it, its
    // real state included, ending with a line "@"; empty for no such trigger.
    QStringList ScriptTrigger(const QString& trigger);
    // "ON COMMIT PRESERVE ROWS" or "ON COMMIT DELETE ROWS" for a global
    // temporary table; empty for any other table.
    QString ClausulaTemporaria(const QString& tabela);
    QString TipoCampo(const QString& campo, const QString& tabela);
    int ImagemTipoCampo(const QString& campo, const QString& tabela);
    QDateTime LerHoraServidor();
    QString DescreverConstraint(const QString& nome);
    // The columns of `tabela` in field-id order, appended to `colunas` as they
    // are read (a failure leaves those read so far).
    void ColunasTabela(const QString& tabela, std::vector<ColunaTabela>& colunas);
    // The CREATE TABLE statement ending with the line " ); " (no "@"); always an
    // ordinary table, so that rows copied into it outlive the commit.
    QStringList ScriptCreateTable(const QString& tabela);
    void ProcurarEmTriggers(const QString& palavra);
    // The referential actions of a foreign key: " ON UPDATE CASCADE", " ON DELETE
    // SET NULL", ...; empty for the default (no action).
    QString RegrasChaveEstrangeira(const QString& constraint);

    // The domain lookup of the last TipoCampo call.
    ib::Query& consultaDominio() { return *dominio_; }

    // The text ProcurarEmTriggers hands to the execution engine.
    static QString TextoProcurarEmTriggers(const QString& palavra);

private:
    struct Tipo {
        QString declarado;  // what a script writes
        QString guardado;   // the stored type, also of a computed column
    };
    Tipo tipoDoCampo(const QString& campo, const QString& tabela);
    // An array domain's bounds: "[5]", "[0:3, 2]".
    QString limitesDoArray(const QString& dominio);
    // Puts the query on this object's connection and transaction with the text;
    // an unchanged text keeps the prepared statement.
    void preparar(ib::Query& q, const QString& texto);
    ib::Query& propria(int qual);

    ib::Database* conexao_;
    ib::Transaction* transacao_;
    std::unique_ptr<ib::Query> dominio_;
    std::array<std::unique_ptr<ib::Query>, 15> proprias_;
};
