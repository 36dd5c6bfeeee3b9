// "Criar banco vazio": a metadata-only backup restored into a new file, on the
// embedded engine and on the test server, with its prompts and its clean-up.
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

#include "admin/AdminFixture.h"
#include "admin/TrocaDoBanco.h"

using admintest::AdminTest;
using admintest::Lugar;
using platform::TipoCaixa;

namespace {

// Compared character for character with the first prompt, both in the full run and in the run
// answered No, so a change to the command's wording has to be made here too.
const QString kPergunta =
    QStringLiteral("Esta operação se estendera por, no minimo, 30 segundos. Deseja continuar?");

// The whole command runs twice per engine, embedded first, and both copies are then compared with
// the source: same catalogue, same set of tables, no rows. The dialogs are scripted before the
// trigger, and the boxes that were really shown are inspected afterwards in the order they
// appeared.
TEST_F(AdminTest, EmptyCopyHasEveryObjectAndNoRows) {
    abrir();
    for (bool tcp : {false, true}) {
        // Asked for inside the loop, after the embedded turn, so the embedded checks have already
        // run when the server is needed.
        if (tcp) REQUIRE_TEST_SERVER();
        // The box count and the indexes further down belong to one engine's turn, so what the
        // previous turn recorded has to go first.
        roteiro->limpar();
        const Lugar lugar = tcp ? Lugar::doServidor() : Lugar::embutido();
        const QString origem = lugar.employee(pasta, "origem.fdb");
        janela->EDBanco->setText(lugar.banco(origem));
        // Two copies in a row: each goes into the one file chosen for it, and
        // the second login prompt starts from what the first one confirmed.
        QStringList destinos;
        // Two rounds of five boxes: question, backup login, file choice, restore login, final
        // message. That makes the ten counted below, with the second round at indexes 5 to 9.
        for (int vez = 0; vez < 2; ++vez) {
            const QString destino = lugar.arquivo(pasta, QString("copia%1.gdb").arg(vez));
            destinos << destino;
            // The answers are taken in the order the command asks: yes, login for the backup, name
            // of the new file, login for the restore. They must be queued before the trigger,
            // which runs the command through to its end.
            roteiro->responderSim()
                .entrarCom("SYSDBA", lugar.senha())
                .escolherArquivo(destino)
                .entrarCom("SYSDBA", lugar.senha());
            janela->CriarBancoVazio1->trigger();
            EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
            // The intermediate backup has to be gone after each round, not just at the end, or the
            // second round could find the first one's file.
            EXPECT_FALSE(QFile::exists(bancoZero()));
            EXPECT_TRUE(sobras().isEmpty()) << sobras().join(' ').toStdString();
        }
        const auto& caixas = roteiro->exibidos();
        // An assertion that stops the test, because the lines below index this list up to 8 and
        // would read past the end of a shorter one.
        ASSERT_EQ(caixas.size(), 10u) << roteiro->relatorio().toStdString();
        EXPECT_EQ(caixas[0].texto, kPergunta);
        EXPECT_EQ(caixas[0].tipo, TipoCaixa::Confirmacao);
        // With the embedded engine there is no host to show, and the login box is expected to say
        // localhost instead.
        const QString servidor = tcp ? lugar.servidor.host : QString("localhost");
        EXPECT_EQ(caixas[1].tipo, TipoCaixa::Login);
        EXPECT_EQ(caixas[1].texto, servidor);
        EXPECT_EQ(caixas[1].padrao, "SYSDBA");
        EXPECT_EQ(caixas[2].tipo, TipoCaixa::SalvarArquivo);
        EXPECT_EQ(caixas[2].arquivo.titulo, "Selecione o diretório e o nome do banco a ser criado");
        EXPECT_EQ(caixas[2].arquivo.nomeProposto, "NOVO_BANCO.gdb");
        EXPECT_EQ(caixas[3].tipo, TipoCaixa::Login);
        EXPECT_EQ(caixas[3].texto, servidor);
        EXPECT_EQ(caixas[4].tipo, TipoCaixa::Informacao);
        EXPECT_EQ(caixas[4].texto, "Operação concluida");
        EXPECT_EQ(caixas[8].padrao, "SYSDBA");  // remembered by the restore service

        const QStringList catalogo = lugar.catalogo(origem);
        // Guards the comparisons below: two empty catalogues would also be equal, so the source
        // must first prove to have a real list of objects.
        ASSERT_GT(catalogo.size(), 100);
        // Adds up the rows of the source's tables. If the source had none, finding zero rows in
        // the copies would say nothing about the command leaving data out.
        long long linhasOrigem = 0;
        for (long long n : lugar.contagens(origem)) linhasOrigem += n;
        ASSERT_GT(linhasOrigem, 0);
        for (const QString& destino : destinos) {
            EXPECT_EQ(lugar.catalogo(destino), catalogo) << destino.toStdString();
            const QMap<QString, long long> contagens = lugar.contagens(destino);
            // The table names are compared apart from the counts, since the loop below visits just
            // the tables the copy has and would not notice one that is absent.
            EXPECT_EQ(contagens.keys(), lugar.contagens(origem).keys());
            for (auto c = contagens.begin(); c != contagens.end(); ++c)
                EXPECT_EQ(c.value(), 0) << c.key().toStdString();
            // The database's own page size, online, every index active.
            EXPECT_EQ(lugar.pagina(destino), 8192);
            EXPECT_TRUE(lugar.online(destino));
            EXPECT_TRUE(lugar.indicesInativos(destino).isEmpty());
        }
        // The command works through the backup and restore services; the main window's own
        // connection must not be left open by it.
        EXPECT_FALSE(janela->IBBanco.connected());
    }
}

TEST_F(AdminTest, EmptyCopyAnsweredNoDoesNothing) {
    abrir();
    janela->EDBanco->setText(testsupport::copyOfEmployee(pasta));
    // A file is planted where the intermediate backup would go. If the command cleaned up or wrote
    // anything before reading the answer, this file would be removed and the last check would
    // fail.
    QFile antigo(bancoZero());
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("old");
    antigo.close();
    roteiro->responderNao();
    janela->CriarBancoVazio1->trigger();
    EXPECT_EQ(roteiro->textos(), QStringList{kPergunta});
    EXPECT_TRUE(QFile::exists(bancoZero()));
}

// Cancelling the file choice is not treated as an error: the run ends with the usual final
// message. A cancelled login, in the next test, ends with an error box instead.
TEST_F(AdminTest, EmptyCopyWithTheFileChoiceCancelledStillCleansUpAndFinishes) {
    abrir();
    janela->EDBanco->setText(testsupport::copyOfEmployee(pasta));
    // No second login is scripted, because without a target file there is no restore to log in
    // for. The four boxes are the question, the login, the file choice and the final message.
    roteiro->responderSim().entrarCom("SYSDBA", "masterkey").cancelar();
    janela->CriarBancoVazio1->trigger();
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
    ASSERT_EQ(roteiro->exibidos().size(), 4u) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->exibidos()[3].texto, "Operação concluida");
    EXPECT_FALSE(QFile::exists(bancoZero()));
}

