// The schema compare proven by applying it: for pairs made by changing a copy
// of a database, the statements written for the unchanged copy, run there by
// isql, leave it with the changed one's definition (isql's extracts equal as
// sets of statements); what would lose data is held back unless asked for,
// and the data stays; a database compared with itself gives nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <algorithm>

#include "catalogue/ComparaEsquema.h"
#include "catalogue/Extracao.h"
#include "ib/Database.h"
#include "ib/Query.h"
#include "support/TestDatabases.h"

namespace {

// isql-fb on `banco` with `texto` on its standard input: its exit code and
// what it wrote.
std::pair<int, QString> isql(const QString& banco, const QByteArray& texto) {
    QProcess p;
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"),
                                        QStringLiteral("-user"), QStringLiteral("SYSDBA"), banco});
    p.write(texto);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput())};
}

QString diff(const QString& origem, const QString& destino, const QStringList& extras = {}) {
    QProcess p;
    p.start(QStringLiteral(VANDREL_SCRIPT_EXE),
            QStringList{QStringLiteral("--diff"), origem, destino, QStringLiteral("--isql"),
                        QStringLiteral("--user"), QStringLiteral("SYSDBA"),
                        QStringLiteral("--password"), QStringLiteral("masterkey")} +
                extras);
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What one extract has and the other does not, both ways.
QStringList diferencas(const QString& a, const QString& b) {
    QStringList x = extracao(a), y = extracao(b), d;
    x.sort();
    y.sort();
    QStringList soA, soB;
    std::set_difference(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(soA));
    std::set_difference(y.begin(), y.end(), x.begin(), x.end(), std::back_inserter(soB));
    for (const QString& c : soA)
        if (!c.startsWith(QLatin1String("/* CREATE DATABASE '"))) d << QStringLiteral("< ") + c;
    for (const QString& c : soB)
        if (!c.startsWith(QLatin1String("/* CREATE DATABASE '"))) d << QStringLiteral("> ") + c;
    return d;
}

const char* const kBase = R"(
CREATE DOMAIN D_SIGLA AS CHAR(2) DEFAULT 'SP';
CREATE SEQUENCE G_CLI;
CREATE TABLE CLIENTE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), LIMITE NUMERIC(9,2)
  DEFAULT 10, IDADE INTEGER, VELHA VARCHAR(10), UF D_SIGLA,
  CONSTRAINT CK_LIMITE CHECK (LIMITE >= 0));
CREATE INDEX IX_NOME ON CLIENTE (NOME);
CREATE TABLE ANTIGA (X INTEGER, Y VARCHAR(5));
CREATE TABLE FILHO (ID INTEGER, CLIENTE INTEGER REFERENCES CLIENTE (ID));
COMMIT;
INSERT INTO CLIENTE (ID, NOME, IDADE, VELHA) VALUES (1, 'Ana', 30, 'guarda');
INSERT INTO CLIENTE (ID, NOME, IDADE, VELHA) VALUES (2, 'José', 40, 'isto');
INSERT INTO ANTIGA VALUES (1, 'a');
INSERT INTO ANTIGA VALUES (2, 'b');
COMMIT;
SET TERM ^ ;
CREATE PROCEDURE P_TOTAL RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM CLIENTE INTO N;
  SUSPEND; END^
CREATE TRIGGER CLIENTE_BI FOR CLIENTE ACTIVE BEFORE INSERT AS BEGIN NEW.NOME = UPPER(NEW.NOME);
  END^
SET TERM ; ^
CREATE VIEW V_CLIENTE AS SELECT ID, NOME FROM CLIENTE;
CREATE VIEW V_TOTAL (N) AS SELECT N FROM P_TOTAL;
CREATE VIEW V_VELHA (ID, VELHA) AS SELECT ID, VELHA FROM CLIENTE;
CREATE ROLE CAIXA;
GRANT SELECT ON CLIENTE TO "Bruno d'Ávila";
GRANT CAIXA TO ANA WITH ADMIN OPTION;
COMMIT;
)";

