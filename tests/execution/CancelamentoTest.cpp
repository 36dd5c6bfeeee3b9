// Work the user stops from the wait window: the statement stops on the server,
// the transaction keeps what came before it, the connection goes on.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <iostream>

#include "JanelaExecucao.h"
#include "workspace/Aguarde.h"

namespace {

// A count over a cross join that runs for about a minute on its own.
const QString kConsultaLonga = QStringLiteral(
    "SELECT COUNT(*) FROM RDB$TYPES A, RDB$TYPES B, RDB$TYPES C, "
    "(SELECT FIRST 36 1 AS X FROM RDB$TYPES) D");
// Millions of rows, each cheap: a fetch that takes long.
const QString kResultadoGrande =
    QStringLiteral("SELECT A.RDB$TYPE, B.RDB$TYPE FROM RDB$TYPES A, RDB$TYPES B, RDB$TYPES C");

using Cancelamento = JanelaExecucao;

// Once the wait window offers "Cancelar" and `pronto` holds, waits a few turns
// (so that the server is well into the work), does `antes`, then cancels, by a
// click or by Esc on the main window.
class Cancelador {
public:
    Cancelador(TFPrincipal& janela, bool porTecla, std::function<bool()> pronto = {},
               std::function<void()> antes = {})
        : janela_(janela),
          porTecla_(porTecla),
          pronto_(std::move(pronto)),
          antes_(std::move(antes)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { passo(); });
        timer_.start(50);
    }
    bool cancelou() const { return cancelou_; }

private:
    void passo() {
        TFAguarde* aguarde = AguardeAtual();
        if (cancelou_ || !aguarde || !aguarde->BTCancelar->isVisible()) return;
        if (pronto_ && !pronto_()) return;
        if (++turnos_ < 6) return;
        if (antes_) antes_();
        cancelou_ = true;
        if (porTecla_)
            QTest::keyClick(janela_.RSQL, Qt::Key_Escape);
        else
            QTest::mouseClick(aguarde->BTCancelar, Qt::LeftButton);
    }

    TFPrincipal& janela_;
    bool porTecla_;
    std::function<bool()> pronto_;
    std::function<void()> antes_;
    QTimer timer_;
    bool cancelou_ = false;
    int turnos_ = 0;
};

TEST_F(Cancelamento, ALongQueryStopsAndTheTransactionKeepsWhatCameBefore) {
    conectar();
    const int paises = consultar("SELECT COUNT(*) FROM COUNTRY").toInt();
    executar("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Cancelia', 'Coroa')");
    ASSERT_EQ(consultar("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Cancelia'"), "1");
    for (const bool porTecla : {false, true}) {
        SCOPED_TRACE(porTecla ? "Esc" : "Cancelar");
        // The commit button, pressed while the query runs, does nothing.
        Cancelador cancelador(*janela, porTecla, {},
                              [this] { QTest::mouseClick(janela->SBCommit, Qt::LeftButton); });
        executar(kConsultaLonga);
        ASSERT_TRUE(cancelador.cancelou());
        EXPECT_TRUE(linhasConferem(mensagens(), {"Tempo de execução: <hora>",
                                                 "           Status: Cancelado pelo usuário"}));
        EXPECT_FALSE(resultados.back());
        EXPECT_EQ(AguardeAtual(), nullptr);
        EXPECT_EQ(modelo().rowCount(), 0);
        // The insert is still there, in the same transaction, and nowhere else.
        EXPECT_EQ(consultar("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Cancelia'"), "1");
        EXPECT_EQ(consultarFora("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Cancelia'"), "0");
        // The connection goes on.
        executar("SELECT COUNT(*) FROM COUNTRY");
        EXPECT_TRUE(resultados.back());
        ASSERT_EQ(modelo().rowCount(), 1);
        EXPECT_EQ(modelo().index(0, 0).data().toInt(), paises + 1);
    }
    EXPECT_TRUE(janela->IBBanco.connected());
    EXPECT_TRUE(janela->SBCommit->isEnabled());
}

// "Contar registros" over a large result, cancelled: the rows read so far stay
// on show, and the grid reads no further.
TEST_F(Cancelamento, ACancelledCountKeepsTheRowsAlreadyRead) {
    conectar();
    const QString paises = consultar("SELECT COUNT(*) FROM COUNTRY");
    janela->CBCont->setChecked(true);
    Cancelador cancelador(*janela, false,
                          [this] { return janela->painel(1) == "CONTANDO REGISTROS..."; });
    executar(kResultadoGrande);
    ASSERT_TRUE(cancelador.cancelou());
    const int linhas = modelo().rowCount();
    EXPECT_GE(linhas, 1000);
    EXPECT_LT(linhas, 254 * 254 * 254);
    EXPECT_TRUE(linhasConferem(
        mensagens(), {"Tempo de execução: <hora>", "           Status: Cancelado pelo usuário",
                      " Qde de Registros: " + QString::number(linhas)}));
    EXPECT_FALSE(modelo().canFetchMore({}));
    EXPECT_EQ(modelo().index(linhas - 1, 1).data().toString(),
              janela->QSQL.displayText(linhas - 1, 1));
    janela->CBCont->setChecked(false);
    executar("SELECT COUNT(*) FROM COUNTRY");
    EXPECT_TRUE(resultados.back());
    EXPECT_EQ(modelo().index(0, 0).data().toString(), paises);
}

