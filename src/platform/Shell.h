// The desktop's "open" action and the start of other programs. Everything goes
// through the Shell in use, so that tests record what would be opened instead
// of launching it.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <vector>

namespace platform {

class Shell {
public:
    virtual ~Shell();
    // A file (as a local-file URL), a mailto: or a web address.
    virtual bool abrir(const QUrl& endereco) = 0;
    // Started detached, with its arguments as they are: no shell in between.
    virtual bool iniciar(const QString& programa, const QStringList& argumentos,
                         const QString& pastaDeTrabalho) = 0;
};

// QDesktopServices and QProcess.
class ShellDoSistema : public Shell {
public:
    bool abrir(const QUrl& endereco) override;
    bool iniciar(const QString& programa, const QStringList& argumentos,
                 const QString& pastaDeTrabalho) override;
};

// Records every call and reports success.
class ShellRegistrado : public Shell {
public:
    struct Chamada {
        QString alvo;  // the local path of a file, otherwise the address or the program
        QStringList argumentos;
        QString pastaDeTrabalho;
        bool programa = false;  // started with iniciar()
        bool operator==(const Chamada&) const = default;
    };

    bool abrir(const QUrl& endereco) override;
    bool iniciar(const QString& programa, const QStringList& argumentos,
                 const QString& pastaDeTrabalho) override;

    const std::vector<Chamada>& chamadas() const { return chamadas_; }

private:
    std::vector<Chamada> chamadas_;
};

// The Shell in use; until one is installed, ShellDoSistema.
Shell& shell();
// Puts `novo` in use and hands back the previous one (null when the system's
// had not been made yet). Installing null goes back to the system's.
std::unique_ptr<Shell> instalarShell(std::unique_ptr<Shell> novo);

// The ways the program uses it. A relative path is taken from the current folder.
bool abrirArquivo(const QString& caminho);
bool abrirEndereco(const QString& endereco);  // "mailto:...", "https://..."
bool iniciarPrograma(const QString& programa, const QStringList& argumentos = {},
                     const QString& pastaDeTrabalho = {});

// Installs a fresh ShellRegistrado for the scope, then puts the previous back.
class RegistroDoShell {
public:
    RegistroDoShell();
    ~RegistroDoShell();
    RegistroDoShell(const RegistroDoShell&) = delete;
    RegistroDoShell& operator=(const RegistroDoShell&) = delete;

    ShellRegistrado* operator->() const { return registro_; }

private:
    ShellRegistrado* registro_;
    std::unique_ptr<Shell> anterior_;
};

}  // namespace platform
