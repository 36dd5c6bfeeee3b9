/*
 * Carries the update command from the settings to the program's end. The digest and the address
 * are checked before any network work; then the file is fetched under a wait notice, made
 * executable and started, and the program is asked to close. The folder and the way of ending live
 * in function-local statics handed out by reference, so both can be replaced before the command
 * runs.
 */
#include "info/Atualizacao.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

#include "platform/Dialogos.h"
#include "platform/Download.h"
#include "platform/Shell.h"
#include "workspace/Aguarde.h"
#include "workspace/Configuracoes.h"
#include "workspace/Principal.h"

namespace {
QString& pastaDefinida() {
    static QString pasta;
    return pasta;
}

// Ties the wait notice to a scope, so it goes away on a return or an exception too. A copy would
// take the notice down twice, hence the deleted copies.
struct EsperaDownload {
    EsperaDownload() {
        MostrarAguarde(true, QGuiApplication::applicationDisplayName(),
                       QStringLiteral("Aguarde..."), QStringLiteral("Baixando versão..."));
    }
    ~EsperaDownload() { MostrarAguarde(false); }
    EsperaDownload(const EsperaDownload&) = delete;
    EsperaDownload& operator=(const EsperaDownload&) = delete;
};
}  // namespace

QString CaminhoAtualizador(const QString& pasta) {
    QString caminho = pasta;
    // "/opt/v" and "/opt/v/" both give "/opt/v/VandrelUp.exe".
    if (!caminho.endsWith(QLatin1Char('/'))) caminho += QLatin1Char('/');
    return caminho + QStringLiteral("VandrelUp.exe");
}

QString PastaExecutavel() {
    return pastaDefinida().isEmpty() ? QCoreApplication::applicationDirPath() : pastaDefinida();
}

void DefinirPastaExecutavel(const QString& pasta) {
    pastaDefinida() = pasta;
}

std::function<void()>& EncerrarPrograma() {
    // Once the current event is handled, the program ends the way the user's
    // own closing does: pending work committed, settings written. Quitting
    // the event loop alone would roll the open transaction back.
    static std::function<void()> encerrar = [] {
        QTimer::singleShot(0, qApp, [] {
            TFPrincipal* principal = FPrincipal();
            // close() gives false when the window refuses to close, and the program then keeps
            // running.
            if (!principal || principal->close()) QCoreApplication::quit();
        });
    };
    return encerrar;
}

void AtualizarVerso1Click() {
    const ConfiguracoesVersao conf = LerConfiguracoesVersao();
    platform::Dialogos& caixas = platform::dialogos();
    // Without the published digest nothing downloaded can be trusted.
    const QString resumo = conf.sha256.trimmed();
    if (!platform::resumoValido(resumo)) {
        caixas.erro(QString::fromUtf16(kSemResumo));
        return;
    }
    const QUrl endereco(conf.endereco.trimmed(), QUrl::StrictMode);
    if (!platform::enderecoPermitido(endereco)) {
        caixas.erro(QString::fromUtf16(kEnderecoRecusado));
        return;
    }
    const QString destino = CaminhoAtualizador(PastaExecutavel());
    platform::ResultadoDownload resultado;
    {
        // The block ends the notice before the error boxes below appear.
        EsperaDownload espera;
        resultado = platform::baixarConferido(endereco, destino, resumo);
        if (resultado == platform::ResultadoDownload::Conferido) {
            // Added to the permissions the file already has: Unix-like systems do not start a file
            // without the execute bit.
            QFile::setPermissions(destino,
                                  QFile::permissions(destino) | QFile::ExeOwner | QFile::ExeUser);
            // Its own window handling is its business; it is not waited for.
            if (platform::iniciarPrograma(destino, {}, QFileInfo(destino).absolutePath())) {
                // The first pair of parentheses fetches the stored function, the second calls it.
                EncerrarPrograma()();
                return;
            }
            QFile::remove(destino);
        }
    }
    switch (resultado) {
        // Reached only when the verified file did not start, as a successful start has already
        // returned; the file is removed by then.
        case platform::ResultadoDownload::Conferido:
            caixas.erro(QString::fromUtf16(kFalhaInicio));
            break;
        case platform::ResultadoDownload::EnderecoRecusado:
            caixas.erro(QString::fromUtf16(kEnderecoRecusado));
            break;
        case platform::ResultadoDownload::Falhou:
            caixas.erro(QString::fromUtf16(kFalhaDownload));
            break;
        case platform::ResultadoDownload::NaoConfere:
            caixas.erro(QString::fromUtf16(kNaoConfere));
            break;
    }
}
