#include "catalogue/ArvoreObjetos.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTreeWidget>

#include "catalogue/ComandosObjetos.h"
#include "catalogue/Imagens.h"
#include "catalogue/Objetos.h"
#include "ib/Error.h"
#include "platform/Aplicacao.h"
#include "platform/CursorDeEspera.h"
#include "platform/Dialogos.h"
#include "workspace/Aguarde.h"
#include "workspace/Global.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoEditor.h"

namespace {

const QIcon& icone(int imagem) {
    static const QIcon nenhum;
    const TFPrincipal* w = FPrincipal();
    if (!w || imagem < 0 || imagem >= w->ImageList.imagens.size()) return nenhum;
    return w->ImageList.imagens[imagem];
}

QTreeWidgetItem* no(const QString& legenda, int imagem, const QIcon& figura, const QString& nome,
                    const QString& tabela) {
    auto* n = new QTreeWidgetItem(QStringList{legenda});
    n->setData(0, kPapelImagem, imagem);
    n->setData(0, kPapelImagemSelecionada, imagem);
    n->setIcon(0, figura);
    if (!nome.isNull()) n->setData(0, kPapelNome, nome);
    if (!tabela.isNull()) n->setData(0, kPapelTabela, tabela);
    return n;
}

// Progress in the status bar: the latest text at most every 30 ms, so that a
// catalogue of fifty thousand objects is not spent painting.
class Progresso {
public:
    explicit Progresso(TFPrincipal* janela) : janela_(janela) {}
    void mostrar(const char* tipo, const QString& nome) {
        if (relogio_.isValid() && relogio_.elapsed() < 30) return;
        relogio_.start();
        janela_->definirPainel(1,
                               QStringLiteral("CARREGANDO... ") + QString::fromUtf8(tipo) +
                                   QStringLiteral(" (") + nome + QLatin1Char(')'),
                               true);
    }

private:
    TFPrincipal* janela_;
    QElapsedTimer relogio_;
};

// A category root: its children are gathered and put under it at once; what was
// gathered before a failure is put there all the same.
class Categoria {
public:
    Categoria(QTreeWidget* arvore, const QString& nome, int imagem, const QList<QIcon>& icones)
        : nome_(nome), icones_(icones) {
        raiz_ = no(nome, imagem, figura(imagem), {}, {});
        arvore->addTopLevelItem(raiz_);
    }
    ~Categoria() { descarregar(); }
    Categoria(const Categoria&) = delete;
    Categoria& operator=(const Categoria&) = delete;

    QTreeWidgetItem* adicionar(const QString& legenda, int imagem, const QString& nome,
                               const QString& tabela = {}) {
        QTreeWidgetItem* n = no(legenda, imagem, figura(imagem), nome, tabela);
        filhos_.append(n);
        ++contagem_;
        return n;
    }
    QTreeWidgetItem* novo(const QString& legenda, int imagem, const QString& nome) {
        return no(legenda, imagem, figura(imagem), nome, {});
    }
    void fechar() {
        descarregar();
        raiz_->setText(
            0, nome_ + QStringLiteral(" (") + QString::number(contagem_) + QLatin1Char(')'));
    }

private:
    const QIcon& figura(int imagem) const {
        static const QIcon nenhum;
        return imagem >= 0 && imagem < icones_.size() ? icones_[imagem] : nenhum;
    }
    void descarregar() {
        if (filhos_.isEmpty()) return;
        raiz_->addChildren(filhos_);
        filhos_.clear();
    }

