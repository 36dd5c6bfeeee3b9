/*
 * Fills the object tree of the main window from the database catalogue and reacts to its clicks
 * and keys. Loading has two halves: worker code reads the catalogue into plain structures
 * (DadosArvore, RamoTabela), and interface code then makes the tree nodes from them, so that no
 * widget is touched off the interface thread. The structures keep what was read before a failure
 * or a cancel, and that part is still shown. MontarObjetos loads the categories, while the
 * branches of tables and indexes are read on demand by TVObjetosClick. The image number stored in
 * a node also serves as its kind.
 */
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
#include "workspace/Trabalho.h"

namespace {

// Falls back to one shared empty icon when there is no main window or the number is out of range.
// The result refers into the window's image list, so it must not be kept across a change of that
// list.
const QIcon& icone(int imagem) {
    static const QIcon nenhum;
    const TFPrincipal* w = FPrincipal();
    if (!w || imagem < 0 || imagem >= w->ImageList.imagens.size()) return nenhum;
    return w->ImageList.imagens[imagem];
}

// The new item has no parent; whoever calls this must attach it, or it leaks.
QTreeWidgetItem* no(const QString& legenda, int imagem, const QIcon& figura, const QString& nome,
                    const QString& tabela) {
    auto* n = new QTreeWidgetItem(QStringList{legenda});
    n->setData(0, kPapelImagem, imagem);
    n->setData(0, kPapelImagemSelecionada, imagem);
    n->setIcon(0, figura);
    // A null string leaves the role unset, and NomeDoNo then falls back to the caption; this is
    // how group and root nodes do without a name.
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
        // The first call shows its text because the timer has not started. After that, calls at
        // 10, 29 and 35 ms show only the last, which restarts the count.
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
    // The root goes into the tree at once, still empty. The icon list is held by reference and
    // must outlive this object.
    Categoria(QTreeWidget* arvore, const QString& nome, int imagem, const QList<QIcon>& icones)
        : nome_(nome), icones_(icones) {
        raiz_ = no(nome, imagem, figura(imagem), {}, {});
        arvore->addTopLevelItem(raiz_);
    }
    // Runs during unwinding too, so nodes gathered before an exception get an owner. The caption
    // then stays without its count, which only fechar adds.
    ~Categoria() { descarregar(); }
    Categoria(const Categoria&) = delete;
    Categoria& operator=(const Categoria&) = delete;

    // Counts the node and holds it back in filhos_. Children may be hung under the returned node
    // straight away, before it is in the tree.
    QTreeWidgetItem* adicionar(const QString& legenda, int imagem, const QString& nome,
                               const QString& tabela = {}) {
        QTreeWidgetItem* n = no(legenda, imagem, figura(imagem), nome, tabela);
        filhos_.append(n);
        ++contagem_;
        return n;
    }
    // For nodes below the first level: neither counted nor gathered, so the caller has to attach
    // the result.
    QTreeWidgetItem* novo(const QString& legenda, int imagem, const QString& nome) {
        return no(legenda, imagem, figura(imagem), nome, {});
    }
    // Three gathered views turn the caption "Views" into "Views (3)". The count is separate from
    // filhos_ because that list is already empty here.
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
    // Adding the children in one call spares the tree an update per node. Clearing the list
    // afterwards makes a second call, such as the destructor's after fechar, do nothing.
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
    // Built before the constructor body and destroyed after the destructor body, so the busy
    // cursor is in place before the wait window appears and goes after it.
    platform::CursorDeEspera cursor{Qt::BusyCursor};
    Espera() {
        MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Executando..."), QString());
    }
    ~Espera() { MostrarAguarde(false); }
};

// Images 0 and 9 mark tables and system tables, but the two category roots carry the same numbers;
// requiring a parent leaves the roots out.
bool ehTabela(const QTreeWidgetItem* n) {
    const int k = ImagemDoNo(n);
    return (k == 0 || k == 9) && n->parent() != nullptr;
}

// True for an index directly under a category root. The "Indices" group inside a table also has
// image 4, but it sits one level deeper, so the grandparent test rejects it.
bool ehIndiceDeCategoria(const QTreeWidgetItem* n) {
    const int k = ImagemDoNo(n);
    return (k == 4 || k == 6 || k == 10) && n->parent() != nullptr &&
           n->parent()->parent() == nullptr;
}

// A table's branch as read from the catalogue, off the interface thread; a
// group not reached (a failure or a cancel came first) is not shown.
struct RamoTabela {
    struct No {
        QString nome;
        int imagem = 0;
    };
    struct Indice {
        QString nome, referenciada;
        int imagem = 4;
        std::vector<No> campos;
    };
    // From 0 to 3, raised as each list opens: fields, then indexes, then triggers. A value of 2
    // means the trigger list was not reached, which differs from a table that has no triggers.
    int grupos = 0;
    std::vector<No> campos;
    std::vector<Indice> indices;
    std::vector<No> triggers;
};

// Runs on the worker and writes only to r, row by row, so an exception leaves the rows already
// read usable. The order of the three parts must match the thresholds in expandirTabela.
void lerRamoTabela(TFPrincipal* w, const QString& t, RamoTabela& r) {
    TObjetos obj(&w->IBBanco, &w->IBTransacao);
    ib::Query& q2 = w->QObj2;
    ib::Query& q3 = w->QObj3;
    // Called at the start of each row; a cancel leaves by exception, so that it takes the same
    // path as a failure and nothing more is read.
    const auto parar = [] {
        if (CancelamentoPedido()) throw TrabalhoCancelado();
    };

    obj.CamposTabela(q2, t);
    ++r.grupos;
    for (const int c = q2.fieldIndexOrThrow(QStringLiteral("NOME_CAMPO")); !q2.eof(); q2.next()) {
        parar();
        const QString f = q2.asString(c).trimmed();
        InformarProgresso(QStringLiteral("Montando campos..."), f);
        // A key column's picture is the one right after its type's: if the type gives 20, the
        // column gets 21 when it is in the primary key. The image list has to keep such pairs
        // together.
        r.campos.push_back(
            {f, obj.ImagemTipoCampo(f, t) + (obj.CampoNaChavePrimaria(f, t) ? 1 : 0)});
    }

    obj.ListaIndices(q3, t);
    ++r.grupos;
    // Positions are looked up once per result instead of once per row; a missing column throws
    // here, before the first row is read.
    const int cNome = q3.fieldIndexOrThrow(QStringLiteral("NOME_INDICE"));
    const int cSistema = q3.fieldIndexOrThrow(QStringLiteral("FLAG_SISTEMA"));
    const int cTipo = q3.fieldIndexOrThrow(QStringLiteral("TIPO_CONSTRAINT"));
    for (; !q3.eof(); q3.next()) {
        parar();
        RamoTabela::Indice indice;
        indice.nome = q3.asString(cNome).trimmed();
        InformarProgresso(QStringLiteral("Montando Indeces..."), indice.nome);
        indice.referenciada = obj.TabelaReferenciada(indice.nome);
        const QString tipo = q3.asString(cTipo).trimmed();
        indice.imagem = ImagemDoIndice(q3.asString(cSistema).toInt() > 0, tipo);
        // The columns of a primary key index are key columns by definition, so they get the +1
        // without a lookup per field.
        const bool primaria = tipo == QLatin1String("PRIMARY KEY");
        for (const QString& f : obj.ListaCamposIndice(indice.nome))
            indice.campos.push_back({f, obj.ImagemTipoCampo(f, t) + (primaria ? 1 : 0)});
        // Added only once its columns are read: an index interrupted halfway is left out entirely,
        // rather than shown with part of its columns.
        r.indices.push_back(std::move(indice));
    }

    obj.ListaTriggers(q3, t);
    ++r.grupos;
    const int cTrigger = q3.fieldIndexOrThrow(QStringLiteral("NOME_TRIGGER"));
    const int cAtiva = q3.fieldIndexOrThrow(QStringLiteral("FLAG_ATIVA"));
    for (; !q3.eof(); q3.next()) {
        parar();
        const QString nome = q3.asString(cTrigger).trimmed();
        InformarProgresso(QStringLiteral("Montando Triggers..."), nome);
        // Image 11 is an active trigger and 7 an inactive one, as in montarArvore.
        r.triggers.push_back({nome, q3.value(cAtiva).toInt() != 0 ? 11 : 7});
    }
}

// Reads on the worker, then builds the branch here. The table node must have no children
// beforehand, since the groups are simply appended.
void expandirTabela(TFPrincipal* w, QTreeWidgetItem* tabelaNo) {
    const QString t = NomeDoNo(tabelaNo);
    RamoTabela r;
    std::exception_ptr falha;
    try {
        ExecutarTrabalho([&] { lerRamoTabela(w, t, r); }, CancelamentoDoBanco(w->IBBanco));
    } catch (...) {
        // Held back rather than left to propagate, so that the groups already read can still be
        // shown; it is thrown again after they are built.
        falha = std::current_exception();
    }
    // The number in the caption is the count of rows read, so after an interruption it can be
    // lower than the table's real total.
    const auto grupo = [&](const char* titulo, int imagem, int n) {
        QTreeWidgetItem* g = NovoNo(QString::fromUtf8(titulo) + QStringLiteral(" (") +
                                        QString::number(n) + QLatin1Char(')'),
                                    imagem);
        tabelaNo->addChild(g);
        return g;
    };
    // One threshold per group. A group that was reached but is empty is still shown, as "Campos
    // (0)" would be.
    if (r.grupos > 0) {
        QTreeWidgetItem* campos = grupo("Campos", 5, static_cast<int>(r.campos.size()));
        for (const RamoTabela::No& f : r.campos)
            campos->addChild(NovoNo(f.nome, f.imagem, f.nome, t));
    }
    if (r.grupos > 1) {
        QTreeWidgetItem* indices = grupo("Indices", 4, static_cast<int>(r.indices.size()));
        for (const RamoTabela::Indice& i : r.indices) {
            QTreeWidgetItem* indice = NovoNo(
                i.referenciada.isEmpty()
                    ? i.nome
                    : i.nome + QStringLiteral(" - Ref( ") + i.referenciada + QStringLiteral(" )"),
                i.imagem, i.nome, t);
            indices->addChild(indice);
            for (const RamoTabela::No& f : i.campos)
                indice->addChild(NovoNo(f.nome, f.imagem, f.nome, t));
        }
    }
    if (r.grupos > 2) {
        QTreeWidgetItem* triggers = grupo("Triggers", 7, static_cast<int>(r.triggers.size()));
        for (const RamoTabela::No& n : r.triggers)
            triggers->addChild(NovoNo(n.nome, n.imagem, n.nome, t));
    }
    // After a failure the nodes stay but the branch is not opened; expanding it is left for a
    // complete read.
    if (falha) std::rethrow_exception(falha);
    tabelaNo->setExpanded(true);
}

// Handles an index under a category root, whose columns are not read during the main load.
void expandirIndice(TFPrincipal* w, QTreeWidgetItem* indiceNo) {
    const QString legenda = indiceNo->text(0);
    QString i = indiceNo->data(0, kPapelNome).toString();
    QString t = indiceNo->data(0, kPapelTabela).toString();
    // Takes both names from the caption when the node stores none. In "IDX_A (CLIENTE)" the
    // parenthesis is at 6 and its close at 14, so the index is the first 6 characters trimmed and
    // the table the 7 characters from position 7.
    if (i.isEmpty()) {
        const qsizetype abre = legenda.indexOf(QLatin1Char('('));
        i = legenda.left(abre).trimmed();
        t = legenda.mid(abre + 1, legenda.indexOf(QLatin1Char(')'), abre) - abre - 1).trimmed();
    }
    // Read on the worker, shown here once read: what was read before a failure
    // or a cancel stays.
    QString referenciada;
    std::vector<RamoTabela::No> campos;
    std::exception_ptr falha;
    try {
        // The lambda fills the locals above by reference, and the code below reads them as soon as
        // the call returns; it must touch no tree node itself.
        ExecutarTrabalho(
            [&] {
                TObjetos obj(&w->IBBanco, &w->IBTransacao);
                referenciada = obj.TabelaReferenciada(i);
                ib::Query& q = w->QObj2;
                obj.SegmentosIndice(q, i);
                for (const int c = q.fieldIndexOrThrow(QStringLiteral("NOME_CAMPO")); !q.eof();
                     q.next()) {
                    if (CancelamentoPedido()) throw TrabalhoCancelado();
                    const QString f = q.asString(c).trimmed();
                    InformarProgresso(QStringLiteral("Montando campos..."), f);
                    campos.push_back({f, obj.ImagemTipoCampo(f, t)});
                }
            },
            CancelamentoDoBanco(w->IBBanco));
    } catch (...) {
        falha = std::current_exception();
    }
    // The test on the caption keeps a refresh with F5 from adding the reference a second time,
    // since the node and its text survive the refresh.
    if (!referenciada.isEmpty() && !legenda.contains(QLatin1String("Ref")))
        indiceNo->setText(
            0, legenda + QStringLiteral(" - Ref( ") + referenciada + QStringLiteral(" )"));
    for (const RamoTabela::No& f : campos) indiceNo->addChild(NovoNo(f.nome, f.imagem, f.nome, t));
    if (falha) std::rethrow_exception(falha);
}

// Sees the tree's key presses before the tree does. Returning true stops the key there; false lets
// the tree act on it as well.
class FiltroArvore : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress) {
            try {
                // Exceptions must not travel through Qt's event delivery, so they are shown here
                // and the key counts as handled.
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

// Looks its icon up in the main window, unlike Categoria, which is handed the list once for a
// whole load. The node returned has no parent yet.
QTreeWidgetItem* NovoNo(const QString& legenda, int imagem, const QString& nome,
                        const QString& tabela) {
    return no(legenda, imagem, icone(imagem), nome, tabela);
}

// The roles and the visible icon must change together: the code that decides what a node is reads
// the role, while the user sees the icon.
void DefinirImagem(QTreeWidgetItem* n, int imagem) {
    n->setData(0, kPapelImagem, imagem);
    n->setData(0, kPapelImagemSelecionada, imagem);
    n->setIcon(0, icone(imagem));
}

// Gives -1 for a null node or one without an image, a value that matches no kind, so callers can
// test the result without checking the node first.
int ImagemDoNo(const QTreeWidgetItem* n) {
    if (!n) return -1;
    const QVariant v = n->data(0, kPapelImagem);
    return v.isValid() ? v.toInt() : -1;
}

// The stored name is free of caption additions: a trigger shown as "TR1 (CLIENTE)" gives "TR1".
// Nodes without a stored name give their caption.
QString NomeDoNo(const QTreeWidgetItem* n) {
    if (!n) return {};
    const QVariant v = n->data(0, kPapelNome);
    return v.isValid() ? v.toString() : n->text(0);
}

QString TabelaDoNo(const QTreeWidgetItem* n) {
    return n ? n->data(0, kPapelTabela).toString() : QString();
}

// The system flag is tested first and wins: a system index that backs a primary key gives 10, not
// 6. Otherwise key and unique constraints give 6 and a plain index 4. montarArvore picks the
// category from this number.
int ImagemDoIndice(bool sistema, const QString& tipoConstraint) {
    if (sistema) return 10;
    if (tipoConstraint == QLatin1String("PRIMARY KEY") ||
        tipoConstraint == QLatin1String("FOREIGN KEY") || tipoConstraint == QLatin1String("UNIQUE"))
        return 6;
    return 4;
}

// Bare names, without the counts that fechar adds to the captions in the tree.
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

namespace {

// What a load of the tree reads from the catalogue, gathered off the interface
// thread; the nodes are made from it afterwards. A category whose list was not
// read (a failure or a cancel came first) is not shown; one cut short shows
// what was read of it.
struct DadosArvore {
    struct Procedure {
        QString nome;
        QStringList entrada, saida;
    };
    // Either tabela or evento is filled, and semTabela says which: with it set, the event code
    // stands in for the table in the caption.
    struct Trigger {
        QString nome, tabela;
        bool ativa = false;
        bool semTabela = false;
        long long evento = 0;
    };
    struct Indice {
        QString nome, tabela;
        int imagem = 4;
    };
    int categorias = 0;  // how many were begun, in the order below
    QStringList tabelas, views;
    std::vector<Procedure> procedures;
    QStringList generators;
    std::vector<Trigger> triggers;
    std::vector<Indice> indices;
    QStringList usuarios, sistema;
};

// The tables first (`tabelas`), then the rest: the editor takes its reserved
// words in between, as it always has, once the tables' list has been read.
void lerArvore(TFPrincipal* w, DadosArvore& d, bool tabelas) {
    // One query, w->QObj, serves the lists one after another, so each must be read to its end
    // before the next is opened.
    TObjetos obj(&w->IBBanco, &w->IBTransacao);
    ib::Query& q = w->QObj;
    // Works on whatever result q has open, so the list has to be opened before a column is asked
    // for. An unknown column throws.
    const auto coluna = [&q](const char* nome) {
        return q.fieldIndexOrThrow(QString::fromLatin1(nome));
    };
    QElapsedTimer relogio;
    // Same 30 ms rule as Progresso, but reported through InformarProgresso because this runs on
    // the worker and may not touch the status bar.
    const auto progresso = [&relogio](const char* tipo, const QString& nome) {
        if (relogio.isValid() && relogio.elapsed() < 30) return;
        relogio.start();
        InformarProgresso(QStringLiteral("Executando..."),
                          QStringLiteral("CARREGANDO... ") + QString::fromUtf8(tipo) +
                              QStringLiteral(" (") + nome + QLatin1Char(')'));
    };
    const auto nomes = [&](const char* campo, const char* tipo, QStringList& destino) {
        // Raised once the list has opened, even if it holds no rows: an empty category is then
        // shown with a count of 0, while one whose query failed is not shown.
        ++d.categorias;
        for (const int col = coluna(campo); !q.eof(); q.next()) {
            if (CancelamentoPedido()) throw TrabalhoCancelado();
            destino.append(q.asString(col).trimmed());
            progresso(tipo, destino.last());
        }
    };
    if (tabelas) {
        obj.ListaTabelas(q);
        nomes("NOME_TABELA", "TABELA", d.tabelas);
        // The second call continues with the same DadosArvore, so the count of categories goes on
        // from 1.
        return;
    }
    obj.ListaViews(q);
    nomes("NOME_VIEW", "VIEW", d.views);
    {
        obj.ListaProcedures(q, QString());
        ++d.categorias;
        // Input and output parameters each keep a query of their own, so that
        // both statements stay prepared from one procedure to the next.
        ib::Query& entrada = w->QObj2;
        ib::Query& saida = w->QObj3;
        const auto parametros = [](ib::Query& p, QStringList& destino) {
            for (const int col = p.fieldIndexOrThrow(QStringLiteral("NOME_PARAMETRO")); !p.eof();
                 p.next())
                destino.append(p.asString(col).trimmed());
        };
        for (const int col = coluna("NOME_PROCEDURE"); !q.eof(); q.next()) {
            if (CancelamentoPedido()) throw TrabalhoCancelado();
            // The parameter queries receive the name exactly as the catalogue returned it; the
            // trimmed form is for display.
            const QString lido = q.asString(col);
            d.procedures.push_back({lido.trimmed(), {}, {}});
            // Stored before its parameters are read, so a failure there still shows the procedure.
            // The reference holds because nothing is added to the vector until the next round.
            DadosArvore::Procedure& p = d.procedures.back();
            progresso("PROCEDURE", p.nome);
            obj.ParametrosEntrada(entrada, lido);
            parametros(entrada, p.entrada);
            obj.ParametrosSaida(saida, lido);
            parametros(saida, p.saida);
        }
        entrada.close();
        saida.close();
    }
    obj.ListaGenerators(q);
    nomes("NOME_GENERATOR", "GENERATOR", d.generators);
    {
        // The "%" stands where lerRamoTabela passes a table name; here the triggers of the whole
        // database are read.
        obj.ListaTriggers(q, QStringLiteral("%"));
        ++d.categorias;
        const int cNome = coluna("NOME_TRIGGER"), cTabela = coluna("NOME_TABELA"),
                  cAtiva = coluna("FLAG_ATIVA"), cEvento = coluna("EVENTO");
        for (; !q.eof(); q.next()) {
            if (CancelamentoPedido()) throw TrabalhoCancelado();
            DadosArvore::Trigger t;
            t.nome = q.asString(cNome).trimmed();
            progresso("TRIGGER", t.nome);
            t.ativa = q.value(cAtiva).toInt() != 0;
            // A database or DDL trigger: its event takes the table's place.
            t.semTabela = q.isNull(cTabela);
            if (t.semTabela)
                t.evento = q.value(cEvento).toLongLong();
            else
                t.tabela = q.asString(cTabela).trimmed();
            d.triggers.push_back(std::move(t));
        }
    }
    {
        obj.ListaIndices(q, QStringLiteral("%"));
        ++d.categorias;
        const int cNome = coluna("NOME_INDICE"), cTabela = coluna("NOME_TABELA"),
                  cSistema = coluna("FLAG_SISTEMA"), cTipo = coluna("TIPO_CONSTRAINT");
        for (; !q.eof(); q.next()) {
            if (CancelamentoPedido()) throw TrabalhoCancelado();
            DadosArvore::Indice i;
            i.nome = q.asString(cNome).trimmed();
            i.tabela = q.asString(cTabela).trimmed();
            progresso("INDICE", i.nome);
            i.imagem =
                ImagemDoIndice(q.asString(cSistema).toInt() > 0, q.asString(cTipo).trimmed());
            d.indices.push_back(std::move(i));
        }
    }
    // Users and system tables come last; montarArvore relies on this order to tell which lists
    // were reached.
    obj.ListaUsuarios(q);
    nomes("NOME_USUARIO", "USUÁRIO", d.usuarios);
    obj.ListaTabelasSistema(q);
    nomes("NOME_TABELA", "TABELA", d.sistema);
    q.close();
}

// Turns the gathered data into nodes on the interface thread without querying the database.
void montarArvore(TFPrincipal* w, const DadosArvore& d) {
    QTreeWidget* arvore = w->TVObjetos;
    const QList<QIcon>& icones = w->ImageList.imagens;
    Progresso progresso(w);
    // Position in the reading order of lerArvore. With 3 categories begun, Tabelas, Views and
    // Procedures (0, 1 and 2) are shown and the rest skipped. A list added to one function needs
    // the same place in the other.
    int k = 0;
    const auto simples = [&](const QString& titulo, int imagem, const char* tipo,
                             const QStringList& nomes) {
        if (k++ >= d.categorias) return;
        Categoria c(arvore, titulo, imagem, icones);
        for (const QString& nome : nomes) {
            progresso.mostrar(tipo, nome);
            c.adicionar(nome, imagem, nome);
        }
        c.fechar();
    };
    simples(QStringLiteral("Tabelas"), 0, "TABELA", d.tabelas);
    simples(QStringLiteral("Views"), 1, "VIEW", d.views);
    if (k++ < d.categorias) {
        Categoria c(arvore, QStringLiteral("Procedures"), 2, icones);
        // A procedure without parameters of one direction gets no group for it. The children are
        // complete before they are attached.
        const auto grupo = [&c](QTreeWidgetItem* procedure, const QStringList& nomes,
                                const QString& legenda, int imagem) {
            if (nomes.isEmpty()) return;
            QTreeWidgetItem* g = c.novo(legenda, imagem, QString());
            procedure->addChild(g);
            QList<QTreeWidgetItem*> filhos;
            for (const QString& nome : nomes) filhos.append(c.novo(nome, imagem, nome));
            g->addChildren(filhos);
        };
        for (const DadosArvore::Procedure& p : d.procedures) {
            progresso.mostrar("PROCEDURE", p.nome);
            QTreeWidgetItem* procedure = c.adicionar(p.nome, 2, p.nome);
            grupo(procedure, p.entrada, QStringLiteral("Parametros ( Entrada )"), 12);
            grupo(procedure, p.saida, QStringLiteral("Parametros ( Saida )"), 13);
        }
        c.fechar();
    }
    simples(QStringLiteral("Generators"), 3, "GENERATOR", d.generators);
    if (k++ < d.categorias) {
        Categoria c(arvore, QStringLiteral("Triggers"), 7, icones);
        for (const DadosArvore::Trigger& t : d.triggers) {
            progresso.mostrar("TRIGGER", t.nome);
            // The picture follows the trigger's state, while the root keeps the inactive picture,
            // 7.
            const int imagem = t.ativa ? 11 : 7;
            if (t.semTabela)
                c.adicionar(
                    t.nome + QStringLiteral(" (") + EventosTrigger(t.evento) + QLatin1Char(')'),
                    imagem, t.nome, QStringLiteral(""));
            else
                c.adicionar(t.nome + QStringLiteral(" (") + t.tabela + QLatin1Char(')'), imagem,
                            t.nome, t.tabela);
        }
        c.fechar();
    }
    // One list from the catalogue feeds three roots, so eight lists can give ten roots. The
    // position advances once for the three together.
    if (k++ < d.categorias) {
        Categoria indices(arvore, QStringLiteral("Indices"), 4, icones);
        Categoria chaves(arvore, QStringLiteral("Indices PK/FK"), 6, icones);
        Categoria sistema(arvore, QStringLiteral("Indices do Sistema"), 10, icones);
        for (const DadosArvore::Indice& i : d.indices) {
            progresso.mostrar("INDICE", i.nome);
            // Follows the numbers of ImagemDoIndice: 10 is a system index, 6 a key or unique one,
            // and the remaining 4 a plain index.
            Categoria& destino = i.imagem == 10 ? sistema : i.imagem == 6 ? chaves : indices;
            destino.adicionar(i.nome + QStringLiteral(" (") + i.tabela + QLatin1Char(')'), i.imagem,
                              i.nome, i.tabela);
        }
        indices.fechar();
        chaves.fechar();
        sistema.fechar();
    }
    simples(QStringLiteral("Usuários"), 8, "USUÁRIO", d.usuarios);
    simples(QStringLiteral("Tabelas do Sistema"), 9, "TABELA", d.sistema);
}

}  // namespace

// Replaces the whole tree. Runs on the interface thread and hands the two reading steps to the
// worker. A failure other than a cancel reaches the caller, but only after the tree shows what was
// read.
void MontarObjetos() {
    TFPrincipal* w = FPrincipal();
    if (!w) return;
    w->definirPainel(1, QStringLiteral("CARREGANDO..."), true);
    // A destructor does the clearing so that the status text goes away on the early return and on
    // an exception too.
    struct LimparPainel {
        TFPrincipal* w;
        ~LimparPainel() { w->definirPainel(1, QString(), true); }
    } limpar{w};
    // With the box cleared nothing is read and the present tree stays; listeners are not told
    // either, as the notifier below does not exist yet.
    if (!w->CBVisualizaObj->isChecked()) return;
    // Whoever follows the tree hears of every load that ran, finished or cut short.
    struct Avisar {
        TFPrincipal* w;
        // Destructors run in reverse order, so the signal goes out after the tree is built and the
        // wait object is gone, but before the status text is cleared.
        ~Avisar() { emit w->arvoreMontada(); }
    } avisar{w};

    QTreeWidget* arvore = w->TVObjetos;
    // Keeps the nodes in the order they are added, which is the catalogue's order, and avoids
    // sorting at each insertion.
    arvore->setSortingEnabled(false);
    // Deletes the nodes, so a node pointer obtained before this call is no longer valid.
    arvore->clear();
    // One wait window for both parts of the load.
    EsperaDoTrabalho espera;
    DadosArvore dados;
    std::exception_ptr falha;
    bool reservadas = false;
    // Once the tables' list has been read, whatever came of it is the new list.
    const auto tabelasLidas = [&] {
        // With no category begun, the table list never opened: the previous names stay rather than
        // being replaced by an empty list.
        if (reservadas || dados.categorias == 0) return;
        reservadas = true;
        Servico<ServicoEditor>::obter().MontarReservadas();
        // This shared list is what the trigger builder offers and checks names against, so it has
        // to follow the tree.
        NomesTabelas() = dados.tabelas;
    };
    try {
        const Cancelamento cancelamento = CancelamentoDoBanco(w->IBBanco);
        try {
            ExecutarTrabalho([&] { lerArvore(w, dados, true); }, cancelamento);
        } catch (...) {
            // A cancel or failure partway through the tables still publishes the names read; the
            // rethrow then leaves the outer handlers to decide whether anyone is told.
            tabelasLidas();
            throw;
        }
        tabelasLidas();
        ExecutarTrabalho([&] { lerArvore(w, dados, false); }, cancelamento);
    } catch (const TrabalhoCancelado&) {
        // The user's choice: the tree shows what was read, and nobody is told of a failure.
    } catch (...) {
        falha = std::current_exception();
    }
    // Runs after success, cancel and failure alike, since the data says by itself how far the
    // reading got.
    montarArvore(w, dados);
    if (falha) std::rethrow_exception(falha);
}

// Loads the branch of the current node the first time it is needed. Called for a click, the right
// arrow and F5.
void TVObjetosClick() {
    TFPrincipal* w = FPrincipal();
    if (!w) return;
    QTreeWidgetItem* n = w->TVObjetos->currentItem();
    // Existing children mean the branch was already read, even if only in part; F5 removes them
    // first to force a new read.
    if (!n || n->childCount() > 0) return;
    const bool tabela = ehTabela(n);
    const bool indice = ehIndiceDeCategoria(n);
    if (!tabela && !indice) return;
    // Stays null unless the connection was lost, and carries the message out of the scope below,
    // so that the wait window closes before the user is told.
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

// Returns true when the key is used up here and false when the tree should also handle it.
bool TVObjetosKeyDown(QKeyEvent* evento) {
    TFPrincipal* w = FPrincipal();
    if (!w) return false;
    QTreeWidget* arvore = w->TVObjetos;
    const bool ctrl = evento->modifiers() & Qt::ControlModifier;
    switch (evento->key()) {
        case Qt::Key_Right:
            // Loads the children first and then lets the tree have the key, so its own handling
            // can expand a branch that was empty a moment ago.
            TVObjetosClick();
            return false;
        case Qt::Key_F5:
            if (QTreeWidgetItem* n = arvore->currentItem()) {
                // takeChildren hands ownership to the caller, hence the deletion. Without children
                // the node passes the test in TVObjetosClick and a table or index is read again.
                qDeleteAll(n->takeChildren());
                TVObjetosClick();
            }
            return true;
        case Qt::Key_C:
            // A plain C is left to the tree, whose keyboard search uses letters.
            if (!ctrl) return false;
            // Copies the caption as seen, additions included: "IDX_A (CLIENTE)" and not just the
            // index name.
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

// Ticking the box asks before a load that may take long, and a refusal leaves the tree as it is;
// clearing it empties the tree without asking. Without a connection neither happens.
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

// Meant to run once per window: a second call would add another key filter and a second set of
// connections, so a single click would be handled twice.
void LigarArvore(TFPrincipal& janela) {
    // A list that already has 36 pictures or more is kept; a shorter one is replaced whole, since
    // the image numbers used here are positions in it.
    if (janela.ImageList.imagens.size() < 36) janela.ImageList.imagens = ImagensDaArvore();
    QTreeWidget* arvore = janela.TVObjetos;
    arvore->setIndentation(19);
    arvore->setIconSize(QSize(16, 16));
    // Lets Qt measure one row and reuse its height, which matters with very many nodes. It holds
    // because captions are single lines and icons share one size.
    arvore->setUniformRowHeights(true);
    arvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    arvore->setExpandsOnDoubleClick(true);
    // The tree is the filter's parent and deletes it, so no pointer needs to be kept.
    arvore->installEventFilter(new FiltroArvore(arvore));
    // The handler catches what it throws because an exception must not pass through Qt's signal
    // delivery. Naming the tree as context ends the connection with it.
    QObject::connect(arvore, &QTreeWidget::itemClicked, arvore, [] {
        try {
            TVObjetosClick();
        } catch (...) {
            platform::mostrarExcecao(std::current_exception());
        }
    });
    // The toggled signal also fires when code changes the box, so setting it from the program can
    // raise the same question as a click.
    QObject::connect(janela.CBVisualizaObj, &QCheckBox::toggled, janela.CBVisualizaObj,
                     [](bool marcado) {
                         try {
                             CBVisualizaObjClick(marcado);
                         } catch (...) {
                             platform::mostrarExcecao(std::current_exception());
                         }
                     });
}
