#pragma once
// Replacing a database's file by a restored one (the repair, the console's
// "Overwrite") without losing anyone's work: nobody can attach to the old file
// while it is about to be set aside, the new one takes its place only when it
// is usable, and every work file goes on every path out.
#include <QList>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace ib {
class Service;
class RestoreService;
class ConfigService;
struct DatabaseFile;
}  // namespace ib

// A folder of the program's own for one run's work files (owner-only, 0700),
// made inside `pai`; it goes, with whatever a service left in it (a partial
// backup included), when the object goes. A run that was killed cannot remove
// its folder: the folder holds a lock naming its process, and the next run
// removes the folders whose process is gone.
class PastaDeTrabalho {
public:
    explicit PastaDeTrabalho(const QString& pai);
    ~PastaDeTrabalho();
    PastaDeTrabalho(const PastaDeTrabalho&) = delete;
    PastaDeTrabalho& operator=(const PastaDeTrabalho&) = delete;
    QString arquivo(const QString& nome) const;
    // Makes a file a service wrote readable by its owner only.
    static void SoDoDono(const QString& arquivo);
    // The lock's name inside each folder.
    static QString NomeDaTrava();

private:
    QTemporaryDir dir_;
    std::unique_ptr<QLockFile> trava_;
};

// Another attachment to a database, as MON$ATTACHMENTS tells it.
struct OutraConexao {
    QString usuario, endereco, processo;
};

// What a run needs to know of a database before and after it.
struct EstadoDoBanco {
    int tamanhoDaPagina = 0;
    bool online = true;
    QStringList indicesInativos;
    QList<OutraConexao> outras;
};

// How the program reaches one database: the name a connection opens, the
// path its server sees, and the login for both.
struct AlvoDoBanco {
    QString servidor;  // "host[/port]"; empty for the embedded engine
    QString caminho;   // the file, as the server sees it
    QStringList login;
    const ib::Service* servico = nullptr;  // server, protocol and login of the services
    // "host/port:path", or the path alone for the embedded engine.
    QString conexao(const QString& arquivo) const;
    QString conexao() const { return conexao(caminho); }
};

// Opens the database (on the worker) and reads its state.
EstadoDoBanco LerEstadoDoBanco(const AlvoDoBanco& alvo, const QString& arquivo);
// "O banco está em uso por mais 2 conexões: SYSDBA de 127.0.0.1/4021 (isql-fb), ..."
QString TextoDasConexoes(const QList<OutraConexao>& outras);

// Takes the database out of use for the run through the service manager:
// single-user maintenance (the run's own service is the one attachment), then
// full shutdown (none at all) once the run needs no attachment. It refuses,
// saying how many attachments there are and from where, while anyone else is
// attached. When it goes, the file at `devolverEm` (the database's path, or
// where it was set aside) is brought back online, whatever the outcome.
class BancoForaDeUso {
public:
    BancoForaDeUso(const AlvoDoBanco& alvo, bool somenteUm);
    ~BancoForaDeUso();
    BancoForaDeUso(const BancoForaDeUso&) = delete;
    BancoForaDeUso& operator=(const BancoForaDeUso&) = delete;

    // No attachment at all from here on.
    void exclusivo();
    // The old file has moved: it is brought online under its new name.
    void moveuPara(const QString& caminho) { devolverEm_ = caminho; }

private:
    void pedir(const std::function<void(ib::ConfigService&)>& pedido);

    AlvoDoBanco alvo_;
    QString devolverEm_;
    bool ativo_ = false;
};

// How files are renamed; tests make a step of the swap fail here, since
// root ignores permissions.
using Renomear = std::function<bool(const QString& de, const QString& para)>;
Renomear& RenomearArquivo();

struct Substituicao {
    QString sufixoNovo;   // the restore's new files, beside the old ones
    QString sufixoAntes;  // where the old files are kept
    QString sufixoFalho;  // a restored database that is not usable is kept here
    // The database's indexes that were inactive before the run (they may stay so).
    QStringList inativosAntes;
};

// Restores with `r` (its options set) into new files named after `arquivos`
// plus the new suffix. Only when the restore ran to its end and the new
// database is usable (online, every index that was active still active) do
// the old files step aside and the new ones take their names. A failure leaves
// the old files where they were; a restore that ended in an unusable database
// keeps it under the failed suffix and says which indexes failed. `foraDeUso`,
// when given, is told where the old file went. Returns where each old file that
// existed was kept.
QStringList RestaurarNoLugar(ib::RestoreService& r, const QList<ib::DatabaseFile>& arquivos,
                             const AlvoDoBanco& alvo, const Substituicao& s,
                             BancoForaDeUso* foraDeUso,
                             const std::function<void(const QString&)>& linha);
