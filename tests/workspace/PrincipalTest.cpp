// The main window for real, on the offscreen platform: start state, the
// connect toggle, the clock, closing, the settings files and the "Bancos" menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "ib/Query.h"
#include "ib/Services.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "support/TestDatabases.h"
#include "workspace/Aguarde.h"
#include "workspace/Principal.h"
#include "workspace/Rotinas.h"
#include "workspace/splash.h"

using platform::RoteiroDeDialogos;
using platform::TipoCaixa;

namespace {

// The first column of the first row, read on a connection of its own.
QString lerNoBanco(const QString& banco, const QString& senha, const QString& sql) {
    // Another attachment sees only committed data, so this tells what a disconnect really left in
    // the file. No row gives a null string, which fails a comparison with any non-empty expected
    // text.
    ib::Database db;
    db.databaseName = banco;
    testsupport::setCredentials(db, "SYSDBA", senha);
    db.open();
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    q.setSql(sql);
    q.open();
    return q.eof() ? QString() : q.asString(0);
}

// Compared with the box's whole text, so a change of wording in the program has to be made here
// too.
const char kPerguntaDesconectar[] =
    "Existem alterações não confirmadas. Deseja confirmá-las (COMMIT) antes de desconectar?";
// Expected in two forms: as a whole line of the message list, and as the start of an error box,
// where "\r" and more text follow it.
const char kConexaoPerdida[] =
    "A conexão com o banco de dados foi perdida. As alterações não confirmadas foram perdidas.";

// A missing or unreadable file gives the same empty array as an empty file; tests that care about
// the difference ask QFile::exists.
QByteArray lerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper, not
// the test. The QFile closes on return, so the bytes are on disk before a window is opened to read
// them.
void gravarArquivo(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Gives each test a program folder of its own and at most one main window. Tests put their
// settings files in the folder first, then call abrir(), and close with fechar(), which writes the
// files back. The dialogs' script, roteiro, holds the answers queued for boxes and the list of
// boxes shown. The folder is declared first and so destroyed last, after any window that still
// exists.
class PrincipalTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so what it installs is shared by all of them,
    // unlike the folder and the window.
    static void SetUpTestSuite() { InstalarSubsistemas(); }
    // Both settings must be in place before abrir(): the window reads Banco.exp and Bancos.ini
    // from the program folder when it is built. duracaoMs() returns a reference, hence the
    // assignment to a call.
    void SetUp() override {
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(pasta.path());
    }
    // Closes a window that the test left open, also after a failed ASSERT. It comes before the
    // program folder is reset, because closing writes the settings files there.
    void TearDown() override {
        if (janela) fechar(true);
        platform::definirPastaPrograma(QString());
    }
    // Expects janela to be empty: make_unique would build the second window while the first still
    // existed. The events queued by show() are delivered before the test looks at anything.
    void abrir() {
        janela = std::make_unique<TFPrincipal>();
        janela->show();
        QCoreApplication::processEvents();
    }
    // Closes the window; when connected, answers the question with `sim`.
    bool fechar(bool sim) {
        // The answer has to be queued before close(), which shows the box and returns only after
        // it is answered. Disconnected, closing asks nothing, so no answer is left over for a
        // later box.
        if (janela->IBBanco.connected()) sim ? roteiro->responderSim() : roteiro->responderNao();
        const bool fechou = janela->close();
        // A refused close keeps the object, so the test can go on with the same window, its
        // connection and its pending work.
        if (fechou) janela.reset();
        return fechou;
    }
    // Connects the way a user does, through the fields and F2, to a fresh embedded copy. The
    // result is not checked here; callers assert connected() themselves. A second call in one test
    // would replace the same employee.fdb, so tests that need two files give the other a name.
    void conectarEmployee() {
        janela->EDBanco->setText(testsupport::copyOfEmployee(pasta));
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText("masterkey");
        QTest::keyClick(janela->RSQL, Qt::Key_F2);
    }
    // A path in the program folder, where the window reads and writes its settings.
    QString arquivo(const char* nome) const { return pasta.file(nome); }

    testsupport::TempFolder pasta;
    RoteiroDeDialogos roteiro;
    std::unique_ptr<TFPrincipal> janela;
};

TEST_F(PrincipalTest, StartsDisconnectedWithItsControlsAndMenus) {
    abrir();
    EXPECT_EQ(janela->windowTitle(), "Vandrel - Principal");
    EXPECT_EQ(FPrincipal(), janela.get());
    EXPECT_FALSE(janela->PControle->isEnabled());
    EXPECT_EQ(janela->painel(0), "DESCONECTADO");
    EXPECT_EQ(janela->SBC->text(), "Conectar (F2)");
    EXPECT_TRUE(janela->CBVisualizaObj->isChecked());
    EXPECT_TRUE(janela->CBValidar->isChecked());
    EXPECT_FALSE(janela->CBCont->isChecked());
    EXPECT_FALSE(janela->SpeedButton1->isEnabled());
    EXPECT_EQ(janela->PageControl2->tabText(0), "SQL");
    EXPECT_EQ(janela->PageControl2->tabText(1), "Resultado");
    EXPECT_EQ(janela->PageControl2->currentIndex(), 0);
    QStringList menus;
    for (QAction* a : janela->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"Configurações", "Opções", "Janelas", "Bancos", "Versão"}));
    // The positions 2 and 3 are those of "Janelas" and "Bancos" in the list just compared.
    EXPECT_EQ(janela->menuBar()->actions()[2]->menu(), janela->MenuJanelas);
    EXPECT_EQ(janela->menuBar()->actions()[3]->menu(), janela->MenuBancos);
    QStringList opcoes;
    // A "-" after the text marks a disabled command, so one comparison checks names, order and
    // state: "DER-" is "DER" disabled, "Corrigir banco" is enabled.
    for (QAction* a : janela->MenuOpcoes->actions())
        opcoes << a->text() + (a->isEnabled() ? "" : "-");
    EXPECT_EQ(opcoes, (QStringList{"Novo Banco de dados", "Criar banco vazio", "DER-",
                                   "Corrigir banco", "Localizar INTEG-", "Opções administrativas",
                                   "Comparar com outro banco-", "Script do banco-"}));
    EXPECT_FALSE(janela->Cores1->isEnabled());
    EXPECT_TRUE(janela->isMaximized());
    // The user name is upper-cased as typed, the password kept as typed and shown as "*".
    janela->EDUsuario->clear();
    // Typed key by key rather than with setText, so that the field's handling of input is what
    // gets tested.
    QTest::keyClicks(janela->EDUsuario, "sysdba");
    EXPECT_EQ(janela->EDUsuario->text(), "SYSDBA");
    janela->EDSenha->clear();
    QTest::keyClicks(janela->EDSenha, "MasterKey");
    EXPECT_EQ(janela->EDSenha->text(), "MasterKey");
    EXPECT_EQ(janela->EDSenha->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(roteiro->exibidos().empty());
}

