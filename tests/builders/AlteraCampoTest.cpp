#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QTableWidget>

#include "builders/AlteraCampo.h"
#include "builders/ConstrutoresFixture.h"
#include "catalogue/ComandosObjetos.h"
#include "catalogue/VTabela.h"
#include "platform/Shell.h"
#include "workspace/ServicoConstrutores.h"

namespace {

// The 29 hyphens follow a carriage return and have no line break of their own, so in the script
// they run straight into the next statement.
const QString kHifens(29, QLatin1Char('-'));

QStringList itens(const QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
}

}  // namespace

TEST(TiposNovos, ByTheCurrentType) {
    // NUMERIC, BLOB and SMALLINT must give an empty list, not a default one. The blank before
    // INTEGER checks that a type with leading space is still recognised.
    const QStringList v{"VARCHAR()"}, vc{"VARCHAR()", "CHAR()"};
    const struct {
        const char* atual;
        QStringList novos;
    } casos[] = {{" INTEGER", v}, {"VARCHAR(30)", v}, {"TIMESTAMP", v},     {"DATE", v},
                 {"TIME", v},     {"CHAR(5)", vc},    {"NUMERIC(9,2)", {}}, {"BLOB SUB_TYPE 1", {}},
                 {"SMALLINT", {}}};
    for (const auto& c : casos) EXPECT_EQ(TFAlteraCampo::TiposNovos(c.atual), c.novos) << c.atual;
    EXPECT_EQ(TFAlteraCampo::ArquivoDoScript("/tmp/x/alt"), "/tmp/x/alt.txt");
    EXPECT_EQ(TFAlteraCampo::ArquivoDoScript("/tmp/x/alt.sql"), "/tmp/x/alt.sql");
    // A point anywhere in the path counts as an extension: the one in "x.d" is enough for "alt" to
    // stay without ".txt".
    EXPECT_EQ(TFAlteraCampo::ArquivoDoScript("/tmp/x.d/alt"), "/tmp/x.d/alt");
}

class AlteraCampoTest : public ConstrutoresTest {
protected:
    // PEDIDOS with 1,000 rows: COD 1..1000, SIGLA 'S' and the number, up to 5 characters.
    void criarPedidos() {
        // COD is seven times ID, so it runs from 7 to 7000, and 'S1000' fills SIGLA exactly. DIA
        // is 2024-01-01 plus ID days. preparar() empties the record afterwards, so a test starts
        // with nothing in enviados.
        preparar(
            {"CREATE TABLE PEDIDOS (ID INTEGER NOT NULL PRIMARY KEY, COD INTEGER, "
             "SIGLA CHAR(5), DIA DATE)",
             "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
             "INSERT INTO PEDIDOS VALUES (:I, :I * 7, 'S' || :I, DATE '2024-01-01' + :I); "
             "I = I + 1; END END"});
    }

    // Gives rows such as "1|7". The cast and the trim make a value read the same before and after
    // its column changes type, CHAR padding included, and the order by ID lets whole lists be
    // compared.
    QStringList valores(const QString& campo) {
        return linhas(QStringLiteral("SELECT ID, TRIM(CAST(%1 AS VARCHAR(30))) FROM PEDIDOS "
                                     "ORDER BY ID")
                          .arg(campo));
    }

    TFAlteraCampo& dialogo(const QString& campo,
                           const QString& tabela = QStringLiteral("PEDIDOS")) {
        // One dialog serves all calls within a test, so references from earlier calls stay valid
        // and show the newest field. Campo and Tabela must be set before FormShow(), which reads
        // them.
        if (!d) d = std::make_unique<TFAlteraCampo>(janela.get());
        d->Campo = campo;
        if (!tabela.isEmpty()) d->Tabela = tabela;
        d->FormShow();
        return *d;
    }

    void TearDown() override {
        // The dialog was built on the main window, so it has to go before the base class destroys
        // that window.
        d.reset();
        ConstrutoresTest::TearDown();
    }

    std::unique_ptr<TFAlteraCampo> d;
    platform::RegistroDoShell shell;
};