    QString nome_;
    const QList<QIcon>& icones_;
    QTreeWidgetItem* raiz_;
    QList<QTreeWidgetItem*> filhos_;
    int contagem_ = 0;
};

// The busy cursor and the wait window for a scope, removed on every path.
struct Espera {
    platform::CursorDeEspera cursor{Qt::BusyCursor};
    Espera() {
        MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Executando..."), QString());
    }
    ~Espera() { MostrarAguarde(false); }
};

bool ehTabela(const QTreeWidgetItem* n) {
    const int k = ImagemDoNo(n);
    return (k == 0 || k == 9) && n->parent() != nullptr;
}

bool ehIndiceDeCategoria(const QTreeWidgetItem* n) {
    const int k = ImagemDoNo(n);
    return (k == 4 || k == 6 || k == 10) && n->parent() != nullptr &&
           n->parent()->parent() == nullptr;
}

void expandirTabela(TFPrincipal* w, QTreeWidgetItem* tabelaNo) {
    const QString t = NomeDoNo(tabelaNo);
    TObjetos obj(&w->IBBanco, &w->IBTransacao);
    ib::Query& q2 = w->QObj2;
    ib::Query& q3 = w->QObj3;

    obj.CamposTabela(q2, t);
    QTreeWidgetItem* campos = NovoNo(QStringLiteral("Campos"), 5);
    tabelaNo->addChild(campos);
    int n = 0;
    for (const int c = q2.fieldIndexOrThrow(QStringLiteral("NOME_CAMPO")); !q2.eof(); q2.next()) {
        const QString f = q2.asString(c).trimmed();
        MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Montando campos..."), f);
        const int imagem = obj.ImagemTipoCampo(f, t) + (obj.CampoNaChavePrimaria(f, t) ? 1 : 0);
        campos->addChild(NovoNo(f, imagem, f, t));
        ++n;
    }
    campos->setText(0, QStringLiteral("Campos (") + QString::number(n) + QLatin1Char(')'));

    obj.ListaIndices(q3, t);
    QTreeWidgetItem* indices = NovoNo(QStringLiteral("Indices"), 4);
    tabelaNo->addChild(indices);
    n = 0;
    const int cNome = q3.fieldIndexOrThrow(QStringLiteral("NOME_INDICE"));
    const int cSistema = q3.fieldIndexOrThrow(QStringLiteral("FLAG_SISTEMA"));
    const int cTipo = q3.fieldIndexOrThrow(QStringLiteral("TIPO_CONSTRAINT"));
    for (; !q3.eof(); q3.next()) {
        const QString i = q3.asString(cNome).trimmed();
        MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Montando Indeces..."), i);
        const QString r = obj.TabelaReferenciada(i);
        const QString tipo = q3.asString(cTipo).trimmed();
        const int imagem = ImagemDoIndice(q3.asString(cSistema).toInt() > 0, tipo);
        QTreeWidgetItem* indice =
            NovoNo(r.isEmpty() ? i : i + QStringLiteral(" - Ref( ") + r + QStringLiteral(" )"),
                   imagem, i, t);
        indices->addChild(indice);
        const bool primaria = tipo == QLatin1String("PRIMARY KEY");
        for (const QString& f : obj.ListaCamposIndice(i))
            indice->addChild(NovoNo(f, obj.ImagemTipoCampo(f, t) + (primaria ? 1 : 0), f, t));
        ++n;
    }
    indices->setText(0, QStringLiteral("Indices (") + QString::number(n) + QLatin1Char(')'));

    obj.ListaTriggers(q3, t);
    QTreeWidgetItem* triggers = NovoNo(QStringLiteral("Triggers"), 7);
    tabelaNo->addChild(triggers);
    n = 0;
    const int cTrigger = q3.fieldIndexOrThrow(QStringLiteral("NOME_TRIGGER"));
    const int cAtiva = q3.fieldIndexOrThrow(QStringLiteral("FLAG_ATIVA"));
    for (; !q3.eof(); q3.next()) {
        const QString nome = q3.asString(cTrigger).trimmed();
        MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Montando Triggers..."),
                       nome);
        triggers->addChild(NovoNo(nome, q3.value(cAtiva).toInt() != 0 ? 11 : 7, nome, t));
        ++n;
    }
    triggers->setText(0, QStringLiteral("Triggers (") + QString::number(n) + QLatin1Char(')'));
    tabelaNo->setExpanded(true);
}

void expandirIndice(TFPrincipal* w, QTreeWidgetItem* indiceNo) {
    const QString legenda = indiceNo->text(0);
    QString i = indiceNo->data(0, kPapelNome).toString();
    QString t = indiceNo->data(0, kPapelTabela).toString();
    if (i.isEmpty()) {
        const qsizetype abre = legenda.indexOf(QLatin1Char('('));
        i = legenda.left(abre).trimmed();
        t = legenda.mid(abre + 1, legenda.indexOf(QLatin1Char(')'), abre) - abre - 1).trimmed();
    }
    TObjetos obj(&w->IBBanco, &w->IBTransacao);
    const QString r = obj.TabelaReferenciada(i);
    if (!r.isEmpty() && !legenda.contains(QLatin1String("Ref")))
        indiceNo->setText(0, legenda + QStringLiteral(" - Ref( ") + r + QStringLiteral(" )"));
    obj.SegmentosIndice(w->QObj2, i);
    for (const int c = w->QObj2.fieldIndexOrThrow(QStringLiteral("NOME_CAMPO")); !w->QObj2.eof();
         w->QObj2.next()) {
        const QString f = w->QObj2.asString(c).trimmed();
        indiceNo->addChild(NovoNo(f, obj.ImagemTipoCampo(f, t), f, t));
    }
}

