#include <gtest/gtest.h>
#include <QCoreApplication>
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
    EXPECT_FALSE(QFileInfo::exists(dados));
    EXPECT_EQ(s(platform::escolherPastaPrograma(raiz.filePath(QStringLiteral("sumiu")), dados)),
              s(dados));
    EXPECT_TRUE(QFileInfo(dados).isDir());
}

}  // namespace
