// The download and its digest check against a server of the test's own on loopback.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include "platform/Download.h"
#include "support/ServidorHttp.h"
#include "support/TestDatabases.h"

using platform::ResultadoDownload;

namespace {

// SHA-256 gives 32 bytes, so this is 64 lower-case hex digits, the form resumoValido() accepts.
QString hex(const QByteArray& dados) {
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex());
}

// In these cases https passes with a host and the scheme in either case, while http passes only
// for 127.x.x.x, ::1 and the name localhost. Other schemes fail even on loopback, and so do an
// https address without a host and an empty one.
TEST(Download, OnlyHttpsOrLoopbackAddressesAreFetched) {
    const struct {
        const char* endereco;
        bool permitido;
    } casos[] = {
        {"https://www.vandrel.com.br/arquivos/VandrelUp.exe", true},
        {"HTTPS://exemplo.com.br/x", true},
        {"http://127.0.0.1:8080/arquivos/VandrelUp.exe", true},
        {"http://127.1.2.3/x", true},
        {"http://[::1]:81/x", true},
        {"http://www.vandrel.com.br/arquivos/VandrelUp.exe", false},
        {"http://localhost/x", true},  // the loopback name
        {"http://LocalHost:81/x", true},
        {"http://localhost.exemplo.com.br/x", false},  // a name that may resolve anywhere
        {"http://10.0.0.1/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///tmp/VandrelUp.exe", false},
        {"https:///sem-servidor", false},
        {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(platform::enderecoPermitido(QUrl(c.endereco)), c.permitido) << c.endereco;
}

TEST(Download, ADigestIsSixtyFourHexDigits) {
    const QString bom = hex("x");
    EXPECT_TRUE(platform::resumoValido(bom));
    EXPECT_TRUE(platform::resumoValido(bom.toUpper()));
    EXPECT_FALSE(platform::resumoValido(""));
    // One digit short here and one too many below: 63 and 65, the nearest wrong lengths.
    EXPECT_FALSE(platform::resumoValido(bom.left(63)));
    EXPECT_FALSE(platform::resumoValido(bom + "0"));
    // Sixty-four characters again, but g is no hex digit, so the length alone does not decide.
    EXPECT_FALSE(platform::resumoValido(bom.left(63) + "g"));
}

TEST(Download, OnlyTheExpectedFileStaysOnDisk) {
    testsupport::ServidorHttp servidor;
    const QByteArray conteudo = QByteArray("#!/bin/sh\n") + QByteArray(300'000, 'x');
    servidor.servir("/arquivos/VandrelUp.exe", conteudo);
    testsupport::TempFolder pasta;
    const QString destino = pasta.file("VandrelUp.exe");
    const QUrl bom = servidor.endereco("/arquivos/VandrelUp.exe");
    const struct {
        const char* caso;
        QUrl endereco;
        // An empty digest does not switch the check off: the file is still asked for, and the
        // answer is NaoConfere, as for a wrong digest.
        QString resumo;
        QString destino;
        ResultadoDownload resultado;
    } casos[] = {
        {"good", bom, hex(conteudo), destino, ResultadoDownload::Conferido},
        {"upper-case digest", bom, hex(conteudo).toUpper(), destino, ResultadoDownload::Conferido},
        {"wrong digest", bom, hex("outro"), destino, ResultadoDownload::NaoConfere},
        {"no digest", bom, "", destino, ResultadoDownload::NaoConfere},
        {"not found", servidor.endereco("/arquivos/outro.exe"), hex(conteudo), destino,
         ResultadoDownload::Falhou},
        {"closed port",
         QUrl(QString("http://127.0.0.1:%1/arquivos/VandrelUp.exe")
                  .arg(testsupport::portaFechada())),
         hex(conteudo), destino, ResultadoDownload::Falhou},
        {"unwritable target", bom, hex(conteudo), pasta.file("nao/existe/VandrelUp.exe"),
         ResultadoDownload::Falhou},
        {"plain http elsewhere", QUrl("http://10.0.0.1/x"), hex(conteudo), destino,
         ResultadoDownload::EnderecoRecusado},
    };
    // Five of the eight cases reach the server: the two good ones, the two with a bad digest and
    // the one for an unknown path. The closed port is not the server's, so it adds nothing to the
    // count at the end.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A good case leaves its file behind; unless it goes first, the check that a failed case
        // leaves nothing could find that one.
        QFile::remove(destino);
        EXPECT_EQ(platform::baixarConferido(c.endereco, c.destino, c.resumo), c.resultado);
        if (c.resultado == ResultadoDownload::Conferido) {
            QFile f(c.destino);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), conteudo);
        } else {
            // Looks at the case's own target, which for the unwritable one lies in a folder that
            // was never made.
            EXPECT_FALSE(QFile::exists(c.destino));
        }
    }
    // Neither the refused address nor the unwritable target was asked for.
    EXPECT_EQ(servidor.pedidos(), 5);
}

}  // namespace