TEST_F(PrincipalTest, F2ConnectsAndDisconnects) {
    abrir();
    conectarEmployee();
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    // The whole list is compared, so the order, user name first, counts as well.
    EXPECT_EQ(janela->IBBanco.params, (QStringList{"user_name=SYSDBA", "password=masterkey"}));
    EXPECT_EQ(janela->painel(0), "CONECTADO");
    EXPECT_EQ(janela->painel(1), "");
    EXPECT_EQ(janela->SBC->text(), "Desconectar (F2)");
    EXPECT_TRUE(janela->PControle->isEnabled());
    // The list's type is written out because the four controls are of different classes, and no
    // common type could be deduced from the braces.
    for (QWidget* w : std::initializer_list<QWidget*>{janela->EDBanco, janela->SBArquivo,
                                                      janela->EDUsuario, janela->EDSenha})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(janela->NovoBanco1->isEnabled());
    EXPECT_TRUE(janela->DER1->isEnabled());
    EXPECT_TRUE(janela->LocalizarINTEG1->isEnabled());
    EXPECT_EQ(AguardeAtual(), nullptr);
    EXPECT_TRUE(janela->painel(4).startsWith("Data e hora do Servidor: "))
        << janela->painel(4).toStdString();
    // The tree's load reads the catalogue in the user's transaction; the clock
    // never starts it (below, with the tree off).
    EXPECT_TRUE(janela->IBTransacao.inTransaction());

    // EDBanco is disabled while connected, yet F2 sent to it must still disconnect. No question is
    // expected either: a transaction is open, but it has only read.
    QTest::keyClick(janela->EDBanco, Qt::Key_F2);
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_EQ(janela->painel(0), "DESCONECTADO");
    EXPECT_EQ(janela->SBC->text(), "Conectar (F2)");
    EXPECT_FALSE(janela->PControle->isEnabled());
    EXPECT_TRUE(janela->EDBanco->isEnabled());
    EXPECT_TRUE(janela->NovoBanco1->isEnabled());
    EXPECT_FALSE(janela->DER1->isEnabled());
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
}

TEST_F(PrincipalTest, RefusedAndEmptyConnections) {
    abrir();
    // The embedded engine reports the missing file itself, so this refusal needs no server.
    janela->EDBanco->setText(arquivo("missing.fdb"));
    janela->EDUsuario->setText("SYSDBA");
    janela->SBCClick();
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    const platform::CaixaExibida& caixa = roteiro->exibidos()[0];
    EXPECT_EQ(caixa.tipo, TipoCaixa::Erro);
    EXPECT_TRUE(caixa.texto.startsWith("Erro ao conectar-se com o banco especificado.\r"))
        << caixa.texto.toStdString();
    EXPECT_TRUE(caixa.texto.contains("No such file or directory"));
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_EQ(janela->painel(0), "DESCONECTADO");
    EXPECT_EQ(janela->painel(1), "");
    EXPECT_FALSE(janela->PControle->isEnabled());

    roteiro->limpar();
    // With no name the click makes no attempt and shows no box. The parameters must be empty as
    // well, so the user name of the refused attempt does not linger in them.
    janela->EDBanco->clear();
    janela->SBCClick();
    EXPECT_TRUE(roteiro->exibidos().empty());
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_TRUE(janela->IBBanco.params.isEmpty());

    // The embedded engine accepts any password, so only a server can refuse one. The macro comes
    // before get() because it ends the test when there is no server, while get() would carry on
    // with an empty host.
    REQUIRE_TEST_SERVER();
    const testsupport::TestServer s = testsupport::TestServer::get();
    janela->EDBanco->setText(s.databaseName(s.copyOfEmployee("principal.fdb")));
    janela->EDSenha->setText("wrong");
    janela->SBCClick();
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_TRUE(
        roteiro->exibidos()[0].texto.contains("Your user name and password are not defined"));
    // Only the password changes: the refused attempt must leave the window ready for another try
    // with the same name and user.
    janela->EDSenha->setText(s.password);
    janela->SBCClick();
    EXPECT_TRUE(janela->IBBanco.connected());
}

TEST_F(PrincipalTest, ADatabaseNameStartingWith200SwitchesTheTreeOff) {
    abrir();
    // A local file that is not there: the test never reaches for the network.
    janela->EDBanco->setText("200-nao-existe.fdb");
    roteiro->aceitar();  // the refusal's box
    janela->SBCClick();
    EXPECT_FALSE(janela->CBVisualizaObj->isChecked());
    // The same digits, but the text starts with "/", so the option must stay on. It is checked
    // again first because the attempt above switched it off.
    janela->EDBanco->setText("/tmp/200.fdb");
    janela->CBVisualizaObj->setChecked(true);
    roteiro->aceitar();
    janela->SBCClick();
    EXPECT_TRUE(janela->CBVisualizaObj->isChecked());
}

TEST_F(PrincipalTest, TheClockKeepsItsTextWhenTheQueryFails) {
    abrir();
    conectarEmployee();
    ASSERT_TRUE(janela->IBBanco.connected());
    // "antes" is a marker: if it is still there after the timer's method, the failed read wrote
    // nothing to the panel.
    janela->definirPainel(4, "antes");
    // An unknown transaction parameter makes the clock's own transaction fail to start, while the
    // connection itself stays good.
    janela->IBTransacaoHora.params = QStringList{"not_a_tpb_item"};
    janela->Timer2Timer();
    EXPECT_EQ(janela->painel(4), "antes");
    janela->IBTransacaoHora.params.clear();
    janela->Timer2Timer();
    // The embedded engine uses this machine's clock, so the dates agree. The time of day is left
    // out of the comparison.
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_TRUE(janela->painel(4).startsWith("Data e hora do Servidor: " + hoje))
        << janela->painel(4).toStdString();
    // 600000 milliseconds are ten minutes. The timer must still be active after a failed read, so
    // that a later one can succeed.
    EXPECT_EQ(janela->Timer2->interval(), 600000);
    EXPECT_TRUE(janela->Timer2->isActive());
    // The clock runs in its own transaction, never in the user's.
    if (janela->IBTransacao.inTransaction()) janela->IBTransacao.commit();
    janela->Timer2Timer();
    EXPECT_FALSE(janela->IBTransacao.inTransaction());
}