const char* const kEstreitar =
    "ALTER TABLE CLIENTE ADD I2 SMALLINT; UPDATE CLIENTE SET I2 = IDADE; COMMIT; ALTER TABLE "
    "CLIENTE "
    "DROP IDADE; ALTER TABLE CLIENTE ALTER I2 TO IDADE; ALTER TABLE CLIENTE ALTER IDADE "
    "POSITION 4;";

struct Mudanca {
    const char* nome;
    const char* sql;
};

// Each change on its own, then all of them at once.
const Mudanca kMudancas[] = {
    {"column added", "ALTER TABLE CLIENTE ADD EMAIL VARCHAR(60) DEFAULT 'nenhum@x' NOT NULL;"},
    // The view that read it no longer does: altered before the column goes.
    {"column dropped",
     "CREATE OR ALTER VIEW V_VELHA (ID) AS SELECT ID FROM CLIENTE; ALTER TABLE CLIENTE DROP "
     "VELHA;"},
    {"column retyped", "ALTER TABLE CLIENTE ALTER NOME TYPE VARCHAR(50);"},
    // Firebird narrows no type in place: the column is made again.
    {"column narrowed", kEstreitar},
    {"default changed", "ALTER TABLE CLIENTE ALTER LIMITE SET DEFAULT 20;"},
    {"check changed",
     "ALTER TABLE CLIENTE DROP CONSTRAINT CK_LIMITE; ALTER TABLE CLIENTE ADD CONSTRAINT "
     "CK_LIMITE CHECK (LIMITE BETWEEN 0 AND 1000);"},
    {"index added and one dropped",
     "CREATE INDEX IX_LIMITE ON CLIENTE (LIMITE); DROP INDEX IX_NOME;"},
    {"procedure body changed",
     "SET TERM ^ ; ALTER PROCEDURE P_TOTAL RETURNS (N INTEGER) AS BEGIN N = -1; SUSPEND; END^ "
     "SET TERM ; ^"},
    {"view changed",
     "CREATE OR ALTER VIEW V_CLIENTE AS SELECT ID, NOME FROM CLIENTE WHERE ID > 0;"},
    {"trigger switched off", "ALTER TRIGGER CLIENTE_BI INACTIVE;"},
    {"grant given", "GRANT SELECT, UPDATE (NOME) ON CLIENTE TO ANA WITH GRANT OPTION;"},
    {"grants taken back",
     "REVOKE SELECT ON CLIENTE FROM \"Bruno d'Ávila\"; REVOKE CAIXA FROM ANA;"},
    {"table added",
     "CREATE TABLE \"Nova Ação\" (ID INTEGER NOT NULL PRIMARY KEY, PAI INTEGER REFERENCES "
     "CLIENTE (ID), T VARCHAR(10) DEFAULT 'não'); COMMENT ON TABLE \"Nova Ação\" IS 'nova';"},
    {"table dropped", "DROP TABLE ANTIGA;"},
    {"not null set", "ALTER TABLE CLIENTE ALTER NOME SET NOT NULL;"},
    {"sequence increment", "ALTER SEQUENCE G_CLI INCREMENT BY 5;"},
    {"domain default", "ALTER DOMAIN D_SIGLA SET DEFAULT 'RJ';"},
    {"comment", "COMMENT ON COLUMN CLIENTE.NOME IS 'Como se chama';"},
};

class ComparaEsquemaTest : public ::testing::Test {
protected:
    // The base, a copy of it changed by `sql` (the source) and another copy
    // left as it was (the target).
    void montar(const QString& sql) {
        base = pasta.file(QStringLiteral("base.fdb"));
        QFile::remove(base);
        const auto [r, saida] =
            isql(QString(),
                 (QStringLiteral("CREATE DATABASE '%1' DEFAULT CHARACTER SET UTF8;\n").arg(base) +
                  QString::fromUtf8(kBase))
                     .toUtf8());
        ASSERT_EQ(r, 0) << saida.toStdString();
        origem = pasta.file(QStringLiteral("origem.fdb"));
        destino = pasta.file(QStringLiteral("destino.fdb"));
        QFile::remove(origem);
        QFile::remove(destino);
        ASSERT_TRUE(QFile::copy(base, origem));
        ASSERT_TRUE(QFile::copy(base, destino));
        const auto [m, erro] = isql(origem, (sql + QStringLiteral("\nCOMMIT;\n")).toUtf8());
        ASSERT_EQ(m, 0) << erro.toStdString();
    }