class FiltroArvore : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress) {
            try {
                return TVObjetosKeyDown(static_cast<QKeyEvent*>(evento));
            } catch (...) {
                platform::mostrarExcecao(std::current_exception());
                return true;
            }
        }
        return QObject::eventFilter(alvo, evento);
    }
};

}  // namespace

QTreeWidgetItem* NovoNo(const QString& legenda, int imagem, const QString& nome,
                        const QString& tabela) {
    return no(legenda, imagem, icone(imagem), nome, tabela);
}

void DefinirImagem(QTreeWidgetItem* n, int imagem) {
    n->setData(0, kPapelImagem, imagem);
    n->setData(0, kPapelImagemSelecionada, imagem);
    n->setIcon(0, icone(imagem));
}

int ImagemDoNo(const QTreeWidgetItem* n) {
    if (!n) return -1;
    const QVariant v = n->data(0, kPapelImagem);
    return v.isValid() ? v.toInt() : -1;
}

QString NomeDoNo(const QTreeWidgetItem* n) {
    if (!n) return {};
    const QVariant v = n->data(0, kPapelNome);
    return v.isValid() ? v.toString() : n->text(0);
}

QString TabelaDoNo(const QTreeWidgetItem* n) {
    return n ? n->data(0, kPapelTabela).toString() : QString();
}

int ImagemDoIndice(bool sistema, const QString& tipoConstraint) {
    if (sistema) return 10;
    if (tipoConstraint == QLatin1String("PRIMARY KEY") ||
        tipoConstraint == QLatin1String("FOREIGN KEY") || tipoConstraint == QLatin1String("UNIQUE"))
        return 6;
    return 4;
}

const QStringList& NomesDasCategorias() {
    static const QStringList nomes{QStringLiteral("Tabelas"),
                                   QStringLiteral("Campos"),
                                   QStringLiteral("Indices"),
                                   QStringLiteral("Triggers"),
                                   QStringLiteral("Views"),
                                   QStringLiteral("Procedures"),
                                   QStringLiteral("Generators"),
                                   QStringLiteral("Usuários"),
                                   QStringLiteral("Tabelas do Sistema")};
    return nomes;
}

