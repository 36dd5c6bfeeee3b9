#include "catalogue/Catalogo.h"

#include "catalogue/ArvoreObjetos.h"
#include "catalogue/ComandoScriptBanco.h"
#include "catalogue/ComandosObjetos.h"
#include "catalogue/ScriptCriacao.h"
#include "platform/Aplicacao.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoArvore.h"

namespace {

// Connecting and the execution engine both load the tree through here. A load
// that fails (a lost connection) keeps what it built and says why in the
// general error box; whoever asked for it goes on.
class ArvoreDaJanela final : public ServicoArvore {
public:
    void MontarObjetos() override {
        platform::protegido([] { ::MontarObjetos(); });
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
