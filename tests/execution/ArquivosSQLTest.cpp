// SQL files and ULT.SQL through the real main window: byte-exact round trips,
// the open and save buttons, the modified flag, and the last-SQL file kept
// across disconnect and connect.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTextCursor>

#include "JanelaExecucao.h"
#include "execution/ArquivosSQL.h"
#include "support/DiscoCheio.h"

using platform::TipoCaixa;

namespace {

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

void gravar(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file the program writes anew ends its lines in CR LF.
QByteArray crlf(const char* texto) {
    return QByteArray(texto).replace("\n", "\r\n");
}

const char* const kTextos[] = {
    "",
    "SELECT * FROM COUNTRY",
    "SELECT *\nFROM COUNTRY\n",
    "\n\n  recuo\tcom tabulação  \n\n",
    "ação, ñ, € e espaço\u00a0duro",
    "INSERT INTO COUNTRY VALUES ('Peru', 'Sol')@\nCOMMIT@\n\n",
};

class ArquivosSQL : public JanelaExecucao {
protected:
    QString ult() const { return pasta.file("ULT.SQL"); }
};

TEST_F(ArquivosSQL, DisconnectAndConnectKeepTheEditorTextExactly) {
    conectar();
    for (const char* texto : kTextos) {
        const QString t = QString::fromUtf8(texto);
        janela->RSQL->setPlainText(t);
        janela->SBCClick();  // disconnects
        ASSERT_FALSE(janela->IBBanco.connected());
        EXPECT_EQ(ler(ult()), crlf(texto));
        EXPECT_EQ(janela->RSQL->toPlainText(), "");
        EXPECT_EQ(janela->painel(1), "");
        janela->SBCClick();  // connects and loads it back
        ASSERT_TRUE(janela->IBBanco.connected());
        EXPECT_EQ(TextoDoEditor(janela->RSQL), t);
    }
}

TEST_F(ArquivosSQL, FilesComeBackByteForByte) {
    for (const char* texto : kTextos) {
        const QString arquivo = pasta.file("roda.sql");
        QFile::remove(arquivo);
        ASSERT_TRUE(SalvarSQL(QString::fromUtf8(texto), arquivo));
        EXPECT_EQ(ler(arquivo), crlf(texto));
        janela->RSQL->setPlainText("outro");
        ASSERT_TRUE(CarregarSQL(janela->RSQL, arquivo));
        ASSERT_TRUE(SalvarSQL(TextoDoEditor(janela->RSQL), arquivo));
        EXPECT_EQ(ler(arquivo), crlf(texto));
        // A file with lines ended by LF alone keeps them.
        const QString lf = pasta.file("lf.sql");
        gravar(lf, texto);
        ASSERT_TRUE(CarregarSQL(janela->RSQL, lf));
        EXPECT_EQ(TextoDoEditor(janela->RSQL), QString::fromUtf8(texto));
        ASSERT_TRUE(SalvarSQL(TextoDoEditor(janela->RSQL), lf));
        EXPECT_EQ(ler(lf), QByteArray(texto));
    }
    // No name: ULT.SQL in the program's folder, replaced whole, nothing left beside it.
    gravar(ult(), "um texto antigo e bem mais comprido");
    ASSERT_TRUE(SalvarSQL("novo", "  "));
    EXPECT_EQ(ler(ult()), "novo");
    QStringList arquivos = QDir(pasta.path()).entryList(QDir::Files);
    arquivos.sort();
    EXPECT_EQ(arquivos, QStringList({"ULT.SQL", "lf.sql", "roda.sql"}));
    // Lines ended the Windows way become the editor's own line breaks.
    gravar(pasta.file("crlf.sql"), "a\r\nb\r\n");
    ASSERT_TRUE(CarregarSQL(janela->RSQL, pasta.file("crlf.sql")));
    EXPECT_EQ(TextoDoEditor(janela->RSQL), "a\nb\n");
    // A missing file leaves the editor alone.
    janela->RSQL->setPlainText("fica");
    EXPECT_FALSE(CarregarSQL(janela->RSQL, pasta.file("nao-existe.sql")));
    EXPECT_EQ(janela->RSQL->toPlainText(), "fica");
    EXPECT_FALSE(SalvarSQL("x", pasta.file("pasta-que-nao-existe/x.sql")));
}

TEST_F(ArquivosSQL, OpenAndSaveButtons) {
    conectar();
    const QString origem = pasta.file("origem.sql");
    gravar(origem, "SELECT 1\nFROM RDB$DATABASE");
    roteiro->escolherArquivo(origem);
    janela->SBAbrir->click();
    EXPECT_EQ(janela->RSQL->toPlainText(), "SELECT 1\nFROM RDB$DATABASE");
    EXPECT_TRUE(janela->SBSalvar->isEnabled());
    EXPECT_TRUE(janela->SBExecutar->isEnabled());
    roteiro->cancelar();
    janela->SBAbrir->click();
    EXPECT_EQ(janela->RSQL->toPlainText(), "SELECT 1\nFROM RDB$DATABASE");

    janela->RSQL->setPlainText("SELECT 2 FROM RDB$DATABASE");
    const QString destino = pasta.file("sem_extensao");
    roteiro->escolherArquivo(destino);
    janela->SBSalvar->click();
    EXPECT_EQ(ler(destino), "SELECT 2 FROM RDB$DATABASE");
    janela->RSQL->setPlainText("outro texto");
    roteiro->cancelar();
    janela->SBSalvar->click();
    EXPECT_EQ(ler(destino), "SELECT 2 FROM RDB$DATABASE");

    const auto& caixas = roteiro->exibidos();
    ASSERT_EQ(caixas.size(), 4u) << roteiro->relatorio().toStdString();
    for (int i : {0, 1}) {
        EXPECT_EQ(caixas[i].tipo, TipoCaixa::AbrirArquivo);
        EXPECT_EQ(caixas[i].arquivo.titulo, "Selecione a SQL para abrir");
        EXPECT_EQ(caixas[i].arquivo.filtro, "SQL|*.sql;*.txt");
    }
    for (int i : {2, 3}) {
        EXPECT_EQ(caixas[i].tipo, TipoCaixa::SalvarArquivo);
        EXPECT_EQ(caixas[i].arquivo.titulo, "Selecione o nome para salvar");
        EXPECT_EQ(caixas[i].arquivo.filtro, "SQL|*.sql;*.txt");
        EXPECT_EQ(caixas[i].arquivo.extensaoPadrao, "");
    }
}

TEST_F(ArquivosSQL, SpeedButton1SavesToUltSqlAndGoesOff) {
    conectar();
    janela->RSQL->setPlainText("SELECT 3 FROM RDB$DATABASE\n");
    janela->SpeedButton1->setEnabled(true);
    janela->definirPainel(1, "Script modificado...");
    janela->SpeedButton1->click();
    EXPECT_EQ(ler(ult()), "SELECT 3 FROM RDB$DATABASE\r\n");
    EXPECT_FALSE(janela->SpeedButton1->isEnabled());
    EXPECT_EQ(janela->painel(1), "");

    // When ULT.SQL cannot be written the flag stays on: the changes are not saved.
    QFile::remove(ult());
    ASSERT_TRUE(QDir(pasta.path()).mkdir("ULT.SQL"));
    janela->SpeedButton1->setEnabled(true);
    janela->SpeedButton1->click();
    EXPECT_TRUE(janela->SpeedButton1->isEnabled());
    EXPECT_EQ(janela->painel(1), AvisoSQLNaoSalvo());
}

TEST_F(ArquivosSQL, ATextThatCannotBeSavedAtDisconnectStaysInTheEditor) {
    conectar();
    const QString texto = "SELECT COUNTRY\nFROM COUNTRY";
    janela->RSQL->setPlainText(texto);
    // A folder where ULT.SQL should be: no file can be made there.
    ASSERT_TRUE(QDir(pasta.path()).mkdir("ULT.SQL"));
    janela->SBCClick();
    ASSERT_FALSE(janela->IBBanco.connected());
    EXPECT_EQ(janela->RSQL->toPlainText(), texto);
    EXPECT_EQ(janela->painel(0), "DESCONECTADO");
    EXPECT_EQ(janela->painel(1),
              QString("NÃO FOI POSSÍVEL SALVAR O SQL EM ULT.SQL: O TEXTO FICOU NO EDITOR"));
    // Connecting again keeps the editor's text: it is newer than any file.
    janela->SBCClick();
    ASSERT_TRUE(janela->IBBanco.connected());
    EXPECT_EQ(janela->RSQL->toPlainText(), texto);
    // Once the file can be written, the disconnect saves and empties as usual.
    ASSERT_TRUE(QDir(pasta.path()).rmdir("ULT.SQL"));
    janela->SBCClick();
    EXPECT_EQ(ler(ult()), "SELECT COUNTRY\r\nFROM COUNTRY");
    EXPECT_EQ(janela->RSQL->toPlainText(), "");
    EXPECT_EQ(janela->painel(1), "");
}

// Closing the program must not lose a text that could not be saved either.
TEST_F(ArquivosSQL, ClosingWithATextThatCannotBeSavedAsksFirst) {
    conectar();
    janela->RSQL->setPlainText("SELECT 1 FROM RDB$DATABASE");
    ASSERT_TRUE(QDir(pasta.path()).mkdir("ULT.SQL"));
    roteiro->responderSim().responderNao();
    EXPECT_FALSE(janela->close());
    EXPECT_EQ(roteiro->textos().last(),
              "Não foi possível salvar o SQL em ULT.SQL. Deseja sair mesmo assim? O texto do "
              "editor será perdido.");
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_EQ(janela->RSQL->toPlainText(), "SELECT 1 FROM RDB$DATABASE");
    roteiro->responderSim();
    EXPECT_TRUE(janela->close());
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
}

TEST_F(ArquivosSQL, TheGridEmptiesWhenTheConnectionCloses) {
    conectar();
    executar("SELECT COUNTRY FROM COUNTRY");
    ASSERT_EQ(modelo().rowCount(), 16);
    janela->SBCClick();
    EXPECT_EQ(modelo().rowCount(), 0);
    EXPECT_EQ(modelo().columnCount(), 0);
}

}  // namespace

namespace {

// A file of another program, in Windows-1252: shown right, run right, and
// saved back as it came.
TEST_F(ArquivosSQL, Windows1252FilesAreReadRunAndSavedInTheirEncoding) {
    conectar();
    const QByteArray bytes("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('A\xe7\xe3o', '\x80')");
    const QString arquivo = pasta.file("antigo.sql");
    gravar(arquivo, bytes);
    ASSERT_TRUE(CarregarSQL(janela->RSQL, arquivo));
    EXPECT_EQ(TextoDoEditor(janela->RSQL),
              "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Ação', '€')");
    ASSERT_TRUE(SalvarSQL(TextoDoEditor(janela->RSQL), arquivo));
    EXPECT_EQ(ler(arquivo), bytes);
    executar(TextoDoEditor(janela->RSQL));
    EXPECT_EQ(consultar("SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = 'Ação'"), "€");
    // A character Windows-1252 has no byte for is never lost: the file becomes UTF-8.
    ASSERT_TRUE(SalvarSQL("ação ł", arquivo));
    EXPECT_EQ(ler(arquivo), QString("ação ł").toUtf8());
}

// A UTF-8 file with its mark at the start (as Windows editors save them): the
// mark is neither shown nor run, and the file is saved with it.
TEST_F(ArquivosSQL, TheMarkOfAUtf8FileIsKeptButNotShown) {
    const QByteArray bytes("\xEF\xBB\xBFSELECT 'a\xc3\xa7\xc3\xa3o' FROM RDB$DATABASE");
    const QString arquivo = pasta.file("marca.sql");
    gravar(arquivo, bytes);
    ASSERT_TRUE(CarregarSQL(janela->RSQL, arquivo));
    EXPECT_EQ(TextoDoEditor(janela->RSQL), "SELECT 'ação' FROM RDB$DATABASE");
    ASSERT_TRUE(SalvarSQL(TextoDoEditor(janela->RSQL), arquivo));
    EXPECT_EQ(ler(arquivo), bytes);
}

// What the program writes in its folder may hold passwords typed in the editor.
TEST_F(ArquivosSQL, FilesInTheProgramFolderAreTheOwnersOnly) {
    const auto soDono = [](const QString& caminho) {
        const QFileDevice::Permissions p = QFileInfo(caminho).permissions();
        return (p & (QFileDevice::ReadOwner | QFileDevice::WriteOwner)) ==
                   (QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
               !(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    };
    gravar(ult(), "antigo");
    QFile::setPermissions(ult(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(SalvarSQL("CREATE USER ANA PASSWORD 'segredo'", QString()));
    EXPECT_TRUE(soDono(ult()));
    ASSERT_TRUE(SalvarSQL("SELECT 1 FROM RDB$DATABASE", pasta.file("meu.sql")));
    EXPECT_TRUE(soDono(pasta.file("meu.sql")));
    janela->LBMensagens->addItem("CREATE USER ANA PASSWORD 'segredo'");
    roteiro->responderSim();
    CriarArquivo1Click(*janela);
    EXPECT_TRUE(soDono(pasta.file("Informacoes.txt")));
    EXPECT_EQ(ler(pasta.file("Informacoes.txt")), "CREATE USER ANA PASSWORD 'segredo'\r\n");
}

}  // namespace

namespace {

QByteArray lerOuAusente(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// The program's folder on a full file system: Ctrl+S, the disconnect, "Salvar
// como" over a file, "CriarArquivo" and the closing each keep the old file as
// it was and say that they could not save.
TEST_F(ArquivosSQL, OnAFullDiskEveryFileKeepsItsOldContentAndTheFailureIsTold) {
    testsupport::DiscoCheio disco;
    if (!disco.disponivel()) GTEST_SKIP() << disco.motivo().toStdString();
    conectar();
    platform::definirPastaPrograma(disco.path());
    const QByteArray ultAntigo = "SELECT * FROM COUNTRY WHERE COUNTRY = 'Fiji' -- 50b";
    const QByteArray outroAntigo = "SELECT 'o arquivo do usuario' FROM RDB$DATABASE";
    const QByteArray expAntigo = "[DADOS]\r\nBANCO=antigo\r\n";
    const QByteArray iniAntigo = "[BANCOS]\r\nQTBANCOS=0\r\n";
    const QByteArray infAntigo = "mensagens antigas\r\n";
    gravar(disco.file("ULT.SQL"), ultAntigo);
    gravar(disco.file("meu.sql"), outroAntigo);
    gravar(disco.file("Banco.exp"), expAntigo);
    gravar(disco.file("Bancos.ini"), iniAntigo);
    gravar(disco.file("Informacoes.txt"), infAntigo);
    disco.encher();

    // Ctrl+S: the modified flag stays on and panel 1 says so.
    janela->RSQL->setPlainText("SELECT 'novo' FROM RDB$DATABASE");
    janela->SpeedButton1->setEnabled(true);
    janela->RSQL->setFocus();
    QTest::keyClick(janela->RSQL, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(lerOuAusente(disco.file("ULT.SQL")), ultAntigo);
    EXPECT_TRUE(janela->SpeedButton1->isEnabled());
    EXPECT_EQ(janela->painel(1), AvisoSQLNaoSalvo());

    // "Salvar como" over an existing file.
    janela->definirPainel(1, QString());
    roteiro->escolherArquivo(disco.file("meu.sql"));
    janela->SBSalvar->click();
    EXPECT_EQ(lerOuAusente(disco.file("meu.sql")), outroAntigo);
    EXPECT_EQ(janela->painel(1), AvisoSQLNaoSalvo());

    // "CriarArquivo" of the message list.
    janela->LBMensagens->addItem("uma mensagem nova");
    roteiro->limpar();
    roteiro->responderSim();
    for (QAction* a : janela->PInf->actions())
        if (a->text() == "CriarArquivo") a->trigger();
    ASSERT_EQ(roteiro->exibidos().size(), 2u) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->exibidos()[1].tipo, TipoCaixa::Erro);
    EXPECT_TRUE(roteiro->exibidos()[1].texto.startsWith("Não foi possível gravar o arquivo "));
    EXPECT_EQ(lerOuAusente(disco.file("Informacoes.txt")), infAntigo);

    // The disconnect keeps the text in the editor and ULT.SQL as it was.
    janela->SBCClick();
    ASSERT_FALSE(janela->IBBanco.connected());
    EXPECT_EQ(lerOuAusente(disco.file("ULT.SQL")), ultAntigo);
    EXPECT_EQ(janela->RSQL->toPlainText(), "SELECT 'novo' FROM RDB$DATABASE");
    EXPECT_EQ(janela->painel(1),
              QString("NÃO FOI POSSÍVEL SALVAR O SQL EM ULT.SQL: O TEXTO FICOU NO EDITOR"));

    // Closing: asked about the unsaved text, then told of each settings file.
    roteiro->limpar();
    roteiro->responderSim();
    EXPECT_TRUE(janela->close());
    const auto& caixas = roteiro->exibidos();
    ASSERT_EQ(caixas.size(), 3u) << roteiro->relatorio().toStdString();
    EXPECT_TRUE(caixas[1].texto.contains("Banco.exp")) << caixas[1].texto.toStdString();
    EXPECT_TRUE(caixas[2].texto.contains("Bancos.ini")) << caixas[2].texto.toStdString();
    EXPECT_EQ(lerOuAusente(disco.file("Banco.exp")), expAntigo);
    EXPECT_EQ(lerOuAusente(disco.file("Bancos.ini")), iniAntigo);
    janela.reset();
    disco.esvaziar();
    platform::definirPastaPrograma(pasta.path());
}

}  // namespace

namespace {

// Files of Windows programs: CR LF lines in Windows-1252, and CR LF lines in
// UTF-8 with its mark. Saved back under their names and saved as another
// name, they are the same bytes.
TEST_F(ArquivosSQL, CrLfFilesAreSavedBackAndSavedAsByteForByte) {
    conectar();
    const struct {
        const char* caso;
        QByteArray bytes;
    } casos[] = {
        {"Windows-1252",
         "SELECT 'A\xe7\xe3o' AS ACAO,\r\n       '\x80 5' AS PRECO\r\nFROM RDB$DATABASE\r\n"},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBFSELECT 'a\xc3\xa7\xc3\xa3o' AS ACAO,\r\n       '\xe2\x82\xac 5'\r\n"
         "FROM RDB$DATABASE\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString origem = pasta.file("windows.sql");
        gravar(origem, c.bytes);
        roteiro->escolherArquivo(origem);
        janela->SBAbrir->click();
        EXPECT_FALSE(TextoDoEditor(janela->RSQL).contains('\r'));
        ASSERT_TRUE(SalvarSQL(TextoDoEditor(janela->RSQL), origem));
        EXPECT_EQ(ler(origem), c.bytes);
        const QString como = pasta.file("copia.sql");
        QFile::remove(como);
        roteiro->escolherArquivo(como);
        janela->SBSalvar->click();
        EXPECT_EQ(ler(como), c.bytes);
        // An edit keeps the file's way of writing: a new line ends in CR LF.
        janela->RSQL->moveCursor(QTextCursor::End);
        janela->RSQL->insertPlainText("-- fim\n");
        roteiro->escolherArquivo(como);
        janela->SBSalvar->click();
        EXPECT_EQ(ler(como), c.bytes + "-- fim\r\n");
    }
}

}  // namespace

namespace {

// The message list speaks of the database it was written for: reconnecting,
// to the same database or another, starts it empty.
TEST_F(ArquivosSQL, TheMessageListStartsEmptyOnEachConnection) {
    conectar();
    executar("SELECT COUNTRY FROM COUNTRY");
    ASSERT_GT(janela->LBMensagens->count(), 0);
    janela->SBCClick();
    ASSERT_FALSE(janela->IBBanco.connected());
    janela->SBCClick();
    ASSERT_TRUE(janela->IBBanco.connected());
    EXPECT_EQ(janela->LBMensagens->count(), 0) << mensagens().join('\n').toStdString();
}

}  // namespace
