#pragma once
// The database administration subsystem: "Novo Banco de dados", "Criar banco
// vazio", "Corrigir banco" of the "Opções" menu and "ShutDown" of a registered
// database.
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class TFPrincipal;

namespace ib {
class Service;
class RestoreService;
struct DatabaseFile;
}  // namespace ib

// Installs the administration service and wires every main window's
// "Opções" entries. Call it once before the main window is made; later calls
// do nothing.
void InstalarAdministracao();

// Administracao.ini in the program's folder, section [ADMINISTRACAO]; absent
// keys give the defaults.
struct ConfiguracoesAdministracao {
    QString bancoZero;           // BANCOZERO: the empty copy's metadata backup
    QString correcao;            // CORRECAO: the repair's backup
    QString senhaAdministrador;  // SENHAADMIN, scrambled in the file: the empty copy's backup login
};
QString caminhoAdministracaoIni();
ConfiguracoesAdministracao LerConfiguracoesAdministracao();

// Points a service at the server of a database string: the embedded engine
// (local protocol) for a path alone, TCP to the named server otherwise.
// Returns the path as that server sees it.
QString ApontarServico(ib::Service& servico, const QString& banco);
// The platform's database login prompt before each attach, filled with what
// the service holds; what the user confirms is kept for the next attach.
void PedirLoginAoConectar(ib::Service& servico);
// Runs the started service to its end, handing each output line to `linha`
// and letting pending window messages run between lines.
void AcompanharServico(ib::Service& servico, const std::function<void(const QString&)>& linha);

// Firebird's restore can meet the end of a damaged backup file, say so only
// in its messages, and still report success with a database half restored;
// a complete restore ends its verbose output with this line.
bool FimDaRestauracao(const QString& linha);
// Throws unless the restore's output had that line.
void ConferirRestauracao(bool completa);

// A server name that is this machine (loopback), where a file the server
// writes can be renamed here.
bool ServidorDestaMaquina(const QString& servidor);
// `base`, or base.1, base.2, ... : the first name no file has.
QString NomeLivre(const QString& base);

// Restores with `r` (attached, its options set, verbose) into new files named
// after `arquivos` plus `sufixoNovo`. Only when the restore has run to its end
// and the new database opens (on `servidor`, empty for the embedded engine,
// with `login`) do the files step aside, kept as name + `sufixoAntes` (.1, .2,
// ... when taken), and the new ones take their names. A failure removes the
// new files and leaves the old ones as they were. Returns where each old file
// that existed was kept.
QStringList RestaurarNoLugar(ib::RestoreService& r, const QList<ib::DatabaseFile>& arquivos,
                             const QString& servidor, const QStringList& login,
                             const QString& sufixoNovo, const QString& sufixoAntes,
                             const std::function<void(const QString&)>& linha);

void CriarBancodedados1Click(TFPrincipal& janela);
void Criarbancovazil1Click(TFPrincipal& janela);
void Corrigirbanco1Click(TFPrincipal& janela);
void ShutDownClick(TFPrincipal& janela, QMenu* entrada);
void OpesConsole1Click(TFPrincipal& janela);
