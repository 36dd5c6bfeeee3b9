#include "info/Atualizacao.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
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

std::function<bool()>& EncerrarPrograma() {
    // The program ends the way the user's own closing does: pending work
    // committed, settings written. Quitting the event loop alone would roll
    // the open transaction back and save nothing.
    static std::function<bool()> encerrar = [] {
        TFPrincipal* principal = FPrincipal();
        if (principal && !principal->close()) return false;
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        return true;
    };
    return encerrar;
}

namespace {

// While the download runs, a close of the main window is held back: it stops
// the download, and the window is closed in its own way once the download
// has returned.
class FechamentoRetido : public QObject {
public:
    FechamentoRetido(QWidget* janela, platform::InterrupcaoDownload& interrupcao)
        : janela_(janela), interrupcao_(interrupcao) {
        if (janela_) janela_->installEventFilter(this);
    }
    ~FechamentoRetido() override {
        if (janela_) janela_->removeEventFilter(this);
    }
    bool pedido() const { return pedido_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (objeto == janela_ && evento->type() == QEvent::Close) {
            evento->ignore();
            pedido_ = true;
            interrupcao_.interromper();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> janela_;
    platform::InterrupcaoDownload& interrupcao_;
    bool pedido_ = false;
};

}  // namespace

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
    bool fecharPedido = false;
    {
        platform::InterrupcaoDownload interrupcao;
        FechamentoRetido retido(FPrincipal(), interrupcao);
        EsperaDownload espera;
        resultado = platform::baixarConferido(endereco, destino, resumo, &interrupcao);
        fecharPedido = retido.pedido();
    }
    if (fecharPedido) {
        // The user closed the program meanwhile: nothing is started, and the
        // program closes as it always does (it may still be kept open).
        QFile::remove(destino);
        if (TFPrincipal* principal = FPrincipal()) principal->close();
        return;
    }
    if (resultado == platform::ResultadoDownload::Conferido) {
        QFile::setPermissions(destino,
                              QFile::permissions(destino) | QFile::ExeOwner | QFile::ExeUser);
        // The program ends first, through its own closing; a "No" there keeps
        // it running and starts nothing.
        if (!EncerrarPrograma()()) {
            QFile::remove(destino);
            return;
        }
        // Its own window handling is its business; it is not waited for.
        if (platform::iniciarPrograma(destino, {}, QFileInfo(destino).absolutePath())) return;
        QFile::remove(destino);
    }
    switch (resultado) {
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
