/*
 * Checks that opening files, addresses and programs goes through a replaceable shell object.
 * RegistroDoShell puts a recording shell in place for its scope; the first test compares the
 * recorded calls in order and then checks that the earlier shell is back. The second test asks the
 * system shell itself to start a missing program.
 */
#include <gtest/gtest.h>
#include <QDir>

#include "platform/Shell.h"

using platform::ShellRegistrado;

namespace {

TEST(Shell, ChamadasVaoParaOShellInstalado) {
    platform::Shell* antes = &platform::shell();
    {
        platform::RegistroDoShell registro;
        EXPECT_TRUE(platform::abrirArquivo(QStringLiteral("Resultado.txt")));
        EXPECT_TRUE(platform::abrirEndereco(QStringLiteral("mailto:suporte@vandrel.example")));
        EXPECT_TRUE(platform::iniciarPrograma(QStringLiteral("/tmp/VandrelUp"),
                                              {QStringLiteral("--a"), QStringLiteral("b c; d")},
                                              QStringLiteral("/tmp")));
        // The relative file name is expected as an absolute path, and "b c; d" as one argument,
        // neither split nor interpreted.
        const std::vector<ShellRegistrado::Chamada> esperadas = {
            {QDir::current().absoluteFilePath(QStringLiteral("Resultado.txt")), {}, {}, false},
            {QStringLiteral("mailto:suporte@vandrel.example"), {}, {}, false},
            {QStringLiteral("/tmp/VandrelUp"),
             {QStringLiteral("--a"), QStringLiteral("b c; d")},
             QStringLiteral("/tmp"),
             true},
        };
        // An ASSERT, since the loop indexes both lists by the expected size.
        ASSERT_EQ(registro->chamadas().size(), esperadas.size());
        for (std::size_t i = 0; i < esperadas.size(); ++i)
            EXPECT_TRUE(registro->chamadas()[i] == esperadas[i])
                << i << ": " << registro->chamadas()[i].alvo.toStdString();
    }
    EXPECT_EQ(&platform::shell(), antes);
}

TEST(Shell, ProgramaInexistenteNaoInicia) {
    platform::ShellDoSistema sistema;
    EXPECT_FALSE(sistema.iniciar(QStringLiteral("/nao/existe/VandrelUp"), {}, {}));
}

}  // namespace
