// Fetching a file from the web, synchronously from the caller's view: the
// window system's events run meanwhile, the user's input waits.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace platform {

// HTTPS, or plain HTTP to a loopback address (a server of one's own, as in tests).
bool enderecoPermitido(const QUrl& endereco);

// A SHA-256 digest written in hex (64 digits, either case).
bool resumoValido(const QString& sha256);

// Downloads `endereco` into `destino`. True when the whole body arrived with a
// success status; `sha256` then holds its digest. A failure leaves no file.
// Redirects are followed only to addresses enderecoPermitido accepts.
bool baixarArquivo(const QUrl& endereco, const QString& destino, QByteArray* sha256 = nullptr);

enum class ResultadoDownload {
    Conferido,         // downloaded, and its digest is the expected one
    EnderecoRecusado,  // not fetched: enderecoPermitido refuses the address
    Falhou,            // not reachable, not found, not writable, cut off
    NaoConfere,        // downloaded, but it is not the expected file
};

// The download and its check against `sha256Esperado` (hex). Anything but
// Conferido leaves no file at `destino`.
ResultadoDownload baixarConferido(const QUrl& endereco, const QString& destino,
                                  const QString& sha256Esperado);

}  // namespace platform
