/*
 * Routes every open and start request through one process-wide Shell, held in a static pointer
 * that stays null until first needed. The free functions ask shell() for it, which makes a
 * ShellDoSistema if none is there. RegistroDoShell swaps a recorder in and, when destroyed, the
 * earlier Shell back, so nested scopes must end in reverse order.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace platform {

namespace {

std::unique_ptr<Shell>& emUso() {
    static std::unique_ptr<Shell> atual;
    return atual;
}

}  // namespace

Shell::~Shell() = default;

bool ShellDoSistema::abrir(const QUrl& endereco) {
    return QDesktopServices::openUrl(endereco);
}

bool ShellDoSistema::iniciar(const QString& programa, const QStringList& argumentos,
                             const QString& pastaDeTrabalho) {
    return QProcess::startDetached(programa, argumentos, pastaDeTrabalho);
}

bool ShellRegistrado::abrir(const QUrl& endereco) {
    const QString alvo = endereco.isLocalFile() ? endereco.toLocalFile() : endereco.toString();
    chamadas_.push_back({alvo, {}, {}, false});
    return true;
}

bool ShellRegistrado::iniciar(const QString& programa, const QStringList& argumentos,
                              const QString& pastaDeTrabalho) {
    chamadas_.push_back({programa, argumentos, pastaDeTrabalho, true});
    return true;
}

Shell& shell() {
    std::unique_ptr<Shell>& atual = emUso();
    if (!atual) atual = std::make_unique<ShellDoSistema>();
    return *atual;
}

std::unique_ptr<Shell> instalarShell(std::unique_ptr<Shell> novo) {
    // After the swap `novo` holds the previous Shell, and the caller owns it.
    emUso().swap(novo);
    return novo;
}

bool abrirArquivo(const QString& caminho) {
    return shell().abrir(QUrl::fromLocalFile(QFileInfo(caminho).absoluteFilePath()));
}

bool abrirEndereco(const QString& endereco) {
    return shell().abrir(QUrl(endereco, QUrl::TolerantMode));
}

bool iniciarPrograma(const QString& programa, const QStringList& argumentos,
                     const QString& pastaDeTrabalho) {
    return shell().iniciar(programa, argumentos, pastaDeTrabalho);
}

RegistroDoShell::RegistroDoShell() {
    auto registro = std::make_unique<ShellRegistrado>();
    // Taken before the move, which leaves `registro` null; the object itself stays where it is.
    registro_ = registro.get();
    anterior_ = instalarShell(std::move(registro));
}

RegistroDoShell::~RegistroDoShell() {
    // The recorder handed back is discarded and destroyed here, with its recorded calls.
    instalarShell(std::move(anterior_));
}

}  // namespace platform
