// "Novo Banco de dados": the dialog, the file choice, the statement, and the
// creation on the embedded engine and on the test server.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "admin/AdminFixture.h"
#include "admin/CriarBanco.h"

using admintest::AdminTest;
using admintest::Lugar;
using platform::TipoCaixa;

namespace {

TEST_F(AdminTest, NewDatabaseDialogHasItsControlsAndTexts) {
    TFCriarBanco d;
    EXPECT_EQ(d.windowTitle(), "Novo banco de dados");
    const Qt::WindowFlags f = d.windowFlags();
    EXPECT_TRUE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(f & Qt::WindowMaximizeButtonHint);
    // No close box (Qt adds the system-menu hint itself where buttons need it).
    EXPECT_FALSE(f & Qt::WindowCloseButtonHint);
    QStringList rotulos;
    // findChildren gives the labels in the order they were created, so this checks that order as
    // well as the texts, and an extra label would fail it.
    for (QLabel* l : d.findChildren<QLabel*>()) rotulos << l->text();
    EXPECT_EQ(rotulos, (QStringList{"Banco de Dados", "Usuário", "Senha", "Pagina"}));
    QStringList paginas;
    for (int i = 0; i < d.CBPagina->count(); ++i) paginas << d.CBPagina->itemText(i);
    EXPECT_EQ(paginas, (QStringList{"4096", "8192", "16384"}));
    EXPECT_EQ(d.CBPagina->currentText(), "4096");
    EXPECT_EQ(d.CBRegistrar->text(), "Registrar após criar");
    EXPECT_FALSE(d.CBRegistrar->isChecked());
    EXPECT_EQ(d.SBArquivo->text(), "...");
    EXPECT_EQ(d.SBC->text(), "Executar");
    EXPECT_EQ(d.SpeedButton1->text(), "Cancelar");
    EXPECT_TRUE(d.SBC->autoRaise() && d.SpeedButton1->autoRaise());
    EXPECT_EQ(d.SDSalvarB.titulo, "Criar banco de dados");
    EXPECT_EQ(d.SDSalvarB.filtro, "Banco de dados|*.gdb");
    EXPECT_EQ(d.IBDatabase1.sqlDialect, 3);
    // Real key events rather than setText, so that what the field does to typed input is
    // exercised: the user name turns into capitals, while the password keeps its case.
    QTest::keyClicks(d.EDUsuario, "sysdba");
    EXPECT_EQ(d.EDUsuario->text(), "SYSDBA");
    QTest::keyClicks(d.EDSenha, "MasterKey");
    EXPECT_EQ(d.EDSenha->text(), "MasterKey");
    EXPECT_EQ(d.EDSenha->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(roteiro->exibidos().empty());
}

TEST_F(AdminTest, FileChoiceEndsTheNameInGdb) {
    // A name that already ends in .gdb, in whatever case, is kept as it is. Any other name gets
    // .GDB appended and loses nothing: "/d/teste.fdb" becomes "/d/teste.fdb.GDB", not
    // "/d/teste.GDB".
    const struct {
        const char* escolhido;
        const char* campo;
    } casos[] = {
        {"/d/teste", "/d/teste.GDB"},         {"/d/teste.gdb", "/d/teste.gdb"},
        {"/d/TESTE.GDB", "/d/TESTE.GDB"},     {"/d/teste.Gdb", "/d/teste.Gdb"},
        {"/d/teste.fdb", "/d/teste.fdb.GDB"},
    };
    for (const auto& c : casos) {
        // A new dialog for each case, so that no field text carries over from the one before.
        TFCriarBanco d;
        roteiro->escolherArquivo(c.escolhido);
        d.SBArquivo->click();
        EXPECT_EQ(d.EDBanco->text(), c.campo) << c.escolhido;
        ASSERT_EQ(roteiro->exibidos().size(), 1u);
        EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::SalvarArquivo);
        EXPECT_EQ(roteiro->exibidos()[0].arquivo.titulo, "Criar banco de dados");
        // Forgets the box just checked, otherwise the next case would count two.
        roteiro->limpar();
    }
    TFCriarBanco d;
    // Cancelling the file choice must keep what was in the field. A text set beforehand tells
    // "kept" apart from "cleared".
    d.EDBanco->setText("antes");
    roteiro->cancelar();
    d.SBArquivo->click();
    EXPECT_EQ(d.EDBanco->text(), "antes");
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
}

TEST(CriarBanco, StatementQuotesUserAndPasswordAndEndsLinesInCrLf) {
    // The path stands between single quotes, the user and password between double quotes, and the
    // page size is bare. Each value therefore doubles its own delimiter: o'x becomes o''x in the
    // path, and p"w becomes p""w in the password.
    EXPECT_EQ(ComandoCriarBanco("/d/x.GDB", "SYSDBA", "masterkey", "4096"),
              "CREATE DATABASE '/d/x.GDB' USER \"SYSDBA\"\r\nPASSWORD \"masterkey\"\r\n"
              "PAGE_SIZE 4096\r\n");
    // A quote inside a value is doubled: it stays part of that value.
    EXPECT_EQ(ComandoCriarBanco("/d/o'x.GDB", "A", "p\"w", "8192"),
              "CREATE DATABASE '/d/o''x.GDB' USER \"A\"\r\nPASSWORD \"p\"\"w\"\r\n"
              "PAGE_SIZE 8192\r\n");
}

// Fills the dialog and presses "Executar".
void criar(TFCriarBanco& d, const QString& banco, const QString& usuario, const QString& senha,
           const QString& pagina, bool registrar) {
    // Sets the path directly, which skips the file choice and its .GDB ending. pagina should be
    // one of the sizes listed in the combo.
    d.EDBanco->setText(banco);
    d.EDUsuario->setText(usuario);
    d.EDSenha->setText(senha);
    d.CBPagina->setCurrentText(pagina);
    d.CBRegistrar->setChecked(registrar);
    // Shown before the click, so that a hidden dialog afterwards means it closed itself and a
    // visible one means it stayed open.
    d.show();
    d.SBC->click();
}

TEST_F(AdminTest, CreatedDatabaseIsRegisteredOncePerPath) {
    abrir();
    for (bool tcp : {false, true}) {
        if (tcp) REQUIRE_TEST_SERVER();
        const Lugar lugar = tcp ? Lugar::doServidor() : Lugar::embutido();
        // A quote in the path reaches the file's name unchanged.
        const QString caminho = lugar.arquivo(pasta, "novo'banco.GDB");
        // caminho is the file itself, used to inspect it, while banco is the text that a client
        // connects with. The dialog and the menu entry both use banco.
        const QString banco = lugar.banco(caminho);
        // Two creations on one path, each through its own dialog, must leave a single menu entry.
        for (int vez = 0; vez < 2; ++vez) {
            TFCriarBanco d(janela.get());
            criar(d, banco, "SYSDBA", lugar.senha(), "8192", false);
            EXPECT_EQ(d.result(), QDialog::Accepted) << roteiro->relatorio().toStdString();
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.Banco.banco, banco);
            EXPECT_EQ(d.Banco.usuario, "SYSDBA");
            EXPECT_EQ(d.Banco.senha, lugar.senha());
            EXPECT_EQ(lugar.pagina(caminho), 8192);
            EXPECT_TRUE(QFile::exists(caminho));
            // With the box unchecked the database is created and registered, but the main window
            // does not connect to it.
            EXPECT_FALSE(janela->IBBanco.connected());
            // The second time the file is made again on the same path.
            if (vez == 0) {
                // Dropped only after the first round, because creation over an existing file is
                // refused. The second file stays for the checks that follow.
                ib::Database db;
                lugar.abrir(db, caminho);
                db.dropDatabase();
            }
        }
        // Counts by title, so a second entry for the same path gives 2 and fails. The entry's data
        // starts with the user name and a bar.
        int entradas = 0;
        for (QMenu* e : janela->entradasBancos())
            if (e->title() == banco) {
                ++entradas;
                EXPECT_TRUE(e->menuAction()->data().toString().startsWith("SYSDBA|"));
            }
        EXPECT_EQ(entradas, 1) << banco.toStdString();
    }
    // Covers both passes: neither creation nor registration may show a box.
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

TEST_F(AdminTest, CreatedDatabaseWithTheBoxCheckedIsConnected) {
    abrir();
    const QString caminho = pasta.file("ligado.GDB");
    TFCriarBanco d(janela.get());
    // The last argument checks the box. This time the main window takes over path, user and
    // password and connects.
    criar(d, caminho, "SYSDBA", "masterkey", "16384", true);
    EXPECT_EQ(d.result(), QDialog::Accepted) << roteiro->relatorio().toStdString();
    EXPECT_TRUE(janela->IBBanco.connected());
    EXPECT_EQ(janela->IBBanco.databaseName, caminho);
    EXPECT_EQ(janela->EDBanco->text(), caminho);
    EXPECT_EQ(janela->EDUsuario->text(), "SYSDBA");
    EXPECT_EQ(janela->EDSenha->text(), "masterkey");
    // Read through the open connection, so it confirms both that the link works and that the
    // chosen page size reached the file.
    EXPECT_EQ(ib::DatabaseInfo::read(janela->IBBanco).pageSize, 16384);
    // The connected database gets no menu entry of its own here, unlike the one created with the
    // box unchecked.
    for (QMenu* e : janela->entradasBancos()) EXPECT_NE(e->title(), caminho);
}

TEST_F(AdminTest, RefusedCreationSaysNaoCriadoAndKeepsTheDialogAsItWas) {
    REQUIRE_TEST_SERVER();
    abrir();
    const Lugar servidor = Lugar::doServidor();
    const QString existente = servidor.employee(pasta, "existe.fdb");
    // Four different causes that must all end in the same short message.
    const struct {
        const char* caso;
        QString banco;
        QString senha;
    } casos[] = {
        {"missing folder", pasta.file("nao/existe/x.GDB"), "masterkey"},
        {"wrong password", servidor.banco(servidor.arquivo(pasta, "x.GDB")), "errada"},
        {"existing file", servidor.banco(existente), servidor.senha()},
        {"nobody listening", "127.0.0.1/1:/tmp/x.GDB", "masterkey"},
    };
    for (const auto& c : casos) {
        roteiro->limpar();
        TFCriarBanco d(janela.get());
        // The box is checked on purpose: if a failed creation went on to connect, the checks on
        // the main window below would show it.
        criar(d, c.banco, "SYSDBA", c.senha, "8192", true);
        EXPECT_TRUE(d.isVisible()) << c.caso;
        // The dialog stays open with its fields untouched, so the user can correct one value and
        // try again.
        EXPECT_NE(d.result(), QDialog::Accepted) << c.caso;
        ASSERT_EQ(roteiro->exibidos().size(), 1u) << c.caso;
        EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro) << c.caso;
        EXPECT_EQ(roteiro->exibidos()[0].texto, "Não criado.") << c.caso;
        EXPECT_EQ(d.EDBanco->text(), c.banco) << c.caso;
        EXPECT_EQ(d.EDUsuario->text(), "SYSDBA") << c.caso;
        EXPECT_EQ(d.EDSenha->text(), c.senha) << c.caso;
        EXPECT_EQ(d.CBPagina->currentText(), "8192") << c.caso;
        EXPECT_TRUE(d.CBRegistrar->isChecked()) << c.caso;
        EXPECT_FALSE(janela->IBBanco.connected()) << c.caso;
        EXPECT_EQ(janela->EDBanco->text(), "") << c.caso;
        EXPECT_TRUE(janela->entradasBancos().empty()) << c.caso;
    }
    // The refused creation must not have overwritten the existing database: its 16 countries are
    // still there.
    EXPECT_EQ(servidor.linhas(existente, "select count(*) from country").value(0).toInt(), 16);
}

TEST_F(AdminTest, MenuEntryOpensANewDialogEachTime) {
    abrir();
    QStringList vistos;
    for (int vez = 0; vez < 2; ++vez) {
        // Queued before trigger(), which blocks while the modal dialog is open. The timer then
        // fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TFCriarBanco*>(QApplication::activeModalWidget());
            vistos << (d ? d->windowTitle() + "|" + d->EDBanco->text() : QString("none"));
            if (d) {
                // Leaves text behind before cancelling. If the dialog were reused, the second
                // round would record "Novo banco de dados|typed" instead of an empty field.
                d->EDBanco->setText("typed");
                d->SpeedButton1->click();
            }
        });
        janela->NovoBanco1->trigger();
    }
    EXPECT_EQ(vistos, (QStringList{"Novo banco de dados|", "Novo banco de dados|"}));
    // Cancelling registers nothing.
    EXPECT_TRUE(janela->entradasBancos().empty());
}

}  // namespace