    QString valor(const QString& banco, const QString& sql) {
        const auto [r, saida] = isql(banco, ("SET LIST ON;\n" + sql + ";\n").toUtf8());
        EXPECT_EQ(r, 0) << saida.toStdString();
        return saida.simplified();
    }

    testsupport::TempFolder pasta;
    QString base, origem, destino;
};

TEST_F(ComparaEsquemaTest, EachChangeAndAllOfThemAppliedMakeTheTargetEqual) {
    QString todas;
    for (const Mudanca& m : kMudancas) todas += QString::fromUtf8(m.sql) + QLatin1Char('\n');
    std::vector<std::pair<QString, QString>> casos;
    for (const Mudanca& m : kMudancas)
        casos.emplace_back(QString::fromLatin1(m.nome), QString::fromUtf8(m.sql));
    casos.emplace_back(QStringLiteral("all at once"), todas);
    for (const auto& [nome, sql] : casos) {
        SCOPED_TRACE(nome.toStdString());
        montar(sql);
        if (HasFatalFailure()) return;
        ASSERT_FALSE(diferencas(origem, destino).isEmpty()) << "the change changed nothing";
        for (const bool apagar : {false, true}) {
            SCOPED_TRACE(apagar ? "--drop" : "without --drop");
            QFile::remove(destino);
            ASSERT_TRUE(QFile::copy(base, destino));
            const QString texto = diff(
                origem, destino, apagar ? QStringList{QStringLiteral("--drop")} : QStringList{});
            ASSERT_FALSE(texto.isEmpty());
            const auto [r, erro] = isql(destino, texto.toUtf8());
            ASSERT_EQ(r, 0) << erro.toStdString() << "\n" << texto.toStdString();
            QString sobra;
            if (!apagar) {
                // The data is all there, and only the statements that would lose it
                // were held back: running them leaves the two the same.
                EXPECT_EQ(valor(destino, "SELECT COUNT(*) AS N FROM ANTIGA"), "N 2");
                EXPECT_EQ(
                    valor(destino, "SELECT CAST(LIST(VELHA) AS VARCHAR(50)) AS V FROM CLIENTE"),
                    "V guarda,isto");
                for (const QString& linha : texto.split(QLatin1Char('\n')))
                    if (linha.startsWith(QLatin1String("-- ")) &&
                        !linha.startsWith(QLatin1String("-- AVISO")))
                        sobra += linha.mid(3) + QStringLiteral(";\n");
                if (!sobra.isEmpty()) {
                    EXPECT_TRUE(texto.contains(QLatin1String("-- AVISO:"))) << texto.toStdString();
                    const auto [s, e] =
                        isql(destino, (sobra + QStringLiteral("COMMIT;\n")).toUtf8());
                    ASSERT_EQ(s, 0) << e.toStdString();
                }
            }
            EXPECT_EQ(diferencas(origem, destino), QStringList{}) << texto.toStdString();
            // And nothing is left to do.
            EXPECT_EQ(diff(origem, destino), QString());
        }
    }
}