// Keys typed while the clock reads the server's time (a short work, with no
// wait window) are not lost: they reach the editor once it has read, in order.
// They are queued before the read starts, so they arrive while it runs.
TEST_F(PrincipalTest, TheClockKeepsWhatIsTypedDuringItsRead) {
    abrir();
    conectarEmployee();
    ASSERT_TRUE(janela->IBBanco.connected());
    janela->RSQL->setPlainText("SELECT ");
    // setPlainText leaves the caret at the start, and the typed text would land before "SELECT ".
    janela->RSQL->moveCursor(QTextCursor::End);
    janela->RSQL->setFocus();
    const QString digitado = "* FROM çà";
    // postEvent only queues an event and takes ownership of it, so each one is allocated with new.
    // QTest::keyClick would deliver the keys at once, before the read starts. The character
    // travels as the event's text, so "ç" and "à" need no key code of their own.
    for (const QChar c : digitado) {
        QCoreApplication::postEvent(janela->RSQL, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown,
                                                                Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(janela->RSQL, new QKeyEvent(QEvent::KeyRelease, Qt::Key_unknown,
                                                                Qt::NoModifier, QString(c)));
    }
    janela->Timer2Timer();
    EXPECT_TRUE(janela->painel(4).startsWith("Data e hora do Servidor: "));
    // Delivers what is still queued. The order matters as much as the number of characters, so the
    // whole text is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->RSQL->toPlainText(), "SELECT " + digitado);
}

TEST_F(PrincipalTest, ClosingWhileConnectedAsksAndCommits) {
    abrir();
    conectarEmployee();
    ASSERT_TRUE(janela->IBBanco.connected());
    // Kept now because the window, and its field with it, is gone by the time the file is read.
    const QString banco = janela->EDBanco->text();
    {
        // The inner scope destroys the query before the window is closed, while the insert stays
        // pending in the window's transaction.
        ib::Query q(&janela->IBBanco, &janela->IBTransacao);
        q.setSql("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Atlantis', 'Shell')");
        q.execSql();
    }
    // Answering No must change nothing: connection and transaction remain, and no settings file
    // has been written yet.
    EXPECT_FALSE(fechar(false));
    EXPECT_EQ(roteiro->textos(),
              QStringList{"O banco de dados esta conectado. Deseja sair realmente?"});
    EXPECT_TRUE(janela->IBBanco.connected());
    EXPECT_TRUE(janela->IBTransacao.inTransaction());
    EXPECT_FALSE(QFile::exists(arquivo("Banco.exp")));

    // This time Yes: the close goes through, commits the insert and writes both files.
    EXPECT_TRUE(fechar(true));
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
    EXPECT_TRUE(QFile::exists(arquivo("Banco.exp")));
    EXPECT_TRUE(QFile::exists(arquivo("Bancos.ini")));
    // In Qt's permission bits 0x0070 is the group and 0x0007 is others, so the mask takes in read,
    // write and execute for both. The file holds the saved password, in scrambled form, and only
    // its owner may open it.
    EXPECT_EQ(QFile::permissions(arquivo("Banco.exp")) & 0x0077, 0);
    // A connection of its own, after the window is gone, finds the row only if closing committed
    // it. The password can be "x" because the embedded engine does not check it.
    ib::Database db;
    db.databaseName = banco;
    testsupport::setCredentials(db, "SYSDBA", "x");
    db.open();
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    q.setSql("SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = 'Atlantis'");
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.asString(0), "Shell");
}

// The server cuts the connection while the window holds it and has work
// pending: disconnecting and closing go on, say what happened, lose no file.
TEST_F(PrincipalTest, AConnectionCutByTheServer) {
    REQUIRE_TEST_SERVER();
    const testsupport::TestServer s = testsupport::TestServer::get();
    // Two turns, one for each way of ending. Each takes a new copy, since the turn before shut its
    // database down, and clears the script so that the boxes counted are its own.
    for (const bool fecharJanela : {false, true}) {
        SCOPED_TRACE(fecharJanela ? "closing the window" : "pressing F2");
        const QString caminho = s.copyOfEmployee("cortado.fdb");
        roteiro->limpar();
        abrir();
        janela->EDBanco->setText(s.databaseName(caminho));
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText(s.password);
        janela->SBCClick();
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
        {
            ib::Query q(&janela->IBBanco, &janela->IBTransacao);
            // Sets each value to itself: the data look the same, but the rows are written and the
            // transaction holds uncommitted work. It runs directly on the window's transaction,
            // not through ExecutarSQL.
            q.setSql("UPDATE COUNTRY SET CURRENCY = CURRENCY");
            q.execSql();
        }
        // The service receives host and path apart, so databaseName is the bare path here, while
        // the window's field takes the joined "host:path" form.
        ib::ConfigService config;
        config.protocol = ib::Protocol::TCP;
        config.serverName = s.host;
        config.params = QStringList{"user_name=SYSDBA", "password=" + s.password};
        config.databaseName = caminho;
        config.attach();
        // Forced with a wait of 0 seconds cuts the attachments at once, the window's included; the
        // window learns of it only at its next call.
        config.shutdownDatabase(ib::ConfigService::Shutdown::Forced, 0);
        config.detach();
        janela->definirPainel(4, "antes");
        janela->Timer2Timer();  // the clock fails quietly
        EXPECT_EQ(janela->painel(4), "antes");
        if (!fecharJanela) {
            // Disconnecting must reach the normal disconnected state without a box, although the
            // server no longer knows the connection.
            QTest::keyClick(janela->RSQL, Qt::Key_F2);
            EXPECT_FALSE(janela->IBBanco.connected());
            EXPECT_EQ(janela->painel(0), "DESCONECTADO");
            EXPECT_TRUE(janela->EDBanco->isEnabled());
            EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
            // Already disconnected, so the close asks nothing; the rest of the body belongs to the
            // other turn.
            ASSERT_TRUE(fechar(true));
            continue;
        }
        // Closing asks, then the commit fails with the server's text; the files are still written.
        roteiro->responderSim();
        EXPECT_TRUE(janela->close());
        janela.reset();
        ASSERT_EQ(roteiro->exibidos().size(), 2u) << roteiro->relatorio().toStdString();
        EXPECT_EQ(roteiro->exibidos()[1].tipo, TipoCaixa::Erro);
        EXPECT_FALSE(roteiro->exibidos()[1].texto.isEmpty());
        EXPECT_TRUE(QFile::exists(arquivo("Banco.exp")));
        EXPECT_TRUE(QFile::exists(arquivo("Bancos.ini")));
    }
}