void MontarObjetos() {
    TFPrincipal* w = FPrincipal();
    if (!w) return;
    w->definirPainel(1, QStringLiteral("CARREGANDO..."), true);
    struct LimparPainel {
        TFPrincipal* w;
        ~LimparPainel() { w->definirPainel(1, QString(), true); }
    } limpar{w};
    if (!w->CBVisualizaObj->isChecked()) return;
    // Whoever follows the tree hears of every load that ran, finished or cut short.
    struct Avisar {
        TFPrincipal* w;
        ~Avisar() { emit w->arvoreMontada(); }
    } avisar{w};

    QTreeWidget* arvore = w->TVObjetos;
    arvore->setSortingEnabled(false);
    arvore->clear();
    TObjetos obj(&w->IBBanco, &w->IBTransacao);
    const QList<QIcon>& icones = w->ImageList.imagens;
    Progresso progresso(w);
    ib::Query& q = w->QObj;
    const auto coluna = [&q](const char* nome) {
        return q.fieldIndexOrThrow(QString::fromLatin1(nome));
    };

    {
        obj.ListaTabelas(q);
        Categoria c(arvore, QStringLiteral("Tabelas"), 0, icones);
        Servico<ServicoEditor>::obter().MontarReservadas();
        QStringList& nomes = NomesTabelas();
        nomes = QStringList();
        for (const int col = coluna("NOME_TABELA"); !q.eof(); q.next()) {
            const QString nome = q.asString(col).trimmed();
            progresso.mostrar("TABELA", nome);
            nomes.append(nome);
            c.adicionar(nome, 0, nome);
        }
        c.fechar();
    }
    {
        obj.ListaViews(q);
        Categoria c(arvore, QStringLiteral("Views"), 1, icones);
        for (const int col = coluna("NOME_VIEW"); !q.eof(); q.next()) {
            const QString nome = q.asString(col).trimmed();
            progresso.mostrar("VIEW", nome);
            c.adicionar(nome, 1, nome);
        }
        c.fechar();
    }
    {
        obj.ListaProcedures(q, QString());
        Categoria c(arvore, QStringLiteral("Procedures"), 2, icones);
        // Input and output parameters each keep a query of their own, so that
        // both statements stay prepared from one procedure to the next.
        ib::Query& entrada = w->QObj2;
        ib::Query& saida = w->QObj3;
        const auto grupo = [&c](QTreeWidgetItem* procedure, ib::Query& p, const QString& legenda,
                                int imagem) {
            if (p.eof()) return;
            QTreeWidgetItem* g = c.novo(legenda, imagem, QString());
            procedure->addChild(g);
            QList<QTreeWidgetItem*> filhos;
            for (const int col = p.fieldIndexOrThrow(QStringLiteral("NOME_PARAMETRO")); !p.eof();
                 p.next()) {
                const QString nome = p.asString(col).trimmed();
                filhos.append(c.novo(nome, imagem, nome));
            }
            g->addChildren(filhos);
        };
        for (const int col = coluna("NOME_PROCEDURE"); !q.eof(); q.next()) {
            const QString lido = q.asString(col);
            const QString nome = lido.trimmed();
            progresso.mostrar("PROCEDURE", nome);
            QTreeWidgetItem* procedure = c.adicionar(nome, 2, nome);
            obj.ParametrosEntrada(entrada, lido);
            grupo(procedure, entrada, QStringLiteral("Parametros ( Entrada )"), 12);
            obj.ParametrosSaida(saida, lido);
            grupo(procedure, saida, QStringLiteral("Parametros ( Saida )"), 13);
        }
        entrada.close();
        saida.close();
        c.fechar();
    }
    {
        obj.ListaGenerators(q);
        Categoria c(arvore, QStringLiteral("Generators"), 3, icones);
        for (const int col = coluna("NOME_GENERATOR"); !q.eof(); q.next()) {
            const QString nome = q.asString(col).trimmed();
            progresso.mostrar("GENERATOR", nome);
            c.adicionar(nome, 3, nome);
        }
        c.fechar();
    }
    {
        obj.ListaTriggers(q, QStringLiteral("%"));
        Categoria c(arvore, QStringLiteral("Triggers"), 7, icones);
        const int cNome = coluna("NOME_TRIGGER"), cTabela = coluna("NOME_TABELA"),
                  cAtiva = coluna("FLAG_ATIVA"), cEvento = coluna("EVENTO");
        for (; !q.eof(); q.next()) {
            const QString nome = q.asString(cNome).trimmed();
            progresso.mostrar("TRIGGER", nome);
            const int imagem = q.value(cAtiva).toInt() != 0 ? 11 : 7;
            if (q.isNull(cTabela)) {
                // A database or DDL trigger: its event takes the table's place.
                c.adicionar(nome + QStringLiteral(" (") +
                                EventosTrigger(q.value(cEvento).toLongLong()) + QLatin1Char(')'),
                            imagem, nome, QStringLiteral(""));
                continue;
            }
            const QString tabela = q.asString(cTabela).trimmed();
            c.adicionar(nome + QStringLiteral(" (") + tabela + QLatin1Char(')'), imagem, nome,
                        tabela);
        }
        c.fechar();
    }
    {
        obj.ListaIndices(q, QStringLiteral("%"));
        Categoria indices(arvore, QStringLiteral("Indices"), 4, icones);
        Categoria chaves(arvore, QStringLiteral("Indices PK/FK"), 6, icones);
        Categoria sistema(arvore, QStringLiteral("Indices do Sistema"), 10, icones);
        const int cNome = coluna("NOME_INDICE"), cTabela = coluna("NOME_TABELA"),
                  cSistema = coluna("FLAG_SISTEMA"), cTipo = coluna("TIPO_CONSTRAINT");
        for (; !q.eof(); q.next()) {
            const QString nome = q.asString(cNome).trimmed();
            const QString tabela = q.asString(cTabela).trimmed();
            progresso.mostrar("INDICE", nome);
            const int imagem =
                ImagemDoIndice(q.asString(cSistema).toInt() > 0, q.asString(cTipo).trimmed());
            Categoria& destino = imagem == 10 ? sistema : imagem == 6 ? chaves : indices;
            destino.adicionar(nome + QStringLiteral(" (") + tabela + QLatin1Char(')'), imagem, nome,
                              tabela);
        }
        indices.fechar();
        chaves.fechar();
        sistema.fechar();
    }
    {
        obj.ListaUsuarios(q);
        Categoria c(arvore, QStringLiteral("Usuários"), 8, icones);
        for (const int col = coluna("NOME_USUARIO"); !q.eof(); q.next()) {
            const QString nome = q.asString(col).trimmed();
            progresso.mostrar("USUÁRIO", nome);
            c.adicionar(nome, 8, nome);
        }
        c.fechar();
    }
    {
        obj.ListaTabelasSistema(q);
        Categoria c(arvore, QStringLiteral("Tabelas do Sistema"), 9, icones);
        for (const int col = coluna("NOME_TABELA"); !q.eof(); q.next()) {
            const QString nome = q.asString(col).trimmed();
            progresso.mostrar("TABELA", nome);
            c.adicionar(nome, 9, nome);
        }
        c.fechar();
    }
    q.close();
}