// A type that may not hold every stored value, a NOT NULL over stored nulls
// and a dropped table are said so in the script.
TEST_F(ComparaEsquemaTest, WhatMayNotFitOrWouldLoseDataIsMarked) {
    montar(QString::fromLatin1(kEstreitar) +
           QStringLiteral(" ALTER TABLE CLIENTE ALTER NOME TYPE VARCHAR(40); DROP TABLE ANTIGA;"));
    if (HasFatalFailure()) return;
    const QString texto = diff(origem, destino);
    EXPECT_TRUE(texto.contains(QStringLiteral(
        "-- AVISO: a coluna CLIENTE.IDADE passa de INTEGER para SMALLINT: nem todo valor "
        "guardado pode caber; os valores são copiados para uma coluna nova\n")))
        << texto.toStdString();
    // Widening keeps every value.
    EXPECT_FALSE(texto.contains(QLatin1String("CLIENTE.NOME passa"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QLatin1String("\n-- DROP TABLE ANTIGA\n"))) << texto.toStdString();
    EXPECT_TRUE(diff(origem, destino, {QStringLiteral("--drop")})
                    .contains(QLatin1String("\nDROP TABLE ANTIGA\n;")));

    // A value that does not fit stops the copy, and the column keeps it.
    const auto [r, e] = isql(destino, "UPDATE CLIENTE SET IDADE = 100000 WHERE ID = 1;\nCOMMIT;\n");
    ASSERT_EQ(r, 0) << e.toStdString();
    const auto [falhou, erro] = isql(destino, texto.toUtf8());
    EXPECT_NE(falhou, 0);
    EXPECT_TRUE(erro.contains(QLatin1String("overflow"))) << erro.toStdString();
    EXPECT_EQ(valor(destino, "SELECT IDADE FROM CLIENTE WHERE ID = 1"), "IDADE 100000");
}

// The same definition on both sides: nothing to write, in either form.
TEST_F(ComparaEsquemaTest, ADatabaseAgainstItselfGivesNothing) {
    montar(QString());
    if (HasFatalFailure()) return;
    EXPECT_EQ(diff(origem, destino), QString());
    const QString employee = testsupport::copyOfEmployee(pasta);
    const QString outra = testsupport::copyOfEmployee(pasta, QStringLiteral("outra.fdb"));
    EXPECT_EQ(diff(employee, outra), QString());
    QProcess p;
    p.start(QStringLiteral(VANDREL_SCRIPT_EXE),
            {QStringLiteral("--diff"), employee, outra, QStringLiteral("--user"),
             QStringLiteral("SYSDBA"), QStringLiteral("--password"), QStringLiteral("masterkey")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

// Two keys of a table narrowed at once, each read by what Firebird will not
// let go of: an index, a check, a primary key another table's foreign key references,
// a view and a view on it, a trigger, a procedure and a view that reads it.
// %1 is the strings' length.
const char* const kDependentes = R"(
CREATE TABLE PAIS (COD VARCHAR(%1) NOT NULL, NOME VARCHAR(%1), N INTEGER,
  CONSTRAINT PK_PAIS PRIMARY KEY (COD), CONSTRAINT CK_NOME CHECK (NOME <> ''));
CREATE INDEX IX_PAIS_NOME ON PAIS (NOME);
CREATE TABLE CIDADE (ID INTEGER NOT NULL PRIMARY KEY, PAIS VARCHAR(%1),
  CONSTRAINT FK_CIDADE_PAIS FOREIGN KEY (PAIS) REFERENCES PAIS (COD) ON UPDATE CASCADE);
CREATE VIEW V_PAIS AS SELECT COD, NOME FROM PAIS;
CREATE VIEW "V Pais; 2" AS SELECT COD FROM V_PAIS WHERE NOME <> '@';
GRANT SELECT ON V_PAIS TO ANA;
COMMENT ON VIEW V_PAIS IS 'países';
SET TERM ^ ;
CREATE TRIGGER PAIS_BU FOR PAIS ACTIVE BEFORE UPDATE AS BEGIN NEW.N = CHAR_LENGTH(NEW.NOME); END^
CREATE PROCEDURE P_PAIS RETURNS (NOME VARCHAR(%1)) AS BEGIN
  FOR SELECT NOME FROM PAIS ORDER BY COD INTO :NOME DO SUSPEND; END^
SET TERM ; ^
CREATE VIEW V_NOMES AS SELECT NOME FROM P_PAIS;
COMMIT;
INSERT INTO PAIS (COD, NOME) VALUES ('BR', 'Brasil');
INSERT INTO PAIS (COD, NOME) VALUES ('PT', 'Portugal "@;"');
INSERT INTO PAIS (COD, NOME) VALUES ('Ação', NULL);
INSERT INTO CIDADE VALUES (1, 'BR');
INSERT INTO CIDADE VALUES (2, 'Ação');
COMMIT;
)";

class ColunaComDependentesTest : public ComparaEsquemaTest {
protected:
    void criar(const QString& banco, int tamanho, const QString& mais = {}) {
        QFile::remove(banco);
        const auto [r, saida] =
            isql(QString(),
                 (QStringLiteral("CREATE DATABASE '%1' DEFAULT CHARACTER SET UTF8;\n").arg(banco) +
                  QString::fromUtf8(kDependentes).arg(tamanho) + mais)
                     .toUtf8());
        ASSERT_EQ(r, 0) << saida.toStdString();
    }
    QString dados(const QString& banco) {
        return valor(
                   banco,
                   "SELECT CAST(LIST(COD || '=' || COALESCE(NOME, '-') || '=' || COALESCE(N, -1), "
                   "'|') AS VARCHAR(200)) AS P FROM (SELECT * FROM PAIS ORDER BY COD)") +
               valor(banco, "SELECT CAST(LIST(ID || PAIS, '|') AS VARCHAR(99)) AS C FROM CIDADE");
    }
};

TEST_F(ColunaComDependentesTest, NarrowedKeysTakeTheirDependantsAlongAndKeepTheData) {
    origem = pasta.file(QStringLiteral("origem.fdb"));
    destino = pasta.file(QStringLiteral("destino.fdb"));
    criar(origem, 20);
    criar(destino, 40);
    if (HasFatalFailure()) return;
    const QString antes = dados(destino);
    ASSERT_FALSE(diferencas(origem, destino).isEmpty());
    const QString texto = diff(origem, destino);
    EXPECT_TRUE(
        texto.contains(QLatin1String("-- AVISO: a coluna PAIS.NOME passa de VARCHAR(40) "
                                     "para VARCHAR(20)")))
        << texto.toStdString();
    const auto [r, erro] = isql(destino, texto.toUtf8());
    ASSERT_EQ(r, 0) << erro.toStdString() << "\n" << texto.toStdString();
    EXPECT_EQ(diferencas(origem, destino), QStringList{}) << texto.toStdString();
    EXPECT_EQ(diff(origem, destino), QString());
    // Every row as it was; the copy did not run the trigger.
    EXPECT_EQ(dados(destino), antes);
    EXPECT_EQ(dados(destino), dados(origem));
    // And what was made again works: the key is still referenced, the trigger fires.
    const auto [f, e] = isql(destino, "INSERT INTO CIDADE VALUES (3, 'XX');\n");
    EXPECT_NE(f, 0);
    EXPECT_TRUE(e.contains(QLatin1String("FK_CIDADE_PAIS"))) << e.toStdString();
    EXPECT_EQ(valor(destino, "UPDATE PAIS SET NOME = 'Brasil!' WHERE COD = 'BR' RETURNING N"),
              "N 7");
    EXPECT_EQ(valor(destino, "SELECT COUNT(*) AS Q FROM \"V Pais; 2\""), "Q 2");
    EXPECT_EQ(valor(destino, "SELECT COUNT(NOME) AS Q FROM V_NOMES"), "Q 2");
}

// A value too long for the new type stops the script before anything is dropped.
TEST_F(ColunaComDependentesTest, AValueThatDoesNotFitChangesNothing) {
    origem = pasta.file(QStringLiteral("origem.fdb"));
    destino = pasta.file(QStringLiteral("destino.fdb"));
    const QString copia = pasta.file(QStringLiteral("copia.fdb"));
    criar(origem, 20);
    criar(
        destino, 40,
        QStringLiteral("INSERT INTO PAIS (COD, NOME) VALUES ('ZZ', 'Um nome longo demais, sim');\n"
                       "COMMIT;\n"));
    if (HasFatalFailure()) return;
    QFile::remove(copia);
    ASSERT_TRUE(QFile::copy(destino, copia));
    const QString antes = dados(destino);
    const QString texto = diff(origem, destino);
    const auto [r, erro] = isql(destino, texto.toUtf8());
    EXPECT_NE(r, 0);
    EXPECT_TRUE(erro.contains(QLatin1String("truncation"))) << erro.toStdString();
    EXPECT_EQ(diferencas(copia, destino), QStringList{}) << erro.toStdString();
    EXPECT_EQ(dados(destino), antes);
}

}  // namespace