TEST_F(AlteraCampoTest, LooksAsWrittenAndOffersTypesByTheCurrentOne) {
    criarPedidos();
    TFAlteraCampo& a = dialogo("SIGLA");
    EXPECT_EQ(a.size(), QSize(424, 109));
    EXPECT_EQ(a.windowTitle(), "PEDIDOS");
    EXPECT_EQ(a.EdCampo->text(), "SIGLA");
    EXPECT_EQ(a.EDTipo->text().trimmed(), "CHAR(5)");
    EXPECT_TRUE(a.EDTipo->isReadOnly());
    EXPECT_EQ(a.EDTipo->palette().color(QPalette::Base), QColor(202, 202, 202));
    EXPECT_EQ(itens(a.CBTipoCampo), QStringList({"VARCHAR()", "CHAR()"}));
    // No type is preselected: the one typed or picked has to come from the user.
    EXPECT_TRUE(a.CBTipoCampo->currentText().isEmpty());
    dialogo("DIA");
    EXPECT_EQ(itens(a.CBTipoCampo), QStringList({"VARCHAR()"}));
    // A type with no list of its own keeps the last one.
    dialogo("ID");
    EXPECT_EQ(itens(a.CBTipoCampo), QStringList({"VARCHAR()"}));
    // With no table given, the last one stays.
    dialogo("COD", QString());
    EXPECT_EQ(a.windowTitle(), "PEDIDOS");
    EXPECT_EQ(a.EDTipo->text().trimmed(), "INTEGER");
    EXPECT_EQ(a.SaveDialog.titulo, "Salvar script de alteração de campo");
    EXPECT_EQ(a.SaveDialog.filtro, "Arquivo textp|*.txt");
}