// A statement run since the last commit or rollback is uncommitted work: F2
// asks first, and commits, rolls back or stays connected as answered.
TEST_F(PrincipalTest, F2AsksBeforeDisconnectingWithUncommittedWork) {
    abrir();
    conectarEmployee();
    ASSERT_TRUE(janela->IBBanco.connected());
    const QString banco = janela->EDBanco->text();
    // The currency of the USA is "Dollar" in a fresh copy; this query, run on another connection,
    // shows what each answer left behind.
    const QString moeda = "SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = 'USA'";
    // A query, and a script that ends in COMMIT, leave nothing to ask about.
    janela->ExecutarSQL("SELECT COUNT(*) FROM COUNTRY");
    // "@" ends each statement of a script. The UPDATE alone would make F2 ask; the COMMIT after it
    // leaves nothing pending.
    janela->ExecutarSQL("UPDATE COUNTRY SET CURRENCY = CURRENCY@\nCOMMIT@");
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();

    enum class R { Cancelar, Nao, Sim };
    // The text in each pair is both the value written and the label of the turn. Sim comes last
    // because only its change stays in the file: the turns before it expect to read the sample's
    // "Dollar".
    const std::pair<R, const char*> casos[] = {
        {R::Cancelar, "Cancelado"}, {R::Nao, "Dollar"}, {R::Sim, "Confirmado"}};
    for (const auto& [resposta, esperada] : casos) {
        SCOPED_TRACE(esperada);
        roteiro->limpar();
        // Each turn begins disconnected, so this F2 connects again with the fields as they were;
        // the F2 after the update is the one that asks.
        QTest::keyClick(janela->RSQL, Qt::Key_F2);
        ASSERT_TRUE(janela->IBBanco.connected());
        ASSERT_TRUE(janela->ExecutarSQL(QString("UPDATE COUNTRY SET CURRENCY = '%1' WHERE "
                                                "COUNTRY = 'USA'")
                                            .arg(esperada)));
        // The answer is queued before the key is sent, because keyClick returns only when the box
        // has been dealt with.
        if (resposta == R::Cancelar) roteiro->cancelar();
        if (resposta == R::Nao) roteiro->responderNao();
        if (resposta == R::Sim) roteiro->responderSim();
        QTest::keyClick(janela->RSQL, Qt::Key_F2);
        EXPECT_EQ(roteiro->textos(), QStringList{kPerguntaDesconectar});
        // The kind of box matters: without a third button the user could not keep the connection
        // with the work still pending.
        EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::ConfirmacaoOuCancelar);
        if (resposta == R::Cancelar) {
            // Nothing happened: still connected, the work still pending.
            EXPECT_TRUE(janela->IBBanco.connected());
            EXPECT_EQ(janela->painel(0), "CONECTADO");
            EXPECT_TRUE(janela->IBTransacao.inTransaction());
            EXPECT_TRUE(janela->TransacaoAlterada);
            EXPECT_EQ(AguardeAtual(), nullptr);
            // After a rollback there is nothing to ask about.
            QTest::keyClick(janela->RSQL, Qt::Key_F7);
            QTest::keyClick(janela->RSQL, Qt::Key_F2);
            EXPECT_EQ(roteiro->exibidos().size(), 1u);
            EXPECT_EQ(lerNoBanco(banco, "x", moeda), "Dollar");
        } else {
            // After No or Yes the window is already disconnected, so the value read is the one the
            // answer left in the file.
            EXPECT_EQ(lerNoBanco(banco, "x", moeda), esperada);
        }
        EXPECT_FALSE(janela->IBBanco.connected());
        EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
    }

    // "Bancos" > "Conectar" asks the same after its own question; Cancelar keeps
    // the connection that was there.
    roteiro->limpar();
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
    // This test adds no "Atlantis" to its copy, and the DELETE still makes the question come: what
    // counts is that a statement was run, not how many rows it changed.
    janela->ExecutarSQL("DELETE FROM COUNTRY WHERE COUNTRY = 'Atlantis'");
    janela->RegistrarBanco({banco, "SYSDBA", "masterkey"});
    // Answers are used in the order queued: Yes to leaving the current database, then Cancelar at
    // the question about the pending work.
    roteiro->responderSim().cancelar();
    janela->ConectarRegistrado(janela->entradasBancos().front());
    EXPECT_EQ(roteiro->textos(), (QStringList{"Para Conectar-se com este banco você precisa "
                                              "desconectar-se do atual. Continuar?",
                                              kPerguntaDesconectar}));
    EXPECT_TRUE(janela->IBBanco.connected());
    EXPECT_TRUE(janela->TransacaoAlterada);
    // The same two boxes again, now with No at the second: the work is rolled back, the old
    // connection ends and the registered database is opened, so nothing is pending afterwards.
    roteiro->responderSim().responderNao();
    janela->ConectarRegistrado(janela->entradasBancos().front());
    EXPECT_TRUE(janela->IBBanco.connected());
    EXPECT_FALSE(janela->TransacaoAlterada);
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
}

