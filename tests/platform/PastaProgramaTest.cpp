/*
 * Checks which folder the program takes for its own files: one set by hand wins, otherwise the
 * executable's folder is used if it is writable and not marked as installed, and the data folder
 * is the fallback. The first test goes through the setting shared by definirPastaPrograma and
 * pastaPrograma, while the other two hand both candidate folders to escolherPastaPrograma, under a
 * temporary root.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/PastaPrograma.h"

namespace {

std::string s(const QString& texto) {
    return texto.toStdString();
}

TEST(PastaPrograma, DefinidaPeloTesteEDepoisAutomatica) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    platform::definirPastaPrograma(pasta.path() + QStringLiteral("/"));
    EXPECT_EQ(s(platform::pastaPrograma()), s(pasta.path()));
    EXPECT_EQ(s(platform::arquivoNaPasta(QStringLiteral("Bancos.ini"))),
              s(pasta.path() + QStringLiteral("/Bancos.ini")));

    // An empty path brings the automatic choice back; the setting outlives this test, and its
    // temporary folder does not.
    platform::definirPastaPrograma({});
    const QString executavel = QCoreApplication::applicationDirPath();
    ASSERT_TRUE(QFileInfo(executavel).isWritable()) << "the build folder is writable";
    EXPECT_EQ(s(platform::pastaPrograma()), s(executavel));
}

TEST(PastaPrograma, SemPastaGravavelDoExecutavelUsaAPastaDeDados) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString dados = raiz.filePath(QStringLiteral("dados/Vandrel"));
    EXPECT_EQ(s(platform::escolherPastaPrograma(raiz.path(), dados)), s(raiz.path()));
    // Choosing the first folder must not create the data folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(dados));
    // "sumiu" does not exist, so the data folder is chosen and created, along with its parent
    // "dados".
    EXPECT_EQ(s(platform::escolherPastaPrograma(raiz.filePath(QStringLiteral("sumiu")), dados)),
              s(dados));
    EXPECT_TRUE(QFileInfo(dados).isDir());
}

// The folder of an installed program is not the settings folder even when its
// user may write there (root and /usr/bin); a copy elsewhere keeps them beside it.
TEST(PastaPrograma, ProgramaInstaladoUsaAPastaDeDadosMesmoComPastaGravavel) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString bin = raiz.filePath(QStringLiteral("usr/bin"));
    const QString dados = raiz.filePath(QStringLiteral("home/.local/share/Vandrel"));
    ASSERT_TRUE(QDir().mkpath(bin));
    EXPECT_FALSE(platform::programaInstalado(bin));
    EXPECT_EQ(s(platform::escolherPastaPrograma(bin, dados)), s(bin));

    const QString marca = platform::marcaDeInstalacao(bin);
    // The marker's place follows from the folder passed in. This has to be an ASSERT, because the
    // next lines create that path and it must stay inside raiz.
    ASSERT_TRUE(marca.startsWith(raiz.filePath(QStringLiteral("usr/share/")))) << s(marca);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(marca).absolutePath()));
    QFile arquivo(marca);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    // Still writable, so only the marker can account for the changed answer.
    ASSERT_TRUE(QFileInfo(bin).isWritable());
    EXPECT_TRUE(platform::programaInstalado(bin));
    EXPECT_EQ(s(platform::escolherPastaPrograma(bin, dados)), s(dados));
    EXPECT_TRUE(QFileInfo(dados).isDir());
}

}  // namespace