// A conversion the server makes itself: one statement, committed; every value
// kept and the column where it stood; the script saved.
TEST_F(AlteraCampoTest, TheServersOwnConversionKeepsEveryValue) {
    criarPedidos();
    const QStringList cod = valores("COD"), sigla = valores("SIGLA");
    ASSERT_EQ(cod.size(), 1000);

    // INTEGER needs 11 characters: VARCHAR(12) the server converts, VARCHAR(10) it does not.
    // A window of the table left open is built again with the new type.
    auto* janelaTabela = qobject_cast<TFVTabela*>(AbrirObjeto(0, "PEDIDOS"));
    ASSERT_NE(janelaTabela, nullptr);
    QCoreApplication::processEvents();
    const auto tiposNaJanela = [&] {
        QStringList tipos;
        for (int i = 0; i < janelaTabela->SGEstrutura->rowCount(); ++i)
            for (int c = 0; c < janelaTabela->SGEstrutura->columnCount(); ++c)
                if (const QTableWidgetItem* item = janelaTabela->SGEstrutura->item(i, c))
                    tipos << item->text().trimmed();
        return tipos;
    };
    ASSERT_FALSE(tiposNaJanela().contains("VARCHAR(12)"));
    TFAlteraCampo& a = dialogo("COD");
    a.CBTipoCampo->setEditText("VARCHAR(12)");
    // A folder whose path holds no point, so that the chosen name has none.
    QTemporaryDir semPontos(QStringLiteral("/tmp/vandrelscripts-XXXXXX"));
    ASSERT_TRUE(semPontos.isValid());
    const QString scripts = semPontos.path();
    const QString semPonto = scripts + "/alt";
    ASSERT_FALSE(semPonto.contains('.')) << semPonto.toStdString();
    roteiro->escolherArquivo(semPonto);
    a.SBCriarClick();
    EXPECT_EQ(enviados,
              QStringList({"ALTER TABLE PEDIDOS ALTER COD TYPE VARCHAR(12)", "COMMIT", "AT_OBJ"}));
    EXPECT_EQ(valores("COD"), cod);
    EXPECT_EQ(valores("SIGLA"), sigla);
    EXPECT_EQ(colunas("PEDIDOS"), QStringList({"ID|8", "COD|37", "SIGLA|14", "DIA|12"}));
    EXPECT_TRUE(tiposNaJanela().contains("VARCHAR(12)")) << tiposNaJanela().join(' ').toStdString();
    janelaTabela->close();
    EXPECT_EQ(a.Script, "%ALTER TABLE PEDIDOS ALTER COD TYPE VARCHAR(12)\r" + kHifens);
    EXPECT_EQ(roteiro->exibidos().back().tipo, platform::TipoCaixa::SalvarArquivo);
    QFile f(semPonto + ".txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              ("%ALTER TABLE PEDIDOS ALTER COD TYPE VARCHAR(12)\r" + kHifens + "\r\n").toUtf8());
    ASSERT_EQ(shell->chamadas().size(), 1u);
    EXPECT_EQ(shell->chamadas()[0].alvo, semPonto + ".txt");

    // A name with a point is kept as chosen; no name chosen: nothing saved.
    roteiro->escolherArquivo(scripts + "/alt.sql");
    dialogo("SIGLA").CBTipoCampo->setEditText("VARCHAR(20)");
    a.SBCriarClick();
    EXPECT_EQ(valores("SIGLA"), sigla);
    EXPECT_TRUE(QFile::exists(scripts + "/alt.sql"));
    EXPECT_FALSE(QFile::exists(scripts + "/alt.sql.txt"));
    roteiro->cancelar();
    dialogo("DIA").CBTipoCampo->setEditText("VARCHAR(12)");
    a.SBCriarClick();
    EXPECT_EQ(shell->chamadas().size(), 2u);
    EXPECT_EQ(valores("DIA").first(), "1|2024-01-02");
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
}

// One the server refuses (text to number): the six steps through a backup
// column, each committed, values kept; the column goes to the end.
TEST_F(AlteraCampoTest, ARefusedConversionGoesThroughTheSixSteps) {
    preparar({"CREATE TABLE NUMS (ID INTEGER NOT NULL, TXT VARCHAR(10), OUTRA VARCHAR(5))",
              "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
              "INSERT INTO NUMS VALUES (:I, :I * 7, 'o' || :I); I = I + 1; END END"});
    const QStringList antes = linhas("SELECT ID, TXT, OUTRA FROM NUMS ORDER BY ID");
    roteiro->cancelar();
    TFAlteraCampo& a = dialogo("TXT", "NUMS");
    a.CBTipoCampo->setEditText("INTEGER");
    a.SBCriarClick();
    const QStringList passos{"ALTER TABLE NUMS ADD TXT_ALT VARCHAR(10)",
                             "UPDATE NUMS SET TXT_ALT = TXT",
                             "ALTER TABLE NUMS DROP TXT",
                             "ALTER TABLE NUMS ADD TXT INTEGER",
                             "UPDATE NUMS SET TXT = TXT_ALT",
                             "ALTER TABLE NUMS DROP TXT_ALT"};
    QStringList esperados{"ALTER TABLE NUMS ALTER TXT TYPE INTEGER", "COMMIT"};
    for (const QString& p : passos) esperados << p << "COMMIT";
    esperados << "AT_OBJ";
    EXPECT_EQ(enviados, esperados);
    EXPECT_EQ(linhas("SELECT ID, TXT, OUTRA FROM NUMS ORDER BY ID"), antes);
    EXPECT_EQ(colunas("NUMS"), QStringList({"ID|8", "OUTRA|37", "TXT|8"}));
    QStringList script;
    for (const QString& p : passos) script << "%" + p;
    EXPECT_EQ(a.Script, script.join("\r" + kHifens) + "\r" + kHifens);
}

// What the copy through a backup column would lose or set off stops the
// change before anything is touched, and the box names it; what the server
// converts itself keeps it all.
TEST_F(AlteraCampoTest, KeysChecksTriggersAndDependantsAreKeptOrTheChangeIsRefused) {
    preparar({"CREATE TABLE PAI (ID INTEGER NOT NULL PRIMARY KEY)", "INSERT INTO PAI VALUES (1)",
              "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, C INTEGER DEFAULT 5 NOT NULL "
              "CONSTRAINT CK_C CHECK (C > 0), P INTEGER REFERENCES PAI (ID), I VARCHAR(10), "
              "V VARCHAR(10), LIVRE VARCHAR(10), ALTERADO_EM TIMESTAMP, K VARCHAR(10) CONSTRAINT "
              "CK_K CHECK (K <> 'x'), N VARCHAR(10) DEFAULT '2' NOT NULL)",
              "CREATE INDEX IX_I ON T (I)", "CREATE VIEW V_V AS SELECT V FROM T",
              "CREATE TRIGGER TRG_BU FOR T BEFORE UPDATE AS BEGIN NEW.ALTERADO_EM = "
              "CURRENT_TIMESTAMP; END",
              "EXECUTE BLOCK AS DECLARE K INTEGER = 1; BEGIN WHILE (K <= 200) DO BEGIN "
              "INSERT INTO T VALUES (:K, :K, 1, :K, :K, :K, TIMESTAMP '2020-01-01 00:00:00' + :K, "
              ":K, :K); "
              "K = K + 1; END END"});
    const QString todas = "SELECT ID, C, P, I, V, LIVRE, ALTERADO_EM, K, N FROM T ORDER BY ID";
    const QStringList antes = linhas(todas);
    const QStringList estrutura = colunas("T");
    struct Caso {
        const char* campo;
        const char* tipo;
        const char* impedimento;  // null: kept by the server's conversion
    };
    const Caso casos[] = {
        // Text to number: the server refuses; each column has something the copy would lose.
        {"I", "INTEGER", "IX_I (índice)"},
        {"V", "INTEGER", "V_V (view)"},
        {"LIVRE", "INTEGER", "TRG_BU (trigger de UPDATE)"},
        {"K", "INTEGER", "CK_K (CHECK)"},
        {"N", "INTEGER", "NOT NULL, valor padrão (DEFAULT)"},
        // Keys: the server will not retype an indexed key column.
        {"ID", "BIGINT", "(chave primária)"},
        {"P", "BIGINT", "(chave estrangeira)"},
        // The server converts: NOT NULL, default, CHECK kept.
        {"C", "BIGINT", nullptr},
        {"I", "VARCHAR(20)", nullptr},
        {"V", "VARCHAR(30)", nullptr},
    };
    for (const Caso& c : casos) {
        enviados.clear();
        roteiro->limpar();
        roteiro->cancelar();
        TFAlteraCampo& a = dialogo(c.campo, "T");
        a.CBTipoCampo->setEditText(c.tipo);
        a.SBCriarClick();
        EXPECT_EQ(linhas(todas), antes) << c.campo;
        if (c.impedimento) {
            EXPECT_EQ(colunas("T"), estrutura) << c.campo;
            EXPECT_EQ(enviados.size(), 2) << c.campo << enviados.join('\n').toStdString();
            ASSERT_FALSE(roteiro->exibidos().empty()) << c.campo;
            const QString caixa = roteiro->exibidos()[0].texto;
            EXPECT_EQ(roteiro->exibidos()[0].tipo, platform::TipoCaixa::Erro);
            EXPECT_TRUE(caixa.contains("A coluna é usada por: ")) << caixa.toStdString();
            EXPECT_TRUE(caixa.contains(c.impedimento)) << caixa.toStdString();
            EXPECT_TRUE(caixa.endsWith("Nada foi alterado.")) << caixa.toStdString();
        } else {
            EXPECT_EQ(enviados.value(0),
                      QString("ALTER TABLE T ALTER %1 TYPE %2").arg(c.campo, c.tipo));
        }
    }
    EXPECT_EQ(colunas("T").size(), estrutura.size());
    // Kept: NOT NULL, the default, the CHECK, the key, the reference, the index and the view.
    EXPECT_FALSE(roda("INSERT INTO T (ID, C) VALUES (1000, NULL)"));
    EXPECT_FALSE(roda("INSERT INTO T (ID, C) VALUES (1001, -1)"));
    EXPECT_FALSE(roda("INSERT INTO T (ID, C) VALUES (1, 1)"));
    EXPECT_FALSE(roda("INSERT INTO T (ID, C, P) VALUES (1002, 1, 99)"));
    EXPECT_TRUE(roda("INSERT INTO T (ID) VALUES (1003)"));
    EXPECT_EQ(valor("SELECT C FROM T WHERE ID = 1003"), "5");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_V"), "201");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = 'IX_I' AND "
                    "RDB$FIELD_NAME = 'I'"),
              "1");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TRG_BU'"), "1");
}