// A commit that the server refuses at close (a unique index over duplicate
// values is checked only then) keeps the program open with the work.
TEST_F(PrincipalTest, ACommitRefusedAtCloseKeepsTheProgramOpen) {
    abrir();
    conectarEmployee();
    ASSERT_TRUE(janela->IBBanco.connected());
    // Read now, since the window is gone when the file is checked at the end.
    const QString banco = janela->EDBanco->text();
    ASSERT_TRUE(janela->ExecutarSQL("UPDATE COUNTRY SET CURRENCY = 'Dolar' WHERE COUNTRY = 'USA'"));
    // Firebird only notes the index here and builds it at commit, so the statement succeeds
    // although the column has repeated values.
    ASSERT_TRUE(janela->ExecutarSQL("CREATE UNIQUE INDEX UQ_MOEDA ON COUNTRY (CURRENCY)"));
    // Only the question about leaving needs an answer; the second box is the error that reports
    // the refused commit.
    roteiro->responderSim();
    EXPECT_FALSE(janela->close());
    ASSERT_EQ(roteiro->exibidos().size(), 2u) << roteiro->relatorio().toStdString();
    const platform::CaixaExibida& caixa = roteiro->exibidos()[1];
    EXPECT_EQ(caixa.tipo, TipoCaixa::Erro);
    EXPECT_TRUE(
        caixa.texto.startsWith("Não foi possível confirmar as alterações (COMMIT). O "
                               "programa continua aberto para que sejam corrigidas.\r"))
        << caixa.texto.toStdString();
    // The server's own text follows the program's, and the index name in it tells the user what to
    // mend.
    EXPECT_TRUE(caixa.texto.contains("UQ_MOEDA")) << caixa.texto.toStdString();
    EXPECT_TRUE(janela->IBBanco.connected());
    EXPECT_TRUE(janela->IBTransacao.inTransaction());
    // The settings are written only once the close is certain, so a refused one leaves no file.
    EXPECT_FALSE(QFile::exists(arquivo("Banco.exp")));
    // The user mends it and commits; then the program closes.
    ASSERT_TRUE(janela->ExecutarSQL("DROP INDEX UQ_MOEDA"));
    QTest::keyClick(janela->RSQL, Qt::Key_F6);
    EXPECT_EQ(janela->painel(1), QStringLiteral("TRANSAÇÃO CONFIRMADA (COMMIT)"));
    EXPECT_TRUE(fechar(true));
    EXPECT_TRUE(QFile::exists(arquivo("Banco.exp")));
    EXPECT_EQ(lerNoBanco(banco, "x", "SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = 'USA'"),
              "Dolar");
}

// F6 and F7 run the commands themselves, also when there is no transaction
// and their buttons are disabled.
TEST_F(PrincipalTest, F6AndF7RunTheCommandsWithoutATransaction) {
    abrir();
    conectarEmployee();
    ASSERT_TRUE(janela->IBBanco.connected());
    const std::pair<Qt::Key, const char*> casos[] = {{Qt::Key_F6, "TRANSAÇÃO CONFIRMADA (COMMIT)"},
                                                     {Qt::Key_F7, "TRANSAÇÃO DESFEITA (ROLLBACK)"}};
    for (const auto& [tecla, texto] : casos) {
        SCOPED_TRACE(texto);
        // The load of the tree may have left a transaction open. It is ended on the object itself,
        // behind the window's back, so AtualizarEstados() has to run before the button shows the
        // new state.
        if (janela->IBTransacao.inTransaction()) janela->IBTransacao.commit();
        janela->AtualizarEstados();
        ASSERT_FALSE(janela->SBCommit->isEnabled());
        // Puts the window in a state that the command must undo: the result page in front, a line
        // in the message list and a marker in the panel. If the key did nothing, all three would
        // still be there.
        janela->PageControl2->setCurrentIndex(1);
        janela->LBMensagens->addItem("antes");
        janela->definirPainel(1, "antes");
        // Sent to the grid, as the result page is the one in front; the keys have to work from
        // there as well as from the editor.
        QTest::keyClick(janela->GridSQL, tecla);
        EXPECT_EQ(janela->PageControl2->currentIndex(), 0);
        EXPECT_EQ(janela->LBMensagens->count(), 0);
        EXPECT_EQ(janela->painel(1), QString::fromUtf8(texto));
    }
    EXPECT_TRUE(roteiro->exibidos().empty());
}

