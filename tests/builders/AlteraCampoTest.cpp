/*
 * Checks the dialog that changes a column's type by way of a backup column, against a live
 * database. The fixture fills PEDIDOS with 1,000 rows, sets the dialog's field and table, and runs
 * its show handler by hand. A test then types the new type, scripts the answer to the save box and
 * presses the create button. The texts recorded on their way to the engine, the column values
 * before and after, and the saved script are then compared. The first test needs no database: it
 * checks two static functions.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "builders/AlteraCampo.h"
#include "builders/ConstrutoresFixture.h"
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

// The change on 1,000 rows keeps every value, sends the six steps (each
// committed before the next) and saves the script.
TEST_F(AlteraCampoTest, TypeChangesKeepEveryValue) {
    criarPedidos();
    // Both lists are read before the first change, as the reference for what must survive it.
    const QStringList cod = valores("COD"), sigla = valores("SIGLA");
    ASSERT_EQ(cod.size(), 1000);

    TFAlteraCampo& a = dialogo("COD");
    a.CBTipoCampo->setEditText("VARCHAR(10)");
    // A folder whose path holds no point, so that the chosen name has none.
    QTemporaryDir semPontos(QStringLiteral("/tmp/vandrelscripts-XXXXXX"));
    ASSERT_TRUE(semPontos.isValid());
    const QString scripts = semPontos.path();
    const QString semPonto = scripts + "/alt";
    ASSERT_FALSE(semPonto.contains('.')) << semPonto.toStdString();
    // The answer is queued before the click, because the save box comes up while SBCriarClick() is
    // still running.
    roteiro->escolherArquivo(semPonto);
    a.SBCriarClick();
    // The order protects the data: the copy in COD_ALT is committed before COD is dropped, and
    // COD_ALT goes only after COD has been filled again.
    const QStringList passos{"%ALTER TABLE PEDIDOS ADD COD_ALT INTEGER",
                             "%UPDATE PEDIDOS SET COD_ALT = COD",
                             "%ALTER TABLE PEDIDOS DROP COD",
                             "%ALTER TABLE PEDIDOS ADD COD VARCHAR(10)",
                             "%UPDATE PEDIDOS SET COD = COD_ALT",
                             "%ALTER TABLE PEDIDOS DROP COD_ALT"};
    QStringList esperados;
    // Six steps with a commit each, and AT_OBJ at the end, make 13 texts.
    for (const QString& p : passos) esperados << p << "%COMMIT";
    esperados << "AT_OBJ";
    EXPECT_EQ(enviados, esperados);
    EXPECT_EQ(valores("COD"), cod);
    // A column added again goes to the end of the table, so COD moves behind DIA. Its type code
    // changes from 8 (INTEGER) to 37 (VARCHAR).
    EXPECT_EQ(colunas("PEDIDOS"), QStringList({"ID|8", "SIGLA|14", "DIA|12", "COD|37"}));
    EXPECT_EQ(a.Script, passos.join("\r" + kHifens) + "\r" + kHifens);
    EXPECT_EQ(roteiro->exibidos().back().tipo, platform::TipoCaixa::SalvarArquivo);
    QFile f(semPonto + ".txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhasArquivo = f.readAll().split('\r');
    // The script holds six carriage returns, one after each step, and the file ends with one more
    // line break. Splitting at '\r' therefore gives eight pieces, the last being the lone "\n".
    ASSERT_EQ(linhasArquivo.size(), 8);
    EXPECT_EQ(linhasArquivo[0], passos[0].toUtf8());
    EXPECT_EQ(linhasArquivo[1], (kHifens + passos[1]).toUtf8());
    EXPECT_EQ(linhasArquivo[6], kHifens.toUtf8());
    EXPECT_EQ(linhasArquivo[7], "\n");
    ASSERT_EQ(shell->chamadas().size(), 1u);
    EXPECT_EQ(shell->chamadas()[0].alvo, semPonto + ".txt");

    // CHAR(5) to VARCHAR(20); a name with a point is kept as chosen.
    enviados.clear();
    TFAlteraCampo& b = dialogo("SIGLA");
    b.CBTipoCampo->setEditText("VARCHAR(20)");
    roteiro->escolherArquivo(scripts + "/alt.sql");
    b.SBCriarClick();
    EXPECT_EQ(enviados.size(), 13);
    EXPECT_EQ(valores("SIGLA"), sigla);
    EXPECT_TRUE(QFile::exists(scripts + "/alt.sql"));
    EXPECT_FALSE(QFile::exists(scripts + "/alt.sql.txt"));
    // No name chosen: nothing saved, nothing opened.
    roteiro->cancelar();
    dialogo("DIA");
    b.CBTipoCampo->setEditText("VARCHAR(12)");
    b.SBCriarClick();
    // The count stays at the two files opened by the earlier runs.
    EXPECT_EQ(shell->chamadas().size(), 2u);
    EXPECT_EQ(valores("DIA").first(), "1|2024-01-02");
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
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

// A step that fails stops the change; the values stay where the list says.
TEST_F(AlteraCampoTest, AFailedStepStopsWithTheValuesKept) {
    criarPedidos();
    preparar({"CREATE VIEW V_SIGLA AS SELECT SIGLA FROM PEDIDOS"});
    const QStringList cod = valores("COD"), sigla = valores("SIGLA");

    // The column is used by a view: it cannot be dropped (step 3).
    roteiro->cancelar();
    TFAlteraCampo& a = dialogo("SIGLA");
    a.CBTipoCampo->setEditText("VARCHAR(20)");
    a.SBCriarClick();
    EXPECT_EQ(enviados.size(), 6);  // steps 1 and 2 with their commits, step 3, AT_OBJ
    EXPECT_EQ(enviados.value(4), "%ALTER TABLE PEDIDOS DROP SIGLA");
    EXPECT_EQ(enviados.last(), "AT_OBJ");
    EXPECT_TRUE(mensagens().contains(
        "Alteração do campo interrompida no passo 3: ALTER TABLE PEDIDOS DROP SIGLA"))
        << mensagens().join("\n").toStdString();
    EXPECT_TRUE(mensagens().contains("Os valores do campo estão em SIGLA."));
    // Step 2 was committed before step 3 failed, so both the column and its copy hold the values.
    EXPECT_EQ(valores("SIGLA"), sigla);
    EXPECT_EQ(valores("SIGLA_ALT"), sigla);

    // The values do not fit the new type (step 5): the backup column keeps them.
    enviados.clear();
    roteiro->cancelar();
    dialogo("COD");
    // COD has three digits from ID 15 on (15 * 7 = 105), so two characters are too few.
    a.CBTipoCampo->setEditText("VARCHAR(2)");
    a.SBCriarClick();
    // Steps 1 to 4 with their commits make eight texts; step 5 at index 8 and AT_OBJ complete the
    // ten.
    EXPECT_EQ(enviados.size(), 10);
    EXPECT_EQ(enviados.value(8), "%UPDATE PEDIDOS SET COD = COD_ALT");
    EXPECT_FALSE(enviados.contains("%ALTER TABLE PEDIDOS DROP COD_ALT"));
    EXPECT_TRUE(mensagens().contains("Os valores do campo estão em COD_ALT."))
        << mensagens().join("\n").toStdString();
    EXPECT_EQ(valores("COD_ALT"), cod);
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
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