// A step that fails stops the change and says where the values are; a retry
// finds the backup column, says so, and touches nothing.
TEST_F(AlteraCampoTest, AFailedStepStopsWithTheValuesKeptAndARetryFindsThem) {
    criarPedidos();
    const QStringList sigla = valores("SIGLA");
    // The values are no numbers: copying them back (step 5) fails.
    roteiro->cancelar();
    TFAlteraCampo& a = dialogo("SIGLA");
    a.CBTipoCampo->setEditText("INTEGER");
    a.SBCriarClick();
    EXPECT_EQ(enviados.value(10), "UPDATE PEDIDOS SET SIGLA = SIGLA_ALT");
    EXPECT_FALSE(enviados.contains("ALTER TABLE PEDIDOS DROP SIGLA_ALT"));
    EXPECT_EQ(enviados.last(), "AT_OBJ");
    EXPECT_TRUE(mensagens().contains(
        "Alteração do campo interrompida no passo 5: UPDATE PEDIDOS SET SIGLA = SIGLA_ALT"))
        << mensagens().join("\n").toStdString();
    EXPECT_TRUE(mensagens().contains("Os valores do campo estão em SIGLA_ALT."));
    EXPECT_EQ(valores("SIGLA_ALT"), sigla);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEDIDOS WHERE SIGLA IS NOT NULL"), "0");

    // The retry: nothing sent, the box names the backup column, never the empty one.
    enviados.clear();
    roteiro->limpar();
    roteiro->cancelar();
    dialogo("SIGLA");
    a.CBTipoCampo->setEditText("VARCHAR(20)");
    a.SBCriarClick();
    EXPECT_TRUE(enviados.isEmpty()) << enviados.join('\n').toStdString();
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    const QString caixa = roteiro->exibidos()[0].texto;
    EXPECT_TRUE(caixa.startsWith("A coluna SIGLA_ALT já existe em PEDIDOS")) << caixa.toStdString();
    EXPECT_TRUE(caixa.contains("Nada foi alterado.")) << caixa.toStdString();
    EXPECT_FALSE(mensagens().contains("Os valores do campo estão em SIGLA."));
    EXPECT_EQ(valores("SIGLA_ALT"), sigla);
    // Another column's change says that the leftover is there.
    roteiro->cancelar();
    dialogo("COD").CBTipoCampo->setEditText("BIGINT");
    a.SBCriarClick();
    EXPECT_TRUE(mensagens().contains(
        "Colunas de reserva deixadas por alterações anteriores em PEDIDOS: SIGLA_ALT."))
        << mensagens().join("\n").toStdString();
}