// The server cuts the connection in the middle of a script: the message list
// says so and how far the script got, the window goes to the disconnected
// state and the editor keeps its text; a commit on a cut connection says the
// same in a box.
TEST_F(PrincipalTest, ALostConnectionIsRecognised) {
    REQUIRE_TEST_SERVER();
    const testsupport::TestServer s = testsupport::TestServer::get();
    const QString banco = s.databaseName(s.copyOfEmployee("perdida.fdb"));
    abrir();
    janela->EDBanco->setText(banco);
    janela->EDUsuario->setText("SYSDBA");
    janela->EDSenha->setText(s.password);
    janela->SBCClick();
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    // The second statement has another attachment cut this one.
    const QString script =
        "UPDATE COUNTRY SET CURRENCY = 'Perdida' WHERE COUNTRY = 'USA'@\n"
        "EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'DELETE FROM MON$ATTACHMENTS WHERE "
        "MON$ATTACHMENT_ID = ' || CURRENT_CONNECTION ON EXTERNAL '" +
        banco + "' AS USER 'SYSDBA' PASSWORD '" + s.password +
        "'; END@\n"
        "UPDATE COUNTRY SET CURRENCY = 'Nunca' WHERE COUNTRY = 'Japan'@\n";
    janela->RSQL->setPlainText(script);
    janela->SBExecutarClick();
    QStringList lista;
    for (int i = 0; i < janela->LBMensagens->count(); ++i)
        lista << janela->LBMensagens->item(i)->text();
    // Only the first two lines and the last are compared. Those between them depend on the server,
    // so a minimum length is all that is asked.
    ASSERT_GE(lista.size(), 4) << lista.join('\n').toStdString();
    EXPECT_EQ(lista[0], kConexaoPerdida);
    EXPECT_EQ(lista[1], "Comandos executados antes da perda da conexão: 2 de 3.");
    EXPECT_EQ(lista.last(), "SQL status: Não executado");
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_EQ(janela->painel(0), "DESCONECTADO");
    EXPECT_FALSE(janela->PControle->isEnabled());
    EXPECT_TRUE(janela->EDBanco->isEnabled());
    EXPECT_EQ(janela->SBC->text(), "Conectar (F2)");
    EXPECT_EQ(janela->textoEditor(), script);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    // The first UPDATE was never committed and went with the connection, so another connection
    // still reads "Dollar".
    EXPECT_EQ(lerNoBanco(banco, s.password, "SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = 'USA'"),
              "Dollar");

    // F2 connects again, with the editor's text.
    QTest::keyClick(janela->EDBanco, Qt::Key_F2);
    ASSERT_TRUE(janela->IBBanco.connected());
    EXPECT_EQ(janela->textoEditor(), script);
    // Opens a transaction with pending work, without which the commit button would be disabled and
    // click() would do nothing.
    ASSERT_TRUE(
        janela->ExecutarSQL("UPDATE COUNTRY SET CURRENCY = 'Perdida' WHERE COUNTRY = "
                            "'USA'"));
    {
        ib::Query q(&janela->IBBanco, &janela->IBTransacao);
        // RDB$DATABASE has exactly one row, so the query gives the window's own attachment id
        // once. The query is destroyed at the end of the scope, before the commit is tried.
        q.setSql("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        q.open();
        testsupport::cutAttachment(banco, s.password, q.asString(0));
    }
    // Outside a script the loss is told in a box, not in the message list. The box starts with the
    // same sentence, followed by more text after "\r".
    janela->SBCommit->click();
    ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
    EXPECT_TRUE(roteiro->exibidos()[0].texto.startsWith(QString(kConexaoPerdida) + "\r"))
        << roteiro->exibidos()[0].texto.toStdString();
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_EQ(janela->painel(0), "DESCONECTADO");
    EXPECT_EQ(janela->textoEditor(), script);
    // The loss already put the window in the disconnected state, so this close asks nothing.
    EXPECT_TRUE(fechar(true));
}

TEST_F(PrincipalTest, ClosingWhileDisconnectedAsksNothing) {
    abrir();
    EXPECT_TRUE(fechar(true));
    EXPECT_TRUE(roteiro->exibidos().empty());
    // The editor was left empty, and no ULT.SQL appears.
    EXPECT_FALSE(QFile::exists(arquivo("ULT.SQL")));
    // With no entry registered the file has just the count, without a [BANCO] section. The
    // comparison is of bytes, so the "\r\n" line ends are part of it.
    EXPECT_EQ(lerArquivo(arquivo("Bancos.ini")), QByteArray("[BANCOS]\r\nQTBANCOS=0\r\n"));
}

TEST_F(PrincipalTest, SettingsSurviveARestart) {
    abrir();
    // No settings file exists yet in this test's folder, so these three are the program's
    // defaults.
    EXPECT_EQ(janela->CorFundo, 0);
    EXPECT_EQ(janela->CorTexto, 16);
    EXPECT_EQ(janela->CorReser, 13);
    janela->EDBanco->setText("servidor:/dados/banco.gdb");
    janela->EDUsuario->setText("ANA");
    janela->EDSenha->setText("  segredo-muito-longo ");
    janela->CorFundo = 27;
    janela->CorTexto = 3;
    janela->CorReser = 49;
    // ";", "=" and quotes mean something in many settings formats; the value must be written as it
    // is and read back whole, not cut at any of them.
    janela->ArquivoLista = QByteArray("C:\\listas\\minha;lista=\"x\".txt");
    ASSERT_TRUE(fechar(true));
    const QByteArray gravado = lerArquivo(arquivo("Banco.exp"));
    // The password must not appear in plain form, while the list's path is kept readable.
    EXPECT_FALSE(gravado.contains("segredo"));
    EXPECT_TRUE(gravado.contains("LISTA=C:\\listas\\minha;lista=\"x\".txt\r\n"));

    // A new window in the same folder, so each value below can only have come from the files.
    abrir();
    EXPECT_EQ(janela->EDBanco->text(), "servidor:/dados/banco.gdb");
    EXPECT_EQ(janela->EDUsuario->text(), "ANA");
    EXPECT_EQ(janela->EDSenha->text(), "segredo-muito-longo");  // blanks at the ends gone
    EXPECT_EQ(janela->CorFundo, 27);
    EXPECT_EQ(janela->CorTexto, 3);
    EXPECT_EQ(janela->CorReser, 49);
    EXPECT_EQ(janela->ArquivoLista, QByteArray("C:\\listas\\minha;lista=\"x\".txt"));
}

TEST_F(PrincipalTest, DamagedSettingsFilesStillStartTheProgram) {
    // The cases are an empty file, binary bytes, lines without "=" or with numbers that do not
    // parse or do not fit, counts that are negative or far too large, and text without sections.
    // The binary case gives its length, 14, because the array starts with a zero byte, and a plain
    // C string would end there and be empty.
    const QByteArray damaged[] = {
        QByteArray(),
        QByteArray("\x00\xff\xfe garbage \x01\x02", 14),
        QByteArray("[DADOS]\r\nBANCO\r\nUSER=\r\nSENHA=NADA\r\n[CONF]\r\nFUNDO=abc\r\nTEXTO="
                   "99999999999999\r\n"),
        QByteArray("[BANCOS]\r\nQTBANCOS=-5\r\n"),
        QByteArray("[BANCOS]\r\nQTBANCOS=999999999\r\n[BANCO]\r\nBANCO0=x\r\n"),
        QByteArray("no sections at all\nBANCO=x\n"),
    };
    for (const QByteArray& bytes : damaged) {
        // Both files get the same bytes, so each reader also meets damage meant for the other.
        // Closing rewrites the files, which is why they are written anew on each turn.
        gravarArquivo(arquivo("Banco.exp"), bytes);
        gravarArquivo(arquivo("Bancos.ini"), bytes);
        abrir();
        EXPECT_FALSE(janela->IBBanco.connected());
        // No case holds a password that can be decoded, and "SENHA=NADA" must count as none.
        EXPECT_EQ(janela->EDSenha->text(), "");
        // A count of 999999999 with only BANCO0 present may give one entry at most: the count
        // alone must not create entries.
        EXPECT_LE(janela->entradasBancos().size(), 1u);
        ASSERT_TRUE(fechar(true));
    }
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

TEST_F(PrincipalTest, RegisteredDatabasesMenu) {
    // The count is 3, so BANCO3 is beyond it and must not be read. BANCO1 has no HINT1, and its
    // entry shows "NADA" instead. The menu lists the file backwards: dois, um, zero.
    gravarArquivo(arquivo("Bancos.ini"),
                  "[BANCOS]\r\nQTBANCOS=3\r\n[BANCO]\r\nBANCO0=zero.gdb\r\nHINT0=A|" +
                      CodificarSenha("a").toLatin1() +
                      "\r\nBANCO1=um.gdb\r\nBANCO2=dois.gdb\r\nHINT2=C|x\r\nBANCO3=sobra."
                      "gdb\r\nHINT3=D|y\r\n");
    abrir();
    std::vector<QMenu*> entradas = janela->entradasBancos();
    ASSERT_EQ(entradas.size(), 3u);
    EXPECT_EQ(entradas[0]->title(), "dois.gdb");
    EXPECT_EQ(entradas[1]->title(), "um.gdb");
    EXPECT_EQ(entradas[1]->menuAction()->toolTip(), "NADA");
    EXPECT_EQ(entradas[2]->title(), "zero.gdb");
    QStringList comandos;
    for (QAction* a : entradas[0]->actions()) comandos << a->text();
    EXPECT_EQ(comandos, (QStringList{"Conectar", "ShutDown"}));

    // Registering the same text twice adds one entry; other letter case adds another.
    const QString banco = testsupport::copyOfEmployee(pasta, "REG.fdb");
    // Three calls add two entries, 3 + 2 = 5: the second repeats the first one's text and is
    // ignored, leaving the SYSDBA credentials in place, and the third differs in letter case.
    janela->RegistrarBanco({banco, "SYSDBA", "segredo"});
    janela->RegistrarBanco({banco, "OUTRO", "x"});
    janela->RegistrarBanco({banco.toLower(), "SYSDBA", "segredo"});
    entradas = janela->entradasBancos();
    ASSERT_EQ(entradas.size(), 5u);
    EXPECT_EQ(entradas[3]->title(), banco);
    EXPECT_EQ(entradas[3]->menuAction()->toolTip(), "SYSDBA|" + CodificarSenha("segredo"));

    // A database registered now connects through its "Conectar" at once.
    entradas[3]->actions()[0]->trigger();
    EXPECT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(janela->EDBanco->text(), banco);
    EXPECT_EQ(janela->EDUsuario->text(), "SYSDBA");
    EXPECT_EQ(janela->EDSenha->text(), "segredo");
    // Connected, "Conectar" asks first; No leaves the connection alone.
    roteiro->responderNao();
    // This entry names another file, so an unchanged EDBanco shows that No stopped the command
    // before it touched the fields.
    entradas[4]->actions()[0]->trigger();
    EXPECT_EQ(roteiro->textos().last(),
              "Para Conectar-se com este banco você precisa desconectar-se do atual. Continuar?");
    EXPECT_EQ(janela->EDBanco->text(), banco);
    ASSERT_TRUE(fechar(true));

    // Written back in menu order; the leftover BANCO3 stays in the file, unread.
    abrir();
    // The menu was dois, um, zero, REG and its lower-case twin, saved in that order as BANCO0 to
    // BANCO4. Read backwards, the twin now comes first and dois last.
    entradas = janela->entradasBancos();
    ASSERT_EQ(entradas.size(), 5u);
    EXPECT_EQ(entradas[0]->title(), banco.toLower());
    EXPECT_EQ(entradas[4]->title(), "dois.gdb");
    EXPECT_TRUE(lerArquivo(arquivo("Bancos.ini")).contains("BANCO0=dois.gdb\r\n"));
}

TEST_F(PrincipalTest, KeysAndStates) {
    abrir();
    conectarEmployee();
    ASSERT_TRUE(janela->IBBanco.connected());
    EXPECT_FALSE(janela->SBExecutar->isEnabled());  // empty editor
    janela->RSQL->setPlainText("SELECT 1 FROM RDB$DATABASE");
    EXPECT_TRUE(janela->SBExecutar->isEnabled());
    EXPECT_TRUE(janela->SBSalvar->isEnabled());
    janela->RSQL->setFocus();
    // F12 goes to the result page, and from the grid back to the editor. Executing is possible
    // only with the editor's page in front, even though the text is still there.
    QTest::keyClick(janela->RSQL, Qt::Key_F12);
    EXPECT_EQ(janela->PageControl2->currentIndex(), 1);
    EXPECT_FALSE(janela->SBExecutar->isEnabled());
    EXPECT_FALSE(janela->CBCont->isEnabled());
    QTest::keyClick(janela->GridSQL, Qt::Key_F12);
    EXPECT_EQ(janela->PageControl2->currentIndex(), 0);
    EXPECT_TRUE(janela->SBExecutar->isEnabled());
    QTest::keyClick(janela->RSQL, Qt::Key_F11);
    EXPECT_TRUE(janela->TVObjetos->hasFocus() || QApplication::focusWidget() == janela->TVObjetos);
    // With an empty editor, showing the "SQL" page enables the execute button.
    janela->RSQL->clear();
    // Leaves the page and returns, since setting the index it already has would not count as a
    // change of page.
    janela->PageControl2->setCurrentIndex(1);
    janela->PageControl2->setCurrentIndex(0);
    EXPECT_TRUE(janela->SBExecutar->isEnabled());
    // Works out the states from the editor's contents, so the button enabled by the change of page
    // is disabled again while the text is empty.
    janela->AtualizarEstados();
    EXPECT_FALSE(janela->SBExecutar->isEnabled());
    // The caret position, shown whenever the program is idle.
    janela->RSQL->setPlainText("ab\ncdef");
    QTextCursor c = janela->RSQL->textCursor();
    // In "ab\ncdef" position 3 is the start of the second line, so 5 is between "d" and "e". Lines
    // are counted from 1 and columns from 0, which gives "Lin: 2" and "Col: 2".
    c.setPosition(5);
    janela->RSQL->setTextCursor(c);
    // Shift types nothing and leaves the caret alone; it only gives the program an event to handle
    // before it is idle again.
    QTest::keyClick(janela->RSQL, Qt::Key_Shift);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->painel(2), "Lin: 2");
    EXPECT_EQ(janela->painel(3), "Col: 2");
}

}  // namespace

