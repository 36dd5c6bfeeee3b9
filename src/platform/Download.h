// Fetching a file from the web, synchronously from the caller's view: the
// window system's events run meanwhile, the user's input waits.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

namespace platform {

// HTTPS, or plain HTTP to a loopback address or "localhost" (a server of
// one's own, as in tests).
bool enderecoPermitido(const QUrl& endereco);

// Lets a download be stopped from an event handler that runs while it waits
// (a close of the main window). A stopped download has failed.
class InterrupcaoDownload {
public:
    void interromper();
    bool interrompido() const { return interrompido_; }

private:
    friend bool baixarArquivo(const QUrl&, const QString&, QByteArray*, InterrupcaoDownload*);
    std::function<void()> abortar_;
    bool interrompido_ = false;
};

// A SHA-256 digest written in hex (64 digits, either case).
bool resumoValido(const QString& sha256);

// Downloads `endereco` into `destino`. True when the whole body arrived with a
// success status; `sha256` then holds its digest.
// Redirects are followed only to addresses enderecoPermitido accepts.
// An updater already at `destino` stays as it was when the download fails.
bool baixarArquivo(const QUrl& endereco, const QString& destino, QByteArray* sha256 = nullptr,
                   InterrupcaoDownload* interrupcao = nullptr);

enum class ResultadoDownload {
    Conferido,         // downloaded, and its digest is the expected one
    EnderecoRecusado,  // not fetched: enderecoPermitido refuses the address
    Falhou,            // not reachable, not found, not writable, cut off
    NaoConfere,        // downloaded, but it is not the expected file
};

// The download and its check against `sha256Esperado` (hex). A failed
// download leaves `destino` as it was; a file that is not the expected one is
// deleted.
ResultadoDownload baixarConferido(const QUrl& endereco, const QString& destino,
                                  const QString& sha256Esperado,
                                  InterrupcaoDownload* interrupcao = nullptr);

}  // namespace platform
