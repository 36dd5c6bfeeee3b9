// The one way files are written, on a real full file system: the old file
// stays whole and the reason is told.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QDir>
#include <QFile>

#include "platform/ArquivoPerfil.h"
#include "platform/Download.h"
#include "platform/GravacaoSegura.h"
#include "support/DiscoCheio.h"
#include "support/ServidorHttp.h"

namespace {

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

void gravarAntigo(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(GravacaoSegura, AFullDiskKeepsTheOldFileWholeAndSaysWhy) {
    testsupport::DiscoCheio disco;
    if (!disco.disponivel()) GTEST_SKIP() << disco.motivo().toStdString();
    const QString arquivo = disco.file("ULT.SQL");
    const QByteArray antigo = "SELECT * FROM COUNTRY WHERE COUNTRY = 'Brasil' -- 50";
    gravarAntigo(arquivo, antigo);
    disco.encher();
    // A few bytes (which QSaveFile only buffers) and more than any buffer.
    for (const QByteArray& novo : {QByteArray("SELECT 1"), QByteArray(300 * 1024, 'n')}) {
        SCOPED_TRACE(novo.size());
        QString erro;
        EXPECT_FALSE(
            platform::gravarArquivo(arquivo, novo, platform::AcessoArquivo::SoDono, &erro));
        EXPECT_EQ(ler(arquivo), antigo);
        EXPECT_TRUE(erro.startsWith("Não foi possível gravar o arquivo " + arquivo + ": "))
            << erro.toStdString();
        // Written a piece at a time, too.
        platform::GravacaoSegura g(arquivo);
        const bool ok = g.abrir() && g.escrever(novo) && g.escrever(novo) && g.concluir();
        EXPECT_FALSE(ok);
        EXPECT_FALSE(g.erro().isEmpty());
        EXPECT_EQ(ler(arquivo), antigo);
    }
    // Nothing is left beside it.
    EXPECT_EQ(QDir(disco.path()).entryList(QDir::Files), QStringList({"ULT.SQL"}));
    // The settings files go the same way and say so.
    platform::ArquivoPerfil perfil(disco.file("Banco.exp"), "[DADOS]\r\nBANCO=antigo\r\n");
    disco.esvaziar();
    perfil.salvar();
    const QByteArray exp = ler(disco.file("Banco.exp"));
    disco.encher();
    perfil.gravarTexto("DADOS", "BANCO", QString(5000, 'b'));
    EXPECT_THROW(perfil.salvar(), std::runtime_error);
    EXPECT_EQ(ler(disco.file("Banco.exp")), exp);
    // Once there is room, the write goes through.
    disco.esvaziar();
    EXPECT_TRUE(platform::gravarArquivo(arquivo, "SELECT 2"));
    EXPECT_EQ(ler(arquivo), "SELECT 2");
}

TEST(GravacaoSegura, AFileSystemMadeReadOnlyKeepsTheOldFile) {
    testsupport::DiscoCheio disco;
    if (!disco.disponivel()) GTEST_SKIP() << disco.motivo().toStdString();
    const QString arquivo = disco.file("Resultado.txt");
    gravarAntigo(arquivo, "antigo\r\n");
    ASSERT_EQ(mount(nullptr, QFile::encodeName(disco.path()).constData(), nullptr,
                    MS_REMOUNT | MS_RDONLY, nullptr),
              0);
    QString erro;
    EXPECT_FALSE(
        platform::gravarArquivo(arquivo, "novo\r\n", platform::AcessoArquivo::Padrao, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(ler(arquivo), "antigo\r\n");
}

// A download that does not fit leaves the updater that was there whole.
TEST(GravacaoSegura, ADownloadOntoAFullDiskKeepsTheOldFile) {
    testsupport::DiscoCheio disco;
    if (!disco.disponivel()) GTEST_SKIP() << disco.motivo().toStdString();
    const QString alvo = disco.file("VandrelUp.exe");
    gravarAntigo(alvo, "#!/bin/sh\nexit 0\n");
    disco.encher();
    testsupport::ServidorHttp servidor;
    servidor.servir("/arquivos/VandrelUp.exe", QByteArray(200 * 1024, 'u'));
    EXPECT_FALSE(platform::baixarArquivo(servidor.endereco("/arquivos/VandrelUp.exe"), alvo));
    EXPECT_EQ(servidor.pedidos(), 1);
    EXPECT_EQ(ler(alvo), "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(QDir(disco.path()).entryList(QDir::Files), QStringList({"VandrelUp.exe"}));
}

}  // namespace