// A script stops at the statement that was running: what ran before stays in
// the transaction, the rest is not run.
TEST_F(Cancelamento, AScriptStopsWhereItWas) {
    conectar();
    Cancelador cancelador(*janela, false);
    executar(
        "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Antes', 'Coroa')@\n"
        "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 4000000000) DO I = I + 1; END@\n"
        "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Depois', 'Coroa')@\n");
    ASSERT_TRUE(cancelador.cancelou());
    EXPECT_TRUE(linhasConferem(
        mensagens(), {"Tempo de execução: <hora>", "           Status: Cancelado pelo usuário",
                      "Comandos executados antes do cancelamento: 1 de 3."}));
    EXPECT_FALSE(resultados.back());
    EXPECT_EQ(consultar("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Antes'"), "1");
    EXPECT_EQ(consultar("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Depois'"), "0");
    // The statements that ran are work to commit or roll back.
    EXPECT_TRUE(janela->TransacaoAlterada);
    EXPECT_TRUE(janela->SBRolback->isEnabled());
}

}  // namespace

namespace {

// A large UPDATE cancelled after a few seconds: the server needs seconds more
// to undo it. The program waits for it ("Cancelando..."), the connection goes
// on, and the transaction keeps the INSERT made before it, which a commit
// then makes visible to another connection. On the embedded engine and over
// TCP.
TEST_F(Cancelamento, ACancelledLargeUpdateKeepsTheTransactionsEarlierInsert) {
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "TCP" : "embedded");
        if (janela->IBBanco.connected()) {
            roteiro->responderSim();
            janela->SBCClick();
        }
        QString senha = "masterkey";
        if (tcp) {
            REQUIRE_TEST_SERVER();
            const auto servidor = testsupport::TestServer::get();
            banco = servidor.databaseName(servidor.copyOfEmployee("cancela_update.fdb"));
            senha = servidor.password;
        } else {
            banco = testsupport::copyOfEmployee(pasta);
        }
        {
            ib::Database db;
            db.databaseName = banco;
            testsupport::setCredentials(db, "SYSDBA", senha);
            db.open();
            ib::Transaction tr(&db);
            ib::Query q(&db, &tr);
            q.setSql("CREATE TABLE MUITAS (ID INTEGER, V INTEGER)");
            q.execSql();
            tr.commit();
            q.setSql(
                "INSERT INTO MUITAS SELECT A.RDB$TYPE, 0 FROM RDB$TYPES A, RDB$TYPES B, "
                "(SELECT FIRST 60 1 AS X FROM RDB$TYPES) C");
            q.execSql();
            tr.commit();
        }
        janela->EDBanco->setText(banco);
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText(senha);
        janela->SBCClick();
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
        executar("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Cancelia', 'Coroa')");
        ASSERT_TRUE(resultados.back());

        QElapsedTimer desde;
        desde.start();
        qint64 cancelouEm = 0;
        QStringList vistos;
        QTimer olhar;
        QObject::connect(&olhar, &QTimer::timeout, [&] {
            if (TFAguarde* a = AguardeAtual(); a && !vistos.contains(a->Label1->text()))
                vistos << a->Label1->text();
        });
        olhar.start(50);
        Cancelador cancelador(*janela, false, [&] {
            if (desde.elapsed() < 4000) return false;
            cancelouEm = desde.elapsed();
            return true;
        });
        executar("UPDATE MUITAS SET V = V + 1");
        ASSERT_TRUE(cancelador.cancelou());
        std::cout << "[ info ] the server took " << desde.elapsed() - cancelouEm
                  << " ms to end the cancelled UPDATE\n";
        EXPECT_TRUE(vistos.contains("Cancelando...")) << vistos.join(", ").toStdString();
        EXPECT_TRUE(linhasConferem(mensagens(), {"Tempo de execução: <hora>",
                                                 "           Status: Cancelado pelo usuário"}));
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        ASSERT_TRUE(janela->IBBanco.connected());
        EXPECT_EQ(janela->painel(0), "CONECTADO");
        EXPECT_EQ(consultar("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Cancelia'"), "1");
        EXPECT_EQ(consultar("SELECT COUNT(*) FROM MUITAS WHERE V <> 0"), "0");
        QTest::mouseClick(janela->SBCommit, Qt::LeftButton);
        ib::Database outro;
        outro.databaseName = banco;
        testsupport::setCredentials(outro, "SYSDBA", senha);
        outro.open();
        ib::Transaction t(&outro);
        ib::Query q(&outro, &t);
        q.setSql("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Cancelia'");
        q.open();
        EXPECT_EQ(q.asString(0), "1");
    }
}

}  // namespace
