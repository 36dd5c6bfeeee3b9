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
// Runs the service `modelo` describes (its server, protocol and login; the
// prompt, if any, is asked here) on the worker: a copy of its own attaches,
// starts `bloco` (the service's startParameters()) and reads the output to its
// end, handing each line to `linha` here, in order. "Cancelar" stops reading;
// on a server that does not answer it lets the caller go while the call ends
// on its own thread. `modelo` itself is never attached.
void AcompanharServico(ib::Service& modelo, const QByteArray& bloco,
                       const std::function<void(const QString&)>& linha);
// Runs `trabalho` (which owns all it uses: copies, values, shared objects) on
// the worker, with the wait window and "Cancelar", as AcompanharServico does.
void NoServidor(std::function<void()> trabalho);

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

void CriarBancodedados1Click(TFPrincipal& janela);
void Criarbancovazil1Click(TFPrincipal& janela);
void Corrigirbanco1Click(TFPrincipal& janela);
void ShutDownClick(TFPrincipal& janela, QMenu* entrada);
void OpesConsole1Click(TFPrincipal& janela);