// Table of ways to fail, from the first login to the last. Each case scripts its own dialogs and
// names a fragment expected in the error; the clean-up checks are the same for the whole table,
// however far the run got.
TEST_F(AdminTest, EmptyCopyFailureShowsTheMessageAndRemovesTheBackup) {
    abrir();
    const QString origem = testsupport::copyOfEmployee(pasta);
    const QString existente = testsupport::copyOfEmployee(pasta, "existe.gdb");
    const struct {
        const char* caso;
        QString banco;
        std::function<void(platform::DialogosRoteirizados&)> roteirizar;
        const char* mensagem;
    } casos[] = {
        {"backup login cancelled", origem,
         [](platform::DialogosRoteirizados& r) { r.responderSim().cancelar(); },
         "Login cancelado."},
        {"missing database", pasta.file("missing.fdb"),
         [](platform::DialogosRoteirizados& r) { r.responderSim().entrarCom("SYSDBA", "x"); },
         "missing.fdb"},
        {"target exists", origem,
         [&](platform::DialogosRoteirizados& r) {
             // The embedded engine does not check the password, so "x" is enough to get through
             // the backup and reach the restore, where the existing target is refused.
             r.responderSim()
                 .entrarCom("SYSDBA", "x")
                 .escolherArquivo(existente)
                 .entrarCom("SYSDBA", "x");
         },
         "existe.gdb"},
        {"restore login cancelled", origem,
         [&](platform::DialogosRoteirizados& r) {
             r.responderSim()
                 .entrarCom("SYSDBA", "x")
                 .escolherArquivo(pasta.file("c.gdb"))
                 .cancelar();
         },
         "Login cancelado."},
    };
    for (const auto& c : casos) {
        // One window and one script serve the whole table, so the boxes of the previous case must
        // be cleared before the last box is read.
        roteiro->limpar();
        janela->EDBanco->setText(c.banco);
        c.roteirizar(*roteiro);
        janela->CriarBancoVazio1->trigger();
        EXPECT_TRUE(roteiro->semSurpresas()) << c.caso << roteiro->relatorio().toStdString();
        // The error is looked up from the end because the number of prompts before it differs from
        // case to case.
        const platform::CaixaExibida& ultima = roteiro->exibidos().back();
        EXPECT_EQ(ultima.tipo, TipoCaixa::Erro) << c.caso;
        EXPECT_TRUE(ultima.texto.contains(c.mensagem))
            << c.caso << ": " << ultima.texto.toStdString();
        EXPECT_FALSE(roteiro->textos().contains("Operação concluida")) << c.caso;
        EXPECT_FALSE(QFile::exists(bancoZero())) << c.caso;
        EXPECT_TRUE(sobras().isEmpty()) << c.caso << sobras().join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(pasta.file("c.gdb"))) << c.caso;
        // A wait cursor left on the application's stack would outlive the failed command, so the
        // stack must be empty again.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.caso;
        // Both services have to be let go on failure too; the next case uses the same window and
        // has to attach them anew.
        EXPECT_FALSE(janela->IBBackup.attached() || janela->IBRestaura.attached()) << c.caso;
    }
    // The existing file is untouched.
    EXPECT_EQ(Lugar::embutido().linhas(existente, "select count(*) from country").value(0), "16");
}