TEST_F(AlteraCampoTest, AnEmptyOrInvalidTypeSendsNothing) {
    criarPedidos();
    const QStringList cod = valores("COD");
    // In turn: an unclosed bracket, no text, blanks, a missing length, and a type that carries a
    // second clause.
    for (const QString& tipo : {QString("VARCHAR("), QString(), QString("  "), QString("VARCHAR()"),
                                QString("INTEGER, DROP SIGLA")}) {
        enviados.clear();
        // Emptying the record of boxes for each type lets the checks below expect exactly one.
        roteiro->limpar();
        TFAlteraCampo& a = dialogo("COD");
        // The type is set after dialogo(), since FormShow() prepares the type box again.
        a.CBTipoCampo->setEditText(tipo);
        a.SBCriarClick();
        EXPECT_TRUE(enviados.isEmpty()) << tipo.toStdString();
        ASSERT_EQ(roteiro->exibidos().size(), 1u) << tipo.toStdString();
        EXPECT_EQ(roteiro->exibidos()[0].tipo, platform::TipoCaixa::Erro);
        EXPECT_TRUE(roteiro->exibidos()[0].texto.startsWith("O novo tipo do campo"));
    }
    EXPECT_EQ(valores("COD"), cod);
    EXPECT_EQ(colunas("PEDIDOS"), QStringList({"ID|8", "COD|8", "SIGLA|14", "DIA|12"}));
}

// "Alterar tipo" reuses the dialog made at start-up; a field with no table
// node above it keeps the table of the last use.
TEST_F(AlteraCampoTest, TheServiceReusesTheStartUpDialog) {
    criarPedidos();
    auto* inicial = new TFAlteraCampo(janela.get());
    QStringList vistos;
    const auto abrir = [&](const QString& campo, const QString& tabela) {
        // The steps are queued first, because the service call below blocks while the dialog is
        // open.
        noModal<TFAlteraCampo>([&vistos, inicial](TFAlteraCampo& a) {
            EXPECT_EQ(&a, inicial);
            vistos << a.windowTitle() + "." + a.EdCampo->text() + ":" + a.EDTipo->text().trimmed();
            a.SBCancelarClick();
        });
        Servico<ServicoConstrutores>::obter().AlterarTipoCampo(campo, tabela);
    };
    abrir("COD", "PEDIDOS");
    abrir("SIGLA", QString());
    EXPECT_EQ(vistos, QStringList({"PEDIDOS.COD:INTEGER", "PEDIDOS.SIGLA:CHAR(5)"}));
    EXPECT_FALSE(inicial->isVisible());
    EXPECT_TRUE(enviados.isEmpty());
}
