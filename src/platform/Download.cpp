/*
 * Fetches a file over HTTPS or local HTTP and can check it against a SHA-256 digest. Each chunk
 * that arrives goes into both the running digest and a GravacaoSegura, so the file is not read
 * back to compute the digest. The caller waits in a local event loop until the reply finishes, and
 * only then is the file put in place or given up. baixarConferido compares digests after that, so
 * on a mismatch the old file is already replaced.
 */
#include "platform/Download.h"

#include "platform/GravacaoSegura.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace platform {

namespace {
// A server that stops sending for this long has failed.
constexpr int kSemDadosMs = 60'000;
// Far more than any updater; a server sending without end does not fill the disk.
constexpr qint64 kMaximoBytes = qint64(1) << 30;
}  // namespace

bool enderecoPermitido(const QUrl& endereco) {
    if (!endereco.isValid() || endereco.host().isEmpty()) return false;
    const QString esquema = endereco.scheme().toLower();
    if (esquema == QLatin1String("https")) return true;
    if (esquema != QLatin1String("http")) return false;
    const QString host = endereco.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

void InterrupcaoDownload::interromper() {
    interrompido_ = true;
    if (abortar_) abortar_();
}

bool resumoValido(const QString& sha256) {
    if (sha256.size() != 64) return false;
    for (const QChar c : sha256)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    return true;
}

bool baixarArquivo(const QUrl& endereco, const QString& destino, QByteArray* sha256,
                   InterrupcaoDownload* interrupcao) {
    if (!enderecoPermitido(endereco) || (interrupcao && interrupcao->interrompido())) return false;
    // An updater left from an earlier download stays whole until this one is.
    GravacaoSegura arquivo(destino, AcessoArquivo::SoDono);
    if (!arquivo.abrir()) return false;

    QNetworkAccessManager rede;
    QNetworkRequest pedido(endereco);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::UserVerifiedRedirectPolicy);
    pedido.setTransferTimeout(kSemDadosMs);
    // Declared after rede, so the reply is destroyed before the manager that is its parent.
    std::unique_ptr<QNetworkReply> resposta(rede.get(pedido));
    QCryptographicHash resumo(QCryptographicHash::Sha256);
    bool gravado = true;
    qint64 total = 0;

    // Runs on readyRead and once more after the wait, for bytes still unread; once gravado is
    // false it discards them.
    const auto receber = [&] {
        const QByteArray dados = resposta->readAll();
        if (dados.isEmpty() || !gravado) return;
        total += dados.size();
        resumo.addData(dados);
        if (total > kMaximoBytes || !arquivo.escrever(dados)) {
            gravado = false;
            resposta->abort();
        }
    };
    QObject::connect(resposta.get(), &QNetworkReply::readyRead, receber);
    QObject::connect(resposta.get(), &QNetworkReply::redirected, [&](const QUrl& para) {
        // A redirect may not lead to plain HTTP elsewhere.
        if (enderecoPermitido(resposta->url().resolved(para)))
            emit resposta->redirectAllowed();
        else
            resposta->abort();
    });
    QEventLoop espera;
    QObject::connect(resposta.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
    if (interrupcao)
        interrupcao->abortar_ = [&] {
            // Set before abort(), which can emit finished at once, so that the download already
            // counts as failed.
            gravado = false;
            resposta->abort();
        };
    // A reply that has already finished would not emit finished again, and the loop would never
    // end.
    if (!resposta->isFinished()) espera.exec(QEventLoop::ExcludeUserInputEvents);
    // The callback refers to locals of this call; from here on interromper() only sets its flag.
    if (interrupcao) interrupcao->abortar_ = nullptr;
    receber();

    // Without an HTTP response the attribute is empty and gives 0, which the range below rejects.
    const int estado = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok =
        gravado && resposta->error() == QNetworkReply::NoError && estado >= 200 && estado < 300;
    if (!ok) {
        arquivo.desistir();
        return false;
    }
    if (!arquivo.concluir()) return false;
    if (sha256) *sha256 = resumo.result();
    return true;
}

ResultadoDownload baixarConferido(const QUrl& endereco, const QString& destino,
                                  const QString& sha256Esperado, InterrupcaoDownload* interrupcao) {
    // Checked here too, because baixarArquivo returns the same false for a refused address and a
    // failed transfer.
    if (!enderecoPermitido(endereco)) return ResultadoDownload::EnderecoRecusado;
    QByteArray obtido;
    if (!baixarArquivo(endereco, destino, &obtido, interrupcao)) return ResultadoDownload::Falhou;
    // toHex() writes lower case, so an expected digest in capitals or with spaces around it must
    // be normalised to match.
    const QString esperado = sha256Esperado.trimmed().toLower();
    if (!resumoValido(esperado) || obtido.toHex() != esperado.toLatin1()) {
        QFile::remove(destino);
        return ResultadoDownload::NaoConfere;
    }
    return ResultadoDownload::Conferido;
}

}  // namespace platform