void TVObjetosClick() {
    TFPrincipal* w = FPrincipal();
    if (!w) return;
    QTreeWidgetItem* n = w->TVObjetos->currentItem();
    if (!n || n->childCount() > 0) return;
    const bool tabela = ehTabela(n);
    const bool indice = ehIndiceDeCategoria(n);
    if (!tabela && !indice) return;
    QString perdida;
    {
        Espera espera;
        // Whatever fails here is dropped: the nodes made so far stay. A lost
        // connection is not, or the window would go on as if connected.
        try {
            if (tabela)
                expandirTabela(w, n);
            else
                expandirIndice(w, n);
        } catch (const ib::Error& e) {
            if (e.isConnectionLost()) perdida = e.message();
        } catch (...) {
        }
    }
    // The wait window is gone before the box; the disconnect empties the tree,
    // this node with it, so nothing here touches it afterwards.
    if (!perdida.isNull()) w->ConexaoPerdida(perdida);
}

bool TVObjetosKeyDown(QKeyEvent* evento) {
    TFPrincipal* w = FPrincipal();
    if (!w) return false;
    QTreeWidget* arvore = w->TVObjetos;
    const bool ctrl = evento->modifiers() & Qt::ControlModifier;
    switch (evento->key()) {
        case Qt::Key_Right:
            TVObjetosClick();
            return false;
        case Qt::Key_F5:
            if (QTreeWidgetItem* n = arvore->currentItem()) {
                qDeleteAll(n->takeChildren());
                TVObjetosClick();
            }
            return true;
        case Qt::Key_C:
            if (!ctrl) return false;
            if (QTreeWidgetItem* n = arvore->currentItem())
                QGuiApplication::clipboard()->setText(n->text(0));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter opens what "Abrir" would open; where "Abrir" is off it does nothing.
            if (AbrirPermitido(arvore->currentItem())) Abrir1Click();
            return true;
        default:
            return false;
    }
}

void CBVisualizaObjClick(bool marcado) {
    TFPrincipal* w = FPrincipal();
    if (!w || !w->IBBanco.connected()) return;
    if (marcado) {
        if (platform::dialogos().confirmar(QStringLiteral("Deseja montar os objetos agora?")))
            MontarObjetos();
    } else {
        w->TVObjetos->clear();
    }
}

void LigarArvore(TFPrincipal& janela) {
    if (janela.ImageList.imagens.size() < 36) janela.ImageList.imagens = ImagensDaArvore();
    QTreeWidget* arvore = janela.TVObjetos;
    arvore->setIndentation(19);
    arvore->setIconSize(QSize(16, 16));
    arvore->setUniformRowHeights(true);
    arvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    arvore->setExpandsOnDoubleClick(true);
    arvore->installEventFilter(new FiltroArvore(arvore));
    QObject::connect(arvore, &QTreeWidget::itemClicked, arvore, [] {
        try {
            TVObjetosClick();
        } catch (...) {
            platform::mostrarExcecao(std::current_exception());
        }
    });
    QObject::connect(janela.CBVisualizaObj, &QCheckBox::toggled, janela.CBVisualizaObj,
                     [](bool marcado) {
                         try {
                             CBVisualizaObjClick(marcado);
                         } catch (...) {
                             platform::mostrarExcecao(std::current_exception());
                         }
                     });
}
