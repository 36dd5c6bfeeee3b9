#include "catalogue/Catalogo.h"

#include "catalogue/ArvoreObjetos.h"
#include "catalogue/ComandoScriptBanco.h"
#include "catalogue/ComandosObjetos.h"
#include "catalogue/ScriptCriacao.h"
#include "ib/Error.h"
#include "platform/Aplicacao.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoArvore.h"

namespace {

// Connecting and the execution engine both load the tree through here. A load
// that fails keeps what it built and says why in the general error box;
// whoever asked for it goes on. A lost connection takes the window to the
// disconnected state instead, with the same box as every lost connection.
class ArvoreDaJanela final : public ServicoArvore {
public:
    void MontarObjetos() override {
        platform::protegido([] {
            try {
                ::MontarObjetos();
            } catch (const ib::Error& e) {
                TFPrincipal* janela = FPrincipal();
                if (!e.isConnectionLost() || !janela) throw;
                janela->ConexaoPerdida(e.message());
            }
        });
    }
};

}  // namespace

void InstalarCatalogo() {
    static bool instalado = false;
    if (instalado) return;
    instalado = true;
    static ArvoreDaJanela arvore;
    Servico<ServicoArvore>::instalar(arvore);
    InstalarScriptCriacao();
    QObject::connect(&TFPrincipal::avisos(), &AvisosPrincipal::janelaCriada,
                     [](TFPrincipal& janela) {
                         LigarArvore(janela);
                         LigarComandos(janela);
                         LigarScriptBanco(janela);
                     });
}
