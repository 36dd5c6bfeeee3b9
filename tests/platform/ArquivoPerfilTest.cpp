/*
 * Tests reading and writing of a sectioned key=value file, mostly by comparing exact bytes. Most
 * tests write raw content to a temporary file, open it as an ArquivoPerfil, change it and compare
 * either conteudo(), the text in memory, or the file on disk after salvar(). Changes reach the
 * disk only with salvar(). Besides the values, the tests hold the class to keeping untouched
 * lines, order and spelling, and to the file's access mode.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "platform/ArquivoPerfil.h"

using platform::ArquivoPerfil;

namespace {

// These overloads turn Qt types into standard ones, which the test library prints legibly when a
// comparison fails.
std::string s(const QString& texto) {
    return texto.toStdString();
}
std::string s(const QByteArray& bytes) {
    return bytes.toStdString();
}
std::vector<std::string> s(const QStringList& lista) {
    std::vector<std::string> saida;
    for (const QString& texto : lista) saida.push_back(texto.toStdString());
    return saida;
}

class ArquivoPerfilTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(pasta.isValid()); }

    // Opening with WriteOnly truncates, so each call replaces the whole file; the tables below
    // rely on that.
    void escrever(const QByteArray& bytes) {
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(bytes);
    }

    // The marker text tells a file that does not exist from an empty one.
    QByteArray noDisco() const {
        QFile arquivo(caminho);
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("<ausente>");
    }

    // Keeps the permission bits and the set-id and sticky bits, and drops the file type. A file
    // that can't be examined gives 0, which no test expects.
    unsigned modo() const {
        struct stat st {};
        return ::stat(QFile::encodeName(caminho).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

    // Must be declared before caminho, whose initializer uses it. The folder and its files are
    // removed with the fixture.
    QTemporaryDir pasta;
    QString caminho = pasta.filePath(QStringLiteral("Banco.exp"));
};

// An absent file is no error: reads give the caller's default, and the file comes into being on
// saving, with sections in the order they were first written.
TEST_F(ArquivoPerfilTest, ArquivoAusenteLeComoVazioESalvarOCria) {
    ArquivoPerfil perfil(caminho);
    EXPECT_TRUE(perfil.secoes().isEmpty());
    EXPECT_FALSE(perfil.existeSecao(QStringLiteral("DADOS")));
    EXPECT_EQ(s(perfil.lerTexto(QStringLiteral("DADOS"), QStringLiteral("BANCO"),
                                QStringLiteral("nada"))),
              "nada");
    EXPECT_EQ(perfil.lerInteiro(QStringLiteral("CONF"), QStringLiteral("TEXTO"), 16), 16);

    perfil.gravarTexto(QStringLiteral("DADOS"), QStringLiteral("BANCO"), QStringLiteral("x.gdb"));
    perfil.gravarInteiro(QStringLiteral("CONF"), QStringLiteral("FUNDO"), 0);
    perfil.salvar();
    EXPECT_EQ(s(noDisco()), "[DADOS]\r\nBANCO=x.gdb\r\n[CONF]\r\nFUNDO=0\r\n");
}

// Values are stored with no quoting or escaping, so quotes, semicolons, further equal signs, a
// final backslash and percent signs must all come back unchanged. The empty string is included as
// a value in its own right.
TEST_F(ArquivoPerfilTest, ValoresVoltamExatamenteComoForamGravados) {
    const QString valores[] = {
        QStringLiteral("C:\\Bancos\\EMPRESA.GDB"),
        QStringLiteral("\"entre aspas\""),
        QStringLiteral("'simples'"),
        QStringLiteral("a;b ; c"),
        QStringLiteral("k=v=w"),
        QStringLiteral("=começa com igual"),
        QStringLiteral("termina com barra\\"),
        QStringLiteral("%20 não é escape"),
        QStringLiteral("SYSDBA|0A1B2C3D4E5F60718293"),
        QStringLiteral("ação, coração, ü, 日本"),
        QString(),
    };
    {
        // This object lives in its own block, so the values compared below come from the saved
        // file through a new one.
        ArquivoPerfil perfil(caminho);
        int i = 0;
        for (const QString& valor : valores)
            perfil.gravarTexto(QStringLiteral("BANCO"), QStringLiteral("BANCO%1").arg(i++), valor);
        perfil.salvar();
    }
    const QByteArray disco = noDisco();
    const ArquivoPerfil relido(caminho);
    int i = 0;
    for (const QString& valor : valores) {
        SCOPED_TRACE(s(valor));
        const QString chave = QStringLiteral("BANCO%1").arg(i++);
        // The line breaks on both sides pin the whole line: without them BANCO1 could match inside
        // a longer key, or a value could have something added at its end.
        EXPECT_TRUE(disco.contains("\r\n" + chave.toUtf8() + '=' + valor.toUtf8() + "\r\n"));
        EXPECT_TRUE(relido.existeChave(QStringLiteral("BANCO"), chave));
        // The default differs from all the values, so an empty stored value is told apart from a
        // key that was not found.
        EXPECT_EQ(s(relido.lerTexto(QStringLiteral("BANCO"), chave, QStringLiteral("NADA"))),
                  s(valor));
    }
}

// Blanks and tabs around key and value are dropped, and the first equal sign divides them: "K=="
// gives "=". A semicolon starts a comment only as the first visible character of the line, so
// "K=;..." is a value. Lines without an equal sign or without a key are no entries.
TEST_F(ArquivoPerfilTest, LinhasSaoLidasComoAsRotinasDoSistema) {
    struct Caso {
        const char* linha;
        const char* valor;  // null: not an entry of key K
    };
    const Caso casos[] = {
        {"K=valor", "valor"},
        {"  K  =  valor com meio  \t", "valor com meio"},
        {"\tk\t=\t\"q\"\t", "\"q\""},
        {"K==", "="},
        {"K=a=b", "a=b"},
        {"K=;não é comentário", ";não é comentário"},
        {"K=", ""},
        {";K=comentado", nullptr},
        {"  ;K=comentado", nullptr},
        {"K sem igual", nullptr},
        {"=sem chave", nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.linha);
        escrever(QByteArray("[S]\r\n") + caso.linha + "\r\n");
        const ArquivoPerfil perfil(caminho);
        EXPECT_EQ(perfil.existeChave(QStringLiteral("S"), QStringLiteral("K")),
                  caso.valor != nullptr);
        // For lines that are not entries the default must come back; for "K=" it must not, since
        // an empty value is still a value.
        EXPECT_EQ(s(perfil.lerTexto(QStringLiteral("S"), QStringLiteral("K"),
                                    QStringLiteral("<padrão>"))),
                  caso.valor ? caso.valor : "<padrão>");
    }
}

TEST_F(ArquivoPerfilTest, EntradasIntocadasGuardamSeusBytesMesmoForaDeUtf8) {
    // Windows-1252 text, as an old program wrote it, and lines that are not entries.
    const QByteArray antes =
        "linha antes das se\xe7\xf5"
        "es\r\n"
        "[DADOS]\r\n"
        "LISTA=C:\\Listas\\palavras-reservadas-\xe1\xe9.txt\r\n"
        "BANCO=velho.gdb\r\n"
        "; coment\xe1rio\r\n"
        "sem igual\r\n"
        "\r\n"
        "[CONF]\r\n"
        "FUNDO=  3  \r\n";
    escrever(antes);
    ArquivoPerfil perfil(caminho);
    // The value is read as bytes because \xe1\xe9 is not valid UTF-8 and would not survive
    // conversion to a QString. The lowercase names still find the entry.
    EXPECT_EQ(s(perfil.lerBytes(QStringLiteral("dados"), QStringLiteral("lista"))),
              "C:\\Listas\\palavras-reservadas-\xe1\xe9.txt");

    // Saving without a change must reproduce the input byte for byte, including the comment, the
    // line without an equal sign and the blanks in "FUNDO=  3  ".
    perfil.salvar();
    EXPECT_EQ(s(noDisco()), s(antes)) << "saved untouched";

    perfil.gravarTexto(QStringLiteral("DADOS"), QStringLiteral("BANCO"),
                       QStringLiteral("novo.gdb"));
    perfil.gravarBytes(QStringLiteral("CONF"), QStringLiteral("TEXTO"), "\xff\xfe");
    perfil.salvar();
    QByteArray esperado = antes;
    // Just the changed line differs and the new key lands at the end of its section, which here is
    // the end of the file.
    esperado.replace("BANCO=velho.gdb", "BANCO=novo.gdb");
    esperado.append("TEXTO=\xff\xfe\r\n");
    EXPECT_EQ(s(noDisco()), s(esperado));
    EXPECT_EQ(s(ArquivoPerfil(caminho).lerBytes(QStringLiteral("CONF"), QStringLiteral("TEXTO"))),
              "\xff\xfe");
}

// Reading and writing settle on the first match: of the repeated key BANCO the first counts, and a
// second [DADOS] adds neither a name to secoes() nor its key Outra to chaves().
TEST_F(ArquivoPerfilTest, NomesDeSecaoEChaveSemDistincaoDeCaixa) {
    escrever(
        "[Dados]\r\nBanco=primeiro\r\nBANCO=repetido\r\n"
        "[Seção]\r\nAção=7\r\n"
        "[DADOS]\r\nOutra=segunda seção\r\n");
    ArquivoPerfil perfil(caminho);
    EXPECT_EQ(s(perfil.lerTexto(QStringLiteral("DADOS"), QStringLiteral("banco"))), "primeiro");
    // Case is folded beyond ASCII too when the names are valid UTF-8: SEÇÃO finds Seção.
    EXPECT_EQ(perfil.lerInteiro(QStringLiteral("SEÇÃO"), QStringLiteral("AÇÃO")), 7);
    EXPECT_EQ(s(perfil.secoes()), (std::vector<std::string>{"Dados", "Seção"}));
    EXPECT_EQ(s(perfil.chaves(QStringLiteral("dados"))), std::vector<std::string>{"Banco"});

    // Writing goes to the first key of the first section, keeping its spelling.
    perfil.gravarTexto(QStringLiteral(" dAdOs "), QStringLiteral("BANCO"), QStringLiteral("novo"));
    // The name " dAdOs " was trimmed before the search. The second BANCO and the second section
    // stay in the file although they are hidden from reading.
    EXPECT_EQ(s(perfil.conteudo()),
              "[Dados]\r\nBanco=novo\r\nBANCO=repetido\r\n"
              "[Seção]\r\nAção=7\r\n"
              "[DADOS]\r\nOutra=segunda seção\r\n");
}

// The three bytes of the mark come before the bracket; taken as part of the line, they would hide
// the section header. They are skipped for reading but written back on saving.
TEST_F(ArquivoPerfilTest, MarcaUtf8NoInicioNaoEscondeAPrimeiraSecao) {
    escrever("\xEF\xBB\xBF[DADOS]\r\nBANCO=x.gdb\r\n");
    ArquivoPerfil perfil(caminho);
    EXPECT_EQ(s(perfil.lerTexto(QStringLiteral("DADOS"), QStringLiteral("BANCO"))), "x.gdb");
    EXPECT_EQ(s(perfil.secoes()), std::vector<std::string>{"DADOS"});
    perfil.salvar();
    EXPECT_EQ(s(noDisco()), "\xEF\xBB\xBF[DADOS]\r\nBANCO=x.gdb\r\n");
}

// Names of old files in Windows-1252 are not UTF-8: each is still listed once,
// and the file read from bytes is the file read from disk.
TEST_F(ArquivoPerfilTest, NomesForaDeUtf8SaoListadosUmaVez) {
    // The first two sections differ only in ASCII letters and count as one; the third has other
    // bytes for its accented letters and counts apart. With Dados that makes three. Likewise the
    // first two keys are one and the third, with a plain "a", is another, which makes two.
    const QByteArray bytes =
        "[Produ\xe7\xe3o]\r\nX=4\r\n[PRODU\xe7\xe3O]\r\nY=5\r\n[Produ\xc7\xc3o]\r\n"
        "[Dados]\r\nA\xe7\xe3o=1\r\na\xe7\xe3o=2\r\nA\xe7"
        "ao=3\r\n";
    escrever(bytes);
    const ArquivoPerfil perfil(caminho);
    // An object built from bytes with an empty path must end up with the same content as one that
    // reads the file.
    EXPECT_EQ(perfil.conteudo(), ArquivoPerfil(QString(), bytes).conteudo());
    // Beyond ASCII the letters' case counts in such names.
    EXPECT_EQ(perfil.secoes().size(), 3);
    EXPECT_EQ(perfil.secoes().last(), "Dados");
    EXPECT_EQ(perfil.chaves(QStringLiteral("DADOS")).size(), 2);
    EXPECT_EQ(perfil.entradas(QStringLiteral("DADOS")).size(), 2u);
}

TEST_F(ArquivoPerfilTest, TodaLinhaGravadaTerminaEmCrLf) {
    // Mixes bare LF with CRLF and leaves the last line unterminated; the value on that last line
    // must still be read.
    escrever("[A]\nK=1\r\nJ=2\n\n[B]\nL=3");
    ArquivoPerfil perfil(caminho);
    EXPECT_EQ(perfil.lerInteiro(QStringLiteral("B"), QStringLiteral("L")), 3);
    perfil.salvar();
    EXPECT_EQ(s(noDisco()), "[A]\r\nK=1\r\nJ=2\r\n\r\n[B]\r\nL=3\r\n");
}

// An existing key is changed in place, a new key follows the last entry of its section, before the
// blank line that separates it from the next, and a new section goes to the end.
TEST_F(ArquivoPerfilTest, OrdemDeSecoesEChavesSeMantem) {
    escrever("[BANCOS]\r\nQTBANCOS=2\r\n\r\n[BANCO]\r\nBANCO1=b\r\nBANCO0=a\r\n\r\n");
    ArquivoPerfil perfil(caminho);
    perfil.gravarTexto(QStringLiteral("BANCOS"), QStringLiteral("VERSAO"), QStringLiteral("1"));
    perfil.gravarTexto(QStringLiteral("BANCO"), QStringLiteral("HINT0"), QStringLiteral("u|X"));
    perfil.gravarTexto(QStringLiteral("NOVA"), QStringLiteral("Z"), QStringLiteral("z"));
    perfil.gravarInteiro(QStringLiteral("BANCOS"), QStringLiteral("QTBANCOS"), 3);

    EXPECT_EQ(s(perfil.secoes()), (std::vector<std::string>{"BANCOS", "BANCO", "NOVA"}));
    // File order, not sorted: BANCO1 stays ahead of BANCO0.
    EXPECT_EQ(s(perfil.chaves(QStringLiteral("BANCO"))),
              (std::vector<std::string>{"BANCO1", "BANCO0", "HINT0"}));
    EXPECT_EQ(s(perfil.conteudo()),
              "[BANCOS]\r\nQTBANCOS=3\r\nVERSAO=1\r\n\r\n"
              "[BANCO]\r\nBANCO1=b\r\nBANCO0=a\r\nHINT0=u|X\r\n\r\n"
              "[NOVA]\r\nZ=z\r\n");
}

// Deleting reaches further than writing does. Removing K also removes the repeated k, which would
// otherwise come to light as the value; removing section A also removes the later [a].
TEST_F(ArquivoPerfilTest, ApagarChaveESecao) {
    escrever("[A]\r\nK=1\r\nk=2\r\nJ=3\r\n[B]\r\nL=4\r\n[a]\r\nM=5\r\n");
    ArquivoPerfil perfil(caminho);
    perfil.apagarChave(QStringLiteral("A"), QStringLiteral("K"));
    EXPECT_EQ(s(perfil.conteudo()), "[A]\r\nJ=3\r\n[B]\r\nL=4\r\n[a]\r\nM=5\r\n");
    perfil.apagarSecao(QStringLiteral("A"));
    EXPECT_EQ(s(perfil.conteudo()), "[B]\r\nL=4\r\n");
    EXPECT_FALSE(perfil.existeSecao(QStringLiteral("a")));
}

// The text must be a decimal integer as a whole, apart from blanks around it, or the default is
// returned. So "12abc" gives -1 and not 12, and 99999999999, too large for an int, gives -1 and
// not a truncated number.
TEST_F(ArquivoPerfilTest, InteirosDecimaisOuPadrao) {
    const std::pair<const char*, int> casos[] = {
        {"12", 12}, {"-7", -7},          {"+3", 3},    {" 42 ", 42}, {"12abc", -1},
        {"", -1},   {"99999999999", -1}, {"0x10", -1}, {"1.5", -1},
    };
    for (const auto& [texto, esperado] : casos) {
        SCOPED_TRACE(texto);
        escrever(QByteArray("[CONF]\r\nFUNDO=") + texto + "\r\n");
        EXPECT_EQ(
            ArquivoPerfil(caminho).lerInteiro(QStringLiteral("CONF"), QStringLiteral("FUNDO"), -1),
            esperado);
    }
    // Reads the file left by the last row, whose value "1.5" is replaced by a negative number.
    ArquivoPerfil perfil(caminho);
    perfil.gravarInteiro(QStringLiteral("CONF"), QStringLiteral("FUNDO"), -250);
    EXPECT_EQ(s(perfil.conteudo()), "[CONF]\r\nFUNDO=-250\r\n");
}

TEST_F(ArquivoPerfilTest, SalvoSoODonoLeEGrava) {
    escrever("[DADOS]\r\nSENHA=0A\r\n");
    // Sets the mode explicitly to 0644, so the result does not depend on the umask of the process
    // running the test.
    ASSERT_TRUE(QFile::setPermissions(
        caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    ArquivoPerfil perfil(caminho);
    perfil.salvar(ArquivoPerfil::Acesso::Padrao);
    EXPECT_EQ(modo(), 0644u) << "the default access keeps the existing mode";
    // Without an argument, saving narrows the access to the owner, even for a file that others
    // could read before. The file holds a SENHA entry.
    perfil.salvar();
    EXPECT_EQ(modo(), 0600u);
    EXPECT_EQ(s(noDisco()), "[DADOS]\r\nSENHA=0A\r\n");
}

// Building the object and writing to it succeed although the folder does not exist; the error
// belongs to salvar(), which must throw and not lose the data silently.
TEST_F(ArquivoPerfilTest, FalhaAoSalvarLancaComOCaminho) {
    const QString semPasta = pasta.filePath(QStringLiteral("nao-existe/Bancos.ini"));
    ArquivoPerfil perfil(semPasta);
    perfil.gravarTexto(QStringLiteral("BANCOS"), QStringLiteral("QTBANCOS"), QStringLiteral("0"));
    try {
        perfil.salvar();
        FAIL() << "saved into a folder that does not exist";
    } catch (const std::runtime_error& erro) {
        // The message has to contain the full path, so that whoever sees it knows which file could
        // not be saved.
        EXPECT_NE(std::string(erro.what()).find(s(semPasta)), std::string::npos) << erro.what();
    }
}

}  // namespace