namespace {

TEST_F(PrincipalTest, PasswordsKeepTheirCaseAndEveryCharacter) {
    abrir();
    QTest::keyClicks(janela->EDUsuario, "sysdba");
    EXPECT_EQ(janela->EDUsuario->text(), "SYSDBA");
    QTest::keyClicks(janela->EDSenha, "AbC12");
    EXPECT_EQ(janela->EDSenha->text(), "AbC12");
    janela->EDSenha->clear();
    // Pasting reaches the field by another way than typing, and must keep the letter case too.
    QGuiApplication::clipboard()->setText("XyZ");
    janela->EDSenha->paste();
    EXPECT_EQ(janela->EDSenha->text(), "XyZ");
    janela->EDSenha->clear();
    QTest::keyClicks(janela->EDSenha, "AbC12");
    // The embedded engine checks no password: what matters is that the typed one is used.
    janela->EDBanco->setText(testsupport::copyOfEmployee(pasta));
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    EXPECT_TRUE(janela->IBBanco.params.contains("password=AbC12"));
    ASSERT_TRUE(fechar(true));
    // Reopened from the saved file, so the case has to survive the scrambling as well as the
    // typing.
    abrir();
    EXPECT_EQ(janela->EDSenha->text(), "AbC12");

    // Sixteen characters, more than the ten that one scrambled part covers, so the saved form
    // needs two parts.
    const QString longa = "Senha16Caracter!";
    const QString banco = testsupport::copyOfEmployee(pasta, "LONGA.fdb");
    janela->EDSenha->setText(longa);
    janela->RegistrarBanco({banco, "SYSDBA", longa});
    ASSERT_TRUE(fechar(true));
    // Older versions find their own 20-digit scramble of the first ten characters first.
    const QByteArray exp = lerArquivo(arquivo("Banco.exp"));
    // The first part covers "Senha16Car" and the second, from mid(10), covers "acter!". They are
    // joined without a separator on the one SENHA line.
    EXPECT_TRUE(exp.contains("SENHA=" + CodificarSenha(longa).toLatin1() +
                             CodificarSenha(longa.mid(10)).toLatin1() + "\r\n"));
    abrir();
    EXPECT_EQ(janela->EDSenha->text(), longa);
    // Emptied so that the password found after connecting can only have come from the registered
    // entry.
    janela->EDSenha->clear();
    const std::vector<QMenu*> entradas = janela->entradasBancos();
    ASSERT_EQ(entradas.size(), 1u);
    entradas[0]->actions()[0]->trigger();
    EXPECT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(janela->EDSenha->text(), longa);
}

// Files written by older versions in Windows-1252: shown right, and written
// back with the bytes they came with.
TEST_F(PrincipalTest, Windows1252PathsAreShownAndKeptByteForByte) {
    // In Windows-1252 the bytes e7, e3 and e9 are "ç", "ã" and "é"; alone like this they are not
    // valid UTF-8. A hexadecimal escape runs on through further hexadecimal digits, and the "o" or
    // "|" after it is what ends it.
    const QByteArray exp("[DADOS]\r\nBANCO=/dados/a\xe7\xe3o.gdb\r\nUSER=ANA\r\n");
    const QByteArray ini(
        "[BANCOS]\r\nQTBANCOS=1\r\n[BANCO]\r\nBANCO0=/dados/cora\xe7\xe3o.gdb\r\n"
        "HINT0=Jos\xe9|" +
        CodificarSenha("x").toLatin1() + "\r\n");
    gravarArquivo(arquivo("Banco.exp"), exp);
    gravarArquivo(arquivo("Bancos.ini"), ini);
    abrir();
    EXPECT_EQ(janela->EDBanco->text(), "/dados/ação.gdb");
    const std::vector<QMenu*> entradas = janela->entradasBancos();
    ASSERT_EQ(entradas.size(), 1u);
    EXPECT_EQ(entradas[0]->title(), "/dados/coração.gdb");
    EXPECT_EQ(entradas[0]->menuAction()->toolTip(), "José|" + CodificarSenha("x"));
    ASSERT_TRUE(fechar(true));
    // With a single entry the backwards menu changes no order, so the whole file can be compared
    // after one close.
    EXPECT_EQ(lerArquivo(arquivo("Bancos.ini")), ini);
    // Only the start is compared, because closing adds keys that the old file did not have.
    EXPECT_TRUE(lerArquivo(arquivo("Banco.exp")).startsWith(exp));
}

TEST_F(PrincipalTest, ThousandsOfRegisteredDatabasesAllSurvive) {
    // Built with the layout the program itself writes, key order and line ends included, since the
    // last check compares the complete file. Each entry has its own number in path and user name,
    // so a lost or swapped one would show.
    QByteArray ini("[BANCOS]\r\nQTBANCOS=3000\r\n[BANCO]\r\n");
    for (int i = 0; i < 3000; ++i)
        ini += "BANCO" + QByteArray::number(i) + "=/dados/b" + QByteArray::number(i) +
               ".fdb\r\nHINT" + QByteArray::number(i) + "=U" + QByteArray::number(i) + "|" +
               CodificarSenha("s").toLatin1() + "\r\n";
    gravarArquivo(arquivo("Bancos.ini"), ini);
    abrir();
    std::vector<QMenu*> entradas = janela->entradasBancos();
    ASSERT_EQ(entradas.size(), 3000u);
    // Backwards, the first entry is number 2999 and the last number 0, whose tool tip begins with
    // "U0".
    EXPECT_EQ(entradas.front()->title(), "/dados/b2999.fdb");
    EXPECT_EQ(entradas.back()->menuAction()->toolTip(), "U0|" + CodificarSenha("s"));
    ASSERT_TRUE(fechar(true));
    // The menu lists the file backwards and is saved from the top: two round
    // trips give the very same file.
    EXPECT_TRUE(lerArquivo(arquivo("Bancos.ini"))
                    .contains("QTBANCOS=3000\r\n[BANCO]\r\nBANCO0=/dados/b2999.fdb\r\n"));
    abrir();
    ASSERT_EQ(janela->entradasBancos().size(), 3000u);
    ASSERT_TRUE(fechar(true));
    EXPECT_EQ(lerArquivo(arquivo("Bancos.ini")), ini);
}

}  // namespace