// The disk of the chosen file fills up while the copy is restored: the
// command says so, and nothing is left at the chosen name nor beside it.
TEST_F(AdminTest, EmptyCopyOnAFullDiskLeavesNothingAtTheChosenName) {
    const QString ponto = pasta.file("cheio");
    ASSERT_TRUE(QDir().mkpath(ponto));
    // The volume must be too small for the restored copy, so that the failure comes while pages
    // are being written: 1800 KiB is 1843200 bytes, or 225 pages of 8192 bytes. Mounting takes
    // root, hence the skip.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1800k", "tmpfs", ponto}) != 0)
        GTEST_SKIP() << "a small tmpfs needs root";
    // Unmounts from a destructor so that it also happens when an assertion leaves the test early.
    // It holds its own copy of the path.
    struct Desmontar {
        QString ponto;
        // Lazily: the engine may still hold the failed file for a moment.
        ~Desmontar() { QProcess::execute("umount", {"-l", ponto}); }
    } desmontar{ponto};
    abrir();
    janela->EDBanco->setText(testsupport::copyOfEmployee(pasta, "origem.fdb"));
    const QString destino = ponto + "/copia.gdb";
    roteiro->responderSim()
        .entrarCom("SYSDBA", "masterkey")
        .escolherArquivo(destino)
        .entrarCom("SYSDBA", "masterkey");
    janela->CriarBancoVazio1->trigger();
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
    ASSERT_FALSE(roteiro->exibidos().empty());
    EXPECT_EQ(roteiro->exibidos().back().tipo, TipoCaixa::Erro)
        << roteiro->relatorio().toStdString();
    EXPECT_FALSE(roteiro->textos().contains("Operação concluida"));
    EXPECT_FALSE(QFile::exists(destino));
    // Hidden entries are included, so a temporary file with a leading dot beside the target would
    // be noticed as well.
    EXPECT_TRUE(
        QDir(ponto).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(ponto).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    EXPECT_TRUE(sobras().isEmpty()) << sobras().join(' ').toStdString();
}

// A 16 KiB-page database with an index on a wide UTF8 column: the copy keeps
// the page size, so the key fits, and the copy is online with the index active.
TEST_F(AdminTest, EmptyCopyKeepsThePageSizeTheKeysNeed) {
    abrir();
    const Lugar lugar = Lugar::embutido();
    // Firebird limits an index key to about a quarter of the page: 4096 bytes with pages of 16384,
    // but 2048 with pages of 8192. A copy made with smaller pages could therefore lose the index.
    const QString origem = lugar.bancoComIndice(pasta, "largo.fdb", 16384, 1000, 20);
    janela->EDBanco->setText(origem);
    const QString destino = pasta.file("largo-vazio.gdb");
    roteiro->responderSim()
        .entrarCom("SYSDBA", "masterkey")
        .escolherArquivo(destino)
        .entrarCom("SYSDBA", "masterkey");
    janela->CriarBancoVazio1->trigger();
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
    // Index 4 is the final message, after the question, login, file choice and second login. With
    // value(), a shorter list gives an empty text and a failed check instead of a read out of
    // range.
    EXPECT_EQ(roteiro->textos().value(4), "Operação concluida")
        << roteiro->relatorio().toStdString();
    EXPECT_EQ(lugar.pagina(destino), 16384);
    EXPECT_TRUE(lugar.online(destino));
    EXPECT_TRUE(lugar.indicesInativos(destino).isEmpty());
    EXPECT_EQ(lugar.linhas(destino, "select count(*) from t").value(0), "0");
}

// A run that was killed left its work folder (a partial backup in it): the
// next run removes it, and leaves alone the folder of a run still going.
TEST_F(AdminTest, TheNextRunRemovesAKilledRunsWorkFiles) {
    const QString abandonada = servidorPasta() + "/vandrel-trabalho-morto";
    const QString emUso = servidorPasta() + "/vandrel-trabalho-vivo";
    for (const QString& d : {abandonada, emUso}) ASSERT_TRUE(QDir().mkpath(d));
    {
        // Written by hand in the layout QLockFile uses: process id, application name, host name,
        // one per line. The host must be this machine's, because a process id can be judged dead
        // only on the machine it belongs to.
        QFile trava(abandonada + "/" + PastaDeTrabalho::NomeDaTrava());
        ASSERT_TRUE(trava.open(QIODevice::WriteOnly));
        // The lock of a process that is no longer there.
        trava.write(QByteArray::number(999999999) + "\nprograma-morto\n" +
                    QSysInfo::machineHostName().toUtf8() + "\n");
        QFile parcial(abandonada + "/_BancoZero.gdb");
        ASSERT_TRUE(parcial.open(QIODevice::WriteOnly));
        parcial.write(QByteArray(4096, 'x'));
    }
    // Held by the test's own process, which is alive, so the lock is valid for as long as the
    // command runs. The zero means not waiting for it.
    QLockFile viva(emUso + "/" + PastaDeTrabalho::NomeDaTrava());
    ASSERT_TRUE(viva.tryLock(0));
    abrir();
    janela->EDBanco->setText(testsupport::copyOfEmployee(pasta));
    // Cancelling the file choice keeps the run short; the run still reaches the clean-up of old
    // folders.
    roteiro->responderSim().entrarCom("SYSDBA", "masterkey").cancelar();
    janela->CriarBancoVazio1->trigger();
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
    EXPECT_FALSE(QFileInfo::exists(abandonada));
    EXPECT_TRUE(QFileInfo::exists(emUso));
    // The lock is released and its folder removed by hand before the last check, so that anything
    // still listed there was left by the run.
    viva.unlock();
    QDir(emUso).removeRecursively();
    EXPECT_TRUE(sobras().isEmpty()) << sobras().join(' ').toStdString();
}

}  // namespace
