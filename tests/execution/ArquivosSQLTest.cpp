// SQL files and ULT.SQL through the real main window: byte-exact round trips,
// the open and save buttons, the modified flag, and the last-SQL file kept
// across disconnect and connect.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include "JanelaExecucao.h"
#include "execution/ArquivosSQL.h"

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
