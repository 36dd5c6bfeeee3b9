/*
 * Wraps QSaveFile in a one-way sequence: abrir, escrever as often as needed, concluir. Two flags
 * guard it: aberto_ is true while there is a temporary file to cancel, and falhou_ closes the
 * object for good, after a success as well as a failure.
 */
#include "platform/GravacaoSegura.h"

#include <QFileInfo>
#include <stdexcept>

namespace platform {

GravacaoSegura::GravacaoSegura(const QString& caminho, AcessoArquivo acesso)
    : caminho_(caminho), acesso_(acesso), arquivo_(caminho) {
    // Writing straight into the target would cut it short on a failure.
    arquivo_.setDirectWriteFallback(false);
}

GravacaoSegura::~GravacaoSegura() {
    desistir();
}

// Keeps the first reason, since later calls on a closed object fail only as a consequence. It
// returns false so that callers can return its result directly.
bool GravacaoSegura::falhar(const QString& motivo) {
    if (!falhou_) erro_ = motivo.isEmpty() ? QStringLiteral("erro de gravação") : motivo;
    falhou_ = true;
    desistir();
    return false;
}

void GravacaoSegura::desistir() {
    if (aberto_) arquivo_.cancelWriting();
    aberto_ = false;
    falhou_ = true;
}

bool GravacaoSegura::abrir() {
    // A second abrir() while the file is open also cancels the write in progress.
    if (aberto_ || falhou_) return falhar(QStringLiteral("gravação já encerrada"));
    // Renaming over a write-protected file would replace it all the same.
    const QFileInfo info(caminho_);
    if (info.exists() && !info.isFile()) return falhar(QStringLiteral("não é um arquivo"));
    if (info.exists() && !info.isWritable())
        return falhar(QStringLiteral("o arquivo está protegido contra gravação"));
    if (!arquivo_.open(QIODevice::WriteOnly)) return falhar(arquivo_.errorString());
    // Set before the permissions, so that a failure there cancels the temporary file. The mode is
    // narrowed before the first byte is written.
    aberto_ = true;
    if (acesso_ == AcessoArquivo::SoDono &&
        !arquivo_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return falhar(arquivo_.errorString());
    return true;
}

bool GravacaoSegura::escrever(QByteArrayView bytes) {
    if (!aberto_) return falhar(QStringLiteral("arquivo não aberto"));
    if (bytes.isEmpty()) return true;
    // A short write counts as a failure: 10 bytes accepted out of 20 cancel the whole file.
    if (arquivo_.write(bytes.data(), bytes.size()) != bytes.size())
        return falhar(arquivo_.errorString());
    return true;
}

bool GravacaoSegura::concluir() {
    if (!aberto_) return falhar(QStringLiteral("arquivo não aberto"));
    // The buffered bytes reach the file here; a full disk shows now or never.
    if (!arquivo_.flush() || arquivo_.error() != QFileDevice::NoError)
        return falhar(arquivo_.errorString());
    // Cleared before commit(), so that desistir(), which the destructor also calls, has nothing
    // left to cancel.
    aberto_ = false;
    if (!arquivo_.commit()) {
        falhou_ = true;
        erro_ = arquivo_.errorString();
        return false;
    }
    falhou_ = true;  // done: nothing more goes to this file
    return true;
}

QString GravacaoSegura::mensagem() const {
    return QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho_, erro_);
}

bool gravarArquivo(const QString& caminho, QByteArrayView bytes, AcessoArquivo acesso,
                   QString* erro) {
    GravacaoSegura g(caminho, acesso);
    // The first step that fails skips the rest.
    const bool ok = g.abrir() && g.escrever(bytes) && g.concluir();
    if (!ok && erro) *erro = g.mensagem();
    return ok;
}

void gravarArquivoOuFalhar(const QString& caminho, QByteArrayView bytes, AcessoArquivo acesso) {
    QString erro;
    if (!gravarArquivo(caminho, bytes, acesso, &erro)) throw std::runtime_error(erro.toStdString());
}

}  // namespace platform
