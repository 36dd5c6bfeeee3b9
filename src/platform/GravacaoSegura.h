// Every file the program writes goes through here: the bytes go to a temporary
// file beside the target, which replaces the target only once every byte is on
// disk. A full disk, a quota, an I/O error or a folder made read-only meanwhile
// therefore leave the old file as it was, and the caller is told why.
//
// QSaveFile alone does not do it: its write() of a small buffer only buffers,
// and its commit() on a full disk still renames the empty temporary file over
// the target. Each write is checked here, and a flush is checked before commit.
#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

namespace platform {

enum class AcessoArquivo {
    SoDono,  // mode 0600: the file may hold passwords or the user's data
    Padrao,  // an existing file keeps its mode, a new one gets 0666 less the umask
};

class GravacaoSegura {
public:
    explicit GravacaoSegura(const QString& caminho, AcessoArquivo acesso = AcessoArquivo::Padrao);
    // An unfinished write is given up: the old file stays.
    ~GravacaoSegura();
    GravacaoSegura(const GravacaoSegura&) = delete;
    GravacaoSegura& operator=(const GravacaoSegura&) = delete;

    // Each false gives the write up (later calls fail too) and sets erro().
    bool abrir();
    bool escrever(QByteArrayView bytes);
    // Flushes, checks, and puts the file in place of the old one.
    bool concluir();
    void desistir();

    const QString& caminho() const { return caminho_; }
    // The system's reason for the first failure.
    QString erro() const { return erro_; }
    // "Não foi possível gravar o arquivo <caminho>: <erro>".
    QString mensagem() const;

private:
    bool falhar(const QString& motivo);

    QString caminho_;
    AcessoArquivo acesso_;
    QSaveFile arquivo_;
    QString erro_;
    bool aberto_ = false;
    bool falhou_ = false;
};

// The whole file in one call. False (with the reason in `erro`) when it could
// not be written; the old file is then as it was.
bool gravarArquivo(const QString& caminho, QByteArrayView bytes,
                   AcessoArquivo acesso = AcessoArquivo::Padrao, QString* erro = nullptr);

// The same, throwing std::runtime_error with GravacaoSegura::mensagem().
void gravarArquivoOuFalhar(const QString& caminho, QByteArrayView bytes,
                           AcessoArquivo acesso = AcessoArquivo::Padrao);

}  // namespace platform
